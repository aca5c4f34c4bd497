// A step of the sentence drill heard at once, whatever its settings, beside
// busy processes: from the step to the first sound of the sentence stepped
// to, and how long the old one is still heard, from the recording of the
// sound server's null sink. The peer in the same run: plain jumps of the
// engine to the same places, under the same load.
//
// The file sounds 440 Hz for its first 15 s and 1320 Hz after; its two
// sentences (subtitles beside it) lie one on either side.
//
// usage: bench_steps [busy processes, 4]   (inside tools/headless.sh)

#include "jumpsheard.h"
#include "media.h"
#include "sentencedrill.h"
#include "soundrecorder.h"
#include "testmedia.h"
#include "timedrecorder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int steps = 8;
constexpr double firstSentence = 4.0; // seconds: its cue's start
constexpr double secondSentence = 19.0;

void runFor(int ms)
{
    QTimer::singleShot(ms, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

// `step(i)` asked `steps` times, at ever other moments of the sentence
// playing (its round's end among them): what was heard.
JumpsHeard stepAround(const std::function<void(int)>& step, const std::function<void()>& end)
{
    TimedRecorder recorder;
    if (!recorder.start())
        return {};
    runFor(1500);
    QVector<int64_t> askedAt;
    QVector<double> targets;
    for (int i = 0; i < steps; ++i) {
        askedAt.append(TimedRecorder::nowMicroseconds());
        targets.append(i % 2 == 0 ? secondSentence : firstSentence);
        step(i);
        runFor(700 + 450 * (i % 4)); // 0.7 to 2.05 s: before, at and after the round's end
    }
    end();
    recorder.stop();
    return JumpsHeard::read(recorder, askedAt, targets, 15.0, 440, 1320);
}


} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (!SoundRecorder::serverAvailable()) {
        out << "no PulseAudio server with a null sink: run inside tools/headless.sh\n";
        return 1;
    }
    const int busy = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 4;
    TestMedia media;
    const QString file =
        media.make(QStringLiteral("steps.mp3"),
                   {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("aevalsrc='0.5*sin(2*PI*if(lt(t,15),440,1320)*t)':s=44100:d=30")},
                   {QStringLiteral("-b:a"), QStringLiteral("128k")});
    media.write(QStringLiteral("steps.srt"), "1\n00:00:04,000 --> 00:00:07,000\nOne.\n\n"
                                             "2\n00:00:19,000 --> 00:00:22,000\nTwo.\n\n");
    if (file.isEmpty()) {
        out << media.lastError() << '\n';
        return 1;
    }
    std::vector<std::unique_ptr<QProcess>> load;
    // Each busy loop ends with this program, should it end without
    // stopping them (a crash left busy loops behind that slowed all after).
    const QString whileHere =
        QStringLiteral("while kill -0 %1 2>/dev/null; do :; done").arg(QCoreApplication::applicationPid());
    for (int i = 0; i < busy; ++i) {
        load.push_back(std::make_unique<QProcess>());
        load.back()->start(QStringLiteral("sh"), {QStringLiteral("-c"), whileHere});
    }
    out << steps << " steps between two sentences (MP3), beside " << busy << " busy processes\n";

    using Pause = drill::SentenceDrill::Pause;
    struct Setting {
        const char* name;
        int repeats;
        Pause pause;
    };
    const Setting settings[] = {
        {"once, no pause", 1, Pause::None},
        {"3 times, no pause", 3, Pause::None},
        {"always", 0, Pause::None},
        {"3 times, 2 s to write", 3, Pause::Fixed},
        {"3 times, as long as the sentence", 3, Pause::Proportional},
    };
    for (double speed : {1.0, 0.7}) {
        for (const Setting& setting : settings) {
            Media engine(nullptr, false);
            if (!engine.open(file))
                return 1;
            engine.setSpeed(speed);
            engine.setVolume(1.0, 1.0);
            drill::SentenceDrill drilled;
            drilled.attach(&engine, file);
            drill::SentenceDrill::Settings chosen;
            chosen.repeats = setting.repeats;
            chosen.pause = setting.pause;
            chosen.pauseSeconds = 2.0;
            drilled.setSettings(chosen);
            engine.start();
            const JumpsHeard heard = stepAround([&](int i) { drilled.go(i % 2 == 0 ? 1 : 0); }, [&] { engine.stop(); });
            out << "  " << speed << "x, " << setting.name << ": " << heard.summary() << '\n';
        }
        // The peer: the engine's own jumps to the same places.
        Media engine(nullptr, false);
        if (!engine.open(file))
            return 1;
        engine.setSpeed(speed);
        engine.setVolume(1.0, 1.0);
        engine.start();
        const JumpsHeard jumps = stepAround(
            [&](int i) {
                engine.seek(engine.startPosition()
                            + static_cast<int64_t>((i % 2 == 0 ? secondSentence : firstSentence) * 1e6) - 150000);
            },
            [&] { engine.stop(); });
        out << "  " << speed << "x, plain jumps (the peer): " << jumps.summary() << '\n';
    }
    for (auto& process : load)
        process->kill();
    for (auto& process : load)
        process->waitForFinished(2000);
    out << "reproduce: bash tools/headless.sh ./build/bench/bench_steps 4\n";
    return 0;
}
