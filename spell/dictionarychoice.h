#ifndef DICTIONARYCHOICE_H
#define DICTIONARYCHOICE_H

#include <QString>
#include <QStringList>

// Which English the spelling follows: "en_GB" or "en_US", the learner's
// choice kept in the settings; without one, the locale's (American for a
// US locale, British otherwise: the lookup's pronunciations are British).
namespace dictionarychoice {

QStringList available(); // the codes, in the order offered
QString chosen();
void choose(const QString& code);
// The path a Speller opens: the dictionary's files without their suffix;
// the program's own copy, else the system's (/usr/share/hunspell).
QString dictionaryPath(const QString& code);
// The learner's own words, shared by both dictionaries: "userDict.txt" in
// the user's data folder, never in the program's.
QString userWordList();
// Earlier builds kept the list in the program's folder
// ("./spell/users/userDict.txt"): taken over, once, when the user's data
// folder has none. The old file is left where it is. True when taken over.
bool takeOverOldWordList();

} // namespace dictionarychoice

#endif // DICTIONARYCHOICE_H
