#ifndef PHONETICNOTATION_H
#define PHONETICNOTATION_H

#include <QByteArray>
#include <QString>

// The two notations of pronunciations: typed IPA (as the learner enters
// it) and the stored ASCII form of the word database, where IPA symbols
// are HTML decimal character references (ɑː is "&#593;&#720;"). Pure
// functions of their input and of the table of 58 sound units.
namespace phonetic {

// True when the text consists entirely of sound units.
bool validatePhonetic(const QString& text);
// The LIKE pattern over the stored notation; only for valid texts.
QByteArray phoneticPattern(const QString& text);
// The LIKE pattern over captions: "%" around every byte.
QByteArray captionPattern(const QByteArray& text);
// The stored notation with its references replaced by the symbols.
QString decodeEntities(const QString& stored);
// The stored notation of a text of units (what the word database holds);
// characters that are no unit are left out.
QByteArray storedForm(const QString& units);
// The number of units in the table (58).
int unitCount();

} // namespace phonetic

#endif // PHONETICNOTATION_H
