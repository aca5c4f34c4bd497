// Loop gap: the silence (or the sound cut away) at each jump from the mark
// out back to the mark in, measured in the recorded sound of 20 loops of a
// one-second segment, beside mpv's A-B loop on the same file and marks.
//
// The file is white noise, so a short stretch of it is found again in the
// recording to the sample: the time from one round's copy to the next is the
// segment's length plus the gap.
//
// Then the same under load: 100 rounds of a 0.4 s tone-coded segment while
// busy-looping processes (eight unless told) keep both cores busy, read
// every 5 ms for silence (gaps) and for tones from outside the segment
// (fragments).
//
// usage: bench_loopgap [busy processes]   (inside tools/headless.sh, which
//                         starts the sound server with the null sink the
//                         recording is made of)

#include "looprounds.h"
#include "media.h"
#include "soundrecorder.h"
#include "testmedia.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <QtEndian>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int rate = SoundRecorder::rate;
constexpr double markIn = 1.0;
// Microseconds are used for the marks below, so 1.0 s is set as 1000000.
constexpr double markOut = 2.0;
constexpr int loops = 20;
// 21500 ms, since (2.0 − 1.0) × (20 + 1.5) × 1000 = 21500. Twenty gaps need twenty-one copies of
// the pattern, because each gap is taken between consecutive copies, and the extra half round
// leaves room for start-up.
constexpr int recordMs = static_cast<int>((markOut - markIn) * (loops + 1.5) * 1000.0);

// Picks one channel out of interleaved signed 16-bit little-endian samples. Sample i of channel
// `which` starts at byte (i × channels + which) × 2, so in stereo, channel 0, sample 3 is bytes
// 12–13. Integer division drops a trailing partial frame.
std::vector<double> channel(const QByteArray& bytes, int channels, int which)
{
    std::vector<double> samples(static_cast<size_t>(bytes.size() / (2 * channels)));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = qFromLittleEndian<qint16>(bytes.constData() + (i * static_cast<size_t>(channels) + static_cast<size_t>(which)) * 2);
    return samples;
}

// Where `pattern` recurs in `signal`: the best match of each run of
// positions whose normalised correlation is above 0.8.
std::vector<size_t> occurrences(const std::vector<double>& signal, const std::vector<double>& pattern)
{
    std::vector<size_t> found;
    const size_t n = pattern.size();
    // The pattern's energy is fixed. The window's energy is kept running below, so each position
    // costs one dot product rather than two.
    double patternEnergy = 0.0;
    for (double v : pattern)
        patternEnergy += v * v;
    double windowEnergy = 0.0;
    for (size_t i = 0; i < n && i < signal.size(); ++i)
        windowEnergy += signal[i] * signal[i];
    double best = 0.0;
    size_t bestAt = 0;
    // `p + n < signal.size()` keeps the update at the end of the loop from reading past the
    // signal. It also means the last possible window is never scored.
    for (size_t p = 0; p + n < signal.size(); ++p) {
        // Near-silent windows are skipped. This keeps the division from running on zero energy,
        // and silence is never reported as a match.
        if (windowEnergy > 1.0) {
            double dot = 0.0;
            for (size_t i = 0; i < n; ++i)
                dot += signal[p + i] * pattern[i];
            // Normalised correlation, between −1 and 1. It is 1 only when the window is a scaled
            // copy of the pattern, so the score does not depend on the playback volume.
            const double score = dot / std::sqrt(windowEnergy * patternEnergy);
            if (score > 0.8 && score > best) {
                best = score;
                bestAt = p;
            } else if (score <= 0.8 && best > 0.0 && p > bestAt + n) {
                found.push_back(bestAt);
                best = 0.0;
            }
        }
        // Slides the window one sample: the sample entering at p + n is added and the one leaving
        // at p is taken away.
        windowEnergy += signal[p + n] * signal[p + n] - signal[p] * signal[p];
    }
    // A run still open when the signal ends is kept.
    if (best > 0.0)
        found.push_back(bestAt);
    return found;
}

// `each` holds the gaps in ms in the order heard, and `loops` holds their count. `median` and
// `worst` stay 0 when no gap was found.
struct Gaps {
    std::vector<double> each;
    int loops = 0;
    double median = 0.0;
    double worst = 0.0;
};

