/*
 * Turns a recording's sound into phrases of speech. soundLevels decodes the sound stream with
 * FFmpeg into mono floats at the analysis rate and gathers one loudness value per 10 ms frame.
 * Pauses::phrases finds quiet runs below a threshold taken from those levels and cuts the speech
 * between them into pieces of bounded length. cacheBytes and fromCacheBytes store a result as
 * checksummed text, and PhraseFinder::find runs decoding and cutting as a background job backed by
 * that cache, reporting through signals that carry the media path.
 */
#include "phrasefinder.h"

#include "avhandles.h"
#include "safefile.h"
#include "sampleconverter.h"
#include "soundinput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>

namespace drill {
namespace {

constexpr int analysisRate = SpeechLoudness::rate;
constexpr int frameSamples = analysisRate * Pauses::frameMs / 1000;
// One frame is 10 × 1000 = 10000 µs, so frame i starts at start + i × 10000.
constexpr int64_t frameUs = Pauses::frameMs * 1000;

QString tr(const char* text)
{
    return QCoreApplication::translate("drill", text);
}

// A quiet run as a half-open range of frame indices.
struct Pause {
    int first; // frames
    int last;  // one past
    int length() const { return last - first; }
};

// A phrase being built, also a half-open frame range; pieces never overlap and stay in time order.
struct Piece {
    int first;
    int last;
};

// The cache: the line of how the loudness was measured, a line "in out"
// (microseconds) a phrase, in order, then "sum <checksum of the lines
// before>". A cache of another measure (before the speech band, the whole
// band's) is found anew.
constexpr int64_t farthestTime = int64_t(1) << 50;
// The first line of every cache; bytes that start with anything else are rejected.
const QByteArray measure = "speech band 150-4000 Hz\n";

} // namespace

// Nothing for bytes that are not a cache of phrases, or of none (a
// recording without speech is listened to again: nothing is lost).
std::optional<QVector<Phrase>> fromCacheBytes(const QByteArray& bytes)
{
    const qsizetype sumAt = bytes.lastIndexOf("sum ");
    // The last "sum " must begin a line, either at the very start or right after a newline.
    if (sumAt < 0 || (sumAt > 0 && bytes.at(sumAt - 1) != '\n'))
        return std::nullopt;
    // The sum line must exactly match the hex checksum of all the bytes before it, trailing
    // newline included, so any extra or altered byte rejects the cache.
    if (bytes.mid(sumAt) != "sum " + QByteArray::number(storage::checksum(bytes.left(sumAt)), 16) + '\n')
        return std::nullopt; // a damaged cache is found anew
    if (!bytes.startsWith(measure))
        return std::nullopt;
    QVector<Phrase> phrases;
    // The lines between the header and the sum line; the empty piece after the final newline is
    // skipped.
    for (const QByteArray& line : bytes.mid(measure.size(), sumAt - measure.size()).split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(' ');
        bool inOk = false;
        bool outOk = false;
        if (fields.size() != 2)
            return std::nullopt;
        const Phrase phrase{fields[0].toLongLong(&inOk), fields[1].toLongLong(&outOk)};
        // Each line needs two integers with out after in, both within ±2^50 µs, and an in no
        // earlier than the previous phrase's out.
        if (!inOk || !outOk || phrase.out <= phrase.in || phrase.in < -farthestTime || phrase.out > farthestTime
            || (!phrases.isEmpty() && phrase.in < phrases.last().out))
            return std::nullopt;
        phrases.append(phrase);
    }
    // An empty list is rejected, so a recording that gave no phrases is analysed again instead of
    // being read from the cache.
    if (phrases.isEmpty())
        return std::nullopt;
    return phrases;
}

QByteArray cacheBytes(const QVector<Phrase>& phrases)
{
    QByteArray bytes = measure;
    for (const Phrase& phrase : phrases)
        bytes += QByteArray::number(static_cast<qlonglong>(phrase.in)) + ' '
                 + QByteArray::number(static_cast<qlonglong>(phrase.out)) + '\n';
    // The checksum covers the header and every phrase line, the same span fromCacheBytes checks
    // with left(sumAt).
    bytes += "sum " + QByteArray::number(storage::checksum(bytes), 16) + '\n';
    return bytes;
}

float Pauses::threshold(const QVector<float>& levels)
{
    return SpeechLoudness::threshold(levels);
}

QVector<Phrase> Pauses::phrases(const QVector<float>& levels, int64_t start)
{
    const float quietBelow = threshold(levels);
    const auto quiet = [&](int i) { return levels[i] < quietBelow; };
    // Quiet frames at both ends are trimmed; if every frame is quiet, first reaches last and no
    // phrase is returned.
    int first = 0;
    while (first < levels.size() && quiet(first))
        ++first;
    int last = static_cast<int>(levels.size());
    while (last > first && quiet(last - 1))
        --last;
    if (first >= last)
        return {};

    QVector<Pause> pauses;
    // Frames first and last−1 are loud, so every quiet run found here has speech on both sides.
    for (int i = first; i < last;) {
        if (!quiet(i)) {
            ++i;
            continue;
        }
        int end = i;
        while (end < last && quiet(end))
            ++end;
        // Only runs of at least 150000 µs, i.e. 15 frames, count as pauses.
        if (static_cast<int64_t>(end - i) * frameUs >= shortestPause)
            pauses.append({i, end});
        i = end;
    }
    // Longest first, so the sentence cuts and the search for the best pause below meet long pauses
    // first; std::sort leaves the order of equal lengths unspecified.
    std::sort(pauses.begin(), pauses.end(), [](const Pause& a, const Pause& b) { return a.length() > b.length(); });

    // 1500000 / 10000 = 150 frames and 15000000 / 10000 = 1500 frames.
    const int shortest = static_cast<int>(shortestPhrase / frameUs);
    const int longest = static_cast<int>(longestPhrase / frameUs);
    QVector<Piece> pieces{{first, last}};
    // Finds the one piece that strictly contains the pause and splits it, dropping the pause's
    // frames from both halves. Without force it refuses when either half would be under 150
    // frames.
    const auto cut = [&](const Pause& pause, bool force) {
        for (int p = 0; p < pieces.size(); ++p) {
            Piece& piece = pieces[p];
            if (pause.first <= piece.first || pause.last >= piece.last)
                continue;
            const bool fits = pause.first - piece.first >= shortest && piece.last - pause.last >= shortest;
            if (!fits && !force)
                return false;
            const Piece right{pause.last, piece.last};
            piece.last = pause.first;
            pieces.insert(p + 1, right);
            return true;
        }
        return false;
    };
    // Sentence pauses, the longest first, where both sides stay long enough.
    for (const Pause& pause : pauses) {
        // A pause of 40 frames (400 ms) or more is a sentence break, cut only where both sides
        // stay long enough.
        if (static_cast<int64_t>(pause.length()) * frameUs >= sentencePause)
            cut(pause, false);
    }
    // Phrases still too long: at their longest pauses, then anywhere.
    for (bool again = true; again;) {
        // Each pass splits one over-long piece and restarts the scan, until no piece exceeds 1500
        // frames.
        again = false;
        for (int p = 0; p < pieces.size(); ++p) {
            const Piece piece = pieces[p];
            if (piece.last - piece.first <= longest)
                continue;
            // The longest pause that leaves both sides long enough; of
            // pauses as long (within 20 ms), the one nearest the middle.
            const int middle = (piece.first + piece.last) / 2;
            const Pause* best = nullptr;
            for (const Pause& pause : pauses) {
                if (pause.first <= piece.first || pause.last >= piece.last || pause.first - piece.first < shortest
                    || piece.last - pause.last < shortest)
                    continue;
                // Within 2 frames (20 ms) of the best length still competes; since pauses are
                // sorted, the first shorter one ends the search.
                if (best && pause.length() < best->length() - 2)
                    break; // sorted longest first
                if (!best || std::abs((pause.first + pause.last) / 2 - middle)
                                 < std::abs((best->first + best->last) / 2 - middle))
                    best = &pause;
            }
            // The best pause lies strictly inside this piece with both sides long enough, so the
            // cut succeeds whenever one was found.
            const bool done = best && cut(*best, false);
            if (!done) {
                // No pause leaves both sides long enough: a cut at the limit.
                pieces.insert(p + 1, {piece.first + longest, piece.last});
                pieces[p].last = piece.first + longest;
            }
            again = true;
            break;
        }
    }
    QVector<Phrase> phrases;
    for (const Piece& piece : pieces)
        phrases.append({start + piece.first * frameUs, start + piece.last * frameUs});
    return phrases;
}

QVector<float> soundLevels(const QString& mediaPath, int64_t* start, const std::atomic<bool>& cancelled,
                           const std::function<void(int)>& progress, QString* error)
{
    av::SoundInput sound;
    if (!av::openSound(mediaPath, &sound, error))
        return {};
    AVFormatContext* format = sound.format.get();
    AVCodecContext* codec = sound.codec.get();
    AVStream* stream = sound.stream;
    const int index = sound.index;

    // Mono floats at the analysis rate, whatever the recording changes to on the way.
    av::SampleConverter converter;
    converter.setOutput(1, AV_SAMPLE_FMT_FLT, analysisRate);
    // An unknown container duration is 0, which turns off progress reports.
    const int64_t duration = format->duration > 0 ? format->duration : 0;
    QVector<float> levels;
    SpeechLoudness loudness;
    *start = AV_NOPTS_VALUE;
    int lastPercent = -1;

    av::PacketPtr packet(av_packet_alloc());
    av::FramePtr frame(av_frame_alloc());
    const auto take = [&](AVFrame* decoded) {
        if (*start == AV_NOPTS_VALUE) {
            const int64_t pts = decoded->best_effort_timestamp;
            *start = pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(pts, stream->time_base, AV_TIME_BASE_Q);
        }
        if (!converter.convert(decoded))
            return false;
        // Appends a level to `levels` for each frame of converted samples.
        loudness.add(reinterpret_cast<const float*>(converter.data()), converter.frames(), &levels);
        return true;
    };
    while (!cancelled && av_read_frame(format, packet.get()) >= 0) {
        // Packets of other streams, and packets the decoder refuses, are skipped without an error.
        if (packet->stream_index == index && avcodec_send_packet(codec, packet.get()) >= 0) {
            while (avcodec_receive_frame(codec, frame.get()) >= 0) {
                const bool ok = take(frame.get());
                // Unreferenced before acting on the result so the frame can be reused on the next
                // receive.
                av_frame_unref(frame.get());
                if (!ok) {
                    *error = tr("The recording's sound cannot be decoded.");
                    return {};
                }
            }
            if (duration > 0 && packet->pts != AV_NOPTS_VALUE) {
                const int64_t at = av_rescale_q(packet->pts, stream->time_base, AV_TIME_BASE_Q);
                // At 30 s of a 120 s recording: 30000000 × 100 / 120000000 = 25; a value is
                // reported only when it differs from the last one.
                const int percent = static_cast<int>(std::clamp<int64_t>(at * 100 / duration, 0, 100));
                if (percent != lastPercent && progress)
                    progress(lastPercent = percent);
            }
        }
        av_packet_unref(packet.get());
    }
    // No frame was decoded: the levels, if any, count from 0.
    if (*start == AV_NOPTS_VALUE)
        *start = 0;
    if (levels.isEmpty() && !cancelled)
        *error = tr("The recording's sound is too short to find pauses in.");
    // Cancelled: empty with `error` untouched, which find turns into a failure without a reason.
    return cancelled ? QVector<float>() : levels;
}

PhraseFinder::PhraseFinder(QObject* parent)
    : QObject(parent)
{
    // Registered so a list of phrases can travel in signals between threads.
    qRegisterMetaType<QVector<drill::Phrase>>();
    connect(&job, &jobs::JobRunner::progress, this, &PhraseFinder::progress);
}

PhraseFinder::~PhraseFinder() = default;

QString PhraseFinder::cacheFile(const QString& mediaPath)
{
    return av::cacheFileFor(mediaPath, QStringLiteral("phrases"));
}

void PhraseFinder::cancel()
{
    job.cancel();
}

void PhraseFinder::find(const QString& mediaPath)
{
    using Job = jobs::BackgroundJob<QVector<Phrase>>;
    const Job::Cache cache{cacheFile(mediaPath), cacheBytes, fromCacheBytes, 16 * 1024 * 1024};
    // Work that runs in the background: a result of no levels becomes a failure with soundLevels's
    // error, otherwise the phrases are cut. An empty phrase list is reported as found, but
    // fromCacheBytes never accepts it back from the cache.
    job.run(
        cache,
        [mediaPath](const Job::Progress& progress) {
            QString error;
            int64_t start = 0;
            const QVector<float> levels = soundLevels(mediaPath, &start, progress.cancelled, progress.percent, &error);
            if (levels.isEmpty())
                return Job::Outcome{std::nullopt, error};
            return Job::Outcome{Pauses::phrases(levels, start), {}};
        },
        [this, mediaPath](const QVector<Phrase>& phrases, bool) { emit found(mediaPath, phrases); },
        [this, mediaPath](const QString& reason) { emit failed(mediaPath, reason); });
}

} // namespace drill
