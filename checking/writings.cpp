/*
 * Loads alternative writings into look-up maps in a fixed order. The table comes first, then the
 * British/American pairs, which call canonical() on what the table already gave. Last, every
 * target is re-pointed so that a chain of writings ends at one compared form. Word classes are
 * read separately, on the first wordClass call, and missing or oversized files simply leave the
 * maps empty.
 */
#include "writings.h"

#include "normaliser.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcWritings, "lenmoss.checking.writings")

namespace checking {
namespace {

// A word list is a few MB at most; a larger file is not ours.
constexpr qint64 largestFile = 16 * 1024 * 1024;

// Returns the trimmed lines that are neither empty nor start with '#'. A file that cannot be
// opened or is larger than largestFile gives an empty list, with a log line.
QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCInfo(lcWritings) << "no" << path;
        return {};
    }
    if (file.size() > largestFile) {
        qCWarning(lcWritings) << path << "is too large to be a word list";
        return {};
    }
    QStringList out;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#')))
            out << trimmed;
    }
    return out;
}

// The keys of a writing's words, joined by spaces.
QString keysOf(const QString& writing)
{
    // Words whose key is empty are dropped, so a writing made only of punctuation yields an empty
    // string, which readTable skips.
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QStringList keys;
    for (const QString& word : writing.split(spaces, Qt::SkipEmptyParts)) {
        const QString key = plainKey(word);
        if (!key.isEmpty())
            keys << key;
    }
    return keys.join(QLatin1Char(' '));
}

} // namespace

const Writings& Writings::shared()
{
    // The program's folder is the current one (as for the word database).
    static const Writings loaded(QStringLiteral("./dict/writings.txt"), QStringLiteral("./dict/spellings.txt"),
                                 QStringLiteral("./dict/wordclasses.txt"));
    return loaded;
}

Writings::Writings(const QString& tablePath, const QString& spellingsPath, const QString& classesPath)
    : classesFile(classesPath)
{
    readTable(tablePath);
    readSpellings(spellingsPath);
    // A spelling may have taken a thing's first writing elsewhere
    // (kilometre → kilometer): what is compared as it follows.
    const auto followed = [this](QString key) {
        // At most four links are followed, so a cycle cannot loop forever. With a → b and b → c, a
        // ends at c.
        for (int step = 0; step < 4 && canonicalOf.contains(key); ++step)
            key = canonicalOf.value(key);
        return key;
    };
    for (auto it = canonicalOf.begin(); it != canonicalOf.end(); ++it)
        it.value() = followed(it.value());
    for (auto it = meaningsOf.begin(); it != meaningsOf.end(); ++it) {
        for (QString& meant : it.value())
            meant = followed(meant);
    }
    for (auto it = phraseOf.begin(); it != phraseOf.end(); ++it)
        it.value() = followed(it.value());
}

void Writings::readTable(const QString& path)
{
    for (const QString& line : linesOf(path)) {
        QStringList keys;
        for (const QString& writing : line.split(QLatin1Char('|'))) {
            const QString key = keysOf(writing);
            if (!key.isEmpty() && !keys.contains(key))
                keys << key;
        }
        // Duplicate keys within a line are dropped, and a line left with fewer than two keys has
        // nothing to map, so it is discarded.
        if (keys.size() > 1)
            lines << keys;
    }
    // A one-word writing on several lines writes several things.
    QHash<QString, int> linesHolding;
    for (const QStringList& keys : std::as_const(lines)) {
        for (const QString& key : keys)
            ++linesHolding[key];
    }
    for (const QStringList& keys : std::as_const(lines)) {
        // Compared as its first writing that writes it alone.
        QString compared = keys.first();
        // For example, "st" standing on both a saint line and a street line is never chosen here.
        // Each of those lines takes its first single-word key found on no other line, falling back
        // to its first key.
        for (const QString& key : keys) {
            if (linesHolding.value(key) == 1 && !key.contains(QLatin1Char(' '))) {
                compared = key;
                break;
            }
        }
        // A phrase maps to its line's compared form, and the first line wins. A single word on
        // several lines gathers each line's compared form as its meanings. Any other key that is
        // not the compared form itself becomes canonical.
        for (const QString& key : keys) {
            if (key.contains(QLatin1Char(' '))) {
                if (!phraseOf.contains(key))
                    phraseOf.insert(key, compared);
                phraseWords = std::max(phraseWords, static_cast<int>(key.count(QLatin1Char(' '))) + 1);
            } else if (linesHolding.value(key) > 1) {
                meaningsOf[key] << compared;
            } else if (key != compared) {
                canonicalOf.insert(key, compared);
            }
        }
    }
}

void Writings::readSpellings(const QString& path)
{
    for (const QString& line : linesOf(path)) {
        const QStringList pair = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (pair.size() != 2 || meaningsOf.contains(pair[0]) || meaningsOf.contains(pair[1]))
            continue;
        const QString british = canonical(pair[0]);
        const QString american = canonical(pair[1]);
        // Equal compared forms need nothing. If neither word of "colour color" is listed, colour
        // maps to color. If the table maps only the British word, the American word takes its
        // target. If the table maps both, nothing is added.
        if (british == american)
            continue;
        // Where the table already has one of them, the other joins it.
        if (british != pair[0] && american == pair[1])
            canonicalOf.insert(pair[1], british);
        else if (british == pair[0])
            canonicalOf.insert(pair[0], american);
    }
}

int Writings::wordClass(const QString& key) const
{
    // The const method fills the mutable map under call_once, so concurrent first calls read the
    // file once and later calls only look up.
    std::call_once(classesRead, [this] {
        const QStringList read = linesOf(classesFile);
        classes.reserve(read.size());
        for (const QString& line : read) {
            const int space = static_cast<int>(line.lastIndexOf(QLatin1Char(' ')));
            // Each line is a word, a space and its class. Only a number from 1 to 3 after the last
            // space keeps the line, so any other word reports 0.
            const int size = space > 0 ? line.mid(space + 1).toInt() : 0;
            if (size >= 1 && size <= 3)
                classes.insert(line.left(space), static_cast<quint8>(size));
        }
    });
    return classes.value(key, 0);
}

} // namespace checking
