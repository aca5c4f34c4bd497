/*
 * Marks misspellings one paragraph at a time: each block is cut at word boundaries, pieces with no
 * letter or digit are skipped, and the rest go to the edit's shared speller; without a loaded
 * dictionary nothing is underlined.
 */
#include "misspellinghighlighter.h"

#include "spellcheckedtextedit.h"
#include "speller.h"

#include <QTextBoundaryFinder>
#include <QTextCharFormat>

MisspellingHighlighter::MisspellingHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document)
{
}

bool MisspellingHighlighter::isWord(QStringView piece)
{
    for (const QChar c : piece) {
        if (c.isLetterOrNumber())
            return true;
    }
    return false;
}

void MisspellingHighlighter::highlightBlock(const QString& text)
{
    Speller* speller = SpellCheckedTextEdit::sharedSpeller;
    if (!speller || !speller->hasDictionary())
        return;
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(QColor(QStringLiteral("red")));

    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    while (finder.position() < text.length() && finder.position() >= 0) {
        const int start = static_cast<int>(finder.position());
        if (finder.toNextBoundary() < 0)
            break;
        // For example, "an apple" yields "an", " " and "apple" in turn; the space fails isWord and
        // is never spelled.
        const int length = static_cast<int>(finder.position()) - start;
        const QStringView piece = QStringView(text).mid(start, length);
        if (isWord(piece) && !speller->spell(piece.toString()))
            setFormat(start, length, format);
    }
}
