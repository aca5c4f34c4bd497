#include "sentencedrill.h"
#include "testmain.h"

#include "media.h"
#include "mediatime.h"
#include "soundrecorder.h"
#include "spokenlesson.h"
#include "testenvironment.h"
#include "testmedia.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

extern "C" {
#include <libavutil/mathematics.h>
#include <libswscale/swscale.h>
}

// The drill on a real engine: stepping puts the marks on the cue's bounds
// plus the margin, exactly, for subtitles beside the media and inside it;
// the ends of the list; a mark moved by hand; repeats with a pause to
// write, held while typing, then on to the next sentence.
class tst_SentenceDrill : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void aWordsMargins_data();
    void aWordsMargins();
    void stepsOnTheCues_data();
    void stepsOnTheCues();
    void aMovedMarkLeavesTheSentence();
    void playsThroughItsTransport();
    void stepsGoOnFromTheSentenceLeft_data();
    void stepsGoOnFromTheSentenceLeft();
    void pastTheLastSentence();
    void takesUpWhereTheLearnerLeft();
    void repeatsThenAdvances();
    void repeatsHeard_data();
    void repeatsHeard();
    void withoutSentences_data();
    void withoutSentences();
    void stepsOnAnAlignedTranscript();
    void aWordHeardAlone_data();
    void aWordHeardAlone();

private:
    static std::unique_ptr<Media> newMedia()
    {
        return std::make_unique<Media>(nullptr, false);
    }
    // A folder of its own holding "lesson.<kind>" and its subtitles.
    QString lesson(const QString& folder, const QString& kind, const QStringList& options,
                   const QString& subtitleName = {}, const QByteArray& subtitles = {}, bool inside = false);

    TestMedia media;
    QString srtLesson;
};

namespace {

// Cues with gaps of 0.3, 0.1 and 0.3 s: the margins of 150 ms shrink to
// half the gap where it is short.
const QByteArray srt = "1\n00:00:00,500 --> 00:00:00,900\nOne.\n\n"
                       "2\n00:00:01,200 --> 00:00:01,600\n<i>Two</i>.\n\n"
                       "3\n00:00:01,700 --> 00:00:02,100\nThree.\n\n"
                       "4\n00:00:02,400 --> 00:00:02,800\nFour.\n\n";
const QByteArray vtt = "WEBVTT\n\n00:00:00.500 --> 00:00:00.900\nOne.\n\n00:00:01.200 --> 00:00:01.600\n<i>Two</i>.\n\n"
                       "00:00:01.700 --> 00:00:02.100\nThree.\n\n00:00:02.400 --> 00:00:02.800\nFour.\n\n";
const QByteArray ass =
    "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, "
    "SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
    "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\nStyle: Default,Arial,16,&Hffffff,"
    "&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,0\n\n[Events]\nFormat: Layer, Start, End, Style, Name, "
    "MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:00.50,0:00:00.90,Default,,0,0,0,,{\\an8}One.\n"
    "Dialogue: 0,0:00:01.20,0:00:01.60,Default,,0,0,0,,{\\i1}Two{\\i0}.\n"
    "Dialogue: 0,0:00:01.70,0:00:02.10,Default,,0,0,0,,Thr{\\b1}ee{\\b0}.\n"
    "Dialogue: 0,0:00:02.40,0:00:02.80,Default,,0,0,0,,Four.\n";

// Each sentence's bounds in microseconds.
const int64_t bounds[4][2] = {{350000, 1050000}, {1050000, 1650000}, {1650000, 2250000}, {2250000, 2950000}};
const QStringList answers{QStringLiteral("One."), QStringLiteral("Two."), QStringLiteral("Three."),
                          QStringLiteral("Four.")};

} // namespace

QString tst_SentenceDrill::lesson(const QString& folder, const QString& kind, const QStringList& options,
                                  const QString& subtitleName, const QByteArray& subtitles, bool inside)
{
    QDir().mkpath(media.path(folder));
    QStringList inputs = TestMedia::steppedTones(3.0);
    if (kind == QLatin1String("mp4"))
        inputs = TestMedia::testVideo(160, 120, 3.0) + inputs;
    if (inside)
        inputs << QStringLiteral("-i") << media.write(folder + QStringLiteral("/cues.srt"), subtitles);
    const QString made = media.make(folder + QStringLiteral("/lesson.") + kind, inputs, options);
    if (!inside && !subtitleName.isEmpty())
        media.write(folder + QLatin1Char('/') + subtitleName, subtitles);
    return made;
}

void tst_SentenceDrill::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(media.isValid());
    // The lesson most tests drill on.
    srtLesson = lesson(QStringLiteral("srt"), QStringLiteral("wav"), {}, QStringLiteral("lesson.srt"), srt);
    QVERIFY2(!srtLesson.isEmpty(), qPrintable(media.lastError()));
}

