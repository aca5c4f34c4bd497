#include "dictionarychoice.h"

#include <QLocale>
#include <QSettings>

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
    return QStringLiteral("./spell/users/userDict.txt");
}

} // namespace dictionarychoice
