#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace programfolder {

bool holdsData(const QString& dir)
{
    const QDir folder(dir);
    return folder.exists(QStringLiteral("font")) && folder.exists(QStringLiteral("translations"));
}

QString path()
{
    const QString beside = QCoreApplication::applicationDirPath();
    if (holdsData(beside))
        return beside;
    const QString installed = QDir::cleanPath(beside + QStringLiteral("/../share/lenmoss"));
    if (holdsData(installed))
        return installed;
    return beside;
}

} // namespace programfolder
