#include "dictionarychoice.h"
#include "instancechannel.h"
#include "signalquitter.h"
#include "startup.h"
#include "namedfile.h"
#include "playerwindow.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLocale>
#include <QLockFile>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char usage[] =
    "Usage: lenmoss [FILE...]\n"
    "A media player for dictation practice.\n"
    "\n"
    "  FILE        a recording (video or sound) to play, with its transcript in the\n"
    "              editor; or a document (.html, .txt, .odt) to open in the editor.\n"
    "              When Lenmoss is already running, the files open in its window.\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n";

} // namespace

int main(int argc, char* argv[])
{
    // Before any window: these also work without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("lenmoss %s\n", LENMOSS_VERSION);
            return 0;
        }
        if (argv[i][0] == '-' && argv[i][1] == '-' && argv[i][2] != '\0') {
            std::fprintf(stderr, "lenmoss: unknown option %s\n\n%s", argv[i], usage);
            return 2;
        }
    }

    QApplication app(argc, argv);
    // The learner's settings live under these names in the user's folders.
    QCoreApplication::setOrganizationName(QStringLiteral("Lenmoss"));
    QCoreApplication::setApplicationName(QStringLiteral("lenmoss"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LENMOSS_VERSION));
    QApplication::setQuitOnLastWindowClosed(false); // the window can hide in the tray
    // The files named, as the learner meant them: from where they typed
    // the command, before the program enters its own folder.
    QStringList files;
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] != QLatin1String("--"))
            files << namedfile::toPath(arguments[i], QDir::current());
    }
    startup::enterProgramFolder();
    startup::nameSoundClient();
    // The desktop entry the windows belong to and their icon: docks and
    // task switchers group and show them by these.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.lenmoss.Lenmoss"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.lenmoss.Lenmoss"),
                                                 QIcon(QStringLiteral("./skin/default/images/quorvantel.png"))));
    dictionarychoice::takeOverOldWordList(); // the learner's words, from where an earlier build kept them
    startup::installApplicationFont();

    QTranslator translator;
    // A language without a translation of its own gets the English the
    // program is written in.
    if (startup::loadTranslation(translator, QLocale::system().name()))
        QCoreApplication::installTranslator(&translator);
    QTranslator qtTexts; // the standard buttons, in the same language
    if (startup::loadQtTranslation(qtTexts, QLocale::system().name()))
        QCoreApplication::installTranslator(&qtTexts);

    if (!startup::openGLAvailable()) {
        startup::showOpenGLMissing();
        return -1;
    }

    QLockFile lock(startup::instancePath(QStringLiteral(".lock")));
    switch (startup::acquireInstanceLock(lock)) {
    case startup::Instance::First:
        break;
    case startup::Instance::Running:
        // Another start runs: it opens the files and comes to the front.
        if (InstanceChannel::sendWhileStarting(files))
            return 0;
        // It holds the lock but does not answer (stopped, hung), or what
        // listens is not the user's own Lenmoss: this one starts all the
        // same rather than leave the learner with nothing.
        std::fputs("lenmoss: the Lenmoss holding the lock did not take the files; starting anyway\n", stderr);
        break;
    case startup::Instance::Unknown:
        break;
    }

    // Listening before the window is built: a second start meanwhile
    // waits in the socket's queue and is read once the window runs.
    InstanceChannel channel;
    channel.listen();
    PlayerWindow window;
    QObject::connect(&channel, &InstanceChannel::received, &window, [&window](const QStringList& paths) {
        window.bringToFront();
        window.openPaths(paths);
    });
    window.show();
    QTimer::singleShot(0, &window, [&window, files] {
        window.offerRecovery();
        window.openPaths(files);
    });
    {
        SignalQuitter quitter;
        QApplication::exec();
    }
    return 0;
}
