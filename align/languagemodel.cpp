/*
 * Builds a back-off trigram language model in ARPA text from a single word sequence. Unigram,
 * bigram and trigram counts are taken over the text framed by one <s> and one </s>. Each seen
 * n-gram gets its count minus a fixed discount, divided by how often its history was followed. The
 * mass freed this way passes to lower orders through back-off weights. Unigrams mix the text's
 * frequencies with a small flat share over every word, extra words included. Word ids are packed
 * three to a 64-bit key, 21 bits each.
 */
#include "languagemodel.h"

#include <QHash>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace align {
namespace {

// Each n-gram's count less this, for the n-grams not seen.
constexpr double discount = 0.5;
// Of the unigrams' probability, the share every word gets alike.
constexpr double anyWordShare = 0.05;

// Up to three word numbers (each under 2^21) in one key.
quint64 key(int a, int b = -1, int c = -1)
{
    // Ids are shifted by one so that the default -1 packs as 0; key(a) and key(a, b) thus differ
    // from every key with real words in later slots, e.g. key(4, 7) is 5<<42 | 8<<21.
    const auto part = [](int id) { return static_cast<quint64>(id + 1) & 0x1fffff; };
    return part(a) << 42 | part(b) << 21 | part(c);
}

// Word `place` of `packed` (0 the first), as key() put it.
int wordOf(quint64 packed, int place)
{
    return static_cast<int>((packed >> (42 - 21 * place)) & 0x1fffff) - 1;
}

QString logOf(double p)
{
    // A probability at or below zero is floored at 1e-99, giving -99.0000 rather than an infinite
    // or undefined log.
    return QString::number(std::log10(std::max(p, 1e-99)), 'f', 4);
}

} // namespace

const QStringList& everydayWords()
{
    static const QStringList words = QStringLiteral(
        "a about after again all also always am an and any are around as ask at away back bad be because been before "
        "being best better big both but buy by call came can come could day did do does done don't down each even "
        "ever every few find first for free from get give go going good got great had has have he hear her here hi "
        "him his home how i if in into is it its just keep know last let life like little live long look lot love "
        "made make man many may me more most much must my need never new next no not now of off oh ok okay old on "
        "once one only or other our out over own people place please put really right said same say see she should "
        "show so some something still such take tell than thank thanks that the their them then there these they "
        "thing things think this those thought through time to today too two under up us very want was way we "
        "welcome well went were what when where which while who why will with work world would yeah year years yes "
        "yet you your episode podcast listen listening show sponsor visit online music story everyone hello").split(QLatin1Char(' '));
    return words;
}

