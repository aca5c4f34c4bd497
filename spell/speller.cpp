/*
 * Wraps one Hunspell engine. The constructor opens the .aff/.dic pair only when both files are
 * readable. It takes the encoding from the affix file's SET line to choose a codec, and feeds each
 * line of the learner's list to the engine. Every query encodes the word with that codec and
 * decodes the engine's answers; without an engine, spell accepts every word and the lists come
 * back empty.
 */
#include "speller.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTextStream>

#include <hunspell.hxx>

Speller::Speller(const QString& dictionaryPath, const QString& userDictionary)
    : userDictionaryPath(userDictionary)
{
    const QString dicPath = dictionaryPath + QStringLiteral(".dic");
    const QString affPath = dictionaryPath + QStringLiteral(".aff");
    if (QFileInfo(affPath).isReadable() && QFileInfo(dicPath).isReadable())
        engine = std::make_unique<Hunspell>(affPath.toLocal8Bit().constData(), dicPath.toLocal8Bit().constData());
    else
        qDebug().noquote() << "No dictionary at" << dictionaryPath << "- spelling is not checked.";

    QFile aff(affPath);
    if (aff.open(QIODevice::ReadOnly)) {
        static const QRegularExpression setLine(QStringLiteral("^\\s*SET\\s+([A-Z0-9\\-]+)\\s*"),
                                                QRegularExpression::CaseInsensitiveOption);
        QTextStream stream(&aff);
        QString line;
        // The scan stops at the first SET line, and a blank line ends it as well; without a match,
        // the encoding stays ISO8859-1.
        while (stream.readLineInto(&line) && !line.isEmpty()) {
            const QRegularExpressionMatch match = setLine.match(line);
            if (match.hasMatch()) {
                // For example, "SET UTF-8" gives "UTF-8"; only letters, digits and hyphens are
                // captured.
                encodingName = match.captured(1);
                qDebug().noquote() << "Encoding set to" << encodingName;
                break;
            }
        }
    }
    codec = QTextCodec::codecForName(encodingName.toLatin1());
    if (!codec) {
        qDebug().noquote() << "No codec for the dictionary encoding" << encodingName << "- using UTF-8";
        // An encoding the codec registry does not know falls back to UTF-8, so codec is set from
        // here on.
        codec = QTextCodec::codecForName("UTF-8");
    }

    if (userDictionaryPath.isEmpty()) {
        qDebug("User dictionary not set.");
        return;
    }
    // Only a regular file: a pipe or a device of that name would block the
    // program for ever.
    QFile user(userDictionaryPath);
    if (!QFileInfo(userDictionaryPath).isFile() || !user.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "User dictionary in" << userDictionaryPath << "could not be opened";
        return;
    }
    // Every word on a line of its own, whatever the line ends (a list edited
    // by hand may have blank lines, spaces and old Mac line ends).
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]+"));
    // For example, "cat\r\n\r\ndog\r" splits into "cat" and "dog". The list is read as UTF-8,
    // whatever the dictionary's encoding.
    for (const QString& line : QString::fromUtf8(user.readAll()).split(lineEnd, Qt::SkipEmptyParts)) {
        const QString word = line.trimmed();
        // Only addWord is called: words read back become known to the engine without being written
        // to the list again.
        if (!word.isEmpty())
            addWord(word);
    }
}

Speller::~Speller() = default;

std::string Speller::encode(const QString& word) const
{
    return codec->fromUnicode(word).toStdString();
}

bool Speller::spell(const QString& word)
{
    if (!engine)
        return true;
    return engine->spell(encode(word));
}

QStringList Speller::suggest(const QString& word)
{
    QStringList result;
    if (!engine)
        return result;
    // Suggestions come back in the dictionary's encoding and are decoded with the same codec.
    for (const std::string& suggestion : engine->suggest(encode(word)))
        result.append(codec->toUnicode(suggestion.data(), static_cast<int>(suggestion.size())));
    return result;
}

QStringList Speller::stems(const QString& word)
{
    QStringList result;
    if (!engine)
        return result;
    for (const std::string& stem : engine->stem(encode(word))) {
        const QString text = codec->toUnicode(stem.data(), static_cast<int>(stem.size())).toLower();
        // Lower-casing can make two stems equal, such as "Walk" and "walk"; only the first one is
        // kept.
        if (!result.contains(text))
            result.append(text);
    }
    return result;
}

void Speller::addWord(const QString& word)
{
    if (engine)
        engine->add(encode(word));
}

bool Speller::addToUserDictionary(const QString& word)
{
    addWord(word);
    if (userDictionaryPath.isEmpty()) {
        qDebug("User dictionary not set.");
        return false;
    }
    QFile user(userDictionaryPath);
    const QFileInfo info(userDictionaryPath);
    QDir().mkpath(info.absolutePath()); // the first word of a new user's list
    // A folder or other non-file at the path is refused before opening; Append keeps every
    // existing line.
    if ((info.exists() && !info.isFile()) || !user.open(QIODevice::ReadWrite | QIODevice::Append)) {
        qWarning().noquote() << "User dictionary in" << userDictionaryPath
                             << "could not be opened for appending a new word";
        return false;
    }
    // A list whose last line has no line end gets one first: the new word
    // must not be glued to the last one.
    QByteArray line = word.trimmed().toUtf8() + '\n';
    if (user.size() > 0) {
        char last = '\n';
        // Reads the last byte. A list ending in "cat" gets "\ndog\n" written, while one ending in
        // "cat\n" gets "dog\n".
        if (user.seek(user.size() - 1) && user.getChar(&last) && last != '\n' && last != '\r')
            line.prepend('\n');
    }
    return user.write(line) == line.size() && user.flush();
}
