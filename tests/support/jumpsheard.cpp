#include "jumpsheard.h"

#include "soundrecorder.h"
#include "timedrecorder.h"

#include <QStringList>

#include <algorithm>

JumpsHeard JumpsHeard::read(TimedRecorder& recorder, const QVector<int64_t>& askedAt, const QVector<double>& targets,
                            double changeSeconds, int toneBefore, int toneAfter)
{
    constexpr int windowMs = 5;
    const QVector<int> heard =
        SoundRecorder::dominantFrequencies(recorder.samples(), 0, windowMs, {toneBefore, toneAfter});
    const int64_t windowFrames = recorder.rate() * windowMs / 1000;
    JumpsHeard result;
    for (qsizetype j = 0; j < askedAt.size() && j < targets.size(); ++j) {
        const bool toLater = targets[j] >= changeSeconds;
        const int oldTone = toLater ? toneBefore : toneAfter;
        const int newTone = toLater ? toneAfter : toneBefore;
        // Up to the next jump, less what the recording's times may be off by.
        const int64_t until = j + 1 < askedAt.size() ? askedAt[j + 1] - 50000 : INT64_MAX;
        int64_t lastOld = askedAt[j]; // the end of the old sound, if it sounded after the command
        int64_t firstNew = -1;
        for (qsizetype w = 0; w < heard.size(); ++w) {
            const int64_t start = recorder.playedAt(w * windowFrames);
            if (start < askedAt[j] - 200000 || start >= until)
                continue;
            // The old tone counts where it sounds for two windows running:
            // the cut when the player stops at the end clicks, and a click's
            // one window may come out as either tone.
            if (heard[w] == oldTone && w + 1 < heard.size() && heard[w + 1] == oldTone)
                lastOld = std::max(lastOld, recorder.playedAt((w + 2) * windowFrames));
            if (heard[w] == newTone && start >= askedAt[j] && firstNew < 0)
                firstNew = start;
        }
        Jump jump;
        jump.staleMs = static_cast<int>((lastOld - askedAt[j]) / 1000);
        jump.firstMs = firstNew < 0 ? -1 : static_cast<int>((firstNew - askedAt[j]) / 1000);
        result.jumps.append(jump);
        result.worstStaleMs = std::max(result.worstStaleMs, jump.staleMs);
        result.worstFirstMs = std::max(result.worstFirstMs, jump.firstMs);
        result.allHeard = result.allHeard && jump.firstMs >= 0;
    }
    return result;
}

QString JumpsHeard::summary() const
{
    if (jumps.isEmpty())
        return QStringLiteral("not measured (no recording or no start)");
    return QStringLiteral("worst %1 ms old sound, first new sound within %2 ms%3\n      each (old/new): %4")
        .arg(worstStaleMs)
        .arg(worstFirstMs)
        .arg(allHeard ? QString() : QStringLiteral(", NOT ALL HEARD"))
        .arg(figures());
}

QString JumpsHeard::figures() const
{
    QStringList each;
    for (const Jump& jump : jumps)
        each << (jump.firstMs < 0 ? QStringLiteral("%1/never").arg(jump.staleMs)
                                  : QStringLiteral("%1/%2").arg(jump.staleMs).arg(jump.firstMs));
    return each.join(QLatin1Char(' '));
}
