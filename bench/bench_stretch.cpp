// Time stretching's cost: a minute of speech-like sound (a voice of moving
// pitch with syllable-like swells, in AAC as lessons come) slowed to 0.7×,
// the CPU each stretcher engine takes per second of playback, beside mpv
// from Debian playing the same file at --speed=0.7 with the same library
// (--af=rubberband, the R3 engine and its default) and with its default
// filter (scaletempo2), each measured as the CPU time of the whole process
// (decoding included) over the seconds of sound it makes.
//
// usage: bench_stretch   (needs the mpv and ffmpeg commands)

#include "cputime.h"
#include "testmedia.h"
#include "timestretcher.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <vector>

namespace {

// The slowing ratio: the 60 s file becomes 60 / 0.7 ≈ 85.7 s of sound heard, which is the divisor
// of every percentage printed. The external player's speed option repeats the same 0.7 as text.
constexpr double speed = 0.7;
constexpr int seconds = 60;
// The rate the resampler converts to and the rate each stretcher is configured with. The test file
// is generated at 48000 too, so the resampler does not have to change the rate.
constexpr int rate = 48000;

// The file decoded as the engine decodes it: interleaved 16-bit stereo.
std::vector<int16_t> decode(const QString& path)
{
    std::vector<int16_t> out;
    AVFormatContext* format = nullptr;
    // When the file cannot be opened, the empty vector goes back, and the stretch loop below then
    // gets no input at all.
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return out;
    avformat_find_stream_info(format, nullptr);
    // The index is negative when there is no audio stream. Then no codec is looked up, the context
    // stays null, and the cleanup branch below returns the empty vector.
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodec* codec = index >= 0 ? avcodec_find_decoder(format->streams[index]->codecpar->codec_id) : nullptr;
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context || avcodec_parameters_to_context(context, format->streams[index]->codecpar) < 0
        || avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        avformat_close_input(&format);
        return out;
    }
    SwrContext* converter = nullptr;
    // The target layout is the default for two channels. The converter goes from whatever layout,
    // sample format and rate the decoder reports to packed 16-bit stereo at `rate`.
    AVChannelLayout stereo{};
    av_channel_layout_default(&stereo, 2);
    swr_alloc_set_opts2(&converter, &stereo, AV_SAMPLE_FMT_S16, rate, &context->ch_layout, context->sample_fmt,
                        context->sample_rate, 0, nullptr);
    swr_init(converter);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<int16_t> buffer;
    // Each packet of the audio stream is sent to the decoder, and then every frame it has ready is
    // drained. A packet may yield no frame or several.
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(context, packet) >= 0) {
            while (avcodec_receive_frame(context, frame) >= 0) {
                // An upper bound on the output frames for this input plus anything the converter
                // still holds. Stereo is interleaved, so the buffer needs twice that many int16
                // values; 1024 frames need 2048 values.
                const int capacity = swr_get_out_samples(converter, frame->nb_samples);
                buffer.resize(static_cast<size_t>(capacity) * 2);
                // Packed S16 keeps both channels in one plane, so a single output pointer is
                // enough.
                uint8_t* planes[] = {reinterpret_cast<uint8_t*>(buffer.data())};
                // `n` counts frames per channel, so n * 2 interleaved values are appended.
                const int n = swr_convert(converter, planes, capacity,
                                          const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
                if (n > 0)
                    out.insert(out.end(), buffer.begin(), buffer.begin() + n * 2);
            }
        }
        // Every packet is released, including those of streams that are not decoded, before the
        // next read reuses it.
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&converter);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return out;
}

