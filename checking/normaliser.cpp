#include "normaliser.h"

#include "readings.h"
#include "writings.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace checking {
namespace {

// Whether any character of `word` is outside plain ASCII letters and
// digits and the punctuation that needs no unifying.
bool mayNeedUnifying(const QString& word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.unicode() > 0x7e || c == QLatin1Char('`'); });
}

QString unifiedQuotes(QString word)
{
    if (!mayNeedUnifying(word))
        return word;
    for (const QChar c : {QChar(0x2019), QChar(0x2018), QChar(0x02BC), QChar(0x0060), QChar(0x00B4), QChar(0x2032)})
        word.replace(c, QLatin1Char('\''));
    for (const QChar c : {QChar(0x201C), QChar(0x201D), QChar(0x201E), QChar(0x00AB), QChar(0x00BB), QChar(0x2033)})
        word.replace(c, QLatin1Char('"'));
    return word;
}

QString unifiedDashes(QString word)
{
    if (!mayNeedUnifying(word))
        return word;
    for (const QChar c : {QChar(0x2010), QChar(0x2011), QChar(0x2012), QChar(0x2013), QChar(0x2014), QChar(0x2015),
                          QChar(0x2212), QChar(0xFE63), QChar(0xFF0D)})
        word.replace(c, QLatin1Char('-'));
    return word;
}

// Punctuation around a word goes; inside it (it's, well-known, 3.5) stays.
QString withoutPunctuation(const QString& word)
{
    int first = 0;
    int last = static_cast<int>(word.size());
    const auto mark = [](QChar c) { return !c.isLetterOrNumber(); };
    while (first < last && mark(word[first]))
        ++first;
    while (last > first && mark(word[last - 1]))
        --last;
    return word.mid(first, last - first);
}

// "U.K." is "UK", "e.g." is "eg": letters each followed by a dot (the
// last one's gone with the punctuation already).
QString withoutAbbreviationDots(const QString& key)
{
    static const QRegularExpression abbreviation(QStringLiteral("^(?:\\p{L}\\.)+\\p{L}$"));
    if (key.size() < 3 || !abbreviation.match(key).hasMatch())
        return key;
    QString letters = key;
    return letters.remove(QLatin1Char('.'));
}

// The key a word has under `normalisation`, and what the table of
// writings reads it as.
Token keyed(const QString& word, const Normalisation& normalisation)
{
    QString key = word;
    if (normalisation.quotes)
        key = unifiedQuotes(key);
    if (normalisation.dashes)
        key = unifiedDashes(key);
    if (normalisation.writings) {
        if (std::optional<Token> amount = writtenAmount(key))
            return *amount;
    }
    if (normalisation.punctuation)
        key = withoutPunctuation(key);
    if (normalisation.caseFolded)
        key = key.toLower();
    if (!normalisation.writings || key.isEmpty())
        return {word, key, {}};
    if (normalisation.punctuation)
        key = withoutAbbreviationDots(key);
    const Writings& writings = Writings::shared();
    const QString lower = key.toLower();
    const QString compared = writings.canonical(lower);
    if (compared != lower)
        return {word, compared, {}};
    return {word, key, writings.meanings(lower)};
}

const QHash<QString, long long>& numberWords()
{
    static const QHash<QString, long long> words{
        {QStringLiteral("zero"), 0},      {QStringLiteral("one"), 1},        {QStringLiteral("two"), 2},
        {QStringLiteral("three"), 3},     {QStringLiteral("four"), 4},       {QStringLiteral("five"), 5},
        {QStringLiteral("six"), 6},       {QStringLiteral("seven"), 7},      {QStringLiteral("eight"), 8},
        {QStringLiteral("nine"), 9},      {QStringLiteral("ten"), 10},       {QStringLiteral("eleven"), 11},
        {QStringLiteral("twelve"), 12},   {QStringLiteral("thirteen"), 13},  {QStringLiteral("fourteen"), 14},
        {QStringLiteral("fifteen"), 15},  {QStringLiteral("sixteen"), 16},   {QStringLiteral("seventeen"), 17},
        {QStringLiteral("eighteen"), 18}, {QStringLiteral("nineteen"), 19},  {QStringLiteral("twenty"), 20},
        {QStringLiteral("thirty"), 30},   {QStringLiteral("forty"), 40},     {QStringLiteral("fifty"), 50},
        {QStringLiteral("sixty"), 60},    {QStringLiteral("seventy"), 70},   {QStringLiteral("eighty"), 80},
        {QStringLiteral("ninety"), 90},   {QStringLiteral("hundred"), 100},  {QStringLiteral("thousand"), 1000},
        {QStringLiteral("million"), 1000000},
    };
    return words;
}

