#include "transcript.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace align {
namespace {

// Words that end with a full stop without ending the sentence: titles
// before a name and the Latin ones before an example.
bool isAbbreviation(const QString& word)
{
    static const QSet<QString> known{
        QStringLiteral("mr"),   QStringLiteral("mrs"),  QStringLiteral("ms"),   QStringLiteral("dr"),
        QStringLiteral("prof"), QStringLiteral("st"),   QStringLiteral("rev"),  QStringLiteral("gen"),
        QStringLiteral("col"),  QStringLiteral("capt"), QStringLiteral("lt"),   QStringLiteral("sgt"),
        QStringLiteral("mt"),   QStringLiteral("hon"),  QStringLiteral("gov"),  QStringLiteral("sen"),
        QStringLiteral("rep"),  QStringLiteral("fr"),   QStringLiteral("vs"),   QStringLiteral("cf"),
        QStringLiteral("viz"),  QStringLiteral("approx"), QStringLiteral("no"), QStringLiteral("nos"),
        QStringLiteral("fig"),  QStringLiteral("vol"),  QStringLiteral("ch"),   QStringLiteral("p"),
        QStringLiteral("pp")};
    QString bare = word;
    while (!bare.isEmpty() && !bare.front().isLetterOrNumber())
        bare.remove(0, 1);
    if (!bare.endsWith(QLatin1Char('.')))
        return false;
    bare.chop(1);
    // e.g. i.e. U.S. a.m.: letters with a full stop after each.
    static const QRegularExpression dotted(QStringLiteral("^(\\w\\.)+\\w$"));
    if (dotted.match(bare).hasMatch())
        return true;
    // An initial: J. K. Rowling.
    if (bare.size() == 1 && bare.front().isUpper())
        return true;
    return known.contains(bare.toLower());
}

bool endsSentence(const QString& word)
{
    static const QRegularExpression end(QStringLiteral("[.!?\\x{2026}][\"'\\x{201D}\\x{2019})\\]]*$"));
    return end.match(word).hasMatch() && !(word.endsWith(QLatin1Char('.')) && isAbbreviation(word));
}

// A word a sentence can start with: not a lower-case one.
bool startsSentence(const QString& word)
{
    for (const QChar c : word) {
        if (c.isLetter())
            return !c.isLower();
        if (c.isDigit())
            return true;
    }
    return true; // a mark alone: a dash, a quote
}

} // namespace

qsizetype spokenWordCount(const QString& sentence, qsizetype atMost)
{
    // What spokenWords() splits at, and a word is what holds a letter or
    // a digit between those.
    const auto apart = [](QChar c) {
        return c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('/') || (c.unicode() >= 0x2010 && c.unicode() <= 0x2015);
    };
    qsizetype count = 0;
    bool inWord = false;
    bool said = false;
    for (const QChar c : sentence) {
        if (apart(c)) {
            count += inWord && said ? 1 : 0;
            if (count > atMost)
                return count;
            inWord = said = false;
            continue;
        }
        inWord = true;
        said = said || c.isLetterOrNumber();
    }
    return count + (inWord && said ? 1 : 0);
}

QStringList spokenWords(const QString& sentence)
{
    static const QRegularExpression apart(QStringLiteral("[\\s\\-\\x{2010}-\\x{2015}/]+"));
    QStringList words;
    for (QString word : sentence.split(apart, Qt::SkipEmptyParts)) {
        word.replace(QChar(0x2019), QLatin1Char('\''));
        qsizetype first = 0;
        qsizetype last = word.size();
        while (first < last && !word[first].isLetterOrNumber())
            ++first;
        while (last > first && !word[last - 1].isLetterOrNumber())
            --last;
        if (last > first)
            words << word.mid(first, last - first).toLower();
    }
    return words;
}

QVector<TranscriptSentence> transcriptSentences(const QString& text)
{
    QVector<TranscriptSentence> sentences;
    for (const QString& sentence : sentenceTexts(text))
        sentences.append({sentence, spokenWords(sentence)});
    return sentences;
}

QStringList sentenceTexts(const QString& text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    static const QRegularExpression blank(QStringLiteral("\\n[ \\t]*\\n"));
    QStringList sentences;
    QString current; // the words so far, a space between them
    const auto finish = [&] {
        // Said at all: a letter or a digit in it (spokenWords' words).
        if (std::any_of(current.cbegin(), current.cend(), [](QChar c) { return c.isLetterOrNumber(); })) {
            current.squeeze(); // kept as long as the transcript: no room to grow
            sentences << current;
        }
        current = QString();
    };
    for (const QString& paragraph : plain.split(blank, Qt::SkipEmptyParts)) {
        const QStringList lines = paragraph.split(QLatin1Char('\n'));
        qsizetype longest = 0;
        for (const QString& line : lines)
            longest = std::max(longest, line.trimmed().size());
        for (int l = 0; l < lines.size(); ++l) {
            // Views into the line: a line of a whole book (a transcript
            // without line breaks) is not copied word by word at once.
            const QString line = lines[l].simplified();
            const QList<QStringView> words = QStringView(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (int w = 0; w < words.size(); ++w) {
                const QString word = words[w].toString();
                if (!current.isEmpty())
                    current += QLatin1Char(' ');
                current += word;
                // The next word, on this line or the next.
                QString next;
                if (w + 1 < words.size()) {
                    next = words[w + 1].toString();
                } else {
                    for (int after = l + 1; after < lines.size() && next.isEmpty(); ++after)
                        next = lines[after].simplified().section(QLatin1Char(' '), 0, 0);
                }
                if (endsSentence(word) && (next.isEmpty() || startsSentence(next)))
                    finish();
            }
            // A line that stops well short of the others, before a line
            // that starts a sentence: a heading, a speaker's line, a
            // sentence without its mark. Lines wrapped to a width run on.
            const bool shortLine = lines.size() > 1 && lines[l].trimmed().size() * 4 < longest * 3;
            if (!current.isEmpty() && shortLine && l + 1 < lines.size() && startsSentence(lines[l + 1].trimmed()))
                finish();
        }
        if (!current.isEmpty())
            finish();
    }
    return sentences;
}

} // namespace align
