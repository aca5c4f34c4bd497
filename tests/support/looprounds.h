#ifndef LOOPROUNDS_H
#define LOOPROUNDS_H

#include <QByteArray>
#include <QString>
#include <QVector>

// What a recording of a looped, tone-coded segment shows: the segment is
// one tone then another, each `toneMs` long, and anything else heard is
// sound from outside it. Read every 5 ms from the first sound to the last.
struct LoopRounds {
    struct Run {
        int frequency; // 0: silence
        int windows;   // of 5 ms
    };
    QVector<Run> runs;
    int gaps = 0;          // stretches of silence
    int worstGapMs = 0;    // the longest of them
    int fragments = 0;     // stretches of another tone
    int wrongLengths = 0;  // tones longer or shorter by more than 10 ms (the first and last not counted)
    QVector<qsizetype> faults; // indices in `runs` of the gaps, fragments and wrong lengths

    static constexpr int windowMs = 5;

    // `candidates`: every tone the file holds; `first` and `second`: the
    // segment's two tones.
    static LoopRounds read(const QByteArray& recording, const QVector<int>& candidates, int first, int second,
                           int toneMs);
    // For a failure's message: each fault with the runs beside it and its
    // time from the first sound, or (without faults) the runs heard, the
    // first forty of them.
    QString trace() const;
};

#endif // LOOPROUNDS_H
