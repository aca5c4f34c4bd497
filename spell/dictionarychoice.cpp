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
    return QStringLiteral("./spell/dict/") + code;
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
