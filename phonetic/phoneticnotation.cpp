/*
 * Converts between the typed IPA and the stored notation by greedy matching against one sorted
 * table of sound units. The helper pass strips units off the front of the text, and
 * validatePhonetic, phoneticPattern and storedForm each loop over it until the text is used up or
 * a pass takes nothing. The patterns are SQL LIKE patterns with "%" before, between and after the
 * pieces, so the pieces must come in that order with anything between them. decodeEntities goes
 * the other way, from stored references back to symbols, by plain text replacement.
 */
#include "phoneticnotation.h"

#include <map>
#include <utility>

namespace phonetic {

namespace {

// Ordered by the typed unit, compared as unsigned 16-bit code units with
// a proper prefix first (QString's order); walked from the largest key.
const std::map<QString, QByteArray>& phoneticUnits()
{
    // Built once, on first use. emplace keeps the first entry when a typed key repeats, so
    // unitCount counts distinct typed keys.
    static const std::map<QString, QByteArray> units = [] {
        const std::pair<const char16_t*, const char*> table[] = {
            {u"\u03B8", "&#952;"},        {u"\u02D0", "&#720;"},        {u"\u02CC", "&#716;"},
            {u"\u02C8", "&#712;"},        {u"\u0292", "&#658;"},        {u"\u028C", "&#652;"},
            {u"\u0283", "&#643;"},        {u"\u026A", "&#618;"},        {u"\u0261", "&#609;"},
            {u"\u025B\u0259", "&#603;&#601;"}, {u"\u0259\u02D0", "&#601;&#720;"}, {u"\u0259u", "&#601;u"},
            {u"\u0259", "&#601;"},        {u"\u0254\u02D0", "&#596;&#720;"}, {u"\u0254i", "&#596;i"},
            {u"\u0254", "&#596;"},        {u"\u0251\u02D0", "&#593;&#720;"}, {u"\u0251", "&#593;"},
            {u"\u014B", "&#331;"},        {u"\u00F0", "&#240;"},        {u"\u00E6", "&#230;"},
            {u"z", "z"},                  {u"w", "w"},                  {u"v", "v"},
            {u"u\u02D0", "u&#720;"},      {u"u\u0259", "u&#601;"},      {u"u", "u"},
            {u"t\u0283", "t&#643;"},      {u"ts", "ts"},                {u"tr", "tr"},
            {u"t", "t"},                  {u"s", "s"},                  {u"r", "r"},
            {u"p", "p"},                  {u"o", "o"},                  {u"n", "n"},
            {u"m", "m"},                  {u"l", "l"},                  {u"k", "k"},
            {u"j", "j"},                  {u"i\u02D0", "i&#720;"},      {u"i\u0259", "i&#601;"},
            {u"i", "i"},                  {u"h", "h"},                  {u"g", "&#609;"},
            {u"f", "f"},                  {u"ei", "ei"},                {u"e", "e"},
            {u"d\u0292", "d&#658;"},      {u"dz", "dz"},                {u"dr", "dr"},
            {u"d", "d"},                  {u"b", "b"},                  {u"au", "au"},
            {u"ai", "ai"},                {u"a", "&#593;"},             {u":", "&#720;"},
            {u"'", "&#712;"},
        };
        std::map<QString, QByteArray> map;
        for (const auto& [typed, stored] : table)
            map.emplace(QString::fromUtf16(typed), QByteArray(stored));
        return map;
    }();
    return units;
}

// One pass: every unit once, largest first, each taken off the front of
// `rest` when it begins there. Returns whether anything was taken.
bool pass(QStringView& rest, QByteArray* pattern)
{
    bool took = false;
    const auto& units = phoneticUnits();
    // Walking backwards tries a longer unit before any unit that is its prefix, so "ts" is taken
    // before "t". Units later in the walk can still match what is left, so one pass may take
    // several: "ut" gives "u" then "t". With "tu" a pass takes only "t", and "u" waits for the
    // next pass.
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit) {
        if (rest.startsWith(unit->first)) {
            rest = rest.mid(unit->first.size());
            took = true;
            if (pattern)
                *pattern += unit->second + '%';
        }
    }
    return took;
}

} // namespace

int unitCount()
{
    return static_cast<int>(phoneticUnits().size());
}

bool validatePhonetic(const QString& text)
{
    // An empty text counts as invalid, so an empty phonetic search finds nothing rather than
    // everything.
    if (text.isEmpty())
        return false;
    QStringView rest(text);
    while (!rest.isEmpty()) {
        // A pass that takes nothing means the rest starts with no unit.
        if (!pass(rest, nullptr))
            return false;
    }
    return true;
}

QByteArray phoneticPattern(const QString& text)
{
    // Example: "tu" gives "%t%u%". On an invalid text the loop stops early, and the pattern covers
    // only the units before the bad character.
    QByteArray pattern("%");
    QStringView rest(text);
    while (!rest.isEmpty()) {
        if (!pass(rest, &pattern))
            break; // not a valid text: callers check first
    }
    return pattern;
}

QByteArray storedForm(const QString& units)
{
    QByteArray stored;
    QByteArray pattern;
    QStringView rest(units);
    while (!rest.isEmpty()) {
        pattern.clear();
        // Each pass adds its units with their "%" separators. Removing every "%" leaves just the
        // stored forms joined, so "t?u" gives "tu".
        if (pass(rest, &pattern)) {
            stored += pattern.replace('%', QByteArray());
        } else {
            // Skipping one UTF-16 code unit keeps the loop moving past characters that start no
            // unit.
            rest = rest.mid(1); // not a unit: left out
        }
    }
    return stored;
}

QByteArray captionPattern(const QByteArray& text)
{
    QByteArray pattern("%");
    // Works per byte: "ab" gives "%a%b%".
    for (const char c : text) {
        pattern += c;
        pattern += '%';
    }
    return pattern;
}

QString decodeEntities(const QString& stored)
{
    // Without any reference the text comes back as it is, and the replacements are skipped.
    if (!stored.contains(QLatin1String("&#")))
        return stored;
    static const std::pair<const char*, char16_t> table[] = {
        {"&#230;", u'\u00E6'}, {"&#240;", u'\u00F0'}, {"&#331;", u'\u014B'}, {"&#593;", u'\u0251'},
        {"&#596;", u'\u0254'}, {"&#601;", u'\u0259'}, {"&#603;", u'\u025B'}, {"&#609;", u'\u0261'},
        {"&#618;", u'\u026A'}, {"&#643;", u'\u0283'}, {"&#652;", u'\u028C'}, {"&#658;", u'\u0292'},
        {"&#712;", u'\u02C8'}, {"&#716;", u'\u02CC'}, {"&#720;", u'\u02D0'}, {"&#952;", u'\u03B8'},
    };
    QString text = stored;
    for (const auto& [reference, symbol] : table)
        text.replace(QLatin1String(reference), QString(QChar(symbol)));
    return text;
}

} // namespace phonetic
