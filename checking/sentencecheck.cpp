#include "sentencecheck.h"

#include "diffengine.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <vector>

namespace checking {
namespace {

struct Stemmed {
    QString stem;
    bool ending = false; // an ending came off
};

Stemmed stemmed(const QString& word)
{
    QString w = word.toLower();
    if (w.endsWith(QLatin1String("'s")))
        w.chop(2);
    static const std::pair<const char*, const char*> endings[] = {
        {"ies", "y"}, {"ied", "y"}, {"ing", ""}, {"est", ""}, {"ed", ""}, {"es", ""},
        {"er", ""},   {"ly", ""},   {"s", ""},
    };
    Stemmed result{w, false};
    for (const auto& [ending, instead] : endings) {
        const QLatin1String tail(ending);
        if (w.size() - tail.size() >= 3 && w.endsWith(tail) && !w.endsWith(QLatin1String("ss"))) {
            w.chop(tail.size());
            w += QLatin1String(instead);
            // stopped → stopp → stop
            if (w.size() >= 4 && w[w.size() - 1] == w[w.size() - 2]
                && !QStringLiteral("aeioulsz").contains(w[w.size() - 1]))
                w.chop(1);
            result = {w, true};
            break;
        }
    }
    // hoped → hop, hope → hop
    if (result.stem.size() > 3 && result.stem.endsWith(QLatin1Char('e')))
        result.stem.chop(1);
    return result;
}

bool sameStem(const QString& a, const QString& b, const WordKnowledge& knowledge)
{
    // Forms of one word begin alike (walk, walked; city, cities).
    if (a.size() < 3 || b.size() < 3 || a.front() != b.front())
        return false;
    if (knowledge.isWord && !(knowledge.isWord(a) && knowledge.isWord(b)))
        return false;
    const Stemmed sa = stemmed(a);
    const Stemmed sb = stemmed(b);
    if ((sa.ending || sb.ending) && sa.stem == sb.stem)
        return true;
    if (!knowledge.stems)
        return false;
    const QStringList stemsA = knowledge.stems(a);
    if (stemsA.isEmpty())
        return false;
    const QStringList stemsB = knowledge.stems(b);
    for (const QString& stem : stemsA) {
        if (stemsB.contains(stem))
            return true;
    }
    return false;
}

bool soundAlike(const QString& a, const QString& b, const WordKnowledge& knowledge)
{
    if (!knowledge.pronunciations)
        return false;
    // The database writes the apostrophe straight: they’re is they're.
    const auto straight = [](QString word) { return word.replace(QChar(0x2019), QLatin1Char('\'')); };
    const QStringList saidA = knowledge.pronunciations(straight(a));
    if (saidA.isEmpty())
        return false;
    const QStringList saidB = knowledge.pronunciations(straight(b));
    for (const QString& x : saidA) {
        for (const QString& y : saidB) {
            if (pronouncedAlike(x, y))
                return true;
        }
    }
    return false;
}

// A pronunciation's sounds: a length mark belongs to the sound before it.
QStringList sounds(const QString& said)
{
    QStringList out;
    for (const QChar c : said) {
        if (c == QChar(0x02D0) && !out.isEmpty())
            out.last() += c;
        else
            out << QString(c);
    }
    return out;
}

bool isVowel(const QString& sound)
{
    static const QString vowels = QStringLiteral("aeiouyæɑɒɔəɛɜɪʊʌɐᵻ");
    return vowels.contains(sound.front());
}

// Whether `word` is in a class of the word lists two or more below the
// answer's (one no list has below all).
bool farRarer(const QString& word, const QString& answer, const WordKnowledge& knowledge)
{
    if (!knowledge.wordClass)
        return false;
    const auto rank = [&](const QString& w) {
        const int listed = knowledge.wordClass(w);
        return listed > 0 ? listed : 4;
    };
    return rank(word) - rank(answer) >= 2;
}

// Two neighbouring words the other way round: "the sat cat" for "the cat
// sat" comes out of the matching as an extra word, a right one and a
// missing one (or two words each in the other's place); they become one
// mistake of order.
void findSwaps(const QVector<Token>& typed, const QVector<Token>& answer, QVector<CheckedWord>* words)
{
    const auto typedKey = [&](const CheckedWord& word) { return typed[word.typedIndex].key; };
    const auto answerKey = [&](const CheckedWord& word) { return answer[word.answerIndex].key; };
    for (qsizetype i = 0; i + 1 < words->size(); ++i) {
        CheckedWord& first = (*words)[i];
        CheckedWord& second = (*words)[i + 1];
        // Each typed where the other is.
        if (first.kind == WordClass::WrongWord && second.kind == WordClass::WrongWord
            && typedKey(first) == answerKey(second) && typedKey(second) == answerKey(first)) {
            first.kind = second.kind = WordClass::Order;
            ++i;
            continue;
        }
        if (i + 2 >= words->size() || second.kind != WordClass::Correct)
            continue;
        const CheckedWord& third = (*words)[i + 2];
        const bool typedEarly = first.kind == WordClass::Extra && third.kind == WordClass::Missing
                                && typedKey(first) == answerKey(third);
        const bool typedLate = first.kind == WordClass::Missing && third.kind == WordClass::Extra
                               && answerKey(first) == typedKey(third);
        if (!typedEarly && !typedLate)
            continue;
        // The answer's two words in their order, each with what was typed
        // in its place, in the typed order.
        const CheckedWord& extra = typedEarly ? first : third;
        const CheckedWord& missing = typedEarly ? third : first;
        // (By value: the entries they come from are replaced below.)
        const auto [answer1, answer2] = std::minmax({second.answerIndex, missing.answerIndex});
        const auto [typed1, typed2] = std::minmax({second.typedIndex, extra.typedIndex});
        words->replace(i, {WordClass::Order, typed[typed1].text, answer[answer1].text, answer1, typed1});
        words->replace(i + 1, {WordClass::Order, typed[typed2].text, answer[answer2].text, answer2, typed2});
        words->remove(i + 2);
        ++i;
    }
}

// The knowledge, each answer kept for the one check: pairing a changed
// stretch asks about each word once for every word on the other side.
WordKnowledge remembered(const WordKnowledge& knowledge)
{
    const auto keep = [](auto ask) {
        using Answer = decltype(ask(QString()));
        auto known = std::make_shared<QHash<QString, Answer>>();
        return [ask, known](const QString& word) {
            const auto found = known->constFind(word);
            if (found != known->constEnd())
                return *found;
            return *known->insert(word, ask(word));
        };
    };
    WordKnowledge kept;
    if (knowledge.stems)
        kept.stems = keep(knowledge.stems);
    if (knowledge.pronunciations)
        kept.pronunciations = keep(knowledge.pronunciations);
    if (knowledge.isWord)
        kept.isWord = keep(knowledge.isWord);
    if (knowledge.wordClass)
        kept.wordClass = keep(knowledge.wordClass);
    return kept;
}

// How many edits a misspelling of `answer` may hold.
int allowedEdits(const QString& answer)
{
    return answer.size() <= 3 ? 1 : answer.size() <= 6 ? 2 : 3;
}

constexpr long long mostPairs = 20000;

// The part of the texts between two runs of equal words: its answer words
// and typed words paired where they are related, the rest missing or
// extra, in reading order.
void alignChange(const QVector<Token>& typed, int typedFrom, int typedCount, const QVector<Token>& answer,
                 int answerFrom, int answerCount, const WordKnowledge& knowledge, QVector<CheckedWord>* out)
{
    const auto missing = [&](int a) { out->append({WordClass::Missing, QString(), answer[a].text, a}); };
    const auto extra = [&](int t) { out->append({WordClass::Extra, typed[t].text, QString(), -1, t}); };
    const int n = typedCount;
    const int m = answerCount;
    // Pairing costs each word against each: beyond 141 words against as
    // many (no dictation's slip) they are left missing and extra.
    if (n == 0 || m == 0 || static_cast<long long>(n) * m > mostPairs) {
        for (int a = 0; a < m; ++a)
            missing(answerFrom + a);
        for (int t = 0; t < n; ++t)
            extra(typedFrom + t);
        return;
    }
    // The fewest mistakes: a typed word paired with an answer word where
    // they are related, or as another word in its place.
    std::vector<WordClass> related(static_cast<size_t>(n) * m);
    for (int t = 0; t < n; ++t) {
        for (int a = 0; a < m; ++a)
            related[static_cast<size_t>(t) * m + a] = relation(typed[typedFrom + t], answer[answerFrom + a], knowledge);
    }
    const auto at = [m](int t, int a) { return static_cast<size_t>(t) * (m + 1) + a; };
    // The same thing written another way costs nothing, a related pair
    // less than another word in the place of one, and that less than
    // leaving both (a word missing and one extra).
    const auto pairCost = [&](int t, int a) {
        const WordClass kind = related[static_cast<size_t>(t) * m + a];
        return kind == WordClass::Correct ? 0 : kind == WordClass::Missing ? 3 : 1;
    };
    std::vector<int> cost(static_cast<size_t>(n + 1) * (m + 1));
    for (int t = 0; t <= n; ++t) {
        for (int a = 0; a <= m; ++a) {
            if (t == 0 || a == 0) {
                cost[at(t, a)] = 2 * (t + a);
                continue;
            }
            int best = std::min(cost[at(t - 1, a)], cost[at(t, a - 1)]) + 2;
            best = std::min(best, cost[at(t - 1, a - 1)] + pairCost(t - 1, a - 1));
            cost[at(t, a)] = best;
        }
    }
    QVector<CheckedWord> reversed;
    int t = n;
    int a = m;
    while (t > 0 || a > 0) {
        if (t > 0 && a > 0) {
            const WordClass kind = related[static_cast<size_t>(t - 1) * m + (a - 1)];
            if (cost[at(t, a)] == cost[at(t - 1, a - 1)] + pairCost(t - 1, a - 1)) {
                reversed.append({kind == WordClass::Missing ? WordClass::WrongWord : kind, typed[typedFrom + t - 1].text,
                                 answer[answerFrom + a - 1].text, answerFrom + a - 1, typedFrom + t - 1});
                --t;
                --a;
                continue;
            }
        }
        if (t > 0 && cost[at(t, a)] == cost[at(t - 1, a)] + 2) {
            reversed.append({WordClass::Extra, typed[typedFrom + t - 1].text, QString(), -1, typedFrom + t - 1});
            --t;
        } else {
            reversed.append({WordClass::Missing, QString(), answer[answerFrom + a - 1].text, answerFrom + a - 1});
            --a;
        }
    }
    std::reverse(reversed.begin(), reversed.end());
    *out += reversed;
}

} // namespace

int CheckResult::count(WordClass kind) const
{
    return static_cast<int>(std::count_if(words.begin(), words.end(),
                                          [kind](const CheckedWord& word) { return word.kind == kind; }));
}

int CheckResult::score() const
{
    const long long counted = answerWords() + count(WordClass::Extra);
    if (counted == 0)
        return 100;
    return static_cast<int>((200LL * count(WordClass::Correct) + 100LL * count(WordClass::Order) + counted)
                            / (2LL * counted));
}

QStringList CheckResult::missed() const
{
    QStringList wrong;
    for (const CheckedWord& word : words) {
        if (word.answerIndex < 0 || word.kind == WordClass::Correct)
            continue;
        // The word without the punctuation around it.
        QString text = answer[word.answerIndex].text;
        while (!text.isEmpty() && !text.front().isLetterOrNumber())
            text.remove(0, 1);
        while (!text.isEmpty() && !text.back().isLetterOrNumber())
            text.chop(1);
        wrong << (text.isEmpty() ? answer[word.answerIndex].text : text);
    }
    return wrong;
}

int editDistance(const QString& a, const QString& b, int limit)
{
    const int n = static_cast<int>(a.size());
    const int m = static_cast<int>(b.size());
    if (std::abs(n - m) > limit)
        return limit + 1;
    // Only the cells within `limit` of the diagonal can stay within it:
    // n × (2 limit + 1) of them, however long the words.
    const int beyond = limit + 1;
    const auto cell = [](std::vector<int>& row, int j) -> int& { return row[static_cast<size_t>(j)]; };
    std::vector<int> twoBack(static_cast<size_t>(m) + 1, beyond);
    std::vector<int> previous(static_cast<size_t>(m) + 1, beyond);
    std::vector<int> current(static_cast<size_t>(m) + 1, beyond);
    for (int j = 0; j <= std::min(m, limit); ++j)
        cell(previous, j) = j;
    for (int i = 1; i <= n; ++i) {
        const int from = std::max(1, i - limit);
        const int to = std::min(m, i + limit);
        // This row's band and the cell before it; what lies further out
        // was cleared when its row was made, and is never read.
        std::fill(current.begin() + std::max(0, i - limit - 3), current.begin() + std::min(m, i + limit + 1) + 1,
                  beyond);
        cell(current, 0) = i <= limit ? i : beyond;
        int rowBest = cell(current, 0);
        for (int j = from; j <= to; ++j) {
            const int replace = cell(previous, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1);
            int best = std::min({cell(previous, j) + 1, cell(current, j - 1) + 1, replace});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                best = std::min(best, cell(twoBack, j - 2) + 1);
            cell(current, j) = std::min(best, beyond);
            rowBest = std::min(rowBest, cell(current, j));
        }
        if (rowBest > limit)
            return beyond; // every way on is longer
        std::swap(twoBack, previous);
        std::swap(previous, current);
    }
    return std::min(cell(previous, m), beyond);
}

QString plainStem(const QString& word)
{
    return stemmed(word).stem;
}

bool pronouncedAlike(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    // The sounds counted first, without taking them apart: most pairs end here.
    const auto soundCount = [](const QString& said) { return said.size() - said.count(QChar(0x02D0)); };
    const qsizetype countA = soundCount(a);
    const qsizetype countB = soundCount(b);
    if (std::min(countA, countB) < 5 || std::abs(countA - countB) > 1)
        return false;
    const QStringList x = sounds(a);
    const QStringList y = sounds(b);
    if (std::min(x.size(), y.size()) < 5)
        return false; // one sound of four is another word: bought / brought
    const QStringList& longer = x.size() >= y.size() ? x : y;
    const QStringList& shorter = x.size() >= y.size() ? y : x;
    if (longer.size() - shorter.size() > 1)
        return false;
    qsizetype i = 0;
    while (i < shorter.size() && longer[i] == shorter[i])
        ++i;
    if (longer.size() == shorter.size()) // one sound for another
        return std::equal(longer.begin() + i + 1, longer.end(), shorter.begin() + i + 1);
    // One sound more: not a consonant beside another (a cluster grown).
    if (!std::equal(longer.begin() + i + 1, longer.end(), shorter.begin() + i))
        return false;
    if (isVowel(longer[i]))
        return true;
    const bool consonantBefore = i > 0 && !isVowel(longer[i - 1]);
    const bool consonantAfter = i + 1 < longer.size() && !isVowel(longer[i + 1]);
    return !consonantBefore && !consonantAfter;
}

WordClass relation(const Token& typed, const Token& answer, const WordKnowledge& knowledge)
{
    if (typed.key == answer.key)
        return WordClass::Correct;
    const QString t = typed.key.toLower();
    const QString a = answer.key.toLower();
    // The same letters and digits, whatever stands between them.
    const auto sameLetters = [](const QString& x, const QString& y) {
        qsizetype i = 0;
        qsizetype j = 0;
        while (true) {
            while (i < x.size() && !x[i].isLetterOrNumber())
                ++i;
            while (j < y.size() && !y[j].isLetterOrNumber())
                ++j;
            if (i == x.size() || j == y.size())
                return i == x.size() && j == y.size();
            if (x[i++] != y[j++])
                return false;
        }
    };
    // Numbers (in digits once normalised), amounts and times are right or
    // another: 13th for 30th, $12 for £12, 7:15 for 7:45 is no slip of the pen.
    const auto hasDigit = [](const QString& word) {
        return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
    };
    if (hasDigit(t) && hasDigit(a))
        return WordClass::Missing;
    // Only the case, the punctuation, a quote or a dash differs, and the
    // learner has chosen to count it: a slip of the pen. Unless the
    // apostrophe makes another word said the same: its / it's.
    if (t == a || sameLetters(t, a)) {
        // Joined or hyphenated, where the joined one is a word: email, e-mail.
        const auto unhyphenated = [](QString word) { return word.remove(QLatin1Char('-')); };
        if (t.contains(QLatin1Char('-')) != a.contains(QLatin1Char('-')) && unhyphenated(t) == unhyphenated(a)
            && knowledge.isWord && knowledge.isWord(t.contains(QLatin1Char('-')) ? a : t))
            return WordClass::Correct;
        const auto apostrophes = [](const QString& word) {
            return word.count(QLatin1Char('\'')) + word.count(QChar(0x2019));
        };
        if (apostrophes(t) != apostrophes(a) && knowledge.isWord && knowledge.isWord(t) && knowledge.isWord(a)
            && soundAlike(t, a, knowledge))
            return WordClass::SoundsAlike;
        return WordClass::Misspelt;
    }
    if (sameStem(t, a, knowledge))
        return WordClass::WrongForm;
    if (soundAlike(t, a, knowledge))
        return WordClass::SoundsAlike;
    const int allowed = allowedEdits(a);
    const int edits = editDistance(t, a, allowed);
    if (edits <= allowed && edits < std::max(t.size(), a.size())) {
        // A real word is not a misspelling of another (contact / contract)
        // unless it is far rarer than the answer's (wether / weather).
        if (knowledge.isWord && knowledge.isWord(t) && !farRarer(t, a, knowledge))
            return WordClass::WrongWord;
        return WordClass::Misspelt;
    }
    return WordClass::Missing;
}

CheckResult checkSentence(const QString& typed, const QString& answer, const Normalisation& normalisation,
                          const WordKnowledge& told)
{
    const WordKnowledge knowledge = remembered(told);
    CheckResult result;
    result.answer = tokens(answer, normalisation);
    QVector<Token> typedWords = tokens(typed, normalisation);
    if (normalisation.writings)
        matchWritings(&typedWords, &result.answer);

    // Each distinct word one code unit: the engine then compares words.
    QHash<QString, QChar> codes;
    const auto encode = [&codes](const QVector<Token>& words) {
        QString text = QStringLiteral(""); // never null: the engine refuses null texts
        text.reserve(words.size());
        for (const Token& word : words) {
            auto found = codes.constFind(word.key);
            if (found == codes.constEnd())
                found = codes.insert(word.key, QChar(static_cast<char16_t>(0xE000 + codes.size() % 0x1900)));
            text += *found;
        }
        return text;
    };
    const QString typedCodes = encode(typedWords);
    const QString answerCodes = encode(result.answer);
    // More than the private use area's 6,400 distinct words would reuse
    // codes; the pairing of the changed runs sorts any such match out.
    DiffEngine engine;
    engine.timeoutSeconds = 2.0f;
    const DiffList diffs = engine.diff_main(typedCodes, answerCodes, false);

    int t = 0;
    int a = 0;
    int typedFrom = 0;
    int answerFrom = 0;
    const auto flush = [&] {
        alignChange(typedWords, typedFrom, t - typedFrom, result.answer, answerFrom, a - answerFrom, knowledge,
                    &result.words);
    };
    for (const Diff& diff : diffs) {
        const int length = static_cast<int>(diff.text.size());
        if (diff.operation == DiffOp::Delete) {
            t += length;
        } else if (diff.operation == DiffOp::Insert) {
            a += length;
        } else {
            flush();
            for (int i = 0; i < length; ++i) {
                // The same code: the same word, unless codes were reused.
                const WordClass kind = relation(typedWords[t + i], result.answer[a + i], knowledge);
                if (kind == WordClass::Correct)
                    result.words.append({kind, typedWords[t + i].text, result.answer[a + i].text, a + i, t + i});
                else
                    alignChange(typedWords, t + i, 1, result.answer, a + i, 1, knowledge, &result.words);
            }
            t += length;
            a += length;
            typedFrom = t;
            answerFrom = a;
        }
    }
    flush();
    findSwaps(typedWords, result.answer, &result.words);
    return result;
}

} // namespace checking
