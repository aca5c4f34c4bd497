#include "signalquitter.h"
#include "startup.h"
#include "vk.h"

#include <QApplication>
#include <QLocale>
#include <QSharedMemory>
#include <QTimer>
#include <QTranslator>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The learner's settings live under these names in the user's folders.
    QCoreApplication::setOrganizationName(QStringLiteral("Lenmoss"));
    QCoreApplication::setApplicationName(QStringLiteral("lenmoss"));
    QApplication::setQuitOnLastWindowClosed(false); // the window can hide in the tray
    startup::enterProgramFolder();
    startup::installApplicationFont();

    QTranslator translator;
    // A language without a translation of its own gets English (the look-up
    // and comparison dialogs are written in Chinese).
    if (!startup::loadTranslation(translator, QLocale::system().name()))
        startup::loadTranslation(translator, QStringLiteral("en"));
    QCoreApplication::installTranslator(&translator);

    if (!startup::openGLAvailable()) {
        startup::showOpenGLMissing();
        return -1;
    }

    auto lock = std::make_unique<QSharedMemory>(QString::fromLatin1(startup::instanceKey));
    if (!startup::acquireInstanceLock(*lock))
        return 0;

    Vk window;
    window.show();
    QTimer::singleShot(0, &window, &Vk::offerRecovery);
    {
        SignalQuitter quitter;
        QApplication::exec();
    }
    if (lock->isAttached())
        lock->detach();
    lock.reset();
    return 0;
}
