#ifndef WRITINGS_H
#define WRITINGS_H

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <mutex>

namespace checking {

// The same thing written another way, as a teacher takes it: the table of
// writings the program ships (titles, abbreviations, interjections,
// spellings the usual changes do not make), the British and American
// spellings made from Debian's word lists, and how common each word of
// those lists is. Words are looked up by their keys, as the check compares
// them (lower case, no punctuation around them, no dots in "U.K.").
class Writings
{
public:
    // The program's, from its dict/ folder (missing files: an empty table).
    static const Writings& shared();

    Writings(const QString& tablePath, const QString& spellingsPath, const QString& classesPath);

    // What a word's key is compared as: the first writing of the one thing
    // it writes ("mister" → "mr", "colour" → "color"); the key itself where
    // it is not listed or writes several things.
    QString canonical(const QString& key) const { return canonicalOf.value(key, key); }
    // Of a writing of several things ("st": saint, street), what each is
    // compared as; empty for any other.
    QStringList meanings(const QString& key) const { return meaningsOf.value(key); }
    // Of a writing of several words, their keys joined by spaces ("et
    // cetera"), what it is compared as; empty for any other.
    QString phrase(const QString& keys) const { return phraseOf.value(keys); }
    int longestPhrase() const { return phraseWords; }
    // 1 for the words of the small word lists, 2 of the usual ones, 3 of the
    // large ones; 0 for a word none lists.
    int wordClass(const QString& key) const;

    // The table's things, each as the keys of its writings (phrases joined
    // by spaces), in the table's order.
    const QVector<QStringList>& things() const { return lines; }

private:
    void readTable(const QString& path);
    void readSpellings(const QString& path);

    QHash<QString, QString> canonicalOf;
    QHash<QString, QStringList> meaningsOf;
    QHash<QString, QString> phraseOf;
    int phraseWords = 1;
    QVector<QStringList> lines;
    QString classesFile;
    mutable std::once_flag classesRead; // the classes are read on first use
    mutable QHash<QString, quint8> classes;
};

} // namespace checking

#endif // WRITINGS_H