void tst_SentenceDrill::stepsOnTheCues_data()
{
    // Where the recording's own time starts, in microseconds: a subtitle
    // file beside it counts from there.
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<bool>("inTheBackground"); // not there yet when attach() returns
    const QStringList pcm{QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")};
    QTest::newRow("WAV, lesson.srt") << srtLesson << qint64(0) << false;
    QTest::newRow("WAV, lesson.en.vtt")
        << lesson(QStringLiteral("vtt"), QStringLiteral("wav"), {}, QStringLiteral("lesson.en.vtt"), vtt)
        << qint64(0) << false;
    QTest::newRow("WAV, lesson.ass with markup")
        << lesson(QStringLiteral("ass"), QStringLiteral("wav"), {}, QStringLiteral("lesson.ass"), ass) << qint64(0) << false;
    QTest::newRow("MKV, cues inside")
        << lesson(QStringLiteral("mkv"), QStringLiteral("mkv"), pcm + QStringList{QStringLiteral("-c:s"), QStringLiteral("srt")},
                  {}, srt, true)
        << qint64(0) << true;
    // A subtitle file of more than a megabyte takes long to read: read in
    // the background too (padded here with empty lines, which SRT allows).
    QTest::newRow("WAV, a large lesson.srt")
        << lesson(QStringLiteral("large"), QStringLiteral("wav"), {}, QStringLiteral("lesson.srt"),
                  srt + QByteArray(1100 * 1024, '\n'))
        << qint64(0) << true;
    // Marks in the picture's time base (1/12800), the cues in microseconds.
    // Stamps that start at 1.4 s, as MPEG-TS's do.
    QTest::newRow("MPEG-TS starting late, lesson.srt")
        << lesson(QStringLiteral("ts"), QStringLiteral("ts"),
                  {QStringLiteral("-c:a"), QStringLiteral("mp2")}, QStringLiteral("lesson.srt"), srt)
        << qint64(1400000) << false;
    // The coder's padding: MP3's first 1105 samples are not sound, so its
    // first heard sample is stamped 23 ms; AAC's priming in MP4 lies before
    // zero. Either way the recording's first sound is where the cues count
    // from.
    QTest::newRow("MP3 with the coder's padding, lesson.srt")
        << lesson(QStringLiteral("mp3"), QStringLiteral("mp3"), {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")},
                  QStringLiteral("lesson.srt"), srt)
        << qint64(1105 * 1000000LL / 48000) << false;
    QTest::newRow("AAC in M4A, primed before zero, lesson.srt")
        << lesson(QStringLiteral("m4a"), QStringLiteral("m4a"), {QStringLiteral("-c:a"), QStringLiteral("aac")},
                  QStringLiteral("lesson.srt"), srt)
        << qint64(0) << false;
    QTest::newRow("H.264 + AAC, lesson.srt")
        << lesson(QStringLiteral("mp4"), QStringLiteral("mp4"),
                  {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                   QStringLiteral("-c:a"), QStringLiteral("aac")},
                  QStringLiteral("lesson.srt"), srt)
        << qint64(0) << false;
}

void tst_SentenceDrill::stepsOnTheCues()
{
    QFETCH(QString, file);
    QFETCH(qint64, start);
    QFETCH(bool, inTheBackground);
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    auto m = newMedia();
    QVERIFY(m->open(file));
    // The recording's own start, as the engine reads it.
    const int64_t own = m->startPosition();
    QVERIFY2(qAbs(own - start) < 1000, qPrintable(QString::number(own)));
    start = own;
    drill::SentenceDrill drill;
    drill.attach(m.get(), file);
    if (inTheBackground) {
        // Read in the background: the whole recording is read for them, or
        // a large file.
        QCOMPARE(drill.count(), 0);
        QVERIFY(drill.isFinding());
    }
    QTRY_COMPARE(drill.count(), 4);
    QVERIFY(!drill.isFinding());
    QVERIFY(drill.hasAnswers());
    QCOMPARE(drill.current(), -1);
    drill.previous(); // nothing before the first
    QCOMPARE(drill.current(), -1);
    for (int i = 0; i < 4; ++i) {
        drill.next();
        QCOMPARE(drill.current(), i);
        QCOMPARE(m->markIn(), start + bounds[i][0]);
        QCOMPARE(m->markOut(), start + bounds[i][1]);
        QCOMPARE(drill.answer(i), answers[i]);
    }
    drill.next(); // nothing after the last
    QCOMPARE(drill.current(), 3);
    QCOMPARE(m->markIn(), start + bounds[3][0]);
    drill.previous();
    QCOMPARE(drill.current(), 2);
    QCOMPARE(m->markOut(), start + bounds[2][1]);
    m->stop();
}

void tst_SentenceDrill::aMovedMarkLeavesTheSentence()
{
    const QString file = srtLesson;
    auto m = newMedia();
    QVERIFY(m->open(file));
    drill::SentenceDrill drill;
    drill.attach(m.get(), file);
    drill.go(1);
    QCOMPARE(drill.current(), 1);
    QSignalSpy changed(&drill, &drill::SentenceDrill::changed);
    m->setMarkInAt(m->markIn() + 100000); // as F2 does
    QCOMPARE(drill.current(), -1);
    QCOMPARE(changed.size(), 1);
    // The marks stay where the learner put them; again plays them from
    // their start without taking the sentence back.
    QCOMPARE(m->markIn(), bounds[1][0] + 100000);
    drill.replay();
    QCOMPARE(drill.current(), -1);
    QCOMPARE(m->markIn(), bounds[1][0] + 100000);
    QVERIFY(!m->isStopped() && !m->isPaused());
    m->stop();
}

namespace {

// A player of the drill's decisions that notes each one and plays it on
// the engine, as the lesson's controller does.
class NotingTransport : public drill::Transport
{
public:
    explicit NotingTransport(Media* media) { engine.attach(media); }
    QStringList asked;
    void setMarks(int64_t in, int64_t out) override
    {
        asked << QStringLiteral("marks %1-%2").arg(in / 1000).arg(out / 1000);
        engine.setMarks(in, out);
    }
    void setLoop(bool loop) override
    {
        asked << (loop ? QStringLiteral("loop") : QStringLiteral("once"));
        engine.setLoop(loop);
    }
    void jumpTo(int64_t at) override
    {
        asked << QStringLiteral("jump %1").arg(at / 1000);
        engine.jumpTo(at);
    }
    void playFrom(int64_t at) override
    {
        asked << QStringLiteral("play %1").arg(at / 1000);
        engine.playFrom(at);
    }
    void resume() override
    {
        asked << QStringLiteral("resume");
        engine.resume();
    }

private:
    drill::MediaTransport engine;
};

} // namespace

void tst_SentenceDrill::playsThroughItsTransport()
{
    // The drill decides what is played and asks its transport to play it:
    // the marks of the sentence, whether they loop, where from; a word
    // heard alone, then the sentence's marks back.
    const QString file = srtLesson;
    auto m = newMedia();
    QVERIFY(m->open(file));
    drill::SentenceDrill drill;
    drill.attach(m.get(), file);
    drill::SentenceDrill::Settings threeTimes = drill.settings();
    threeTimes.repeats = 3; // played once a round: no loop
    drill.setSettings(threeTimes);
    NotingTransport player(m.get());
    drill.setTransport(&player);
    drill.go(1);
    const qint64 in = drill.sentenceIn(1) / 1000;
    const qint64 out = drill.sentenceOut(1) / 1000;
    QCOMPARE(player.asked, (QStringList{QStringLiteral("marks %1-%2").arg(in).arg(out), QStringLiteral("once"),
                                        QStringLiteral("play %1").arg(in)}));
    QCOMPARE(m->markIn() / 1000, in);
    QCOMPARE(m->markOut() / 1000, out);
    QVERIFY(!m->isStopped() && !m->isPaused());
    player.asked.clear();
    drill.hearAlone(fileTime(1.3), fileTime(1.4));
    QCOMPARE(player.asked.value(0).left(5), QStringLiteral("jump "));
    QVERIFY(player.asked.value(1).startsWith(QLatin1String("marks ")));
    QCOMPARE(player.asked.mid(2), (QStringList{QStringLiteral("once"), QStringLiteral("resume")}));
    // Played to its end, the word gives the sentence's marks back.
    QTRY_VERIFY_WITH_TIMEOUT(player.asked.contains(QStringLiteral("marks %1-%2").arg(in).arg(out)), 5000);
    drill.setTransport(nullptr);
    m->stop();
}

void tst_SentenceDrill::stepsGoOnFromTheSentenceLeft_data()
{
    // Sentence 3 (index 2) drilled, then left by moving a mark; or the
    // place moved more than a second away from it.
    QTest::addColumn<int64_t>("markIn");   // after the move; -1: as it was
    QTest::addColumn<int64_t>("markOut");
    QTest::addColumn<int64_t>("position"); // -1: not moved
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("wanted");
    QTest::newRow("start later, next") << bounds[2][0] + 100000 << int64_t(-1) << int64_t(-1) << true << 3;
    QTest::newRow("end later, next") << int64_t(-1) << bounds[2][1] + 100000 << int64_t(-1) << true << 3;
    QTest::newRow("start earlier, next") << bounds[2][0] - 100000 << int64_t(-1) << int64_t(-1) << true << 3;
    QTest::newRow("end earlier, previous") << int64_t(-1) << bounds[2][1] - 100000 << int64_t(-1) << false << 1;
    QTest::newRow("start later, previous") << bounds[2][0] + 100000 << int64_t(-1) << int64_t(-1) << false << 1;
    // Away from the sentence: the place counts.
    QTest::newRow("elsewhere, before the first") << int64_t(0) << int64_t(300000) << int64_t(100000) << true << 0;
    QTest::newRow("elsewhere, in the first") << int64_t(0) << int64_t(800000) << int64_t(500000) << true << 1;
    QTest::newRow("elsewhere, in the first, previous")
        << int64_t(0) << int64_t(800000) << int64_t(500000) << false << 0;
}

void tst_SentenceDrill::stepsGoOnFromTheSentenceLeft()
{
    QFETCH(int64_t, markIn);
    QFETCH(int64_t, markOut);
    QFETCH(int64_t, position);
    QFETCH(bool, forward);
    QFETCH(int, wanted);
    auto m = newMedia();
    QVERIFY(m->open(srtLesson));
    drill::SentenceDrill drill;
    drill.attach(m.get(), srtLesson);
    QCOMPARE(drill.count(), 4);
    drill.go(2);
    QTRY_VERIFY(m->currentPosition() >= bounds[2][0]); // playing it
    if (markOut >= 0 && markOut < m->markIn())
        m->setMarkInAt(markIn >= 0 ? markIn : 0);
    if (markOut >= 0)
        m->setMarkOutAt(markOut);
    if (markIn >= 0)
        m->setMarkInAt(markIn);
    QCOMPARE(drill.current(), -1);
    if (position >= 0) {
        m->seek(position);
        QTRY_VERIFY(qAbs(m->currentPosition() - position) < 50000);
    }
    if (forward)
        drill.next();
    else
        drill.previous();
    QCOMPARE(drill.current(), wanted);
    QCOMPARE(m->markIn(), bounds[wanted][0]);
    QCOMPARE(m->markOut(), bounds[wanted][1]);
    m->stop();
}

void tst_SentenceDrill::pastTheLastSentence()
{
    // Next on the last sentence says the lesson is over and stays; play
    // after that (skipPause) starts the last sentence again.
    auto m = newMedia();
    QVERIFY(m->open(srtLesson));
    drill::SentenceDrill drill;
    drill.attach(m.get(), srtLesson);
    QSignalSpy ended(&drill, &drill::SentenceDrill::ended);
    drill.go(3);
    QVERIFY(!drill.isFinished());
    drill.next();
    QCOMPARE(ended.size(), 1);
    QVERIFY(drill.isFinished());
    QCOMPARE(drill.current(), 3);
    QCOMPARE(m->markIn(), bounds[3][0]);
    m->pause(true);
    QVERIFY(drill.skipPause());
    QVERIFY(!drill.isFinished());
    QVERIFY(!m->isPaused());
    QCOMPARE(drill.current(), 3);
    QVERIFY(!drill.skipPause()); // playing, nothing to skip
    m->stop();
}

void tst_SentenceDrill::takesUpWhereTheLearnerLeft()
{
    // The player restores the marks and the position, then asks for the
    // sentence it kept: taken up only when the marks are still its own.
    const QString file = srtLesson;
    auto m = newMedia();
    QVERIFY(m->open(file));
    drill::SentenceDrill drill;
    drill.attach(m.get(), file);
    m->setMarkInAt(bounds[2][0]);
    m->setMarkOutAt(bounds[2][1]);
    QSignalSpy changed(&drill, &drill::SentenceDrill::changed);
    drill.resume(2);
    QCOMPARE(drill.current(), 2);
    QCOMPARE(changed.size(), 1);
    QVERIFY(m->isStopped()); // nothing was started by it
    drill.next();
    QCOMPARE(drill.current(), 3);

    drill.attach(m.get(), file);
    m->setMarkInAt(bounds[1][0]);
    m->setMarkOutAt(bounds[2][1]); // moved by hand after
    drill.resume(1);
    QCOMPARE(drill.current(), -1);
    drill.resume(7); // no such sentence (the subtitles changed)
    QCOMPARE(drill.current(), -1);
    m->stop();
}

void tst_SentenceDrill::repeatsThenAdvances()
{
    // Twice with a pause of 0.4 s between, held while typing, then the next.
    const QString file = srtLesson;
    auto m = newMedia();
    QVERIFY(m->open(file));
    drill::SentenceDrill drill;
    drill.attach(m.get(), file);
    drill::SentenceDrill::Settings settings;
    settings.repeats = 2;
    settings.pause = drill::SentenceDrill::Pause::Fixed;
    settings.pauseSeconds = 0.4;
    settings.advance = true;
    drill.setSettings(settings);
    QSignalSpy ended(m.get(), &Media::segmentEnded);
    QSignalSpy paused(m.get(), &Media::paused);
    drill.go(0);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 5000);
    QVERIFY(m->isPaused()); // the pause to write
    QElapsedTimer typing;
    typing.start();
    while (typing.elapsed() < 1200) { // keys for 1.2 s: the round waits
        drill.typed();
        QTest::qWait(100);
        QVERIFY(m->isPaused());
        QCOMPARE(ended.size(), 1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 5000);
    // After the second round: on to the next sentence, repeated in turn.
    QTRY_COMPARE_WITH_TIMEOUT(drill.current(), 1, 5000);
    QCOMPARE(m->markIn(), bounds[1][0]);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 3, 5000);
    m->stop();
}

void tst_SentenceDrill::repeatsHeard_data()
{
    QTest::addColumn<bool>("advance");
    QTest::addColumn<int>("typingMs");
    QTest::addColumn<double>("shortest"); // the first pause, in seconds
    QTest::addColumn<double>("longest");
    QTest::newRow("twice, a second to write, then on") << true << 0 << 0.85 << 1.15;
    QTest::newRow("twice, a second to write, then stay") << false << 0 << 0.85 << 1.15;
    // Keys for 1.5 s from when the first round has been decoded (the end
    // is heard up to half a second later): the second round waits until
    // they have rested a second.
    QTest::newRow("typing holds the second round") << true << 1500 << 2.0 << 2.65;
}

void tst_SentenceDrill::repeatsHeard()
{
    // From what the sound device played: the first sentence (440, 880 and
    // a little 1320 Hz), the pause, the sentence again, the pause; then the
    // second sentence (1320 and 1760 Hz), or nothing more.
    QFETCH(bool, advance);
    QFETCH(int, typingMs);
    QFETCH(double, shortest);
    QFETCH(double, longest);
    LENMOSS_REQUIRE(testenvironment::missingSound());
    const QString file = srtLesson;
    auto m = newMedia();
    QVERIFY(m->open(file));
    m->setVolume(1.0, 1.0);
    drill::SentenceDrill drill;
    drill.attach(m.get(), file);
    drill::SentenceDrill::Settings settings;
    settings.repeats = 2;
    settings.pause = drill::SentenceDrill::Pause::Fixed;
    settings.pauseSeconds = 1.0;
    settings.advance = advance;
    drill.setSettings(settings);
    SoundRecorder recorder;
    QVERIFY(recorder.start());
    QSignalSpy ended(m.get(), &Media::segmentEnded);
    drill.go(0);
    if (typingMs > 0) {
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 5000);
        QElapsedTimer typing;
        typing.start();
        while (typing.elapsed() < typingMs) {
            drill.typed();
            QTest::qWait(100);
        }
    }
    // Both rounds, the pause after them and the next sentence when it comes.
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 10000);
    QTest::qWait(2500);
    m->stop();
    const QByteArray sound = recorder.stop();

    // Runs of one tone (0: silence) in windows of 50 ms, from the first
    // sound; the silences longer than two windows are the pauses.
    const QVector<int> heard = SoundRecorder::dominantFrequencies(sound, 0, 50, TestMedia::steppedToneFrequencies());
    struct Run {
        int frequency;
        int windows;
    };
    QVector<Run> runs;
    for (int frequency : heard) {
        if (runs.isEmpty() || runs.last().frequency != frequency)
            runs.append({frequency, 0});
        ++runs.last().windows;
    }
    while (!runs.isEmpty() && runs.first().frequency == 0)
        runs.removeFirst();
    QStringList trace;
    for (const Run& run : runs)
        trace << QStringLiteral("%1x%2").arg(run.frequency).arg(run.windows);
    const QString said = trace.join(QLatin1Char(' '));
    // The tones between the pauses, short runs at the edges left out.
    QVector<QVector<int>> rounds{{}};
    QVector<int> pauses;
    for (const Run& run : runs) {
        if (run.frequency == 0 && run.windows > 2) {
            pauses << run.windows;
            rounds.append(QVector<int>());
        } else if (run.frequency != 0 && run.windows > 1 && !rounds.last().contains(run.frequency)) {
            rounds.last() << run.frequency;
        }
    }
    const QVector<int> first{440, 880};
    QVERIFY2(rounds.size() >= 3 && rounds[0].mid(0, 2) == first && rounds[1].mid(0, 2) == first, qPrintable(said));
    QVERIFY2(!rounds[0].contains(1760) && !rounds[1].contains(1760), qPrintable(said));
    // The first pause as long as chosen (or as the typing held it); the one
    // after the last round a second, within 150 ms.
    QVERIFY2(pauses[0] >= shortest * 20 && pauses[0] <= longest * 20, qPrintable(said));
    if (advance) {
        QVERIFY2(qAbs(pauses[1] - 20) <= 3, qPrintable(said));
        QVERIFY2(rounds[2].size() >= 2 && rounds[2][0] == 1320 && rounds[2][1] == 1760, qPrintable(said));
    } else {
        // Silence to the end of the recording.
        QVERIFY2(rounds.size() == 3 && rounds[2].isEmpty() && pauses[1] >= 40, qPrintable(said));
    }
}

