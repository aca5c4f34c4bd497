#ifndef PROGRAMFOLDER_H
#define PROGRAMFOLDER_H

#include <QString>

// Where the program's own data is (its skin, word database, translations,
// help, and in builds that carry them its dictionaries and font): beside the executable in a build folder or
// a Windows install, or in share/lenmoss beside the bin/ folder of an
// installed Linux program. The learner's own files are never here.
namespace programfolder {

// True when `dir` holds the program's data.
bool holdsData(const QString& dir);
// The folder with the program's data; the executable's own folder when
// neither place holds it.
QString path();

} // namespace programfolder

#endif // PROGRAMFOLDER_H
