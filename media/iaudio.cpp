/*
 * Plays interleaved PCM by pushing it into a QAudioSink and scaling each channel by its own gain
 * on the way. open() finds a format the device accepts, starts the sink and keeps the QIODevice it
 * returns; write() then copies only as much as the sink has room for, after scaling it, and counts
 * the frames taken. framesPlayed() turns the sink's processed time into frames, capped at that
 * count, so the two counts together say how much is still queued. Every member that touches the
 * sink holds the mutex; the gains are atomics and are set without it.
 */
#include "iaudio.h"

#include <QAudioSink>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstdint>

namespace {

QAudioFormat pcmFormat(int sampleRate, int channels)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// Values within 0.001 of the ends snap to exact unity or silence, so 0.9995 plays unscaled;
// anything above 1 becomes 1, and anything negative becomes 0.
float gain(double value)
{
    if (value > 0.999)
        return 1.0f;
    if (value < 0.001)
        return 0.0f;
    return static_cast<float>(value);
}

} // namespace

// Until open() succeeds, format() reports 48000 Hz stereo 16-bit while no sink exists.
IAudio::IAudio()
    : currentFormat(pcmFormat(48000, 2))
{
}

IAudio::~IAudio()
{
    QMutexLocker locker(&mutex);
    closeLocked();
}

bool IAudio::open(const QAudioDevice& audioDevice, int sampleRate, int sampleSize, int channels)
{
    QMutexLocker locker(&mutex);
    // A request matching the open sink keeps it, along with what it still has queued; since the
    // format is 16-bit, only a sampleSize of 16 takes this path.
    if (output && sampleRate == currentFormat.sampleRate() && channels == currentFormat.channelCount()
        && sampleSize == currentFormat.bytesPerSample() * 8)
        return true;
    if (audioDevice.isNull() || sampleRate <= 0 || channels <= 0)
        return false;

    QAudioFormat format = pcmFormat(sampleRate, channels);
    if (!audioDevice.isFormatSupported(format)) {
        const QAudioFormat preferred = audioDevice.preferredFormat();
        format = pcmFormat(preferred.sampleRate(), preferred.channelCount());
        if (!audioDevice.isFormatSupported(format))
            return false;
    }

    // The old sink is closed only after a usable format is found, so a refused format returns
    // false and leaves the old sink playing.
    closeLocked();
    currentFormat = format;
    output = std::make_unique<QAudioSink>(audioDevice, format);
    written = 0;
    // start() with no argument puts the sink in push mode; a null device means it could not start,
    // and dropping the sink makes isOpen() report false.
    device = output->start();
    if (!device) {
        output.reset();
        return false;
    }
    return true;
}

void IAudio::close()
{
    QMutexLocker locker(&mutex);
    closeLocked();
}

// The caller must hold the mutex; calling this on a closed output does nothing.
void IAudio::closeLocked()
{
    if (!output)
        return;
    output->stop();
    output.reset();
    device = nullptr;
    written = 0;
}

int IAudio::write(char* data, int len)
{
    QMutexLocker locker(&mutex);
    if (!output || !device || len <= 0)
        return 0;
    const QAudio::State state = output->state();
    if (state == QAudio::SuspendedState || state == QAudio::StoppedState)
        return 0;
    // Never more than the sink has free, so the call does not block: with 8192 bytes offered and
    // 4096 free, 4096 are scaled and written and the caller keeps the rest.
    const int n = static_cast<int>(qMin<qsizetype>(len, output->bytesFree()));
    if (n <= 0)
        return 0;
    // The gain is applied to the caller's buffer in place, before the device takes it.
    applyVolume(data, n, currentFormat, leftVolume.load(), rightVolume.load());
    const qint64 taken = device->write(data, n);
    if (taken <= 0)
        return 0;
    // Bytes become frames: 4096 bytes of stereo 16-bit audio, at 4 bytes a frame, add 1024 frames.
    written += taken / currentFormat.bytesPerFrame();
    return static_cast<int>(taken);
}

void IAudio::suspend()
{
    QMutexLocker locker(&mutex);
    if (output && output->state() != QAudio::SuspendedState && output->state() != QAudio::StoppedState)
        output->suspend();
}

void IAudio::resume()
{
    QMutexLocker locker(&mutex);
    if (output && output->state() == QAudio::SuspendedState)
        output->resume();
}

int64_t IAudio::framesWritten() const
{
    QMutexLocker locker(&mutex);
    return written;
}

int64_t IAudio::framesPlayed() const
{
    QMutexLocker locker(&mutex);
    if (!output)
        return 0;
    // The device's played time, in microseconds since start(); it can run
    // a little ahead of what was written at an underrun.
    const int64_t played = output->processedUSecs() * currentFormat.sampleRate() / 1000000;
    return std::min(played, written);
}

void IAudio::setVolume(double left, double right)
{
    leftVolume = gain(left);
    rightVolume = gain(right);
}

QAudioFormat IAudio::format() const
{
    QMutexLocker locker(&mutex);
    return currentFormat;
}

bool IAudio::isOpen() const
{
    QMutexLocker locker(&mutex);
    return output != nullptr;
}

// Channel 0 takes the left gain and channel 1 the right; 16-bit samples are read and written
// little-endian, and a trailing partial frame is left untouched.
void IAudio::applyVolume(char* data, int len, const QAudioFormat& format, float left, float right)
{
    const bool stereo = format.channelCount() == 2;
    if (format.sampleFormat() == QAudioFormat::UInt8) {
        auto* bytes = reinterpret_cast<unsigned char*>(data);
        const int frame = stereo ? 2 : 1;
        for (int i = 0; i + frame <= len; i += frame) {
            bytes[i] = static_cast<unsigned char>(bytes[i] * left);
            if (stereo)
                bytes[i + 1] = static_cast<unsigned char>(bytes[i + 1] * right);
        }
        return;
    }
    const int frame = stereo ? 4 : 2;
    for (int i = 0; i + frame <= len; i += frame) {
        for (int c = 0; c < frame / 2; ++c) {
            char* sample = data + i + 2 * c;
            const float g = (c == 1) ? right : left;
            const auto value = qFromLittleEndian<qint16>(sample);
            qToLittleEndian<qint16>(static_cast<qint16>(value * g), sample);
        }
    }
}