void tst_SentenceDrill::withoutSentences_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("why");
    QDir().mkpath(media.path(QStringLiteral("none")));
    QTest::newRow("a picture without sound")
        << media.make(QStringLiteral("none/picture.mp4"), TestMedia::testVideo(160, 120, 2.0),
                      {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                       QStringLiteral("yuv420p")})
        << QStringLiteral("no sound");
    QTest::newRow("sound without speech")
        << media.make(QStringLiteral("none/silence.wav"),
                      {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("anullsrc=r=44100:cl=mono:d=4")},
                      {})
        << QStringLiteral("no speech");
    media.write(QStringLiteral("none/broken.srt"), QByteArray("\x00\x01\xff\xfe{\x7f", 7).repeated(300));
    QTest::newRow("a broken subtitle file beside a picture without sound")
        << media.make(QStringLiteral("none/broken.mp4"), TestMedia::testVideo(160, 120, 2.0),
                      {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                       QStringLiteral("yuv420p")})
        << QStringLiteral("broken.srt cannot be read");
}

void tst_SentenceDrill::withoutSentences()
{
    // No subtitles and nothing to find pauses in: a reason for the
    // learner, and the keys change nothing.
    QFETCH(QString, file);
    QFETCH(QString, why);
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    auto m = newMedia();
    QVERIFY(m->open(file));
    const int64_t in = m->markIn();
    const int64_t out = m->markOut();
    drill::SentenceDrill drill;
    drill.attach(m.get(), file);
    QTRY_VERIFY_WITH_TIMEOUT(!drill.problem().isEmpty(), 10000);
    QVERIFY2(drill.problem().contains(why), qPrintable(drill.problem()));
    QVERIFY(drill.problem().contains(QStringLiteral("subtitles")));
    QVERIFY(!drill.isFinding());
    QCOMPARE(drill.count(), 0);
    drill.next();
    drill.replay();
    QCOMPARE(drill.current(), -1);
    QCOMPARE(m->markIn(), in);
    QCOMPARE(m->markOut(), out);
    QVERIFY(m->isStopped());
}

