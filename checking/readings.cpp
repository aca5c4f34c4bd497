#include "readings.h"

#include "writings.h"

#include <QRegularExpression>
#include <QSet>

namespace checking {
namespace {

const QChar poundSign(0x00A3);
const QChar centSign(0x00A2);

// "$5", "$5.50", "50¢" (a dollar's or a euro's cents), "20p".
QString moneyKey(QChar unit, long long whole, int cents)
{
    if (whole == 0 && cents > 0)
        return QString::number(cents) + (unit == poundSign ? QString(QLatin1Char('p')) : QString(centSign));
    if (cents == 0)
        return unit + QString::number(whole);
    return unit + QString::number(whole) + QLatin1Char('.') + QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
}

// "7:05", "7:45pm".
QString timeKey(long long hour, long long minute, const QString& half = {})
{
    return QString::number(hour) + QLatin1Char(':') + QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0'))
           + half;
}

// "am" or "pm" of "AM", "a.m", "p.m."; empty for anything else.
QString halfOfDay(QString text)
{
    text = text.toLower().remove(QLatin1Char('.'));
    return text == QLatin1String("am") || text == QLatin1String("pm") ? text : QString();
}

// A decimal as it is compared: no thousands' commas, no zeros that say
// nothing ("012.50" → "12.5").
QString decimalKey(QString digits)
{
    digits.remove(QLatin1Char(','));
    if (digits.contains(QLatin1Char('.'))) {
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        if (digits.endsWith(QLatin1Char('.')))
            digits.chop(1);
    }
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')) && digits[1] != QLatin1Char('.'))
        digits.remove(0, 1);
    return digits;
}

// A token's number in digits, as the tokens give them ("5", "1000"); -1
// for any other.
long long integerOf(const Token& token)
{
    const QString& key = token.key;
    if (key.isEmpty() || key.size() > 12)
        return -1;
    for (const QChar c : key) {
        if (!c.isDigit() || c.unicode() > 0x7f)
            return -1;
    }
    return key.toLongLong();
}

bool isDecimal(const Token& token)
{
    const QString& key = token.key;
    const qsizetype point = key.indexOf(QLatin1Char('.'));
    if (point < 1 || point > 12 || key.size() - point - 1 < 1 || key.size() - point - 1 > 6)
        return false;
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (i != point && (key[i] < QLatin1Char('0') || key[i] > QLatin1Char('9')))
            return false;
    }
    return true;
}

bool hasDigit(const QString& key)
{
    return std::any_of(key.begin(), key.end(), [](QChar c) { return c.isDigit(); });
}

// The word as said, whatever the table compares it as ("pounds", not "lbs").
QString saidWord(const Token& token)
{
    return plainKey(token.text);
}

// "oh" or "o" said for a nought: "nineteen oh five", "seven oh five".
bool isNought(const Token& token)
{
    const QString word = saidWord(token);
    return word == QLatin1String("oh") || word == QLatin1String("o") || integerOf(token) == 0;
}

// Whether the words from `from` run on as one reading: no comma, full
// stop or the like after any but the last ("a pound, three euros").
bool runsOn(const QVector<Token>& tokens, qsizetype from, qsizetype count)
{
    for (qsizetype i = from; i + 1 < from + count; ++i) {
        const QString& text = tokens[i].text;
        if (!text.isEmpty() && QStringLiteral(",.;:!?)").contains(text.back()))
            return false;
    }
    return true;
}

Token merged(const QVector<Token>& tokens, qsizetype from, qsizetype count, const QString& key)
{
    QStringList texts;
    for (qsizetype i = from; i < from + count; ++i)
        texts << tokens[i].text;
    return {texts.join(QLatin1Char(' ')), key, {}};
}

// The unit an amount's word names: '$', '£', '€', '¥' for the whole one,
// '¢' and 'p' for the small one; a null character for any other word.
QChar unitNamed(const QString& word, bool* small)
{
    struct Unit {
        const char* word;
        char16_t sign;
        bool small;
    };
    static const Unit units[] = {
        {"dollar", u'$', false}, {"dollars", u'$', false}, {"pound", u'\u00A3', false}, {"pounds", u'\u00A3', false},
        {"quid", u'\u00A3', false}, {"euro", u'\u20AC', false}, {"euros", u'\u20AC', false}, {"yen", u'\u00A5', false},
        {"cent", u'\u00A2', true},  {"cents", u'\u00A2', true},   {"penny", u'p', true},     {"pence", u'p', true},
        {"p", u'p', true},
    };
    for (const Unit& unit : units) {
        if (word == QLatin1String(unit.word)) {
            *small = unit.small;
            return QChar(unit.sign);
        }
    }
    return {};
}

// Of "N <unit> [and] [M <small unit>]" at `at`, the amount and how many
// words it takes (0 when none).
qsizetype moneyAt(const QVector<Token>& tokens, qsizetype at, QString* key)
{
    const qsizetype n = tokens.size();
    if (at + 1 >= n)
        return 0;
    const QString first = saidWord(tokens[at]);
    long long whole = integerOf(tokens[at]);
    int cents = 0;
    if (whole < 0 && isDecimal(tokens[at])) {
        const QStringList parts = tokens[at].key.split(QLatin1Char('.'));
        if (parts[1].size() > 2)
            return 0;
        whole = parts[0].toLongLong();
        cents = (parts[1] + QStringLiteral("0")).left(2).toInt();
    }
    bool small = false;
    const QChar unit = unitNamed(saidWord(tokens[at + 1]), &small);
    if (whole < 0 && (first == QLatin1String("a") || first == QLatin1String("an")) && !unit.isNull() && !small)
        whole = 1; // "a dollar"
    if (whole < 0 || unit.isNull() || !runsOn(tokens, at, 2))
        return 0;
    if (small) {
        if (cents != 0 || whole == 0)
            return 0;
        *key = QString::number(whole) + unit;
        return 2;
    }
    // The small units after the whole: "five dollars fifty", "five
    // pounds and fifty pence" ("and" only with the small unit named).
    qsizetype taken = 2;
    if (cents == 0) {
        const bool withAnd = at + 2 < n && saidWord(tokens[at + 2]) == QLatin1String("and");
        const qsizetype m = at + 2 + (withAnd ? 1 : 0);
        const long long part = m < n ? integerOf(tokens[m]) : -1;
        bool partSmall = false;
        const bool named = m + 1 < n && !unitNamed(saidWord(tokens[m + 1]), &partSmall).isNull() && partSmall;
        if (part >= 1 && part <= 99 && (named || !withAnd) && runsOn(tokens, at, m - at + 1 + (named ? 1 : 0))) {
            cents = static_cast<int>(part);
            taken = m - at + 1 + (named ? 1 : 0);
        }
    }
    *key = moneyKey(unit, whole, cents);
    return taken;
}

// One of the readings that can only mean one thing, at `at`, what
// punctuation there is aside: its key and how many words it takes (0 when
// none).
qsizetype anySpokenFormAt(const QVector<Token>& tokens, qsizetype at, QString* key)
{
    const qsizetype n = tokens.size();
    if (at + 1 >= n)
        return 0;
    const long long number = integerOf(tokens[at]);
    const bool numeric = number >= 0 || isDecimal(tokens[at]);
    // Every reading starts with a number, a time, or "a" ("a dollar").
    if (!hasDigit(tokens[at].key) && tokens[at].key != QLatin1String("a") && tokens[at].key != QLatin1String("an"))
        return 0;
    const QString next = saidWord(tokens[at + 1]);
    // "three point five"
    if (number >= 0 && next == QLatin1String("point")) {
        QString digits;
        qsizetype i = at + 2;
        for (; i < n && digits.size() < 6; ++i) {
            const long long digit = isNought(tokens[i]) ? 0 : integerOf(tokens[i]);
            if (digit < 0 || digit > 9 || tokens[i].text.contains(QLatin1Char(' ')))
                break;
            digits += QString::number(digit);
        }
        if (!digits.isEmpty()) {
            *key = decimalKey(QString::number(number) + QLatin1Char('.') + digits);
            return i - at;
        }
    }
    // "twelve percent", "twelve per cent"
    if (numeric && next == QLatin1String("percent")) {
        *key = decimalKey(tokens[at].key) + QLatin1Char('%');
        return 2;
    }
    if (numeric && next == QLatin1String("per") && at + 2 < n && saidWord(tokens[at + 2]) == QLatin1String("cent")) {
        *key = decimalKey(tokens[at].key) + QLatin1Char('%');
        return 3;
    }
    if (const qsizetype taken = moneyAt(tokens, at, key))
        return taken;
    // "seven o'clock", "seven o clock", "7 pm", "7:45 a.m."
    if (number >= 1 && number <= 12) {
        if (next == QLatin1String("o'clock") || next == QLatin1String("oclock")) {
            *key = timeKey(number, 0);
            return 2;
        }
        if (next == QLatin1String("o") && at + 2 < n && saidWord(tokens[at + 2]) == QLatin1String("clock")) {
            *key = timeKey(number, 0);
            return 3;
        }
        if (const QString half = halfOfDay(tokens[at + 1].text); !half.isEmpty()) {
            *key = timeKey(number, 0, half);
            return 2;
        }
    }
    static const QRegularExpression clock(QStringLiteral("^[0-9]{1,2}:[0-9]{2}$"));
    if (clock.match(tokens[at].key).hasMatch()) {
        if (const QString half = halfOfDay(tokens[at + 1].text); !half.isEmpty()) {
            *key = tokens[at].key + half;
            return 2;
        }
    }
    return 0;
}

qsizetype spokenFormAt(const QVector<Token>& tokens, qsizetype at, QString* key)
{
    const qsizetype taken = anySpokenFormAt(tokens, at, key);
    return taken > 0 && runsOn(tokens, at, taken) ? taken : 0;
}

// Readings that may mean one thing or another ("seven forty-five": a time,
// a price; "nineteen oh five": a year, a time), at `at`, longest first.
QVector<std::pair<qsizetype, QString>> ambiguousAt(const QVector<Token>& tokens, qsizetype at)
{
    QVector<std::pair<qsizetype, QString>> out;
    const qsizetype n = tokens.size();
    const long long first = integerOf(tokens[at]);
    if (first < 0 || at + 1 >= n || !runsOn(tokens, at, 2))
        return out;
    // The second number: "forty-five", or "oh five".
    long long second = integerOf(tokens[at + 1]);
    qsizetype taken = 2;
    bool nought = false;
    if (isNought(tokens[at + 1]) && at + 2 < n && runsOn(tokens, at, 3)) {
        const long long digit = integerOf(tokens[at + 2]);
        if (digit >= 1 && digit <= 9) {
            second = digit;
            taken = 3;
            nought = true;
        }
    }
    if (second < 0 || (!nought && second < 10) || second > 99)
        return out;
    if (first <= 23 && second <= 59) {
        const QString time = timeKey(first, second);
        if (at + taken < n && runsOn(tokens, at, taken + 1)) {
            if (const QString half = halfOfDay(tokens[at + taken].text); !half.isEmpty())
                out.append({taken + 1, time + half});
        }
        out.append({taken, time});
    }
    if (first >= 10 && first <= 99)
        out.append({taken, QString::number(first * 100 + second)});
    if (!nought && first >= 1) {
        for (const QChar unit : {QChar(u'$'), poundSign, QChar(u'\u20AC')})
            out.append({taken, moneyKey(unit, first, static_cast<int>(second))});
    }
    return out;
}

// What kind of thing a key writes, of those said in two numbers: 1 a time,
// 2 an amount of money, 3 a year; 0 anything else.
int kindOf(const QString& key)
{
    static const QRegularExpression time(QStringLiteral("^[0-9]{1,2}:[0-9]{2}(am|pm)?$"));
    static const QRegularExpression money(QStringLiteral("^[$\u00A3\u20AC\u00A5][0-9]+(\\.[0-9]{2})?$"));
    static const QRegularExpression year(QStringLiteral("^1[0-9]{3}$|^20[0-9]{2}$"));
    if (time.match(key).hasMatch())
        return 1;
    if (money.match(key).hasMatch())
        return 2;
    return year.match(key).hasMatch() ? 3 : 0;
}

QString lettersOf(const QString& word)
{
    QString letters;
    for (const QChar c : word) {
        if (c.isLetterOrNumber())
            letters += c;
    }
    return letters;
}

// `side`'s words read as `other` has them.
void readAs(QVector<Token>* side, const QVector<Token>& other)
{
    const Writings& writings = Writings::shared();
    QSet<QString> theirs;
    for (const Token& token : other) {
        theirs.insert(token.key);
        for (const QString& alternative : token.alternatives)
            theirs.insert(alternative);
    }
    QSet<QString> ours;
    for (const Token& token : std::as_const(*side))
        ours.insert(token.key);
    QSet<int> kindsOurLacks;
    for (const Token& token : other) {
        if (hasDigit(token.key) && !ours.contains(token.key))
            kindsOurLacks.insert(kindOf(token.key));
    }
    kindsOurLacks.remove(0);
    // Their words ours has spaced out or run together ("well known" for
    // "well-known", "o clock" for "o'clock"), by their letters.
    QHash<QString, QString> byLetters;
    for (const Token& token : other) {
        const QString letters = lettersOf(token.key);
        if (letters.size() >= 3 && !ours.contains(token.key) && !byLetters.contains(letters))
            byLetters.insert(letters, token.key);
    }
    const QVector<Token>& words = *side;
    QStringList said;
    QStringList letters;
    for (const Token& token : words) {
        said << (writings.longestPhrase() > 1 ? saidWord(token) : QString());
        letters << lettersOf(token.key);
    }
    QVector<Token> read;
    read.reserve(words.size());
    for (qsizetype i = 0; i < words.size();) {
        qsizetype taken = 0;
        QString key;
        // A phrase of the table: "et cetera", "for example".
        for (qsizetype length = std::min<qsizetype>(writings.longestPhrase(), words.size() - i); length >= 2 && !taken;
             --length) {
            const QString meant = writings.phrase(said.mid(i, length).join(QLatin1Char(' ')));
            if (!meant.isEmpty() && theirs.contains(meant) && runsOn(words, i, length)) {
                taken = length;
                key = meant;
            }
        }
        if (!taken && hasDigit(words[i].key)) {
            // The reading they have; else one of a kind they have that ours
            // lacks (a time heard wrong is one wrong time).
            const QVector<std::pair<qsizetype, QString>> readings = ambiguousAt(words, i);
            for (const auto& [length, meant] : readings) {
                if (theirs.contains(meant)) {
                    taken = length;
                    key = meant;
                    break;
                }
            }
            for (qsizetype r = 0; r < readings.size() && !taken; ++r) {
                if (kindsOurLacks.contains(kindOf(readings[r].second))) {
                    taken = readings[r].first;
                    key = readings[r].second;
                }
            }
        }
        for (qsizetype length = std::min<qsizetype>(3, words.size() - i); length >= 2 && !taken; --length) {
            if (byLetters.isEmpty())
                break;
            QString joined;
            QStringList keys;
            bool someNotTheirs = false;
            for (qsizetype k = i; k < i + length; ++k) {
                joined += letters[k];
                keys << words[k].key;
                someNotTheirs = someNotTheirs || !theirs.contains(words[k].key);
            }
            const auto found = byLetters.constFind(joined);
            if (someNotTheirs && found != byLetters.constEnd() && runsOn(words, i, length)) {
                taken = length;
                // Spaced for a hyphen is the same; for anything else, a slip.
                key = keys.join(QLatin1Char('-')) == *found ? *found : keys.join(QLatin1Char(' '));
            }
        }
        if (taken) {
            read.append(merged(words, i, taken, key));
            i += taken;
            continue;
        }
        Token token = words[i];
        if (!theirs.contains(token.key)) {
            for (const QString& alternative : std::as_const(token.alternatives)) {
                if (theirs.contains(alternative)) {
                    token.key = alternative;
                    break;
                }
            }
        }
        read.append(token);
        ++i;
    }
    *side = read;
}

} // namespace

