#ifndef PRONOUNCER_H
#define PRONOUNCER_H

#include <QString>

namespace align {

// The phones of the recogniser's American model (ARPAbet: "HH AH L OW")
// for a word its dictionary lacks (a name, a number in digits, an
// ordinal), from espeak-ng's text-to-phoneme with its American voice,
// mapped sound by sound. Empty when espeak-ng is not at hand or the word
// says nothing.
QString arpabetFor(const QString& word);

// espeak-ng's IPA, its phonemes apart ("h|ə|l|ˈoʊ"), in ARPAbet.
QString arpabetFromIpa(const QString& ipa);

} // namespace align

#endif // PRONOUNCER_H
