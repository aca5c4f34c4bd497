/*
 * Builds the outline of a recording's sound: readPeaks decodes the sound stream and feeds every
 * frame to a Gatherer, which keeps the lowest and highest sample of each 5 ms bucket and quantises
 * them to signed bytes. Partial results go to a callback about every 100 s of sound. cacheBytes
 * and fromCacheBytes turn peaks into a checksummed file layout and back. PeakFinder joins all of
 * these in a background job that reads the cache file, or decodes and then writes it, and passes
 * the results on as signals.
 */
#include "peaks.h"

#include "avhandles.h"
#include "safefile.h"
#include "soundinput.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cmath>
#include <limits>

namespace waveform {
namespace {

// The "waveform" translation context is shared by all texts in this file.
QString tr(const char* text)
{
    return QCoreApplication::translate("waveform", text);
}

constexpr quint32 cacheMagic = 0x4b504d4c; // "LMPK"
// fromCacheBytes rejects files of any other version.
constexpr quint32 cacheVersion = 2; // 2: the checksum covers the header
// Handed over while reading: every 100 s of sound.
constexpr int partBuckets = 20000;

// Gathers the lowest and highest sample of each bucket.
class Gatherer
{
public:
    // The first boundary is set from the rate in the member initialiser, so rate must be declared
    // before nextBoundary.
    explicit Gatherer(int sampleRate)
        : rate(sampleRate)
    {
    }

    // One sample of every channel at a time, each in [-1, 1].
    template <typename Sample, typename Convert>
    void take(const AVFrame* frame, bool planar, Convert convert)
    {
        // Planar frames keep each channel in its own plane, extended_data[c]; packed frames
        // interleave the channels in data[0] at i * channels + c. samples counts sample instants,
        // not values, so every channel of an instant falls into the same bucket.
        const int channels = frame->ch_layout.nb_channels;
        for (int i = 0; i < frame->nb_samples; ++i) {
            for (int c = 0; c < channels; ++c) {
                const Sample raw = planar ? reinterpret_cast<const Sample*>(frame->extended_data[c])[i]
                                          : reinterpret_cast<const Sample*>(frame->data[0])[i * channels + c];
                const float value = convert(raw);
                low = std::min(low, value);
                high = std::max(high, value);
            }
            ++samples;
            if (samples >= nextBoundary)
                close();
        }
    }

    // Closes the last, partial bucket only when it holds at least one sample; an empty one would
    // show as a false silence at the end.
    void finish()
    {
        if (low <= high)
            close();
    }

    // A recording whose rate changes on the way (two joined end to end):
    // the samples counted so far are recounted at the new rate, so the
    // buckets keep their times.
    void follow(int sampleRate)
    {
        if (sampleRate == rate || sampleRate <= 0)
            return;
        // 22050 samples counted at 44100 Hz become 24000 at 48000 Hz, so the current bucket keeps
        // its place in time.
        samples = av_rescale(samples, sampleRate, rate);
        rate = sampleRate;
        nextBoundary = (static_cast<int64_t>(bucket + 1) * rate + 199) / 200;
    }

    Peaks peaks;

private:
    // A bucket that received no samples (low still above high) is stored as zeros.
    void close()
    {
        // Lows are rounded down and highs up, so the outline is never narrower than the sound: 0.5
        // scales to 63.5 and is stored as 63 for a low, 64 for a high.
        const auto quantise = [](float v, bool up) {
            const float scaled = std::clamp(v, -1.0f, 1.0f) * 127.0f;
            return static_cast<char>(static_cast<int>(up ? std::ceil(scaled) : std::floor(scaled)));
        };
        peaks.lows.append(low <= high ? quantise(low, false) : char(0));
        peaks.highs.append(low <= high ? quantise(high, true) : char(0));
        low = std::numeric_limits<float>::max();
        high = std::numeric_limits<float>::lowest();
        ++bucket;
        // The sample that starts the next bucket: 200 buckets a second.
        nextBoundary = (static_cast<int64_t>(bucket + 1) * rate + 199) / 200;
    }

