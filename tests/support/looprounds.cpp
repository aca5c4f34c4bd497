#include "looprounds.h"

#include "soundrecorder.h"

LoopRounds LoopRounds::read(const QByteArray& recording, const QVector<int>& candidates, int first, int second,
                            int toneMs)
{
    LoopRounds result;
    const QVector<int> heard = SoundRecorder::dominantFrequencies(recording, 0, windowMs, candidates);
    qsizetype begin = 0;
    while (begin < heard.size() && heard[begin] == 0)
        ++begin;
    qsizetype end = heard.size() - 1;
    while (end > begin && heard[end] == 0)
        --end;
    for (qsizetype i = begin; i <= end && begin < heard.size(); ++i) {
        if (!result.runs.isEmpty() && result.runs.last().frequency == heard[i])
            ++result.runs.last().windows;
        else
            result.runs.append({heard[i], 1});
    }
    const int expected = toneMs / windowMs;
    for (qsizetype i = 0; i < result.runs.size(); ++i) {
        const Run& run = result.runs[i];
        if (run.frequency == 0) {
            ++result.gaps;
            result.worstGapMs = qMax(result.worstGapMs, run.windows * windowMs);
        } else if (run.frequency != first && run.frequency != second) {
            ++result.fragments;
        } else if (i > 0 && i + 1 < result.runs.size() && qAbs(run.windows - expected) > 2) {
            // The first and last tones are cut by the start and the stop.
            ++result.wrongLengths;
        }
    }
    return result;
}

QString LoopRounds::trace() const
{
    QString text;
    for (const Run& run : runs)
        text += QStringLiteral(" %1x%2").arg(run.frequency).arg(run.windows);
    return text;
}
