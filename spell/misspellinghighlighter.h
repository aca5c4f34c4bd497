#ifndef MISSPELLINGHIGHLIGHTER_H
#define MISSPELLINGHIGHLIGHTER_H

#include <QSyntaxHighlighter>

// Underlines in red every word of a paragraph that the shared speller
// rejects, each time the paragraph changes.
class MisspellingHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit MisspellingHighlighter(QTextDocument* document);

    // Whether a piece between word boundaries is a word to check: spaces
    // and punctuation are not.
    static bool isWord(QStringView piece);

protected:
    void highlightBlock(const QString& text) override;
};

#endif // MISSPELLINGHIGHLIGHTER_H