    int rate;
    int64_t samples = 0;
    int64_t bucket = 0;
    // At 44100 Hz the first boundary is (44100 + 199) / 200 = 221 and the next (88200 + 199) / 200
    // = 441, so buckets alternate between 221 and 220 samples and average 220.5, exactly 5 ms.
    int64_t nextBoundary = (static_cast<int64_t>(rate) + 199) / 200;
    float low = std::numeric_limits<float>::max();
    float high = std::numeric_limits<float>::lowest();
};

bool gather(Gatherer& gatherer, const AVFrame* frame)
{
    // Runs before the samples are taken, so a rate change already applies to this frame.
    gatherer.follow(frame->sample_rate);
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const bool planar = av_sample_fmt_is_planar(format);
    // Mapping each format to its packed form lets one case handle both layouts. Every integer
    // format is divided by its full scale to fall within [-1, 1], and U8 is first shifted about
    // its midpoint of 128. Any other format makes readPeaks give up.
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_FLT:
        gatherer.take<float>(frame, planar, [](float v) { return v; });
        return true;
    case AV_SAMPLE_FMT_DBL:
        gatherer.take<double>(frame, planar, [](double v) { return static_cast<float>(v); });
        return true;
    case AV_SAMPLE_FMT_S16:
        gatherer.take<int16_t>(frame, planar, [](int16_t v) { return static_cast<float>(v) / 32768.0f; });
        return true;
    case AV_SAMPLE_FMT_S32:
        gatherer.take<int32_t>(frame, planar, [](int32_t v) { return static_cast<float>(v) / 2147483648.0f; });
        return true;
    case AV_SAMPLE_FMT_U8:
        gatherer.take<uint8_t>(frame, planar, [](uint8_t v) { return (static_cast<float>(v) - 128.0f) / 128.0f; });
        return true;
    case AV_SAMPLE_FMT_S64:
        gatherer.take<int64_t>(frame, planar,
                               [](int64_t v) { return static_cast<float>(static_cast<double>(v) / 9.2233720368547758e18); });
        return true;
    default:
        return false;
    }
}

} // namespace

int64_t Peaks::bucketAt(int64_t time) const
{
    // Clamping to twice farthestStart keeps the subtraction from overflowing. The division rounds
    // down for negative offsets too: with start 1 000 000, time 1 012 000 is bucket 2 and time 997
    // 000 is bucket -1.
    const int64_t from = std::clamp(time, -2 * farthestStart, 2 * farthestStart) - start;
    return from >= 0 ? from / bucketUs : -((-from + bucketUs - 1) / bucketUs);
}

std::pair<int, int> Peaks::range(int64_t from, int64_t to) const
{
    const int64_t first = std::max<int64_t>(0, bucketAt(from));
    // At least one bucket is read even when from and to fall in the same bucket: from = start, to
    // = start + 2500 still reads bucket 0.
    const int64_t last = std::min<int64_t>(buckets(), std::max(bucketAt(to), bucketAt(from) + 1));
    // Starting at 0 means every result includes 0, and a range with no buckets gives (0, 0).
    int low = 0;
    int high = 0;
    for (qsizetype i = first; i < last; ++i) {
        low = std::min(low, static_cast<int>(static_cast<signed char>(lows.at(i))));
        high = std::max(high, static_cast<int>(static_cast<signed char>(highs.at(i))));
    }
    return {low, high};
}

Peaks readPeaks(const QString& mediaPath, const std::atomic<bool>& cancelled,
                const std::function<void(const Peaks&, int)>& part, QString* error)
{
    av::SoundInput sound;
    if (!av::openSound(mediaPath, &sound, error))
        return {};
    AVFormatContext* format = sound.format.get();
    AVCodecContext* codec = sound.codec.get();
    AVStream* stream = sound.stream;
    const int index = sound.index;

    Gatherer gatherer(codec->sample_rate);
    bool started = false;
    const int64_t duration = format->duration > 0 ? format->duration : 0;
    int handedOver = 0;
    av::PacketPtr packet(av_packet_alloc());
    av::FramePtr frame(av_frame_alloc());
    const auto drain = [&]() {
        while (avcodec_receive_frame(codec, frame.get()) >= 0) {
            if (!started) {
                const int64_t pts = frame->best_effort_timestamp;
                // The first decoded frame fixes the time of bucket 0, converted to microseconds
                // and clamped, so bucketAt cannot overflow.
                gatherer.peaks.start =
                    pts == AV_NOPTS_VALUE ? 0
                                          : std::clamp(av_rescale_q(pts, stream->time_base, AVRational{1, 1000000}),
                                                       -Peaks::farthestStart, Peaks::farthestStart);
                started = true;
            }
            const bool ok = gather(gatherer, frame.get());
            av_frame_unref(frame.get());
            if (!ok)
                return false;
        }
        return true;
    };
    // A read error ends the loop the same way the end of the file does. A packet the decoder
    // refuses is skipped; only a frame in an unsupported format ends reading with an error.
    while (!cancelled && av_read_frame(format, packet.get()) >= 0) {
        const bool ours = packet->stream_index == index;
        if (ours && avcodec_send_packet(codec, packet.get()) >= 0 && !drain()) {
            *error = tr("The recording's sound cannot be decoded.");
            return {};
        }
        av_packet_unref(packet.get());
        // partBuckets is 20000, so a part is handed over about every 100 s of sound. The
        // percentage is capped at 99: 50 s done of a 200 s recording reports 25.
        if (part && gatherer.peaks.buckets() - handedOver >= partBuckets) {
            handedOver = gatherer.peaks.buckets();
            const int64_t done = gatherer.peaks.end() - gatherer.peaks.start;
            part(gatherer.peaks, duration > 0 ? static_cast<int>(std::clamp<int64_t>(done * 100 / duration, 0, 99)) : 0);
        }
    }
    // A cancelled read returns empty peaks and leaves error untouched.
    if (cancelled)
        return {};
    // The null packet flushes the decoder so that its last frames are gathered too.
    avcodec_send_packet(codec, nullptr); // what the decoder still holds
    drain();
    gatherer.finish();
    if (gatherer.peaks.buckets() == 0)
        *error = tr("The recording's sound is empty.");
    return gatherer.peaks;
}

