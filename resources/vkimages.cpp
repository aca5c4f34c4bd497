/*
 * Lists the file names in the compiled-in :/VK/images resource bundle.
 */
#include "vkimages.h"

#include <QDir>

namespace vkimages {

QStringList names()
{
    return QDir(QStringLiteral(":/VK/images")).entryList(QDir::Files, QDir::Name);
}

} // namespace vkimages