void tst_SentenceDrill::stepsOnAnAlignedTranscript()
{
    // A recording with its plain transcript beside it: its sentences are
    // the drill's, placed where they are said, their text the answers; the
    // second time from the cache. A transcript of something else is not
    // used, and says so.
    LENMOSS_REQUIRE(testenvironment::missingProgram(QStringLiteral("espeak-ng")));
    const QStringList texts{QStringLiteral("Good morning everyone, and welcome to the lesson."),
                            QStringLiteral("Today we are going to talk about the weather."),
                            QStringLiteral("Please open your books at page 320."),
                            QStringLiteral("Could you tell me the way to the station?")};
    SpokenLesson spoken;
    QVERIFY2(spoken.speak(media, texts, {QStringLiteral("en-us"), QStringLiteral("en-gb+f3")}, {0.7}),
             qPrintable(spoken.error()));
    QDir().mkpath(media.path(QStringLiteral("aligned")));
    // As a podcast is published: a little room noise, MP3 at 64 kb/s, 44.1 kHz.
    const QVector<float> room = spoken.noise(media, SpokenLesson::Noise::Hiss, 60 * SpokenLesson::rate);
    const QString wav =
        SpokenLesson::writeWav(media, QStringLiteral("aligned/spoken.wav"), spoken.withNoise(room, 30));
    const QString file = media.make(QStringLiteral("aligned/lesson.mp3"), {QStringLiteral("-i"), wav},
                                    {QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-b:a"),
                                     QStringLiteral("64k")});
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    QFile::remove(wav);
    const QString text = texts.join(QLatin1Char('\n'));
    const QString transcript = media.write(QStringLiteral("aligned/lesson.txt"), text.toUtf8());
    QFile::remove(align::AlignmentFinder::cacheFile(file, text));

    auto m = newMedia();
    QVERIFY(m->open(file));
    drill::SentenceDrill drill;
    QSignalSpy progress(&drill, &drill::SentenceDrill::progress);
    QSignalSpy told(&drill, &drill::SentenceDrill::noticed);
    drill.attach(m.get(), file);
    QVERIFY2(QTest::qWaitFor([&] { return drill.count() > 0; }, 30000), "the transcript was not aligned in 30 s");
    QVERIFY2(told.isEmpty(), qPrintable(told.value(0).value(0).toString()));
    QCOMPARE(drill.count(), texts.size());
    QVERIFY(drill.hasAnswers());
    QCOMPARE(drill.source(), transcript);
    QVERIFY(!progress.isEmpty());
    const int64_t start = m->startPosition();
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(drill.answer(i), texts[i]);
        // The whole sentence inside its segment, with the margins.
        const SpokenLesson::Sentence& said = spoken.sentences()[i];
        const double in = (drill.sentenceIn(i) - start) / 1e6;
        const double out = (drill.sentenceOut(i) - start) / 1e6;
        QVERIFY2(in <= said.from + 0.02 && out >= said.to - 0.02,
                 qPrintable(QStringLiteral("%1: %2-%3, said %4-%5").arg(i).arg(in).arg(out).arg(said.from).arg(said.to)));
    }
    QCOMPARE(drill.alignment().sentences.size(), texts.size());
    // Each word where it is said, in order, inside its sentence.
    const QVector<align::TimedWord> words = drill.wordsOf(2);
    QStringList wordTexts;
    for (const align::TimedWord& word : words) {
        wordTexts << word.text;
        QVERIFY(word.start < word.end && word.start >= drill.sentenceIn(2) && word.end <= drill.sentenceOut(2));
    }
    QCOMPARE(wordTexts.join(QLatin1Char(' ')), QStringLiteral("please open your books at page 320"));
    QVERIFY(QFileInfo::exists(align::AlignmentFinder::cacheFile(file, text)));
    drill.next();
    QCOMPARE(m->markIn(), drill.sentenceIn(0));

    // Again: from the cache, without aligning.
    drill.detach();
    progress.clear();
    drill.attach(m.get(), file);
    QVERIFY2(QTest::qWaitFor([&] { return drill.count() > 0; }, 10000), "nothing from the cache in 10 s");
    QCOMPARE(drill.count(), texts.size());

    // The learner's own choice, of something else: not used (said), the
    // sentences there were stay.
    const QString other = media.write(QStringLiteral("aligned/other.txt"),
                                      "Stocks fell sharply in early trading. Investors worried about rates. The bank "
                                      "said nothing. Markets closed lower on Friday.");
    QSignalSpy noticed(&drill, &drill::SentenceDrill::noticed);
    drill.useTranscript(other);
    QVERIFY2(QTest::qWaitFor([&] { return !noticed.isEmpty(); }, 30000), "nothing said of the other transcript");
    QVERIFY2(noticed.last().first().toString().contains(QStringLiteral("other.txt was not used")),
             qPrintable(noticed.last().first().toString()));
    QVERIFY(!drill.isFinding());
    QCOMPARE(drill.count(), texts.size());
    QCOMPARE(drill.answer(0), texts[0]);
    m->stop();
}

