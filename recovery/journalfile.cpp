/*
 * Serialises a Journal as a format line, a hex SHA-256 line and compact JSON, and parses it back
 * by checking each part in turn. describeFile records a transcript's size and time, and
 * baseUnchanged compares the file as it is now with those recorded. firstLines and unsavedLines
 * turn the journal's HTML into plain lines for a preview, and give none for HTML that htmlguard
 * refuses.
 */
#include "journalfile.h"

#include "htmlguard.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextDocument>

namespace recovery {

namespace {

// decode compares the whole first line with this, byte for byte.
const QByteArray magic = QByteArrayLiteral("LENMOSS-JOURNAL 1");

QString tr(const char* text)
{
    return QCoreApplication::translate("recovery", text);
}

} // namespace

void describeFile(const QString& path, qint64* size, QDateTime* modified)
{
    const QFileInfo info(path);
    // An empty path, a missing file and a directory all give size -1 and an invalid time.
    if (path.isEmpty() || !info.isFile()) {
        *size = -1;
        *modified = QDateTime();
        return;
    }
    *size = info.size();
    *modified = info.lastModified().toUTC();
}

bool Journal::baseUnchanged() const
{
    qint64 size = -1;
    QDateTime modified;
    describeFile(transcript, &size, &modified);
    // A journal of a new document, with -1 and no time, counts as unchanged while no file exists
    // at transcript, since two invalid QDateTimes compare equal.
    return size == baseSize && modified == baseModified;
}

QString Journal::firstLines(int lines) const
{
    // A journal is read at every start: one the text engine would take
    // minutes over (tables nested thousands deep) shows no lines; opening
    // it is refused with the reason.
    if (!htmlguard::refusal(html).isEmpty())
        return {};
    QTextDocument document;
    document.setHtml(html);
    QStringList kept;
    const QStringList all = document.toPlainText().split(QLatin1Char('\n'));
    for (const QString& line : all) {
        if (line.trimmed().isEmpty())
            continue;
        kept.append(line.trimmed());
        // A lines of 0 or less never meets this test, so every non-empty line is returned.
        if (kept.size() == lines)
            break;
    }
    return kept.join(QLatin1Char('\n'));
}

namespace {

// The non-empty lines of a page, trimmed; none for one the text engine
// would take minutes over.
QStringList pageLines(const QString& html)
{
    if (!htmlguard::refusal(html).isEmpty())
        return {};
    QTextDocument document;
    document.setHtml(html);
    QStringList lines;
    for (const QString& line : document.toPlainText().split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    return lines;
}

} // namespace

QString Journal::unsavedLines(int lines) const
{
    // The saved transcript, as far as it can be read quickly and safely.
    constexpr qint64 largestPage = 20 * 1024 * 1024;
    QStringList saved;
    QFile file(transcript);
    // A transcript that is over 20 MiB, missing or unreadable gives no saved lines, so every
    // journal line counts as unsaved.
    if (!transcript.isEmpty() && QFileInfo(transcript).isFile() && file.size() <= largestPage
        && file.open(QIODevice::ReadOnly))
        saved = pageLines(QString::fromUtf8(file.readAll()));
    // Lines are matched as a multiset, not in order: with "Hi" saved once and journalled twice,
    // the second "Hi" counts as unsaved.
    QHash<QString, int> left; // each saved line, as often as it is there
    for (const QString& line : saved)
        ++left[line];
    QStringList unsaved;
    for (const QString& line : pageLines(html)) {
        if (left.value(line) > 0) {
            --left[line];
            continue;
        }
        unsaved.append(line);
        if (unsaved.size() == lines)
            break;
    }
    // When nothing is unsaved it falls back to the first lines, so a journal that matches its file
    // still shows text.
    return unsaved.isEmpty() ? firstLines(lines) : unsaved.join(QLatin1Char('\n'));
}

QByteArray encode(const Journal& journal)
{
    QJsonObject object;
    object[QStringLiteral("id")] = journal.id;
    object[QStringLiteral("transcript")] = journal.transcript;
    object[QStringLiteral("media")] = journal.media;
    object[QStringLiteral("written")] = journal.written.toUTC().toString(Qt::ISODateWithMs);
    // JSON numbers are doubles, so sizes are exact up to 2^53 bytes.
    object[QStringLiteral("baseSize")] = double(journal.baseSize);
    object[QStringLiteral("baseModified")] = journal.baseModified.isValid()
                                                 ? journal.baseModified.toUTC().toString(Qt::ISODateWithMs)
                                                 : QString();
    object[QStringLiteral("html")] = journal.html;
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // The hash covers exactly the body bytes that follow the second newline.
    return magic + '\n' + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n' + body;
}

std::optional<Journal> decode(const QByteArray& bytes, QString* why)
{
    const qsizetype first = bytes.indexOf('\n');
    const qsizetype second = first < 0 ? -1 : bytes.indexOf('\n', first + 1);
    if (first < 0 || second < 0 || bytes.left(first) != magic) {
        *why = tr("it is not a recovery file of this program.");
        return std::nullopt;
    }
    const QByteArray body = bytes.mid(second + 1);
    // Compared as lowercase hex text, as toHex writes it; a changed body, or one cut short, fails
    // here.
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() != bytes.mid(first + 1, second - first - 1)) {
        *why = tr("it is incomplete or damaged.");
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    const QJsonObject object = document.object();
    // Only html and a non-empty id are required; the other fields take defaults below.
    if (error.error != QJsonParseError::NoError || !object.value(QStringLiteral("html")).isString()
        || object.value(QStringLiteral("id")).toString().isEmpty()) {
        *why = tr("it is damaged.");
        return std::nullopt;
    }
    Journal journal;
    journal.id = object.value(QStringLiteral("id")).toString();
    journal.transcript = object.value(QStringLiteral("transcript")).toString();
    journal.media = object.value(QStringLiteral("media")).toString();
    journal.written = QDateTime::fromString(object.value(QStringLiteral("written")).toString(), Qt::ISODateWithMs);
    // A missing baseSize reads as -1, as for a transcript that did not exist; a missing time
    // parses as invalid.
    journal.baseSize = qint64(object.value(QStringLiteral("baseSize")).toDouble(-1));
    journal.baseModified =
        QDateTime::fromString(object.value(QStringLiteral("baseModified")).toString(), Qt::ISODateWithMs);
    journal.html = object.value(QStringLiteral("html")).toString();
    return journal;
}

} // namespace recovery
