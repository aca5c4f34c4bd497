#ifndef VKIMAGES_H
#define VKIMAGES_H

#include <QStringList>

// The compiled-in image bundle under :/VK/images/. Linking this library
// registers it before main() runs; the program opens its interface images
// from the skin folder, the bundle is there for whoever wants them.
namespace vkimages {

// The file names in the bundle, as they are listed under :/VK/images/.
QStringList names();

} // namespace vkimages

#endif // VKIMAGES_H