void tst_SentenceDrill::aWordHeardAlone_data()
{
    QTest::addColumn<double>("speed");
    QTest::newRow("at the normal speed") << 1.0;
    QTest::newRow("slowed down") << 0.6;
}

void tst_SentenceDrill::aWordHeardAlone()
{
    // The drill holds sentence 4 after its one round; a word from 1.6 to
    // 1.9 s is heard alone with its margins (the 1760 Hz tone, 1.5-2.0 s),
    // at the speed chosen; then the sentence's marks are back and the place
    // at its start, paused.
    QFETCH(double, speed);
    LENMOSS_REQUIRE(testenvironment::missingSound());
    auto m = newMedia();
    QVERIFY(m->open(srtLesson));
    m->setVolume(1.0, 1.0);
    m->setSpeed(speed);
    drill::SentenceDrill drill;
    drill.attach(m.get(), srtLesson);
    QVERIFY(drill.wordsOf(3).isEmpty()); // subtitles have no word times
    drill::SentenceDrill::Settings settings;
    settings.repeats = 1;
    drill.setSettings(settings);
    QSignalSpy ended(m.get(), &Media::segmentEnded);
    drill.go(3);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 8000);
    QTRY_VERIFY2_WITH_TIMEOUT(m->isPaused(), "the drill did not hold its sentence", 3000);

    SoundRecorder recorder;
    QVERIFY(recorder.start());
    QSignalSpy pausing(m.get(), &Media::paused);
    drill.hearAlone(1600000, 1900000);
    QVERIFY(drill.isHearingAlone());
    QCOMPARE(drill.keptMarkIn(), bounds[3][0]); // what the lesson keeps meanwhile
    QTRY_VERIFY2_WITH_TIMEOUT(!drill.isHearingAlone(), "the word did not end", 8000);
    QCOMPARE(m->markIn(), bounds[3][0]);
    QCOMPARE(m->markOut(), bounds[3][1]);
    QVERIFY(!m->isLooping());
    QCOMPARE(drill.current(), 3);
    QTRY_VERIFY2_WITH_TIMEOUT(m->isPaused() && qAbs(m->currentPosition() - bounds[3][0]) < 50000,
                              qPrintable(QStringLiteral("not back at the sentence's start: at %1, paused %2").arg(m->currentPosition()).arg(m->isPaused())), 4000);
    // Recorded until the word has been heard and the monitor has gone
    // quiet after it (it hands the sound over a little late).
    const auto heardAndOver = [&recorder] {
        const QVector<int> heard =
            SoundRecorder::dominantFrequencies(recorder.recorded(), 0, 50, TestMedia::steppedToneFrequencies());
        const qsizetype word = heard.lastIndexOf(1760);
        return word >= 0 && heard.size() - word > 4 && heard.mid(word + 1).count(0) == heard.size() - word - 1;
    };
    QVERIFY2(QTest::qWaitFor(heardAndOver, 5000), "the word was not heard, or the sound went on after it, within 5 s");
    const QByteArray sound = recorder.stop();
    // Played once, then held: nothing plays on after the word.
    QVERIFY(!pausing.isEmpty());
    QCOMPARE(pausing.last().first().toBool(), true);

    QVector<std::pair<int, int>> runs; // tone, windows of 50 ms
    for (int f : SoundRecorder::dominantFrequencies(sound, 0, 50, TestMedia::steppedToneFrequencies())) {
        if (runs.isEmpty() || runs.last().first != f)
            runs.append({f, 0});
        ++runs.last().second;
    }
    QStringList trace;
    int word = 0;
    for (const auto& [tone, windows] : runs) {
        trace << QStringLiteral("%1x%2").arg(tone).arg(windows);
        // Runs of one window are the edges of a tone.
        QVERIFY2(tone == 0 || tone == 1760 || windows <= 1, qPrintable(trace.join(QLatin1Char(' '))));
        if (tone == 1760)
            word += windows;
    }
    // Half a second of sound, stretched by the speed, within two windows.
    const double expected = 0.5 / speed * 20;
    QVERIFY2(qAbs(word - expected) <= 2.5, qPrintable(QStringLiteral("%1 windows of 1760 Hz, %2 expected: %3")
                                                           .arg(word).arg(expected).arg(trace.join(QLatin1Char(' ')))));
    QVERIFY2(runs.last().first == 0, qPrintable(trace.join(QLatin1Char(' '))));

    // A mark the learner moves while a word plays stands: nothing is given back.
    drill.hearAlone(1600000, 1900000);
    m->setMarkInAt(1000000);
    QVERIFY(!drill.isHearingAlone());
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 3, 8000);
    QCOMPARE(m->markIn(), 1000000);
    QCOMPARE(m->markOut(), 2000000);
    m->stop();
}

void tst_SentenceDrill::aWordsMargins_data()
{
    // "the regular one": a word heard alone takes the pause around it as
    // its margin, and at most 30 ms of a word said right next to it.
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    // the 0.60-0.72, regular 0.72-1.20, one 1.50-1.80 s
    QTest::newRow("said right after its neighbour") << qint64(720000) << qint64(1200000) << qint64(690000) << qint64(1300000);
    QTest::newRow("a pause before the next") << qint64(1500000) << qint64(1800000) << qint64(1400000) << qint64(1900000);
    QTest::newRow("its neighbour first") << qint64(600000) << qint64(720000) << qint64(500000) << qint64(750000);
}

void tst_SentenceDrill::aWordsMargins()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    const QVector<align::TimedWord> said{{QStringLiteral("the"), 600000, 720000},
                                         {QStringLiteral("regular"), 720000, 1200000},
                                         {QStringLiteral("one"), 1500000, 1800000}};
    const auto [in, out] = drill::SentenceDrill::wordWithMargins(from, to, said);
    QCOMPARE(in, first);
    QCOMPARE(out, last);
}

LENMOSS_TEST_MAIN(tst_SentenceDrill)
#include "tst_sentencedrill.moc"
