#ifndef DRILLCHOICES_H
#define DRILLCHOICES_H

#include <QString>

// The drill's choices as the learner reads them, in the Sentence Drill menu
// and in the preferences alike.
namespace drillchoices {

// How often a sentence plays: "Always" (0), "Once", "3 Times".
QString repeatsName(int repeats);
// No pause to write after a repeat.
QString noPauseName();
// After the last repeat: stay on the sentence, or go on to the next.
QString afterName(bool advance);

} // namespace drillchoices

#endif // DRILLCHOICES_H