// The written ending of an ordinal: 1st, 2nd, 3rd, 4th, 11th, 21st.
QString ordinalKey(long long value)
{
    const long long lastTwo = value % 100;
    const long long last = value % 10;
    const char* ending = lastTwo >= 11 && lastTwo <= 13 ? "th" : last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
    return QString::number(value) + QLatin1String(ending);
}

// An ordinal word's number: "first" 1, "twelfth" 12, "twentieth" 20,
// "twenty-first" 21, "hundredth" 100; -1 for any other word.
long long ordinalWordValue(const QString& word)
{
    static const QHash<QString, long long> irregular{
        {QStringLiteral("first"), 1}, {QStringLiteral("second"), 2}, {QStringLiteral("third"), 3},
        {QStringLiteral("fifth"), 5}, {QStringLiteral("eighth"), 8}, {QStringLiteral("ninth"), 9},
        {QStringLiteral("twelfth"), 12}};
    const auto found = irregular.constFind(word);
    if (found != irregular.constEnd())
        return *found;
    const int dash = static_cast<int>(word.indexOf(QLatin1Char('-')));
    if (dash > 0) {
        const long long tens = numberWordValue(word.left(dash));
        const long long unit = ordinalWordValue(word.mid(dash + 1));
        return tens >= 20 && tens <= 90 && tens % 10 == 0 && unit >= 1 && unit <= 9 ? tens + unit : -1;
    }
    if (word.endsWith(QLatin1String("ieth"))) // twentieth
        return numberWordValue(word.chopped(4) + QLatin1Char('y'));
    if (word.endsWith(QLatin1String("th"))) {
        const long long value = numberWordValue(word.chopped(2));
        return value >= 4 ? value : -1;
    }
    return -1;
}

// Digits as a number: "7", "1,000", "2024"; not "3.5", "1st" or "007".
long long digitsValue(const QString& word)
{
    static const QRegularExpression digits(QStringLiteral("^(0|[1-9][0-9]{0,2}(,[0-9]{3})*|[1-9][0-9]*)$"));
    if (!digits.match(word).hasMatch() || word.size() > 12)
        return -1;
    QString plain = word;
    plain.remove(QLatin1Char(','));
    return plain.toLongLong();
}

// Digits with an ordinal's ending: "1st", "22nd", "103rd"; -1 otherwise
// (and for an ending that is not its own: "1th").
long long digitsOrdinalValue(const QString& word)
{
    static const QRegularExpression ordinal(QStringLiteral("^([1-9][0-9]{0,11})(st|nd|rd|th)$"));
    const QRegularExpressionMatch match = ordinal.match(word);
    if (!match.hasMatch())
        return -1;
    const long long value = match.captured(1).toLongLong();
    return ordinalKey(value) == word ? value : -1;
}