// Gap of each loop in milliseconds: the time between the copies of one
// round and the next, less the segment's length.
Gaps measure(const QByteArray& recording, const std::vector<double>& pattern)
{
    // Only the left channel of the stereo recording is searched.
    const std::vector<size_t> at = occurrences(channel(recording, 2, 0), pattern);
    std::vector<double> gaps;
    // Stops at `loops` gaps even if the recording held more copies. For example, at a rate of
    // 48000, copies 48048 samples apart give 1001 − 1000 = +1 ms.
    for (size_t i = 1; i < at.size() && gaps.size() < loops; ++i)
        gaps.push_back(static_cast<double>(at[i] - at[i - 1]) * 1000.0 / rate - (markOut - markIn) * 1000.0);
    Gaps result;
    result.each = gaps;
    result.loops = static_cast<int>(gaps.size());
    if (gaps.empty())
        return result;
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    // With an even count the upper of the two middle values is taken, so for 20 gaps it is
    // sorted[10].
    result.median = sorted[sorted.size() / 2];
    // The largest gap by magnitude, with its sign kept: from −3 and 2 it gives −3.
    result.worst = *std::max_element(gaps.begin(), gaps.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
    return result;
}

// Runs the event loop for recordMs with the recorder on, then stops the recorder before `end`
// tears playback down. If the recorder cannot start, neither callback runs and the empty result
// later reads as no loop found.
QByteArray recordWhile(const std::function<void()>& play, const std::function<void()>& end)
{
    SoundRecorder recorder;
    if (!recorder.start())
        return {};
    play();
    QTimer::singleShot(recordMs, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    const QByteArray sound = recorder.stop();
    end();
    return sound;
}

// The engine on `file`, looping from `in` to `out` seconds.
bool openLooped(Media& engine, const QString& file, double in, double out)
{
    if (!engine.open(file))
        return false;
    engine.setMarkOutAt(static_cast<int64_t>(out * 1e6));
    engine.setMarkInAt(static_cast<int64_t>(in * 1e6));
    return true;
}

// mpv's A-B loop over the same seconds; `video`: "--no-video" or "--vo=null".
QStringList mpvLoop(const QString& file, double in, double out, const QString& video)
{
    // `--start` puts playback at the mark in, so the first round already plays the segment.
    return {QStringLiteral("--no-config"), QStringLiteral("--no-terminal"), video, QStringLiteral("--ao=pulse"),
            QStringLiteral("--start=%1").arg(in), QStringLiteral("--ab-loop-a=%1").arg(in),
            QStringLiteral("--ab-loop-b=%1").arg(out), file};
}

QString describe(const LoopRounds& rounds)
{
    return QStringLiteral("%1 gaps (worst %2 ms), %3 fragments, %4 tones of the wrong length in %5 tones")
        .arg(rounds.gaps)
        .arg(rounds.worstGapMs)
        .arg(rounds.fragments)
        .arg(rounds.wrongLengths)
        .arg(rounds.runs.size());
}

// Read by Load's constructor, so main sets it from the argument before any Load exists.
int busyProcesses = 8;

// Processes that keep the cores busy for as long as this lives.
class Load
{
public:
    // One shell spinning in an endless loop per busy process. They start at construction, so the
    // load lasts exactly as long as the object.
    Load()
        : processes(static_cast<size_t>(busyProcesses))
    {
        for (auto& process : processes)
            process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
    }
    ~Load()
    {
        // Each process is killed and then waited for, so none outlives the measurement that
        // created it.
        for (auto& process : processes) {
            process.kill();
            process.waitForFinished();
        }
    }

private:
    std::vector<QProcess> processes;
};

QString describe(const Gaps& gaps)
{
    if (gaps.loops == 0)
        return QStringLiteral("no loop found in the recording");
    QString each;
    for (double gap : gaps.each)
        each += QStringLiteral(" %1").arg(gap, 0, 'f', 1);
    return QStringLiteral("median %1 ms, worst %2 ms over %3 loops\n    each:%4")
        .arg(gaps.median, 0, 'f', 1)
        .arg(gaps.worst, 0, 'f', 1)
        .arg(gaps.loops)
        .arg(each);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // Values are clamped to 1–64. A non-number parses as 0 and becomes 1, and 100 becomes 64.
    if (argc > 1)
        busyProcesses = std::clamp(QByteArray(argv[1]).toInt(), 1, 64);
    if (!SoundRecorder::serverAvailable()) {
        out << "no PulseAudio server with a null sink: run inside tools/headless.sh\n";
        return 1;
    }
    TestMedia media;
    // Four seconds of white noise with a fixed seed, so each run makes the same noise. It is
    // written as headerless mono 16-bit samples.
    const QString raw = media.make(QStringLiteral("noise.raw"),
                                   {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("anoisesrc=d=4:c=white:r=48000:a=0.5:seed=7")},
                                   {QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ac"), QStringLiteral("1")});
    // The raw file has no header, so its sample format, rate and channel count must be given as
    // input options.
    const QStringList fromRaw{QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ar"), QStringLiteral("48000"),
                              QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-i"), raw};
    struct Case {
        QString what;
        QString file;
    };
    const QList<Case> cases{
        {QStringLiteral("48 kHz mono PCM WAV"),
         media.make(QStringLiteral("noise.wav"), fromRaw, {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")})},
        {QStringLiteral("48 kHz mono AAC in MP4, 256 kb/s"),
         media.make(QStringLiteral("noise.m4a"), fromRaw,
                    {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("256k")})},
    };
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    out << "4 s of white noise; marks " << markIn << " s to " << markOut << " s; " << loops << " loops recorded\n";

    for (const Case& c : cases) {
        // The sound the file decodes to, as the players should play it.
        const QString decoded = media.make(QFileInfo(c.file).completeBaseName() + QStringLiteral("-decoded.raw"),
                                           {QStringLiteral("-i"), c.file},
                                           {QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ac"),
                                            QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("48000")});
        QFile decodedFile(decoded);
        // An empty path from `make` means producing that file failed.
        if (c.file.isEmpty() || decoded.isEmpty() || !decodedFile.open(QIODevice::ReadOnly)) {
            out << media.lastError() << '\n';
            return 1;
        }
        // Ten milliseconds from a tenth of a second past the mark in,
        // clear of anything a player may cut at the jump.
        const std::vector<double> sound = channel(decodedFile.readAll(), 1, 0);
        // The pattern starts 1.1 s in, which is 52800 samples at a rate of 48000. Its length, rate
        // / 100 samples, is 10 ms (480 samples).
        const auto from = static_cast<std::ptrdiff_t>((markIn + 0.1) * rate);
        const std::vector<double> pattern(sound.begin() + from, sound.begin() + from + rate / 100);

        Media engine(nullptr, false);
        if (!openLooped(engine, c.file, markIn, markOut))
            return 1;
        const Gaps ours = measure(recordWhile([&] { engine.start(); }, [&] { engine.stop(); }), pattern);
        out << c.what << ":\n  engine loop gap: " << describe(ours) << '\n';

        // findExecutable returned nothing, so only the engine is measured for this case.
        if (mpv.isEmpty()) {
            out << "  mpv A-B loop:    not measured, mpv is not installed (apt-get install mpv)\n";
            continue;
        }
        QProcess player;
        const QStringList arguments = mpvLoop(c.file, markIn, markOut, QStringLiteral("--no-video"));
        const Gaps peer = measure(recordWhile([&] { player.start(mpv, arguments); },
                                              [&] {
                                                  player.kill();
                                                  player.waitForFinished(5000);
                                              }),
                                  pattern);
        out << "  mpv A-B loop:    " << describe(peer) << '\n';
    }
    out << "(a gap above 0 is silence at the jump, below 0 sound cut away)\n";

    // Under load: tones of 0.2 s each (440, 880, 1320, 1760, 2200, 2640,
    // 3080 Hz); the segment 0.4-0.8 s is 1320 then 1760 Hz.
    constexpr int loadedRounds = 100;
    // (100 + 1.5) × 400 = 40600 ms, the hundred 0.4 s rounds plus slack.
    const int loadedMs = static_cast<int>((loadedRounds + 1.5) * 400);
    // Seven 0.2 s tones over 1.4 s. The segment from 0.4 to 0.8 s is the third and fourth tones.
    const QStringList tones = TestMedia::steppedTones(1.4, 0.2);
    const QList<Case> loaded{
        {QStringLiteral("48 kHz stereo PCM WAV"),
         media.make(QStringLiteral("tones.wav"), tones, {QStringLiteral("-ac"), QStringLiteral("2")})},
        {QStringLiteral("H.264 + AAC in MP4"),
         media.make(QStringLiteral("tones.mp4"), TestMedia::testVideo(320, 240, 1.4) + tones,
                    {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"), QStringLiteral("25"),
                     QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                     QStringLiteral("-b:a"), QStringLiteral("192k"), QStringLiteral("-ac"), QStringLiteral("2")})},
    };
    // The tones in the order they appear in the file. The reader sorts what it hears among these.
    const QVector<int> candidates{440, 880, 1320, 1760, 2200, 2640, 3080};
    out << "\nunder load (" << busyProcesses << " busy-looping processes): " << loadedRounds << " rounds of 0.4 s\n";
    for (const Case& c : loaded) {
        if (c.file.isEmpty()) {
            out << media.lastError() << '\n';
            return 1;
        }
        // The load starts only after the recorder is running. Because `load` is declared after
        // `recorder`, it is destroyed first, yet only after `recorder.stop()` has returned, so the
        // busy processes run until the recording ends.
        const auto recordLoaded = [&](const std::function<void()>& play, const std::function<void()>& end) {
            SoundRecorder recorder;
            if (!recorder.start())
                return QByteArray();
            Load load;
            play();
            QTimer::singleShot(loadedMs, qApp, &QCoreApplication::quit);
            QCoreApplication::exec();
            end();
            return recorder.stop();
        };
        Media engine(nullptr, false);
        if (!openLooped(engine, c.file, 0.4, 0.8))
            return 1;
        engine.setVolume(1.0, 1.0);
        // The expected segment is 1320 then 1760 Hz, with each tone lasting 200 ms at normal
        // speed.
        const LoopRounds ours = LoopRounds::read(recordLoaded([&] { engine.start(); }, [&] { engine.stop(); }),
                                                 candidates, 1320, 1760, 200);
        out << c.what << ":\n  engine: " << describe(ours) << '\n';
        if (mpv.isEmpty()) {
            out << "  mpv:    not measured, mpv is not installed (apt-get install mpv)\n";
            continue;
        }
        QProcess player;
        const QStringList arguments = mpvLoop(c.file, 0.4, 0.8, QStringLiteral("--vo=null"));
        const LoopRounds peer = LoopRounds::read(recordLoaded([&] { player.start(mpv, arguments); },
                                                              [&] {
                                                                  player.kill();
                                                                  player.waitForFinished(5000);
                                                              }),
                                                 candidates, 1320, 1760, 200);
        out << "  mpv:    " << describe(peer) << '\n';
    }

    // Slowed down: the same tones at 0.7x, each then 286 ms long, on a quiet
    // machine and under load, beside mpv at --speed=0.7 with its default
    // filter (scaletempo2) and with Rubber Band.
    constexpr double slow = 0.7;
    constexpr int slowRounds = 30;
    // 200 / 0.7 = 285.7, rounded to 286 ms.
    const int slowToneMs = static_cast<int>(std::lround(200 / slow));
    out << "\nat " << slow << "x: " << slowRounds << " rounds of the 0.4 s segment (" << 400 / slow << " ms each)\n";
    // The stereo WAV, the first of the loaded cases.
    const QString slowFile = loaded.first().file;
    for (bool withLoad : {false, true}) {
        const auto record = [&](const std::function<void()>& play, const std::function<void()>& end) {
            SoundRecorder recorder;
            if (!recorder.start())
                return QByteArray();
            // Load is created only in the loaded pass; in the quiet pass the pointer stays null.
            std::unique_ptr<Load> load = withLoad ? std::make_unique<Load>() : nullptr;
            play();
            // (30 + 1.5) × 400 / 0.7 = 18000 ms.
            QTimer::singleShot(static_cast<int>((slowRounds + 1.5) * 400 / slow), qApp, &QCoreApplication::quit);
            QCoreApplication::exec();
            end();
            return recorder.stop();
        };
        out << (withLoad ? "under load:\n" : "quiet machine:\n");
        Media engine(nullptr, false);
        if (!openLooped(engine, slowFile, 0.4, 0.8))
            return 1;
        engine.setSpeed(slow);
        engine.setVolume(1.0, 1.0);
        const LoopRounds ours = LoopRounds::read(record([&] { engine.start(); }, [&] { engine.stop(); }), candidates,
                                                 1320, 1760, slowToneMs);
        out << "  engine:              " << describe(ours) << '\n';
        if (mpv.isEmpty())
            continue;
        // Two mpv runs. Both carry `--speed=0.7`, and the second also puts `--af=rubberband` in
        // front of it, while the first keeps mpv's default filter.
        for (const char* filter : {"--speed=0.7", "--af=rubberband"}) {
            QProcess player;
            QStringList arguments = mpvLoop(slowFile, 0.4, 0.8, QStringLiteral("--vo=null"));
            arguments.prepend(QStringLiteral("--speed=0.7"));
            if (QLatin1String(filter) != QLatin1String("--speed=0.7"))
                arguments.prepend(QLatin1String(filter));
            const LoopRounds peer = LoopRounds::read(record([&] { player.start(mpv, arguments); },
                                                            [&] {
                                                                player.kill();
                                                                player.waitForFinished(5000);
                                                            }),
                                                     candidates, 1320, 1760, slowToneMs);
            out << (QLatin1String(filter) == QLatin1String("--speed=0.7") ? "  mpv (scaletempo2):   "
                                                                             : "  mpv (Rubber Band):   ")
                << describe(peer) << '\n';
        }
    }
    // Only the exact value "pulse" counts as the engine's own stream; anything else, or no value,
    // is reported as Qt's sink.
    const bool ownStream = qEnvironmentVariable("LENMOSS_SOUND_OUTPUT") == QLatin1String("pulse");
    out << "sound output: " << (ownStream ? "our PulseAudio stream" : "Qt's sink")
        << "\nreproduce: bash tools/headless.sh ./build/bench/bench_loopgap " << busyProcesses << '\n';
    return 0;
}
