#include "sentences.h"

#include <QSet>

#include <algorithm>

namespace drill {
namespace {

// Times beyond this (35 years) are no recording's: clamped, so that no sum
// or difference of two of them overflows.
constexpr int64_t farthest = int64_t(1) << 50;
// A sentence made of many overlapping cues keeps the text of its first
// ones only: an answer longer than this is no sentence to type.
constexpr qsizetype longestAnswer = 2000;

// Each widened by the margin, never past half the gap to a neighbour,
// never outside the media.
QVector<Sentence> widened(const QVector<Sentence>& merged, int64_t margin, int64_t mediaEnd)
{
    QVector<Sentence> sentences = merged;
    for (int i = 0; i < merged.size(); ++i) {
        int64_t before = margin;
        int64_t after = margin;
        if (i > 0)
            before = std::min(before, (merged[i].in - merged[i - 1].out) / 2);
        if (i + 1 < merged.size())
            after = std::min(after, (merged[i + 1].in - merged[i].out) / 2);
        sentences[i].in = std::max<int64_t>(0, merged[i].in - before);
        sentences[i].out = merged[i].out + after;
        if (mediaEnd > 0)
            sentences[i].out = std::min(sentences[i].out, mediaEnd);
    }
    sentences.erase(std::remove_if(sentences.begin(), sentences.end(),
                                   [](const Sentence& s) { return s.out <= s.in; }),
                    sentences.end());
    return sentences;
}

} // namespace

QVector<Sentence> sentencesFromCues(QVector<Cue> cues, int64_t margin, int64_t mediaEnd)
{
    for (Cue& cue : cues) {
        cue.start = std::clamp(cue.start, -farthest, farthest);
        cue.end = std::clamp(cue.end, -farthest, farthest);
    }
    cues.erase(std::remove_if(cues.begin(), cues.end(),
                              [](const Cue& cue) { return cue.text.trimmed().isEmpty() || cue.end <= cue.start; }),
               cues.end());
    std::sort(cues.begin(), cues.end(), [](const Cue& a, const Cue& b) { return a.start < b.start; });

    // Each cue looked at once: the texts of the sentence being merged are
    // kept in a set, not searched for in its answer.
    QVector<Sentence> merged;
    QSet<QString> texts;
    for (const Cue& cue : std::as_const(cues)) {
        if (!merged.isEmpty() && cue.start < merged.last().out) {
            Sentence& last = merged.last();
            last.out = std::max(last.out, cue.end);
            if (last.answer.size() < longestAnswer && !texts.contains(cue.text)) {
                texts.insert(cue.text);
                last.answer += QLatin1Char(' ') + cue.text;
            }
            continue;
        }
        texts = {cue.text};
        merged.append({cue.start, cue.end, cue.text});
    }

    return widened(merged, margin, mediaEnd);
}

QVector<Sentence> sentencesFromPhrases(const QVector<Phrase>& phrases, int64_t margin, int64_t mediaEnd)
{
    QVector<Sentence> sentences;
    for (const Phrase& phrase : phrases) {
        const int64_t in = std::clamp(phrase.in, -farthest, farthest);
        const int64_t out = std::clamp(phrase.out, -farthest, farthest);
        if (out > in)
            sentences.append({in, out, QString()});
    }
    return widened(sentences, margin, mediaEnd);
}

int sentenceAt(const QVector<Sentence>& sentences, int64_t position)
{
    for (int i = 0; i < sentences.size(); ++i) {
        if (position < sentences[i].out)
            return i;
    }
    return -1;
}

} // namespace drill