// The words from `at` that make one number ("one hundred and five",
// "two thousand and twenty", "twenty five", "twenty first"): its value and
// how many words it took, or -1. "and" is taken only inside a number; an
// ordinal word ends it (`ordinal` says so).
long long numberAt(const QStringList& words, int at, int* taken, bool* ordinal)
{
    long long total = 0;
    long long group = 0;
    long long lastScale = 0; // the last "thousand" or "million"
    int used = 0;
    *ordinal = false;
    const auto anyValue = [](const QString& word) {
        const long long value = numberWordValue(word);
        return value >= 0 ? value : ordinalWordValue(word);
    };
    for (int i = at; i < words.size() && !*ordinal; ++i) {
        if (words[i] == QLatin1String("and") && used > 0 && (group >= 100 || total > 0) && group % 100 == 0
            && i + 1 < words.size()) {
            const long long next = anyValue(words[i + 1]);
            if (next > 0 && next < 100)
                continue; // "one hundred and five"
            break;
        }
        long long value = numberWordValue(words[i]);
        bool wordIsOrdinal = false;
        if (value < 0) {
            value = ordinalWordValue(words[i]);
            if (value < 0)
                break;
            wordIsOrdinal = true;
        }
        if (value == 100) {
            if (group >= 100)
                break;
            group = (group == 0 ? 1 : group) * 100;
        } else if (value >= 1000) {
            // "thousand million": a larger scale after a smaller one takes
            // all before it; "two million three thousand": a smaller one
            // only its own group.
            if (lastScale > 0 && value > lastScale) {
                if (total + group > 1000000000000LL)
                    break; // no dictation says such a number
                total = (total + group) * value;
            } else {
                total += (group == 0 ? 1 : group) * value;
            }
            lastScale = value;
            group = 0;
        } else {
            const long long small = group % 100;
            if (small != 0 && !(small % 10 == 0 && small >= 20 && value < 10))
                break; // "five six": two numbers
            group += value;
        }
        used = i - at + 1;
        *ordinal = wordIsOrdinal;
    }
    *taken = used;
    return used > 0 ? total + group : -1;
}

} // namespace

long long numberWordValue(const QString& word)
{
    const auto found = numberWords().constFind(word);
    if (found != numberWords().constEnd())
        return *found;
    // "twenty-one"
    const int dash = static_cast<int>(word.indexOf(QLatin1Char('-')));
    if (dash > 0) {
        const long long tens = numberWordValue(word.left(dash));
        const long long unit = numberWordValue(word.mid(dash + 1));
        if (tens >= 20 && tens <= 90 && tens % 10 == 0 && unit >= 1 && unit <= 9)
            return tens + unit;
    }
    return -1;
}

QString plainKey(const QString& word)
{
    return withoutAbbreviationDots(withoutPunctuation(unifiedDashes(unifiedQuotes(word))).toLower());
}

QVector<Token> tokens(const QString& text, const Normalisation& normalisation)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList words = text.split(spaces, Qt::SkipEmptyParts);
    QVector<Token> keyedWords;
    keyedWords.reserve(words.size());
    for (const QString& word : words) {
        Token token = keyed(word, normalisation);
        if (token.key.isEmpty() && normalisation.writings && word == QLatin1String("%"))
            token.key = QStringLiteral("percent"); // "12 %"
        if (!token.key.isEmpty()) // a dash or quote standing alone is not a word
            keyedWords.append(token);
    }
    QStringList keys;
    QStringList shown;
    for (const Token& token : std::as_const(keyedWords)) {
        keys << token.key;
        shown << token.text;
    }
    QStringList lower;
    for (const QString& key : keys)
        lower << key.toLower();
    QVector<Token> result;
    for (int i = 0; i < keys.size();) {
        if (normalisation.numbers) {
            const long long digits = digitsValue(keys[i]);
            if (digits >= 0) {
                result.append({shown[i], QString::number(digits), {}});
                ++i;
                continue;
            }
            if (const long long ordinal = digitsOrdinalValue(lower[i]); ordinal >= 0) {
                result.append({shown[i], ordinalKey(ordinal), {}});
                ++i;
                continue;
            }
            int taken = 0;
            bool isOrdinal = false;
            const long long value = numberAt(lower, i, &taken, &isOrdinal);
            if (value >= 0 && taken > 0) {
                result.append({shown.mid(i, taken).join(QLatin1Char(' ')),
                               isOrdinal ? ordinalKey(value) : QString::number(value), {}});
                i += taken;
                continue;
            }
        }
        result.append(keyedWords[i]);
        ++i;
    }
    if (normalisation.writings)
        readSpokenForms(&result);
    return result;
}

} // namespace checking
