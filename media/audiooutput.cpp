#include "audiooutput.h"

#include "qtaudiooutput.h"
#ifdef LENMOSS_HAVE_PULSE
#include "pulseaudiooutput.h"
#endif

#include <QtEndian>

namespace {

float gain(double value)
{
    if (value > 0.999)
        return 1.0f;
    if (value < 0.001)
        return 0.0f;
    return static_cast<float>(value);
}

} // namespace

std::unique_ptr<AudioOutput> AudioOutput::create()
{
#ifdef LENMOSS_HAVE_PULSE
    // PulseAudio's own stream keeps its clock through a flush, but beside
    // four busy processes it still ran dry now and then (gaps of 50-120 ms
    // in the loop at 150 and 300 ms of target latency): until it holds,
    // it is asked for by name.
    if (qEnvironmentVariable("LENMOSS_SOUND_OUTPUT") == QLatin1String("pulse"))
        return std::make_unique<PulseAudioOutput>();
#endif
    return std::make_unique<QtAudioOutput>();
}

AudioOutput::~AudioOutput() = default;

QAudioFormat AudioOutput::pcmFormat(int sampleRate, int channels)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

void AudioOutput::setVolume(double left, double right)
{
    leftVolume = gain(left);
    rightVolume = gain(right);
}

void AudioOutput::applyVolume(char* data, int len, const QAudioFormat& format, float left, float right)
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
