#include "startup.h"

#include "programfolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSharedMemory>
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
    if (isProgramFolder(QDir::currentPath()))
        return;
    // Beside the executable, or share/lenmoss of an installed program.
    const QString programDir = programfolder::path();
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
    if (QFontDatabase::addApplicationFont(QStringLiteral("./font/mensch.ttf")) < 0)
        qCWarning(lcApp) << "The font ./font/mensch.ttf could not be added";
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

QString instanceKey()
{
    const QByteArray home = QDir::homePath().toUtf8();
    return QStringLiteral("FpsaedBgivtjgnSlxrvkmn-")
           + QString::fromLatin1(QCryptographicHash::hash(home, QCryptographicHash::Sha256).toHex().left(16));
}

bool acquireInstanceLock(QSharedMemory& lock)
{
    // Where a segment outlives a crashed instance, attaching and detaching
    // the last reference removes it; where it does not, this is harmless.
    for (int i = 0; i < 2; ++i) {
        if (lock.attach(QSharedMemory::ReadOnly))
            lock.detach();
    }
    if (lock.create(1, QSharedMemory::ReadWrite))
        return true;
    qCInfo(lcApp).noquote() << "Not starting: another instance runs:" << lock.errorString();
    return false;
}

} // namespace startup
