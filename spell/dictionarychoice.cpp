#include "dictionarychoice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>

namespace dictionarychoice {

namespace {

const QString key = QStringLiteral("spell/dictionary");

} // namespace

QStringList available()
{
    return {QStringLiteral("en_GB"), QStringLiteral("en_US")};
}

QString chosen()
{
    const QString stored = QSettings().value(key).toString();
    if (available().contains(stored))
        return stored;
    return QLocale::system().territory() == QLocale::UnitedStates ? QStringLiteral("en_US") : QStringLiteral("en_GB");
}

void choose(const QString& code)
{
    if (available().contains(code))
        QSettings().setValue(key, code);
}

QString dictionaryPath(const QString& code)
{
    // The program's own copy (beside it, or in share/lenmoss), else the
    // system's, where Debian's hunspell-en-gb and hunspell-en-us put them.
    const QString own = QStringLiteral("./spell/dict/") + code;
    if (QFileInfo::exists(own + QStringLiteral(".dic")))
        return own;
    for (const char* folder : {"/usr/share/hunspell/", "/usr/share/myspell/dicts/"}) {
        const QString system = QLatin1String(folder) + code;
        if (QFileInfo::exists(system + QStringLiteral(".dic")) && QFileInfo::exists(system + QStringLiteral(".aff")))
            return system;
    }
    return own; // named in the message that says it is missing
}

QString userWordList()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/userDict.txt");
}

bool takeOverOldWordList()
{
    const QString old = QStringLiteral("./spell/users/userDict.txt");
    const QString now = userWordList();
    if (QFileInfo::exists(now) || !QFileInfo(old).isFile())
        return false;
    QDir().mkpath(QFileInfo(now).absolutePath());
    if (!QFile::copy(old, now))
        return false;
    // A copy may come read-only from a read-only program folder.
    QFile::setPermissions(now, QFile::permissions(now) | QFileDevice::WriteOwner);
    return true;
}

} // namespace dictionarychoice
