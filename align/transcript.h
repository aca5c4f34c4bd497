#ifndef TRANSCRIPT_H
#define TRANSCRIPT_H

#include <QString>
#include <QStringList>
#include <QVector>

namespace align {

// One sentence of a plain transcript: as written, and the words a speaker
// says for it, in order.
struct TranscriptSentence {
    QString text;      // as written, its spaces and line breaks made single spaces
    QStringList words; // lower case, punctuation around them gone: "mr", "o'clock", "3.5", "14th"
};

// The sentences of a plain, untimed transcript: they end at . ? ! … (with
// any closing quotes or brackets) before a word that starts a sentence,
// and at the end of a paragraph (a blank line, or a line clearly shorter
// than the lines around it that a sentence runs over). Abbreviations
// (Mr., Dr., e.g., U.S., J.), decimals (3.5) and a full stop before a
// lower-case word stay inside.
QVector<TranscriptSentence> transcriptSentences(const QString& text);
// The same sentences as written, without their words (a long text's
// sentences, for words to be worked out as they are needed).
QStringList sentenceTexts(const QString& text);

// The words of a sentence as a speaker says them: hyphenated words apart
// (well-known: well, known), dashes, quotes and marks around words left out.
QStringList spokenWords(const QString& sentence);
// How many words spokenWords() gives, without making them; counting stops
// once past `atMost`.
qsizetype spokenWordCount(const QString& sentence, qsizetype atMost);

} // namespace align

#endif // TRANSCRIPT_H
