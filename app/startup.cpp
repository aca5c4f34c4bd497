#include "startup.h"

#include "instancefolder.h"
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QElapsedTimer>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcApp, "lenmoss.app")

namespace startup {

namespace {
const QString mensch = QStringLiteral("Mensch");
}

bool isProgramFolder(const QString& dir)
{
    return programfolder::holdsData(dir);
}

void enterProgramFolder()
{
    // Beside the executable, or share/lenmoss of an installed program;
    // never the folder it was started from, whatever that holds.
    const QString programDir = programfolder::path();
    if (!isProgramFolder(programDir))
        qCWarning(lcApp).noquote() << "The program's data (translations/, skin/) was looked for in"
                                   << QCoreApplication::applicationDirPath() << "and in"
                                   << QDir::cleanPath(QCoreApplication::applicationDirPath()
                                                      + QStringLiteral("/../share/lenmoss"))
                                   << "and is in neither";
    if (QDir::setCurrent(programDir))
        qCInfo(lcApp) << "Working directory set to" << programDir;
    else
        qCWarning(lcApp) << "Cannot enter the program folder" << programDir;
}

bool needsApplicationFont(const QStringList& families)
{
    return !families.contains(mensch, Qt::CaseSensitive);
}

void installApplicationFont()
{
    if (!needsApplicationFont(QFontDatabase::families()))
        return;
    // The program's copy; where it carries none (Debian's package), the
    // system's DejaVu Sans Mono that it is made from stands in.
    const QString own = QStringLiteral("./font/mensch.ttf");
    if (QFileInfo::exists(own) && QFontDatabase::addApplicationFont(own) >= 0)
        return;
    if (QFileInfo::exists(own))
        qCWarning(lcApp) << "The font ./font/mensch.ttf could not be added";
    QFont::insertSubstitution(mensch, QStringLiteral("DejaVu Sans Mono"));
}

bool loadTranslation(QTranslator& translator, const QString& localeName)
{
    const QString name = QStringLiteral("./translations/app_") + localeName;
    const bool loaded = translator.load(name);
    if (loaded)
        qCInfo(lcApp).noquote() << "Translation loaded:" << translator.filePath();
    else
        qCInfo(lcApp).noquote() << "No translation for" << name;
    return loaded;
}

bool loadQtTranslation(QTranslator& translator, const QString& localeName)
{
    return translator.load(QStringLiteral("qtbase_") + localeName,
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool openGLAvailable()
{
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return false;
    context.doneCurrent();
    return true;
}

void showOpenGLMissing()
{
    QMessageBox::critical(nullptr, QStringLiteral("OpenGL is needed"),
                          QStringLiteral("This system does not support OpenGL and this program cannot work without it."),
                          QMessageBox::Ok, QMessageBox::NoButton);
}

QString instancePath(const QString& suffix)
{
    return instancefolder::entry(suffix);
}

Instance acquireInstanceLock(QLockFile& lock)
{
    // Held for as long as the program runs: never stale by its age, only
    // when the process that holds it is gone.
    lock.setStaleLockTime(0);
    if (lock.fileName().isEmpty()) {
        QString why;
        instancefolder::path(&why);
        qCWarning(lcApp).noquote() << "No folder of this user's own for the single-instance lock (" << why
                                   << "): starting on its own";
        return Instance::Unknown;
    }
    // Only a lock of this user's own is taken for a running instance: one
    // another user put there, or a link, is removed first (a socket such
    // is refused by the sender and removed by the listener).
    instancefolder::clearForeign(lock.fileName());
    if (lock.tryLock(0))
        return Instance::First;
    // Held: by a live instance (a dead one's is taken over above). One
    // starting at the same moment may not have written its lock yet: a
    // lock that stays unreadable is nobody's.
    QElapsedTimer waited;
    waited.start();
    while (lock.error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString application;
        if (lock.getLockInfo(&pid, &host, &application)) {
            qCInfo(lcApp).noquote() << "Another instance runs (process" << pid << "): the files go to it";
            return Instance::Running;
        }
        if (waited.elapsed() > 1000)
            break;
        QThread::msleep(50);
        if (lock.tryLock(0))
            return Instance::First;
    }
    qCWarning(lcApp).noquote() << "The single-instance lock" << QDir::toNativeSeparators(lock.fileName())
                               << "cannot be taken; starting anyway";
    return Instance::Unknown;
}

void nameSoundClient()
{
    // PULSE_PROP only adds what the client did not name: Qt names its
    // client "QtPulseAudio:<pid>", so the name goes in the overriding
    // variable, unless the learner named the program there or in
    // PULSE_PROP. Later pairs win: the learner's own come after ours.
    QByteArray ours = "application.icon_name=org.lenmoss.Lenmoss";
    const QByteArray theirs = qgetenv("PULSE_PROP_OVERRIDE");
    if (!qgetenv("PULSE_PROP").contains("application.name"))
        ours = "application.name=Lenmoss " + ours;
    qputenv("PULSE_PROP_OVERRIDE", theirs.isEmpty() ? ours : ours + ' ' + theirs);
}

} // namespace startup
