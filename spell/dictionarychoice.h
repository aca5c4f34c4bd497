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
// The path a Speller opens: the dictionary's files without their suffix.
QString dictionaryPath(const QString& code);
// The learner's own words, shared by both dictionaries.
QString userWordList();

} // namespace dictionarychoice

#endif // DICTIONARYCHOICE_H