bool writeLanguageModel(QIODevice* out, const QVector<int>& text, const QStringList& vocabulary,
                        const QStringList& otherWords)
{
    // The text's own words first, then the others it lacks; <s> and </s>
    // bound the text as a whole (its sentences run on in the speech).
    QStringList words = vocabulary;
    // Each word is added to known as it is taken, so duplicates within otherWords are dropped as
    // well and every word gets exactly one unigram line.
    QSet<QString> known(vocabulary.cbegin(), vocabulary.cend());
    for (const QString& word : otherWords) {
        if (!known.contains(word)) {
            known.insert(word);
            words << word;
        }
    }
    const int begin = static_cast<int>(words.size());
    const int end = begin + 1;
    words << QStringLiteral("<s>") << QStringLiteral("</s>");
    QVector<int> stream;
    stream.reserve(text.size() + 2);
    // With ten words before the markers, begin is 10 and end is 11, so a text [3, 5] becomes the
    // stream [10, 3, 5, 11].
    stream << begin << text << end;

    QVector<double> unigrams(words.size(), 0.0);
    QHash<quint64, int> bigrams;
    QHash<quint64, int> trigrams;
    QHash<quint64, int> asHistory; // how often each word and pair is followed by another
    for (qsizetype i = 0; i < stream.size(); ++i) {
        unigrams[stream[i]] += 1.0;
        if (i >= 1) {
            ++bigrams[key(stream[i - 1], stream[i])];
            // A history's count is how often anything follows it, the denominator of every
            // conditional probability below; </s> never becomes a history because it comes last.
            ++asHistory[key(stream[i - 1])];
        }
        if (i >= 2) {
            ++trigrams[key(stream[i - 2], stream[i - 1], stream[i])];
            ++asHistory[key(stream[i - 2], stream[i - 1])];
        }
    }
    const double total = static_cast<double>(stream.size() - 1); // <s> is never predicted
    QVector<double> p1(words.size());
    for (int w = 0; w < words.size(); ++w) {
        const double seen = w == begin ? 0.0 : unigrams[w];
        // Every word but <s> gets 0.95 of its relative frequency plus 0.05 spread over
        // words.size() - 1 entries. With 200 words, a word seen 3 times out of 100 gets 0.95*0.03
        // + 0.05/199 ≈ 0.02875, and an unseen word ≈ 0.00025.
        p1[w] = (1.0 - anyWordShare) * seen / total + anyWordShare / static_cast<double>(words.size() - 1);
    }
    p1[begin] = 0.0;
    // A pair seen twice after a history followed 4 times gives (2 - 0.5) / 4 = 0.375.
    const auto p2 = [&](quint64 pair, int history) {
        return (bigrams.value(pair) - discount) / asHistory.value(key(history));
    };
    // Back-off weights: what the seen continuations leave, spread over
    // the lower order's probability of the unseen ones.
    QHash<quint64, std::pair<double, double>> left; // history → (left here, lower order's share of the seen)
    for (auto it = bigrams.cbegin(); it != bigrams.cend(); ++it) {
        const int h = wordOf(it.key(), 0);
        const int w = wordOf(it.key(), 1);
        auto& [here, lower] = left[key(h)];
        here += p2(it.key(), h);
        lower += p1[w];
    }
    for (auto it = trigrams.cbegin(); it != trigrams.cend(); ++it) {
        const int a = wordOf(it.key(), 0);
        const int b = wordOf(it.key(), 1);
        const int w = wordOf(it.key(), 2);
        auto& [here, lower] = left[key(a, b)];
        here += (it.value() - discount) / asHistory.value(key(a, b));
        // The lower order for a trigram is its bigram (b, w), which is always counted, because
        // every trigram's last two words were counted as a bigram in the same pass.
        lower += p2(key(b, w), b);
    }
    const auto backoff = [&](quint64 history) {
        const auto found = left.constFind(history);
        if (found == left.constEnd())
            return 1.0;
        // The weight rescales the lower order's probabilities of unseen words to fill what the
        // discount freed: here 0.6 and lower 0.2 give 0.4 / 0.8 = 0.5. A history with no
        // continuations gets 1, and the denominator is kept above zero.
        return (1.0 - found->first) / std::max(1e-9, 1.0 - found->second);
    };

    QTextStream arpa(out);
    // The header counts match the lines below: one unigram line per word, <s> included, and one
    // line per distinct bigram and trigram.
    arpa << "\\data\\\n"
         << "ngram 1=" << words.size() << '\n'
         << "ngram 2=" << bigrams.size() << '\n'
         << "ngram 3=" << trigrams.size() << "\n\n\\1-grams:\n";
    for (int w = 0; w < words.size(); ++w) {
        // <s> gets -99 because it is never predicted; </s> gets no back-off weight because nothing
        // follows it.
        arpa << (w == begin ? QStringLiteral("-99.0000") : logOf(p1[w])) << ' ' << words[w];
        if (w != end)
            arpa << ' ' << logOf(backoff(key(w)));
        arpa << '\n';
    }
    // In the same order at every run.
    QVector<quint64> pairs = bigrams.keys().toVector();
    std::sort(pairs.begin(), pairs.end());
    arpa << "\n\\2-grams:\n";
    for (const quint64 pair : pairs) {
        const int h = wordOf(pair, 0);
        const int w = wordOf(pair, 1);
        arpa << logOf(p2(pair, h)) << ' ' << words[h] << ' ' << words[w];
        if (w != end)
            arpa << ' ' << logOf(backoff(key(h, w)));
        arpa << '\n';
    }
    QVector<quint64> triples = trigrams.keys().toVector();
    std::sort(triples.begin(), triples.end());
    arpa << "\n\\3-grams:\n";
    for (const quint64 triple : triples) {
        const int a = wordOf(triple, 0);
        const int b = wordOf(triple, 1);
        const int w = wordOf(triple, 2);
        // Trigrams are the highest order here, so they carry no back-off weight.
        arpa << logOf((trigrams.value(triple) - discount) / asHistory.value(key(a, b))) << ' ' << words[a] << ' ' << words[b]
             << ' ' << words[w] << '\n';
    }
    arpa << "\n\\end\\\n";
    arpa.flush();
    return arpa.status() == QTextStream::Ok;
}

} // namespace align