std::optional<Token> writtenAmount(const QString& word)
{
    // Without what surrounds it, but a currency sign before and a per cent
    // or cent sign after.
    const auto keptBefore = [](QChar c) { return c.isLetterOrNumber() || c.category() == QChar::Symbol_Currency; };
    const auto keptAfter = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('%') || c == centSign; };
    qsizetype first = 0;
    qsizetype last = word.size();
    while (first < last && !keptBefore(word[first]))
        ++first;
    while (last > first && !keptAfter(word[last - 1]))
        --last;
    const QString bare = word.mid(first, last - first);
    if (bare.isEmpty() || bare.size() > 24)
        return std::nullopt;
    static const QRegularExpression money(
        QStringLiteral("^([$\u00A3\u20AC\u00A5])([1-9][0-9]{0,2}(?:,[0-9]{3})+|[0-9]{1,12})(?:\\.([0-9]{2}))?$"));
    static const QRegularExpression small(QStringLiteral("^([0-9]{1,3})(p|c|\u00A2)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression share(QStringLiteral("^([0-9]{1,12}(?:\\.[0-9]{1,6})?)%$"));
    static const QRegularExpression clock(QStringLiteral("^([01]?[0-9]|2[0-3])([:.])([0-5][0-9])(am|pm|a\\.m|p\\.m)?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hour(QStringLiteral("^(1[0-2]|0?[1-9])(am|pm|a\\.m|p\\.m)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = money.match(bare); m.hasMatch()) {
        const long long whole = decimalKey(m.captured(2)).toLongLong();
        const int cents = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
        return Token{word, moneyKey(m.captured(1).front(), whole, cents), {}};
    }
    if (const QRegularExpressionMatch m = small.match(bare); m.hasMatch()) {
        const QString unit = m.captured(2).toLower() == QLatin1String("p") ? QStringLiteral("p") : QString(centSign);
        return Token{word, decimalKey(m.captured(1)) + unit, {}};
    }
    if (const QRegularExpressionMatch m = share.match(bare); m.hasMatch())
        return Token{word, decimalKey(m.captured(1)) + QLatin1Char('%'), {}};
    if (const QRegularExpressionMatch m = clock.match(bare); m.hasMatch()) {
        const QString time = timeKey(m.captured(1).toLongLong(), m.captured(3).toLongLong(), halfOfDay(m.captured(4)));
        if (m.captured(2) == QLatin1String(".") && m.captured(4).isEmpty())
            return Token{word, bare, {time}}; // 7.45: a number, or a time as the British write it
        return Token{word, time, {}};
    }
    if (const QRegularExpressionMatch m = hour.match(bare); m.hasMatch())
        return Token{word, timeKey(m.captured(1).toLongLong(), 0, halfOfDay(m.captured(2))), {}};
    return std::nullopt;
}

void readSpokenForms(QVector<Token>* tokens)
{
    QVector<Token> read;
    read.reserve(tokens->size());
    for (qsizetype i = 0; i < tokens->size();) {
        QString key;
        const qsizetype taken = spokenFormAt(*tokens, i, &key);
        if (taken == 0) {
            read.append((*tokens)[i]);
            ++i;
            continue;
        }
        // What it became may take more: "three point five" then "percent".
        (*tokens)[i + taken - 1] = merged(*tokens, i, taken, key);
        i += taken - 1;
    }
    *tokens = read;
}

void matchWritings(QVector<Token>* typed, QVector<Token>* answer)
{
    readAs(typed, *answer);
    readAs(answer, *typed);
}

} // namespace checking
