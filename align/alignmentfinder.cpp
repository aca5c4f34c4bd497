/*
 * Aligns a transcript to a recording in the background and keeps each result in a cache file named
 * after the recording and a hash of the transcript. find() gives the job a cache built from
 * cacheBytes and fromCacheBytes, plus a worker that runs alignTranscript. It relays the job's
 * outcome as found or failed, tagged with the media path. The cache is line-based text that ends
 * in a checksum line, so a damaged or foreign file is rejected whole. Helpers also turn an
 * alignment into SRT subtitles and find and read the transcript beside a recording.
 */
#include "alignmentfinder.h"

#include "safefile.h"
#include "textfile.h"
#include "soundinput.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <utility>

namespace align {
namespace {

// The cache: "alignment 2", then a line a sentence ("S found start end
// confidence", the confidence in hundredths, a tab, its text), its words
// after it ("W start end", a tab, the word), the differences ("D", a tab,
// the text), and "sum <checksum of the lines before>". A cache of another
// version is aligned again.
const QByteArray header = "alignment 2\n";

// Parses a cache field as a whole number and fails on text that is not one and on values at or
// beyond ±2^50; *value is written even when the result is false.
bool number(const QByteArray& field, int64_t* value)
{
    bool ok = false;
    *value = field.toLongLong(&ok);
    return ok && *value > -(int64_t(1) << 50) && *value < (int64_t(1) << 50);
}

} // namespace

QByteArray cacheBytes(const Alignment& alignment)
{
    QByteArray bytes = header;
    for (const TimedSentence& sentence : alignment.sentences) {
        // Confidence is clamped to [0, 1] and stored as rounded hundredths, so 0.876 is written 88
        // and reads back as 0.88. simplified() turns tabs and newlines in the text into spaces, so
        // the text cannot split the record, since the reader takes everything after the first tab
        // as text.
        bytes += "S " + QByteArray(sentence.found ? "1" : "0") + ' ' + QByteArray::number(qint64(sentence.start)) + ' '
                 + QByteArray::number(qint64(sentence.end)) + ' '
                 + QByteArray::number(std::lround(std::clamp(sentence.confidence, 0.0, 1.0) * 100)) + '\t'
                 + sentence.text.simplified().toUtf8() + '\n';
        // Word lines carry no sentence number: the reader attaches each one to the last sentence
        // read, so this order is their only link.
        for (const TimedWord& word : sentence.words)
            bytes += "W " + QByteArray::number(qint64(word.start)) + ' ' + QByteArray::number(qint64(word.end)) + '\t'
                     + word.text.simplified().toUtf8() + '\n';
    }
    for (const QString& difference : alignment.differences)
        bytes += "D\t" + difference.simplified().toUtf8() + '\n';
    // The checksum covers every byte before this line, header included, written in hexadecimal;
    // fromCacheBytes recomputes it over the same span.
    bytes += "sum " + QByteArray::number(storage::checksum(bytes), 16) + '\n';
    return bytes;
}

std::optional<Alignment> fromCacheBytes(const QByteArray& bytes)
{
    // The file is accepted only when the bytes after the last "\nsum " are exactly the sum line
    // cacheBytes would write for everything before it, so trailing bytes or any changed byte
    // reject it.
    const qsizetype sumAt = bytes.lastIndexOf("\nsum ");
    if (!bytes.startsWith(header) || sumAt < 0
        || bytes.mid(sumAt + 1) != "sum " + QByteArray::number(storage::checksum(bytes.left(sumAt + 1)), 16) + '\n')
        return std::nullopt;
    Alignment alignment;
    for (const QByteArray& line : bytes.mid(header.size(), sumAt + 1 - header.size()).split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            return std::nullopt;
        const QList<QByteArray> fields = line.left(tab).split(' ');
        const QString text = QString::fromUtf8(line.mid(tab + 1));
        // A wrong field count, an unknown tag, or a word line before any sentence falls through to
        // the last branch and rejects the whole cache, not just that line.
        if (fields[0] == "S" && fields.size() == 5) {
            TimedSentence sentence;
            sentence.text = text;
            sentence.found = fields[1] == "1";
            int64_t hundredths = 0;
            if (!number(fields[2], &sentence.start) || !number(fields[3], &sentence.end) || !number(fields[4], &hundredths)
                || hundredths < 0 || hundredths > 100)
                return std::nullopt;
            sentence.confidence = static_cast<double>(hundredths) / 100.0;
            alignment.sentences.append(sentence);
        } else if (fields[0] == "W" && fields.size() == 3 && !alignment.sentences.isEmpty()) {
            TimedWord word;
            word.text = text;
            if (!number(fields[1], &word.start) || !number(fields[2], &word.end))
                return std::nullopt;
            alignment.sentences.last().words.append(word);
        } else if (fields[0] == "D" && fields.size() == 1) {
            alignment.differences << text;
        } else {
            return std::nullopt;
        }
    }
    return alignment;
}

QByteArray srtText(const Alignment& alignment, int64_t mediaStart)
{
    const auto time = [](int64_t us) {
        // Times before mediaStart become zero; 3723456789 µs is 3723456 ms, written 01:02:03,456.
        const int64_t ms = std::max<int64_t>(0, us) / 1000;
        return QByteArray::number(ms / 3600000).rightJustified(2, '0') + ':'
               + QByteArray::number(ms / 60000 % 60).rightJustified(2, '0') + ':'
               + QByteArray::number(ms / 1000 % 60).rightJustified(2, '0') + ','
               + QByteArray::number(ms % 1000).rightJustified(3, '0');
    };
    QByteArray srt;
    int n = 0;
    for (const TimedSentence& sentence : alignment.sentences) {
        // Skipped sentences use up no number, so cue numbers stay consecutive from 1.
        if (!sentence.found)
            continue;
        srt += QByteArray::number(++n) + '\n' + time(sentence.start - mediaStart) + " --> "
               + time(sentence.end - mediaStart) + '\n' + sentence.text.toUtf8() + "\n\n";
    }
    return srt;
}

QString transcriptBeside(const QString& mediaPath)
{
    const QFileInfo media(mediaPath);
    // completeBaseName keeps everything before the last dot, so "talk.part1.mp3" looks for
    // "talk.part1.txt" in the same folder.
    const QString beside = media.dir().filePath(media.completeBaseName() + QStringLiteral(".txt"));
    return QFileInfo(beside).isFile() ? beside : QString();
}

std::optional<QString> readTranscript(const QString& path)
{
    const std::optional<QByteArray> bytes = storage::readRegular(path, 2 * 1024 * 1024);
    // NULs outside UTF-16: not text.
    if (!bytes || (bytes->contains('\0') && !storage::unicodeEncoding(*bytes)))
        return std::nullopt;
    bool lossy = false;
    return QString::fromUtf8(storage::plainText(*bytes, &lossy));
}

AlignmentFinder::AlignmentFinder(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<align::Alignment>();
    connect(&job, &jobs::JobRunner::progress, this, &AlignmentFinder::progress);
}

AlignmentFinder::~AlignmentFinder() = default;

QString AlignmentFinder::cacheFile(const QString& mediaPath, const QString& transcript)
{
    // The first 16 hex digits of the transcript's SHA-256 are appended, so any edit to the
    // transcript selects a different cache file for the same recording.
    const QByteArray text = QCryptographicHash::hash(transcript.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return av::cacheFileFor(mediaPath, QStringLiteral("alignment")) + QLatin1Char('-') + QString::fromLatin1(text);
}

void AlignmentFinder::cancel()
{
    job.cancel();
}

void AlignmentFinder::find(const QString& mediaPath, const QString& transcript)
{
    using Job = jobs::BackgroundJob<Alignment>;
    const Job::Cache cache{cacheFile(mediaPath, transcript), cacheBytes, fromCacheBytes};
    job.run(
        cache,
        [mediaPath, transcript](const Job::Progress& progress) {
            // The worker captures the path and the text by value, not this; an alignment that
            // carries an error becomes a failure with that message and never reaches found.
            Alignment alignment = alignTranscript(mediaPath, transcript, progress.cancelled, progress.percent);
            if (!alignment.error.isEmpty())
                return Job::Outcome{std::nullopt, alignment.error};
            return Job::Outcome{std::move(alignment), {}};
        },
        [this, mediaPath](const Alignment& alignment, bool) { emit found(mediaPath, alignment); },
        [this, mediaPath](const QString& reason) { emit failed(mediaPath, reason); });
}

} // namespace align