// CPU seconds of `program` with `arguments`, as /usr/bin/time reports them.
double childCpuSeconds(const QStringList& arguments, bool* ok)
{
    QProcess time;
    // The format asks the timing tool for the child's user and system seconds after a "@@ "
    // marker, written to stderr. The run may take up to 10 minutes, and it fails on a timeout or a
    // nonzero exit.
    time.start(QStringLiteral("/usr/bin/time"), QStringList{QStringLiteral("-f"), QStringLiteral("@@ %U %S")} + arguments);
    *ok = time.waitForFinished(600000) && time.exitCode() == 0;
    const QString report = QString::fromUtf8(time.readAllStandardError());
    // The last marker is searched for so that anything the child itself wrote to stderr earlier is
    // passed over. "@@ 1.23 0.45\n" splits into "1.23" and "0.45\n", and the trim and sum give
    // 1.68.
    const QStringList fields = report.mid(report.lastIndexOf(QStringLiteral("@@ ")) + 3).split(QLatin1Char(' '));
    if (fields.size() < 2) {
        *ok = false;
        return 0;
    }
    return fields.at(0).toDouble() + fields.at(1).trimmed().toDouble();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    TestMedia media;
    // A voice between 110 and 260 Hz with its harmonics, in swells of
    // about a syllable, and a breath of noise.
    const QString file = media.make(
        QStringLiteral("speechlike.m4a"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("aevalsrc='(0.5+0.5*sin(2*PI*4*t))*(0.3*sin(2*PI*(180+70*sin(2*PI*0.7*t))*t)"
                        "+0.15*sin(4*PI*(180+70*sin(2*PI*0.7*t))*t)+0.08*sin(6*PI*(180+70*sin(2*PI*0.7*t))*t))"
                        "+0.02*(random(0)-0.5)':s=48000:d=%1")
             .arg(seconds)},
        {QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("aac"),
         QStringLiteral("-b:a"), QStringLiteral("128k")});
    if (file.isEmpty()) {
        out << "no test file: " << media.lastError() << '\n';
        return 1;
    }
    // 60 / 0.7 ≈ 85.71 s: the per-second costs below are CPU seconds over this figure.
    const double playback = seconds / speed; // seconds of sound heard
    out << "a " << seconds << " s speech-like AAC file at " << speed << "x (" << playback
        << " s of playback); CPU per second of playback, % of one core\n";

    double start = processCpuSeconds();
    const std::vector<int16_t> sound = decode(file);
    // Decoding is timed once and added to each stretcher's cost, so that it compares with the
    // external player's whole-process time, which includes its own decoding. A field width of -52
    // left-aligns the label. For example, 0.5 s of decoding prints as 100 * 0.5 / 85.71 ≈ 0.58 %.
    const double decoding = processCpuSeconds() - start;
    out << QStringLiteral("  %1 %2 %\n").arg(QStringLiteral("decoding alone (ours)"), -52).arg(100 * decoding / playback, 6, 'f', 2);

    const struct {
        TimeStretcher::Engine engine;
        const char* name;
    } engines[] = {{TimeStretcher::Engine::Finer, "Lenmoss, R3"},
                   {TimeStretcher::Engine::FinerShortWindow, "Lenmoss, R3 short window (chosen)"},
                   {TimeStretcher::Engine::Faster, "Lenmoss, R2"}};
    double chosen = 0;
    for (const auto& engine : engines) {
        TimeStretcher stretcher(engine.engine);
        stretcher.configure(rate, 2, speed);
        std::vector<int16_t> stretched;
        // Room for the slowed output (about size / 0.7 values) plus slack, so that appending
        // during the timed loop does not reallocate.
        stretched.reserve(static_cast<size_t>(sound.size() / speed) + 100000);
        start = processCpuSeconds();
        // The input is fed in blocks of 1024 stereo frames, which is 2048 int16 values. The last
        // block takes what is left: 500 values remaining make 250 frames.
        for (size_t at = 0; at < sound.size(); at += 2 * 1024) {
            const int frames = static_cast<int>(std::min<size_t>(1024, (sound.size() - at) / 2));
            stretcher.process(sound.data() + at, frames, stretched);
        }
        const double cpu = processCpuSeconds() - start + decoding;
        if (engine.engine == TimeStretcher::Engine::FinerShortWindow)
            chosen = cpu;
        // The output length in seconds: interleaved values / 2 = frames, and frames / 48000 =
        // seconds. At 0.7 it should come out near 85.7.
        out << QStringLiteral("  %1 %2 %   (%3 s of sound out)\n")
                   .arg(QString::fromLatin1(engine.name) + QStringLiteral(", decoding included"), -52)
                   .arg(100 * cpu / playback, 6, 'f', 2)
                   .arg(static_cast<double>(stretched.size() / 2) / rate, 0, 'f', 1);
    }

    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    // Without the player, only our own figures are printed, and the run still succeeds.
    if (mpv.isEmpty()) {
        out << "  mpv: not installed (tools/bench.sh installs it)\n";
        return 0;
    }
    // The options keep the player away from user configuration, video and a real sound device. Not
    // waiting on the clock makes its CPU time measure the work rather than real-time playback.
    const QStringList common{mpv, QStringLiteral("--no-config"), QStringLiteral("--really-quiet"),
                             QStringLiteral("--no-video"), QStringLiteral("--ao=null"), QStringLiteral("--untimed"),
                             QStringLiteral("--speed=0.7")};
    const struct {
        const char* filter;
        const char* name;
    } peers[] = {{"--af=rubberband=engine=finer", "mpv, Rubber Band R3"},
                 {"--af=rubberband", "mpv, Rubber Band (its default options)"},
                 {"--af=scaletempo2", "mpv, scaletempo2 (its default)"}};
    for (const auto& peer : peers) {
        bool ok = false;
        const double cpu = childCpuSeconds(common + QStringList{QLatin1String(peer.filter), file}, &ok);
        if (!ok) {
            out << "  " << peer.name << ": did not run\n";
            continue;
        }
        out << QStringLiteral("  %1 %2 %\n").arg(QString::fromLatin1(peer.name), -52).arg(100 * cpu / playback, 6, 'f', 2);
        // Both figures are CPU seconds over the same playback, so their ratio equals the ratio of
        // the percentages: 2.0 % against 4.0 % prints 0.50, and below 1 means the chosen engine
        // costs less.
        if (QLatin1String(peer.filter) == QLatin1String("--af=rubberband=engine=finer"))
            out << QStringLiteral("  ratio Lenmoss (chosen) / mpv R3: %1\n").arg(chosen / cpu, 0, 'f', 2);
    }
    out << "reproduce: ./build/bench/bench_stretch\n";
    return 0;
}
