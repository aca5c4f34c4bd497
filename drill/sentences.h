#ifndef SENTENCES_H
#define SENTENCES_H

#include "phrasefinder.h"
#include "subtitles.h"

#include <QString>
#include <QVector>

#include <cstdint>

namespace drill {

// One sentence of the drill: the segment the player loops, in microseconds
// of media time, and its answer (the cue's text; empty for a phrase found
// in the pauses of the speech).
struct Sentence {
    int64_t in = 0;
    int64_t out = 0;
    QString answer;
};

// Sentences from cues (their times as the media counts them): cues without
// text are left out, cues that overlap become one sentence (their texts
// joined), and each is widened by `margin` on both sides so that the first
// and last sounds are not clipped, without reaching into its neighbour
// (the gap between two is shared) or outside [0, mediaEnd].
QVector<Sentence> sentencesFromCues(QVector<Cue> cues, int64_t margin, int64_t mediaEnd);

// Sentences from the phrases found in the pauses (no answers), widened the
// same way.
QVector<Sentence> sentencesFromPhrases(const QVector<Phrase>& phrases, int64_t margin, int64_t mediaEnd);

// The index of the sentence that holds `position`, else of the first one
// after it, else -1 (all before it or none).
int sentenceAt(const QVector<Sentence>& sentences, int64_t position);

} // namespace drill

#endif // SENTENCES_H
