#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace programfolder {

bool holdsData(const QString& dir)
{
    // Its translations and skin: every build and install has them (the
    // font and the dictionaries may be the system's).
    const QDir folder(dir);
    return folder.exists(QStringLiteral("translations")) && folder.exists(QStringLiteral("skin"));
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
