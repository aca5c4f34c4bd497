#ifndef NAMEDFILE_H
#define NAMEDFILE_H

#include <QString>

class QDir;

// What a learner names to open: a path (relative to `from` where it was
// typed), or an address. A file: address is the local file it points to
// (a desktop entry's %U, a file manager's drop, an MPRIS client); any
// other address (http, https …) is one of the network's, kept as it is so
// that the learner is told why it does not open.
namespace namedfile {

// Written as an address: a scheme and "://" (or "file:/"). A name with a
// colon in it ("notes: week 1.txt", C:\lesson.mp3) is a path.
bool isAddress(const QString& named);
// An address that is not a file of this computer's.
bool isNetworkAddress(const QString& named);
QString toPath(const QString& named, const QDir& from);

} // namespace namedfile

#endif // NAMEDFILE_H
