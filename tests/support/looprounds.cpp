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
    // The windows where the sound starts and where the stop cuts it hold a
    // few samples of a tone and the click of its edge, which can sound like
    // any candidate: they say nothing about the loop.
    if (end - begin >= 2) {
        ++begin;
        --end;
    }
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
            result.faults << i;
        } else if (run.frequency != first && run.frequency != second) {
            ++result.fragments;
            result.faults << i;
        } else if (i > 0 && i + 1 < result.runs.size() && qAbs(run.windows - expected) > 2) {
            // The first and last tones are cut by the start and the stop.
            ++result.wrongLengths;
            result.faults << i;
        }
    }
    return result;
}

QString LoopRounds::trace() const
{
    const auto runText = [this](qsizetype i) {
        return QStringLiteral("%1x%2").arg(runs[i].frequency).arg(runs[i].windows);
    };
    QString text;
    if (faults.isEmpty()) {
        text = QStringLiteral(" %1 runs (Hz x 5 ms):").arg(runs.size());
        for (qsizetype i = 0; i < qMin<qsizetype>(runs.size(), 40); ++i)
            text += QLatin1Char(' ') + runText(i);
        return runs.size() > 40 ? text + QStringLiteral(" …") : text;
    }
    qsizetype fault = 0;
    int startMs = 0;
    for (qsizetype i = 0; i < runs.size() && fault < faults.size(); ++i) {
        if (i == faults[fault]) {
            text += QStringLiteral(" at %1 ms: %2 [%3] %4;")
                        .arg(startMs)
                        .arg(i > 0 ? runText(i - 1) : QStringLiteral("start"), runText(i),
                             i + 1 < runs.size() ? runText(i + 1) : QStringLiteral("end"));
            ++fault;
        }
        startMs += runs[i].windows * windowMs;
    }
    return text;
}
