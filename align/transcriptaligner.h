#ifndef TRANSCRIPTALIGNER_H
#define TRANSCRIPTALIGNER_H

#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <functional>

namespace align {

// A word of a sentence where it is said, in microseconds of media time.
struct TimedWord {
    QString text; // as the speaker says it: "mr", "320"
    int64_t start = 0;
    int64_t end = 0;
};

// A sentence of the transcript and where it is said; `found` false when
// the recording does not say it (its times then mean nothing).
struct TimedSentence {
    QString text;
    bool found = false;
    int64_t start = 0;
    int64_t end = 0;
    QVector<TimedWord> words;
    double fit = 0.0; // the acoustic model's mean log score a frame over its words
    // How sure the aligner is of its place, 0-1: from the words heard as
    // the transcript has them there, and how well its sound fits it.
    double confidence = 0.0;

    bool doubtful() const { return found && confidence < 0.5; }
};

struct Alignment {
    QVector<TimedSentence> sentences;
    // Where the recording says what the transcript lacks, for the learner:
    // "The transcript and the recording differ near sentence 12: …".
    QStringList differences;
    // Set when the transcript was refused (it does not match the
    // recording) or the sound could not be read; `sentences` then empty.
    QString error;

    int foundCount() const;
};

// Aligns a plain transcript to the speech of `mediaPath`: the speech is
// recognised a few minutes at a time with a model made of the transcript
// (so that the cost per minute does not grow with the length), runs of
// words heard as the transcript has them anchor its sentences, and each
// sentence is then placed word by word on the sound its anchors give it.
// Speech the transcript lacks is what no anchor covers, wherever it is.
// `progress` gets 0-100; `cancelled` stops it at once (the result then
// empty).
Alignment alignTranscript(const QString& mediaPath, const QString& transcript, const std::atomic<bool>& cancelled,
                          const std::function<void(int)>& progress = {});

} // namespace align

#endif // TRANSCRIPTALIGNER_H
