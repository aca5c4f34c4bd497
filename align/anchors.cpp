#include "anchors.h"

#include <QHash>

#include <algorithm>

namespace align {
namespace {

quint64 triple(int a, int b, int c)
{
    return static_cast<quint64>(static_cast<quint32>(a) & 0x1fffff) << 42
           | static_cast<quint64>(static_cast<quint32>(b) & 0x1fffff) << 21
           | (static_cast<quint32>(c) & 0x1fffff);
}

// A run of three words found in the text repeated more often than this
// (a refrain, "one of the") places nothing.
constexpr int mostRepeats = 256;
// More words heard between two runs than the text has there, beyond which
// they are not one passage (a sentence said twice is shorter).
constexpr int farApart = 40;
// Word-by-word matching between anchors, where both sides are this short.
constexpr qsizetype mostCells = 250000;

// Longest common subsequence of text[t0, t1) and heard[h0, h1), into
// `matched`.
void matchBetween(const QVector<int>& text, qsizetype t0, qsizetype t1, const QVector<int>& heard, qsizetype h0,
                  qsizetype h1, QVector<int>* matched)
{
    const qsizetype n = t1 - t0;
    const qsizetype m = h1 - h0;
    if (n <= 0 || m <= 0 || n * m > mostCells)
        return;
    std::vector<int> table(static_cast<size_t>((n + 1) * (m + 1)), 0);
    const auto at = [&](qsizetype i, qsizetype j) -> int& { return table[static_cast<size_t>(i * (m + 1) + j)]; };
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j) {
            at(i, j) = text[t0 + i] >= 0 && text[t0 + i] == heard[h0 + j] ? at(i + 1, j + 1) + 1
                                                                           : std::max(at(i + 1, j), at(i, j + 1));
        }
    }
    for (qsizetype i = 0, j = 0; i < n && j < m;) {
        if (text[t0 + i] >= 0 && text[t0 + i] == heard[h0 + j]) {
            (*matched)[t0 + i] = static_cast<int>(h0 + j);
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
}

} // namespace

QVector<int> matchWords(const QVector<int>& text, const QVector<int>& heard)
{
    QVector<int> matched(text.size(), -1);
    if (text.size() < 3 || heard.size() < 3)
        return matched;
    QHash<quint64, QVector<int>> places;
    for (qsizetype p = 0; p + 2 < text.size(); ++p) {
        if (text[p] >= 0 && text[p + 1] >= 0 && text[p + 2] >= 0)
            places[triple(text[p], text[p + 1], text[p + 2])].append(static_cast<int>(p));
    }
    // Each heard run of three found in the text: (heard, text) pairs, by
    // heard place and, for one heard place, later text places first, so
    // that a chain strictly rising in the text takes one of them at most.
    struct Pair {
        int heard;
        int text;
    };
    QVector<Pair> pairs;
    for (qsizetype h = 0; h + 2 < heard.size(); ++h) {
        const auto found = places.constFind(triple(heard[h], heard[h + 1], heard[h + 2]));
        if (found == places.constEnd() || found->size() > mostRepeats)
            continue;
        for (auto p = found->crbegin(); p != found->crend(); ++p)
            pairs.append({static_cast<int>(h), *p});
    }
    // The longest chain rising in both (patience sorting).
    QVector<int> tails;    // of each chain length, the pair ending the best chain
    QVector<int> previous(pairs.size(), -1);
    for (int i = 0; i < pairs.size(); ++i) {
        const auto place = std::lower_bound(tails.begin(), tails.end(), pairs[i].text,
                                            [&](int pair, int value) { return pairs[pair].text < value; });
        // Of two sayings of the same words, the first keeps them.
        if (place != tails.end() && pairs[*place].text == pairs[i].text)
            continue;
        if (place != tails.begin())
            previous[i] = *(place - 1);
        if (place == tails.end())
            tails.append(i);
        else
            *place = i;
    }
    QVector<Pair> chain;
    for (int i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous[i])
        chain.append(pairs[i]);
    std::reverse(chain.begin(), chain.end());
    // A passage of runs whose first saying is far before the rest of the
    // chain (more words heard between than a sentence said twice: a
    // transcript of part of the recording, whose sentences are said
    // elsewhere too) takes its saying beside the next run instead, where
    // most of its runs have one; those that have none are left to the
    // word-by-word matching. From the last run back.
    if (chain.size() > 1) {
        QHash<int, QVector<int>> sayings; // of a text place, the heard places, rising
        for (const Pair& pair : pairs)
            sayings[pair.text].append(pair.heard);
        const auto excess = [&](qsizetype c) {
            return (chain[c + 1].heard - chain[c].heard) - (chain[c + 1].text - chain[c].text);
        };
        for (qsizetype c = chain.size() - 2; c >= 0; --c) {
            if (excess(c) <= farApart)
                continue;
            qsizetype first = c;
            while (first > 0 && excess(first - 1) <= farApart)
                --first;
            QVector<int> nearer(c - first + 1, -1);
            int bound = chain[c + 1].heard;
            qsizetype movable = 0;
            for (qsizetype k = c; k >= first; --k) {
                const QVector<int>& heardAt = sayings[chain[k].text];
                const auto next = std::lower_bound(heardAt.begin(), heardAt.end(), bound);
                if (next != heardAt.begin() && *(next - 1) > chain[k].heard) {
                    nearer[k - first] = *(next - 1);
                    bound = *(next - 1);
                    ++movable;
                }
            }
            if (movable * 2 > nearer.size()) {
                for (qsizetype k = first; k <= c; ++k)
                    chain[k].heard = nearer[k - first];
            }
            c = first;
        }
        chain.erase(std::remove_if(chain.begin(), chain.end(), [](const Pair& pair) { return pair.heard < 0; }),
                    chain.end());
    }
    // Its runs' words, each side in order.
    int lastText = -1;
    int lastHeard = -1;
    for (const Pair& pair : chain) {
        for (int k = 0; k < 3; ++k) {
            const int t = pair.text + k;
            const int h = pair.heard + k;
            if (t > lastText && h > lastHeard && matched[t] < 0) {
                matched[t] = h;
                lastText = t;
                lastHeard = h;
            }
        }
    }
    // Between anchors (and before the first, after the last, as far as a
    // sentence or two reaches), word by word.
    qsizetype t = 0;
    qsizetype h = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && matched[i] < 0)
            continue;
        const qsizetype nextHeard = i < text.size() ? matched[i] : heard.size();
        qsizetype fromText = t;
        qsizetype fromHeard = h;
        qsizetype toText = i;
        qsizetype toHeard = nextHeard;
        if (t == 0 && i < text.size()) { // before the first anchor
            fromText = std::max<qsizetype>(0, toText - 60);
            fromHeard = std::max<qsizetype>(0, toHeard - 90);
        } else if (i == text.size()) {
            toText = std::min(text.size(), fromText + 60);
            toHeard = std::min(heard.size(), fromHeard + 90);
        }
        matchBetween(text, fromText, toText, heard, fromHeard, toHeard, &matched);
        if (i < text.size()) {
            t = i + 1;
            h = nextHeard + 1;
        }
    }
    return matched;
}

QVector<bool> wordsInRuns(const QVector<int>& matched, int length)
{
    QVector<bool> inRun(matched.size(), false);
    for (qsizetype i = 0; i < matched.size();) {
        if (matched[i] < 0) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < matched.size() && matched[j] == matched[j - 1] + 1)
            ++j;
        if (j - i >= length)
            std::fill(inRun.begin() + i, inRun.begin() + j, true);
        i = j;
    }
    return inRun;
}

} // namespace align