QString cacheFile(const QString& mediaPath)
{
    return av::cacheFileFor(mediaPath, QStringLiteral("peaks"));
}

// The layout is magic, version, start, bucket length and bucket count (24 bytes, in QDataStream's
// big-endian order), then the lows, the highs and a 4-byte checksum, 2n + 28 bytes in all. Any
// stream error yields empty bytes.
QByteArray cacheBytes(const Peaks& peaks)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << cacheMagic << cacheVersion << static_cast<qint64>(peaks.start) << static_cast<qint32>(Peaks::bucketUs)
        << static_cast<qint32>(peaks.buckets());
    out.writeRawData(peaks.lows.constData(), static_cast<int>(peaks.lows.size()));
    out.writeRawData(peaks.highs.constData(), static_cast<int>(peaks.highs.size()));
    // Everything before it, the header too.
    out << storage::checksum(bytes);
    return out.status() == QDataStream::Ok ? bytes : QByteArray();
}

std::optional<Peaks> fromCacheBytes(const QByteArray& bytes)
{
    // 28 bytes is the header plus the checksum, the size of a file with no buckets.
    if (bytes.size() < 28)
        return std::nullopt;
    QDataStream in(bytes);
    quint32 magic = 0;
    quint32 version = 0;
    qint64 start = 0;
    qint32 bucket = 0;
    qint32 buckets = 0;
    in >> magic >> version >> start >> bucket >> buckets;
    // The size must match the bucket count exactly: 3 buckets require 34 bytes, with lows at
    // 24-26, highs at 27-29 and the checksum at 30-33.
    if (in.status() != QDataStream::Ok || magic != cacheMagic || version != cacheVersion || bucket != Peaks::bucketUs
        || buckets <= 0 || static_cast<qint64>(buckets) * 2 + 28 != bytes.size() // header, outline, checksum
        || start < -Peaks::farthestStart || start > Peaks::farthestStart)
        return std::nullopt;
    const qsizetype summed = bytes.size() - 4;
    // The checksum is compared only after the header has passed, and covers every byte before the
    // last four.
    if (qFromBigEndian<quint32>(bytes.constData() + summed) != storage::checksum(bytes.left(summed)))
        return std::nullopt;
    Peaks peaks;
    peaks.start = start;
    peaks.lows = bytes.mid(24, buckets);
    peaks.highs = bytes.mid(24 + buckets, buckets);
    return peaks;
}

PeakFinder::PeakFinder(QObject* parent)
    : QObject(parent)
{
    // Registering Peaks lets it travel in queued signals between threads.
    qRegisterMetaType<waveform::Peaks>();
}

PeakFinder::~PeakFinder() = default;

void PeakFinder::cancel()
{
    job.cancel();
}

void PeakFinder::find(const QString& mediaPath)
{
    using Job = jobs::BackgroundJob<Peaks>;
    // The job is given the cache file together with the two converters between peaks and bytes.
    const Job::Cache cache{cacheFile(mediaPath), cacheBytes, fromCacheBytes};
    job.run(
        cache,
        [mediaPath](const Job::Progress& progress) {
            QString error;
            Peaks peaks = readPeaks(mediaPath, progress.cancelled, progress.part, &error);
            // A result with no buckets counts as a failure; after a cancel, the error passed on is
            // empty.
            if (peaks.buckets() == 0)
                return Job::Outcome{std::nullopt, error};
            return Job::Outcome{std::move(peaks), {}};
        },
        [this, mediaPath](const Peaks& peaks, bool fromCache) { emit found(mediaPath, peaks, fromCache); },
        [this, mediaPath](const QString& reason) { emit failed(mediaPath, reason); },
        [this, mediaPath](const Peaks& sofar, int percent) { emit progressed(mediaPath, sofar, percent); });
}

} // namespace waveform
