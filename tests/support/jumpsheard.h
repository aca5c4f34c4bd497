#ifndef JUMPSHEARD_H
#define JUMPSHEARD_H

#include <QString>
#include <QVector>

#include <cstdint>

class TimedRecorder;

// What a recording of a two-tone file shows around each jump asked for
// while it played: one tone before `changeSeconds` of the file, another
// after, so which is heard tells from which side of a jump it came.
struct JumpsHeard {
    struct Jump {
        int staleMs = 0;  // the old tone heard after the command
        int firstMs = -1; // from the command to the first of the new tone; -1: never heard
    };
    QVector<Jump> jumps;
    int worstStaleMs = 0;
    int worstFirstMs = 0;
    bool allHeard = true;

    // `askedAt`: TimedRecorder::nowMicroseconds() at each command;
    // `targets`: the seconds of the file each went to.
    static JumpsHeard read(TimedRecorder& recorder, const QVector<int64_t>& askedAt, const QVector<double>& targets,
                           double changeSeconds, int toneBefore, int toneAfter);
    // "stale/first" in milliseconds for each jump.
    QString figures() const;
    // The worst of them, then each.
    QString summary() const;
};

#endif // JUMPSHEARD_H
