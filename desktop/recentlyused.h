#ifndef RECENTLYUSED_H
#define RECENTLYUSED_H

#include <QString>

namespace desktop {

// The desktop's list of files used lately (freedesktop.org's
// recently-used.xbel, which GTK and KDE applications, file managers and
// the desktop's search read and write): a recording opened is added there,
// or its entry brought up to date, with Lenmoss as an application that
// opened it. The other applications' entries stay as they are; a list that
// cannot be read as XBEL is never written over. The file is replaced
// whole, never left half written.
namespace recentlyused {

// ~/.local/share/recently-used.xbel, the file the desktop reads.
QString defaultPath();

// Adds `file` (of media type `mimeType`) to the list at `list`; false,
// with the reason in `error`, when it was left as it was.
bool add(const QString& file, const QString& mimeType, const QString& list = defaultPath(),
         QString* error = nullptr);

} // namespace recentlyused
} // namespace desktop

#endif // RECENTLYUSED_H
