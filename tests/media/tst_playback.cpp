#include "demuxer.h"
#include "media.h"
#include "mediatime.h"
#include "testmain.h"

#include "jumpsheard.h"
#include "looprounds.h"
#include "soundrecorder.h"
#include "timedrecorder.h"
#include "testmedia.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <limits>

extern "C" {
#include <libswscale/swscale.h>
}

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// Half a second each of 440, 880, 1320, 1760, 2200 and 2640 Hz: what is
// heard tells where in the file it comes from.
const QVector<int> tones = TestMedia::steppedToneFrequencies();

#ifdef Q_OS_LINUX
// Puts `replacement` in place of every descriptor of this process open on
// `file`, as if the file's drive had changed under the reader; returns how
// many were replaced.
int replaceDescriptorsOf(const QString& file, int replacement)
{
    const QString wanted = QFileInfo(file).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    int replaced = 0;
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == wanted && ::dup2(replacement, fd.toInt()) >= 0)
            ++replaced;
    }
    return replaced;
}

// The scheduling policy of each of this process's threads whose name
// starts with `name`.
QVector<int> policiesOfThreads(const QString& name)
{
    QVector<int> policies;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && name.startsWith(QString::fromUtf8(comm.readAll().trimmed())))
            policies << sched_getscheduler(task.toInt());
    }
    return policies;
}
#endif

struct Shown {
    double pts;
    qint64 at; // ms since start
};

} // namespace

class tst_Playback : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void picturesArriveInOrderAndLoop();
    void stopAndStartResume();
    void audioSegmentRepeats_data();
    void audioSegmentRepeats();
    void everyDecoderIsHeard_data();
    void everyDecoderIsHeard();
    void audioOnlyClockLoops();
    void loopsOverOddFiles_data();
    void loopsOverOddFiles();
    void seekShowsTheTargetFirst_data();
    void seekShowsTheTargetFirst();
    void survivesTruncationWhilePlaying();
    void readErrorStopsWithMessage();
    void stopAnswersAStalledRead();
    void endOfFileIsMarkedOnce();
    void formatTime_data();
    void formatTime();
    void speedsAreClamped_data();
    void speedsAreClamped();
    void destroyWhilePlaying();
    void loopIsSeamlessUnderLoad_data();
    void loopIsSeamlessUnderLoad();
    void stretchedLoopKeepsPitchAndLength_data();
    void stretchedLoopKeepsPitchAndLength();
    void speedChangesWhileLooping();
    void plainSpeedIsTheFileItself();
    void pauseHoldsThePosition_data();
    void pauseHoldsThePosition();
    void picturesKeepTheSpeed_data();
    void picturesKeepTheSpeed();
    void pictureAndSoundTogether_data();
    void pictureAndSoundTogether();
    void loopsOnStreamContainers_data();
    void loopsOnStreamContainers();
    void jumpsAreFileTime_data();
    void jumpsAreFileTime();
    void jumpIsHeardAtOnce_data();
    void jumpIsHeardAtOnce();
    void learnersSeekDuringLoopJump();
    void stoppedPlaceHoldsOverASpeedChange_data();
    void stoppedPlaceHoldsOverASpeedChange();
    void soundThreadIsRealTimeWhereAllowed();

private:
    static std::unique_ptr<Media> newMedia()
    {
        return std::make_unique<Media>(nullptr, false);
    }
    // Opens the file with marks at the given seconds.
    static bool openWithMarks(Media& m, const QString& file, double in, double out)
    {
        if (!m.open(file))
            return false;
        m.setMarkOutAt(fileTime(out));
        m.setMarkInAt(fileTime(in));
        return true;
    }

    TestMedia media;
    QString video;
    QString toneFile;
};

void tst_Playback::initTestCase()
{
    QVERIFY(media.isValid());
    video = media.make(QStringLiteral("count.mp4"), TestMedia::testVideo(160, 120, 2.0),
                       {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"),
                        QStringLiteral("10"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    QVERIFY2(!video.isEmpty(), qPrintable(media.lastError()));
    toneFile = media.make(QStringLiteral("tones.wav"),
                          TestMedia::steppedTones(3.0, 0.5, 44100),
                          {QStringLiteral("-ac"), QStringLiteral("2")});
    QVERIFY2(!toneFile.isEmpty(), qPrintable(media.lastError()));
}

void tst_Playback::picturesArriveInOrderAndLoop()
{
    auto m = newMedia();
    QVERIFY(openWithMarks(*m, video, 0.4, 0.8));
    QVector<Shown> shown;
    QElapsedTimer clock;
    Media* raw = m.get();
    connect(raw, &Media::frameReady, this, [&](int id) {
        const VideoPicture* picture = raw->picture(id);
        QVERIFY(picture && picture->allocated);
        shown.append({picture->pts, clock.elapsed()});
    });
    const auto loops = [&] {
        int n = 0;
        for (int i = 1; i < shown.size(); ++i)
            n += shown[i].pts < shown[i - 1].pts;
        return n;
    };
    clock.start();
    m->start();
    QVERIFY(!m->isStopped());
    QTRY_VERIFY_WITH_TIMEOUT(loops() >= 3, 15000);
    m->stop();
    QVERIFY(m->isStopped());

    QVERIFY(shown.size() > 20);
    QVERIFY2(qAbs(shown.first().pts - 0.4) < 0.001, qPrintable(QString::number(shown.first().pts)));
    for (int i = 1; i < shown.size(); ++i) {
        const double pts = shown[i].pts;
        QVERIFY2(pts > 0.399 && pts < 0.801, qPrintable(QString::number(pts)));
        if (pts > shown[i - 1].pts) {
            QVERIFY2(qAbs(pts - shown[i - 1].pts - 0.04) < 0.001, "pictures in order, none skipped");
        } else {
            QVERIFY2(shown[i - 1].pts > 0.759, "jumps back only from the mark out");
            QVERIFY2(qAbs(pts - 0.4) < 0.001, "jumps back to the mark in");
        }
    }
    // At their pace: 25 pictures a second, give or take the timer.
    const double perPicture = static_cast<double>(shown.last().at - shown.first().at) / (shown.size() - 1);
    QVERIFY2(perPicture > 30 && perPicture < 60, qPrintable(QString::number(perPicture)));
}

void tst_Playback::stopAndStartResume()
{
    auto m = newMedia();
    QVERIFY(m->open(video));
    QSignalSpy running(m.get(), &Media::running);
    QSignalSpy frames(m.get(), &Media::frameReady);
    m->start();
    QTRY_VERIFY_WITH_TIMEOUT(m->currentPosition() >= fileTime(0.6), 10000);
    m->stop();
    const int64_t stoppedAt = m->currentPosition();
    QVERIFY(stoppedAt >= fileTime(0.6));
    QCOMPARE(running.count(), 2); // start, stop
    QCOMPARE(running.last().first().toBool(), false);

    QVector<double> after;
    Media* raw = m.get();
    connect(raw, &Media::frameReady, this, [&](int id) { after.append(raw->picture(id)->pts); });
    m->start();
    QTRY_VERIFY2_WITH_TIMEOUT(!after.isEmpty(), qPrintable(m->logText()), 10000);
    const double resumeSeconds = static_cast<double>(stoppedAt) / fileTime(1.0);
    QVERIFY2(after.first() >= resumeSeconds - 0.001 && after.first() < resumeSeconds + 0.1,
             qPrintable(QStringLiteral("%1 vs %2").arg(after.first()).arg(resumeSeconds)));
}

void tst_Playback::audioSegmentRepeats_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("sound only") << toneFile;
    // Marks count in the video's time base (1/12800 here), the sound has
    // its own (1/48000): the sound must still be cut at the marks.
    QTest::newRow("sound beside video")
        << media.make(QStringLiteral("tonesvideo.mp4"),
                      TestMedia::testVideo(160, 120, 3.0) + QStringList{QStringLiteral("-i"), toneFile},
                      {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"), QStringLiteral("10"),
                       QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                       QStringLiteral("aac"), QStringLiteral("-ar"), QStringLiteral("48000")});
}

void tst_Playback::audioSegmentRepeats()
{
    QFETCH(QString, file);
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    LENMOSS_REQUIRE(testenvironment::missingSound());
    auto m = newMedia();
    // From 1.0 s to 2.0 s: the 1320 Hz and the 1760 Hz halves.
    QVERIFY(openWithMarks(*m, file, 1.0, 2.0));
    m->setVolume(1.0, 0.25);
    // Three and a half rounds of the segment, heard in real time.
    const QByteArray sound = SoundRecorder::recordPlaying(*m, 3500, 300);
    QVERIFY2(sound.size() > SoundRecorder::rate * 4 * 3, qPrintable(QString::number(sound.size())));

    const QVector<int> heard = SoundRecorder::dominantFrequencies(sound, 0, 50, tones);
    QVector<int> runs; // the tones in the order heard, repeats collapsed
    for (int f : heard) {
        if (f != 0 && (runs.isEmpty() || runs.last() != f))
            runs.append(f);
    }
    QString trace = QStringLiteral("heard every 50 ms:");
    for (int f : heard)
        trace += QLatin1Char(' ') + QString::number(f);
    QVERIFY2(runs.size() >= 5, qPrintable(trace));
    for (int f : runs)
        QVERIFY2(f == 1320 || f == 1760, qPrintable(trace));
    for (int i = 1; i < runs.size(); ++i)
        QVERIFY(runs[i] != runs[i - 1]);
    QCOMPARE(runs.first(), 1320);

    // Gains reach the samples: the right channel plays at a quarter of the left.
    const double ratio = SoundRecorder::rms(sound, 1) / SoundRecorder::rms(sound, 0);
    QVERIFY2(ratio > 0.2 && ratio < 0.3, qPrintable(QString::number(ratio)));
}

void tst_Playback::everyDecoderIsHeard_data()
{
    // Decoders give their samples as planar or packed floats, 16 or 32 bit
    // integers, at their own rates: all reach the device as 16-bit sound.
    QTest::addColumn<QString>("file");
    const auto tone = [this](const QString& name, const QStringList& codec) {
        return media.make(name,
                          {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=880:sample_rate=48000:duration=2")},
                          codec + QStringList{QStringLiteral("-ac"), QStringLiteral("2")});
    };
    const auto codec = [](const char* name) { return QStringList{QStringLiteral("-c:a"), QString::fromLatin1(name)}; };
    QTest::newRow("MP3") << tone(QStringLiteral("tone.mp3"), codec("libmp3lame"));
    QTest::newRow("AAC") << tone(QStringLiteral("tone.m4a"), codec("aac"));
    QTest::newRow("Opus") << tone(QStringLiteral("tone.opus"), codec("libopus"));
    QTest::newRow("Vorbis") << tone(QStringLiteral("tone.ogg"), codec("libvorbis"));
    QTest::newRow("PCM 24 bit") << tone(QStringLiteral("tone.wav"), codec("pcm_s24le"));
    QTest::newRow("AC-3") << tone(QStringLiteral("tone.ac3"), codec("ac3"));
    QTest::newRow("WMA") << tone(QStringLiteral("tone.wma"), codec("wmav2"));
    QTest::newRow("FLAC at 22 kHz")
        << tone(QStringLiteral("tone.flac"), codec("flac") + QStringList{QStringLiteral("-ar"), QStringLiteral("22050")});
}

void tst_Playback::everyDecoderIsHeard()
{
    QFETCH(QString, file);
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    LENMOSS_REQUIRE(testenvironment::missingSound());
    auto m = newMedia();
    QVERIFY(openWithMarks(*m, file, 0.5, 1.5));
    m->setVolume(1.0, 1.0);
    const QByteArray sound = SoundRecorder::recordPlaying(*m, 1200, 200);
    QVERIFY2(!sound.isEmpty(), "nothing recorded");

    // The tone, clean: 880 Hz in nearly every stretch of 50 ms, and loud.
    const QVector<int> candidates{440, 880, 1760, 3520};
    for (int channel : {0, 1}) {
        const QVector<int> heard = SoundRecorder::dominantFrequencies(sound, channel, 50, candidates);
        QString trace;
        for (int f : heard)
            trace += QLatin1Char(' ') + QString::number(f);
        QVERIFY2(heard.count(880) >= 16, qPrintable(trace));
        QVERIFY2(heard.count(440) + heard.count(1760) + heard.count(3520) == 0, qPrintable(trace));
    }
    // The generator writes the tone at an eighth of full scale (RMS 2896).
    QVERIFY2(SoundRecorder::rms(sound, 0) > 1200, qPrintable(QString::number(SoundRecorder::rms(sound, 0))));
}

void tst_Playback::audioOnlyClockLoops()
{
    // Also run without any sound server: the file then plays in silence,
    // at its pace, and still loops.
    auto m = newMedia();
    QVERIFY(openWithMarks(*m, toneFile, 0.5, 1.0));
    QCOMPARE(m->aspectRatio(), 1.0f); // no picture
    m->start();
    QElapsedTimer elapsed;
    elapsed.start();
    int64_t last = m->currentPosition();
    int jumps = 0;
    while (jumps < 2 && elapsed.elapsed() < 10000) {
        QTest::qWait(20);
        const int64_t now = m->currentPosition();
        QVERIFY(now >= fileTime(0.5) - 1 && now <= fileTime(1.0) + fileTime(0.05));
        jumps += now < last;
        last = now;
    }
    QCOMPARE(jumps, 2);
    // Two rounds of half a second each take about that long, not much less.
    QVERIFY2(elapsed.elapsed() > 600, qPrintable(QString::number(elapsed.elapsed())));
    m->stop();
}

void tst_Playback::loopsOverOddFiles_data()
{
    QTest::addColumn<QString>("file");

    const QString srt = media.write(QStringLiteral("late.srt"), "1\n00:00:00,900 --> 00:00:01,000\nBye\n");
    const QStringList h264{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"),
                           QStringLiteral("10")};
    const QStringList mapAll{QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"),
                             QStringLiteral("1")};
    const QStringList srtCodec{QStringLiteral("-c:s"), QStringLiteral("srt")};

    QTest::newRow("subtitle packet last")
        << media.make(QStringLiteral("sublast.mkv"),
                      TestMedia::testVideo(160, 120) + QStringList{QStringLiteral("-i"), srt},
                      mapAll + h264 + srtCodec);
    QTest::newRow("audio beside subtitles")
        << media.make(QStringLiteral("audiosubs.mkv"),
                      TestMedia::sineAudio() + QStringList{QStringLiteral("-i"), srt},
                      mapAll + QStringList{QStringLiteral("-c:a"), QStringLiteral("libvorbis")} + srtCodec);
    // Broadcast recordings start hours in.
    QTest::newRow("starts 50000 s in")
        << media.make(QStringLiteral("late.ts"), TestMedia::testVideo(160, 120),
                      h264 + QStringList{QStringLiteral("-output_ts_offset"), QStringLiteral("50000")});

    // Garbage over the middle of the coded pictures.
    const QString clean = media.make(QStringLiteral("clean.avi"), TestMedia::testVideo(160, 120),
                                      {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-g"),
                                       QStringLiteral("5")});
    QFile file(clean);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 2000 && i < bytes.size(); i += 7)
        bytes[i] = static_cast<char>(i * 31);
    QTest::newRow("broken packets") << media.write(QStringLiteral("broken.avi"), bytes);
}

void tst_Playback::loopsOverOddFiles()
{
    // Played to its end, every file goes back to its start and goes on.
    QFETCH(QString, file);
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    auto m = newMedia();
    QVERIFY(m->open(file));
    m->start();
    QElapsedTimer elapsed;
    elapsed.start();
    int64_t last = m->currentPosition();
    int jumps = 0;
    while (jumps < 1 && elapsed.elapsed() < 10000) {
        QTest::qWait(20);
        const int64_t now = m->currentPosition();
        if (now != 0 || m->startPosition() == 0) {
            QVERIFY2(now <= m->endPosition() + fileTime(0.1),
                     qPrintable(QStringLiteral("%1 beyond %2").arg(now).arg(m->endPosition())));
            jumps += now < last;
            last = now;
        }
    }
    QCOMPARE(jumps, 1);
    m->stop();
    QVERIFY(m->isStopped());
}

void tst_Playback::seekShowsTheTargetFirst_data()
{
    // count.mp4 is 2 s at 25 pictures a second, a key frame every 0.4 s.
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("target");
    QTest::newRow("back to the first picture") << 1.0 << 0.0;
    QTest::newRow("back, between key frames") << 1.5 << 0.52;
    QTest::newRow("forward by less than a second") << 0.2 << 0.96;
    // The decoder holds the last pictures of the file until it is drained.
    QTest::newRow("forward to the last pictures") << 0.1 << 1.84;
}

void tst_Playback::seekShowsTheTargetFirst()
{
    // No picture from before the seek is shown after it, the target comes
    // with its own time stamp, and the pictures after it keep their pace.
    QFETCH(double, from);
    QFETCH(double, target);
    auto m = newMedia();
    QVERIFY(m->open(video));
    Media* raw = m.get();
    QVector<Shown> shown;
    bool seeking = false;
    QElapsedTimer clock;
    clock.start();
    connect(raw, &Media::frameReady, this, [&](int id) {
        const double pts = raw->picture(id)->pts;
        if (seeking) {
            shown.append({pts, clock.elapsed()});
        } else if (pts >= from - 0.001) {
            seeking = true;
            raw->seek(fileTime(target));
        }
    });
    m->start();
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 4, 10000);
    m->stop();

    QString trace;
    for (const Shown& s : shown)
        trace += QStringLiteral(" %1@%2").arg(s.pts).arg(s.at);
    QVERIFY2(qAbs(shown[0].pts - target) < 0.001, qPrintable(trace));
    for (int i = 1; i < 4; ++i)
        QVERIFY2(qAbs(shown[i].pts - shown[i - 1].pts - 0.04) < 0.001, qPrintable(trace));
    // Three steps of 40 ms, not a wait as long as the jump.
    QVERIFY2(shown[3].at - shown[0].at < 400, qPrintable(trace));
}

void tst_Playback::survivesTruncationWhilePlaying()
{
    const QString copy = media.path(QStringLiteral("shrinking.mp4"));
    QVERIFY(QFile::copy(video, copy));
    auto m = newMedia();
    QVERIFY(m->open(copy));
    QSignalSpy frames(m.get(), &Media::frameReady);
    m->start();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 5, 10000);
    QVERIFY(QFile::resize(copy, 4096));
    QTest::qWait(1000);
    m->stop(); // returns: no thread hangs on the missing data
    QVERIFY(m->isStopped());
    m->start();
    QTest::qWait(200);
    m.reset();
}

void tst_Playback::readErrorStopsWithMessage()
{
#ifdef Q_OS_LINUX
    // Ten seconds of sound: more than the reader takes ahead, so it still
    // reads from the file while playing.
    const QString file = media.make(QStringLiteral("long.wav"), TestMedia::sineAudio(10, 44100), {});
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    auto m = newMedia();
    QVERIFY(m->open(file));
    QSignalSpy errors(m.get(), &Media::error);
    QSignalSpy running(m.get(), &Media::running);
    m->start();
    QTRY_VERIFY_WITH_TIMEOUT(m->currentPosition() > 0, 10000);

    // The disk fails: every further read of the open file gives an error.
    // (Put a descriptor open for writing only in place of the reader's.)
    const int writeOnly = ::open("/dev/null", O_WRONLY);
    QVERIFY(writeOnly >= 0);
    QCOMPARE(replaceDescriptorsOf(file, writeOnly), 1);
    ::close(writeOnly);

    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
    // In plain words, with the system's reason; the engine's log stays out.
    const QString message = errors.first().first().toString();
    QCOMPARE(errors.first().at(1).value<mediaerrors::Kind>(), mediaerrors::Kind::ReadFailed);
    QVERIFY2(message.startsWith(QStringLiteral("Lenmoss stopped playing \u201clong.wav\u201d.\n\n")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Press play to try again")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("\nDetails: ")), qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("::")), qPrintable(message));
    QVERIFY(m->isStopped());
    QCOMPARE(running.last().first().toBool(), false);
    QVERIFY(m->currentPosition() >= 0);
#else
    QSKIP("replaces a file descriptor through /proc");
#endif
}

void tst_Playback::stopAnswersAStalledRead()
{
#ifdef Q_OS_LINUX
    // A file on a share that stopped answering: every read waits for data
    // that does not come. Stopping must not wait with it.
    const QString file = media.make(QStringLiteral("stalled.wav"), TestMedia::sineAudio(10, 44100), {});
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    auto m = newMedia();
    QVERIFY(m->open(file));
    m->start();
    QTRY_VERIFY_WITH_TIMEOUT(m->currentPosition() > 0, 10000);
    int ends[2];
    QVERIFY(::pipe2(ends, O_NONBLOCK) == 0);
    QCOMPARE(replaceDescriptorsOf(file, ends[0]), 1);
    // The reader now waits; what it had read plays out meanwhile.
    const int64_t before = m->currentPosition();
    QTRY_VERIFY_WITH_TIMEOUT(m->demuxer->audioPackets().packetCount() == 0, 10000);
    QTest::qWait(300);
    m->stop(); // returns
    QVERIFY(m->isStopped());
    QVERIFY(m->currentPosition() >= before);
    ::close(ends[0]);
    ::close(ends[1]);
#else
    QSKIP("replaces a file descriptor through /proc");
#endif
}

void tst_Playback::endOfFileIsMarkedOnce()
{
    // A file shorter than what the reader takes ahead, paused at once: the
    // reader sits at the end of the file, and the queue must not grow.
    const QString file = media.make(QStringLiteral("short.wav"), TestMedia::sineAudio(0.3, 44100), {});
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    auto m = newMedia();
    QVERIFY(m->open(file));
    m->start();
    m->pause(true);
    QTest::qWait(300);
    const int queued = m->demuxer->audioPackets().packetCount();
    QTest::qWait(600);
    QCOMPARE(m->demuxer->audioPackets().packetCount(), queued);
    QVERIFY(queued < 40);
    m->stop();
}

void tst_Playback::formatTime_data()
{
    // Time in the file, whatever the speed: slowing down does not stretch
    // the lesson's clock.
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "00:00:00";
    QTest::newRow("a second less a microsecond") << 0.999999 << "00:00:00";
    QTest::newRow("an hour and a bit") << 3725.0 << "01:02:05";
    QTest::newRow("a hundred hours") << 360000.0 << "100:00:00";
    QTest::newRow("before the start (a coder's padding)") << -0.021 << "00:00:00";
}

void tst_Playback::formatTime()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(Media::formatTime(fileTime(seconds)), text);
}

void tst_Playback::speedsAreClamped_data()
{
    // Any speed goes to the ends of what the stretcher does (0.25-3);
    // nonsense plays at 1.
    QTest::addColumn<double>("asked");
    QTest::addColumn<double>("speed");
    QTest::newRow("0.7") << 0.7 << 0.7;
    QTest::newRow("too slow") << 0.01 << 0.25;
    QTest::newRow("too fast") << 10.0 << 3.0;
    QTest::newRow("not a number") << std::nan("") << 1.0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1.0;
}

void tst_Playback::speedsAreClamped()
{
    QFETCH(double, asked);
    QFETCH(double, speed);
    auto m = newMedia();
    QVERIFY(m->open(toneFile));
    m->setSpeed(asked);
    QCOMPARE(m->speed(), speed);
}

void tst_Playback::destroyWhilePlaying()
{
    for (const QString& file : {video, toneFile}) {
        auto m = newMedia();
        QVERIFY(m->open(file));
        m->start();
        QTest::qWait(150);
        m.reset(); // must stop every thread and return
    }
}

void tst_Playback::loopIsSeamlessUnderLoad_data()
{
    // A fifth of a second each of 440, 880, 1320, 1760, 2200 Hz …: the
    // segment 0.4-0.8 s is 1320 then 1760 Hz; what lies before it (880)
    // and after it (2200) would be heard as a fragment.
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("speed");
    const QStringList tones = TestMedia::steppedTones(1.4, 0.2);
    const QString wav = media.make(QStringLiteral("fast-tones.wav"), tones, {QStringLiteral("-ac"), QStringLiteral("2")});
    QTest::newRow("sound only") << wav << 1.0;
    // Slowed down, the stretcher is fed on across the jump: as seamless.
    QTest::newRow("sound only, 0.7x") << wav << 0.7;
    QTest::newRow("H.264 and AAC") << media.make(
        QStringLiteral("fast-tones.mp4"), TestMedia::testVideo(160, 120, 1.4) + tones,
        {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"), QStringLiteral("10"),
         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
         QStringLiteral("-b:a"), QStringLiteral("192k"), QStringLiteral("-ac"), QStringLiteral("2")}) << 1.0;
}

void tst_Playback::loopIsSeamlessUnderLoad()
{
    QFETCH(QString, file);
    QFETCH(double, speed);
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    LENMOSS_REQUIRE(testenvironment::missingSound());
    // Both cores kept busy by eight other processes for the whole test.
    std::vector<std::unique_ptr<QProcess>> load;
    for (int i = 0; i < 8; ++i) {
        load.push_back(std::make_unique<QProcess>());
        load.back()->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        QVERIFY(load.back()->waitForStarted());
    }
    const auto endLoad = qScopeGuard([&load] {
        for (auto& process : load) {
            process->kill();
            process->waitForFinished();
        }
    });

    constexpr int rounds = 100;
    auto m = newMedia();
    QVERIFY(openWithMarks(*m, file, 0.4, 0.8));
    m->setSpeed(speed);
    m->setVolume(1.0, 1.0);
    const QByteArray sound = SoundRecorder::recordPlaying(*m, static_cast<int>((rounds + 1.5) * 400 / speed));
    // How long the busy machine kept the sound thread waiting, and whether
    // it and the output's threads ran at a real-time priority.
    static const QRegularExpression thread(
        QStringLiteral("AudioThread:: (real-time priority|the output's real-time priority|woke at)[^\n]*"));
    QStringList notes;
    for (const QRegularExpressionMatch& match : thread.globalMatch(m->logText()))
        notes << match.captured();
    qDebug().noquote() << notes.join(QLatin1Char(' '));

    // Every 5 ms from the first sound to the last: 1320 and 1760 Hz only,
    // each a fifth of a second (at 1.0x) at a time, and never silence.
    const LoopRounds heard = LoopRounds::read(sound, TestMedia::steppedToneFrequencies(), 1320, 1760,
                                              static_cast<int>(std::lround(200 / speed)));
    QVERIFY2(!heard.runs.isEmpty(), "nothing heard");
    QVERIFY2(heard.gaps == 0 && heard.fragments == 0 && heard.wrongLengths == 0,
             qPrintable(QStringLiteral("%1 gaps, %2 fragments, %3 tones of the wrong length:%4")
                            .arg(heard.gaps)
                            .arg(heard.fragments)
                            .arg(heard.wrongLengths)
                            .arg(heard.trace())));
    QVERIFY2(heard.runs.size() >= 2 * rounds, qPrintable(heard.trace()));
    QCOMPARE(heard.runs.first().frequency, 1320); // from the mark in
}

void tst_Playback::stretchedLoopKeepsPitchAndLength_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("speed");
    const QStringList tones = TestMedia::steppedTones(1.4, 0.2);
    const QString wav = media.make(QStringLiteral("fast-tones.wav"), tones, {QStringLiteral("-ac"), QStringLiteral("2")});
    QTest::newRow("0.7x") << wav << 0.7;
    QTest::newRow("0.5x") << wav << 0.5;
    // Formats far from the usual: stretched all the same.
    const QStringList lowTones = TestMedia::steppedTones(1.4, 0.2, 8000);
    QTest::newRow("0.7x, 8 kHz mono")
        << media.make(QStringLiteral("fast-tones-8k.wav"), lowTones, {QStringLiteral("-ac"), QStringLiteral("1")}) << 0.7;
    const QStringList highTones = TestMedia::steppedTones(1.4, 0.2, 192000);
    QTest::newRow("0.7x, 192 kHz 8 channels")
        << media.make(QStringLiteral("fast-tones-192k.wav"), highTones, {QStringLiteral("-ac"), QStringLiteral("8")})
        << 0.7;
    QTest::newRow("0.7x, H.264 and AAC") << media.make(
        QStringLiteral("fast-tones.mp4"), TestMedia::testVideo(160, 120, 1.4) + tones,
        {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"), QStringLiteral("10"),
         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
         QStringLiteral("-b:a"), QStringLiteral("192k"), QStringLiteral("-ac"), QStringLiteral("2")}) << 0.7;
}

void tst_Playback::stretchedLoopKeepsPitchAndLength()
{
    // The segment 0.4-0.8 s (1320 Hz, then 1760 Hz, a fifth of a second
    // each) slowed down: each tone keeps its pitch (it is found among the
    // candidates) and lasts 0.2 s / speed, round after round, with nothing
    // from outside the segment and no gap.
    QFETCH(QString, file);
    QFETCH(double, speed);
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    LENMOSS_REQUIRE(testenvironment::missingSound());
    constexpr int rounds = 8;
    auto m = newMedia();
    QVERIFY(openWithMarks(*m, file, 0.4, 0.8));
    m->setSpeed(speed);
    m->setVolume(1.0, 1.0);
    const QByteArray sound = SoundRecorder::recordPlaying(*m, static_cast<int>((rounds + 1.5) * 400 / speed));
    const int toneMs = static_cast<int>(std::lround(200 / speed));
    const LoopRounds heard = LoopRounds::read(sound, TestMedia::steppedToneFrequencies(), 1320, 1760, toneMs);
    QVERIFY2(!heard.runs.isEmpty(), "nothing heard");
    QVERIFY2(heard.gaps == 0 && heard.fragments == 0 && heard.wrongLengths == 0,
             qPrintable(QStringLiteral("%1 gaps, %2 fragments, %3 tones of the wrong length:%4")
                            .arg(heard.gaps)
                            .arg(heard.fragments)
                            .arg(heard.wrongLengths)
                            .arg(heard.trace())));
    QVERIFY2(heard.runs.size() >= 2 * rounds, qPrintable(heard.trace()));
    QCOMPARE(heard.runs.first().frequency, 1320);
}

void tst_Playback::speedChangesWhileLooping()
{
    // 0.7, 0.5, 1.0, 0.6, 0.9 and 1.0 again while the segment loops (the
    // stretcher takes a new ratio on the fly, and the steps to and from 1.0
    // are cross-faded): never a sound from outside it, never a click, never
    // a stall; the rounds keep the segment's tones.
    LENMOSS_REQUIRE(testenvironment::missingSound());
    const QString file = media.make(
        QStringLiteral("fast-tones.wav"),
        TestMedia::steppedTones(1.4, 0.2),
        {QStringLiteral("-ac"), QStringLiteral("2")});
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    auto m = newMedia();
    QVERIFY(openWithMarks(*m, file, 0.4, 0.8));
    m->setSpeed(0.7);
    m->setVolume(1.0, 1.0);
    // Each change comes once a round has begun anew at the speed before,
    // at another point of the round each time; the last speed plays two
    // whole rounds. What was waited for in vain ends the scene and is said.
    const int64_t in = m->markIn();
    const int64_t out = m->markOut();
    QString late;
    const auto roundBegins = [&](const QString& what) {
        int64_t last = m->currentPosition();
        const bool wrapped = QTest::qWaitFor(
            [&] {
                const int64_t now = m->currentPosition();
                const bool back = now < last; // the loop's jump to the mark in
                last = now;
                return back;
            },
            5000);
        if (!wrapped)
            late = QStringLiteral("no new round within 5 s %1").arg(what);
        return wrapped;
    };
    const auto reaches = [&](double fraction, const QString& what) {
        const int64_t point = in + static_cast<int64_t>(static_cast<double>(out - in) * fraction);
        const bool reached = QTest::qWaitFor([&] { return m->currentPosition() >= point; }, 5000);
        if (!reached)
            late = QStringLiteral("%1 of the round not reached within 5 s %2").arg(fraction).arg(what);
        return reached;
    };
    const QByteArray sound = SoundRecorder::record([&] {
        m->start();
        const double speeds[] = {0.5, 1.0, 0.6, 0.9, 1.0};
        const double points[] = {0.3, 0.55, 0.8, 0.45, 0.7};
        for (int i = 0; i < 5; ++i) {
            const QString before = QStringLiteral("before the change to %1x").arg(speeds[i]);
            if (!roundBegins(before) || !reaches(points[i], before))
                break;
            m->setSpeed(speeds[i]);
        }
        for (int i = 0; i < 2 && late.isEmpty(); ++i)
            roundBegins(QStringLiteral("after the last change"));
        m->stop();
    });
    QVERIFY2(late.isEmpty(), qPrintable(late));
    const LoopRounds heard = LoopRounds::read(sound, TestMedia::steppedToneFrequencies(), 1320, 1760, 200);
    QVERIFY2(!heard.runs.isEmpty(), "nothing heard");
    QVERIFY2(heard.gaps == 0 && heard.fragments == 0,
             qPrintable(QStringLiteral("%1 gaps (worst %2 ms), %3 fragments:%4")
                            .arg(heard.gaps)
                            .arg(heard.worstGapMs)
                            .arg(heard.fragments)
                            .arg(heard.trace())));
    QVERIFY2(heard.runs.size() >= 12, qPrintable(heard.trace()));
}

void tst_Playback::plainSpeedIsTheFileItself()
{
    // At 1.0 and full volume the device gets the file's own samples: in a
    // file at the sink's rate and format, each one comes out as it is.
    LENMOSS_REQUIRE(testenvironment::missingSound());
    const QStringList sweep{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("aevalsrc=0.4*sin(2*PI*(300+500*t)*t)|0.3*sin(2*PI*(700-100*t)*t):s=44100:d=1.5")};
    const QString file = media.make(QStringLiteral("plain.wav"), sweep, {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")});
    const QString raw = media.make(QStringLiteral("plain.raw"), sweep,
                                   {QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-c:a"),
                                    QStringLiteral("pcm_s16le")});
    QVERIFY2(!file.isEmpty() && !raw.isEmpty(), qPrintable(media.lastError()));
    QFile rawFile(raw);
    QVERIFY(rawFile.open(QIODevice::ReadOnly));
    const QByteArray expected = rawFile.readAll();

    auto m = newMedia();
    QVERIFY(m->open(file));
    m->setLoop(false);
    m->setVolume(1.0, 1.0);
    m->setSpeed(0.7); // and back: the plain path again
    m->setSpeed(1.0);
    TimedRecorder recorder;
    QVERIFY(recorder.start(44100));
    m->start();
    QTRY_VERIFY_WITH_TIMEOUT(m->isPaused(), 10000); // the end: back at the mark in
    const QByteArray lastSamples = expected.right(441 * 4);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.samples().contains(lastSamples), 5000);
    m->stop();
    recorder.stop();
    // All of it byte for byte, from 10 ms in (the monitor may wake up a
    // few milliseconds after the sink) to the last sample.
    const QByteArray heard = recorder.samples();
    const QByteArray played = expected.mid(441 * 4);
    const qsizetype at = heard.indexOf(played.left(4410 * 4));
    QVERIFY2(at >= 0, "the file is not in the recording as it is");
    QVERIFY(heard.mid(at, played.size()) == played);
}

void tst_Playback::pauseHoldsThePosition_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("sound");
    QTest::newRow("the sound's clock") << toneFile << true;
    // Pictures only: the wall clock, which once went on through the pause
    // and jumped ahead by its length when played on.
    QTest::newRow("the wall clock") << video << false;
}

void tst_Playback::pauseHoldsThePosition()
{
    // Paused, the position stays where the sound stopped, however long the
    // pause (a mark set then lands where the learner heard it); played on,
    // it goes on from there.
    QFETCH(QString, file);
    QFETCH(bool, sound);
    if (sound)
        LENMOSS_REQUIRE(testenvironment::missingSound());
    auto m = newMedia();
    QVERIFY(m->open(file));
    m->setLoop(false);
    m->start();
    QTRY_VERIFY_WITH_TIMEOUT(m->currentPosition() >= fileTime(1.0), 10000);
    m->pause(true);
    const int64_t paused = m->currentPosition();
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < 1500) { // longer than the device's one second of grace
        QTest::qWait(50);
        QCOMPARE(m->currentPosition(), paused);
    }
    m->pause(false);
    QTRY_VERIFY_WITH_TIMEOUT(m->currentPosition() > paused, 5000);
    QVERIFY2(m->currentPosition() - paused < fileTime(0.15),
             qPrintable(QString::number(double(m->currentPosition() - paused) / fileTime(1.0))));
    m->stop();
}

void tst_Playback::picturesKeepTheSpeed_data()
{
    QTest::addColumn<double>("speed");
    QTest::newRow("0.5x") << 0.5;
    QTest::newRow("1.5x") << 1.5;
}

void tst_Playback::picturesKeepTheSpeed()
{
    // A file with sound, played with a sound device (the sound is the clock)
    // and without one (tst_playback_without_sound: the wall clock): either
    // way the pictures go at the chosen speed.
    QFETCH(double, speed);
    const QString file = media.make(QStringLiteral("paced.mp4"),
                                    TestMedia::testVideo(160, 120, 6.0) + TestMedia::sineAudio(6.0, 48000),
                                    {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                                     QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac")});
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    auto m = newMedia();
    QVERIFY(m->open(file));
    m->setLoop(false);
    m->setSpeed(speed);
    struct Seen {
        double mediaSeconds;
        qint64 wallMs;
    };
    QVector<Seen> seen;
    QElapsedTimer wall;
    wall.start();
    Media* raw = m.get();
    connect(raw, &Media::frameReady, this,
            [&](int id) { seen.append({raw->picture(id)->streamSeconds, wall.elapsed()}); });
    m->start();
    // Measured from 1 s to 3 s of playing: a sound device may take a
    // moment to start.
    QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty() && seen.last().wallMs >= 3000, 15000);
    m->stop();
    const auto from = std::find_if(seen.cbegin(), seen.cend(), [](const Seen& s) { return s.wallMs >= 1000; });
    QVERIFY(from != seen.cend() && seen.last().wallMs - from->wallMs > 1000);
    const double pace = (seen.last().mediaSeconds - from->mediaSeconds) * 1000.0
                        / static_cast<double>(seen.last().wallMs - from->wallMs);
    QVERIFY2(std::abs(pace / speed - 1.0) < 0.05, qPrintable(QStringLiteral("%1 s of the file a second").arg(pace)));
}

void tst_Playback::pictureAndSoundTogether_data()
{
    QTest::addColumn<double>("speed");
    QTest::newRow("1.0x") << 1.0;
    QTest::newRow("0.7x") << 0.7;
}

void tst_Playback::pictureAndSoundTogether()
{
    LENMOSS_REQUIRE(testenvironment::missingSound());
    QFETCH(double, speed);
    // A white picture and a beep at the start of every second; the rest is
    // black and silent. (The flash's picture handed out and the beep's
    // first samples played, on the same clock.)
    const QString file = media.make(
        QStringLiteral("flashes.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("color=black:s=64x48:r=25:d=62"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("aevalsrc='if(lt(mod(t,1),0.06),0.5*sin(2*PI*1000*t),0)':s=48000:d=62")},
        {QStringLiteral("-vf"), QStringLiteral("drawbox=c=white:t=fill:enable='lt(mod(t,1),0.04)'"),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"), QStringLiteral("25"),
         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
         QStringLiteral("-shortest")});
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));

    auto m = newMedia();
    QVERIFY(m->open(file));
    m->setSpeed(speed);
    TimedRecorder recorder;
    QVERIFY(recorder.start());
    QVector<int64_t> flashes; // when each white picture was handed out to be shown
    bool white = false;
    Media* raw = m.get();
    connect(raw, &Media::frameReady, this, [&](int id) {
        const bool nowWhite = raw->picture(id)->pixels()[0] > 128;
        if (nowWhite && !white)
            flashes.append(TimedRecorder::nowMicroseconds());
        white = nowWhite;
    });
    m->start();
    // Sixty seconds of playing, as a learner plays: a pause of a second
    // after twenty, a jump back to 10.5 s after forty.
    const int expected = static_cast<int>(60 * speed);
    QTRY_VERIFY_WITH_TIMEOUT(flashes.size() >= expected / 3, 30000);
    m->pause(true);
    QTest::qWait(1000);
    m->pause(false);
    QTRY_VERIFY_WITH_TIMEOUT(flashes.size() >= 2 * expected / 3, 30000);
    m->seek(fileTime(10.5));
    QTRY_VERIFY_WITH_TIMEOUT(flashes.size() >= expected, 30000);
    m->stop();
    recorder.stop();

    // The beeps' onsets in the recording, on the same clock.
    const QByteArray samples = recorder.samples();
    const auto* sample = reinterpret_cast<const qint16*>(samples.constData());
    const int64_t frames = samples.size() / 4;
    QVector<int64_t> beeps;
    int64_t quietSince = -recorder.rate(); // the recording may start with the first beep
    for (int64_t i = 0; i < frames; ++i) {
        if (std::abs(sample[2 * i]) < 4000)
            continue;
        if (i - quietSince > recorder.rate() / 5)
            beeps.append(recorder.playedAt(i));
        quietSince = i;
    }
    // The last flash's beep may still have been on its way to the device.
    flashes.removeLast();
    QVERIFY2(beeps.size() >= flashes.size(), qPrintable(QString::number(beeps.size())));

    QStringList offsets;
    int early = 0;      // pictures shown more than 45 ms before their sound
    int late = 0;       // more than 45 ms after it
    int latest = 0;
    for (int64_t flash : flashes) {
        int64_t nearest = beeps.first();
        for (int64_t beep : beeps) {
            if (std::abs(beep - flash) < std::abs(nearest - flash))
                nearest = beep;
        }
        const int offset = static_cast<int>((flash - nearest) / 1000);
        offsets.append(QString::number(offset));
        early += offset < -45 ? 1 : 0;
        late += offset > 45 ? 1 : 0;
        latest = std::max(latest, offset);
    }
    // Within 45 ms at every flash, the first one too. Pictures are handed
    // out on the window's thread: on a machine so busy that it waits its
    // turn (four busy processes and the tests beside it) one picture in
    // ten may come later than that, though by less than four pictures'
    // time (160 ms), and none early. (Measured there: 3 of 59 late by
    // 51-85 ms while the crash-recovery test started the program beside it;
    // on a quiet machine none is over 25 ms.)
    const QString shown = QStringLiteral("picture minus sound, ms: ") + offsets.join(QLatin1Char(' '));
    qDebug().noquote() << shown;
    QVERIFY2(early == 0 && late * 10 <= flashes.size() && latest < 160, qPrintable(shown));
}

void tst_Playback::jumpsAreFileTime_data()
{
    QTest::addColumn<double>("speed");
    QTest::newRow("0.5x") << 0.5;
    QTest::newRow("1.0x") << 1.0;
    QTest::newRow("1.5x") << 1.5;
}

void tst_Playback::jumpsAreFileTime()
{
    // Right and Left move 30 s of the recording at any speed.
    LENMOSS_REQUIRE(testenvironment::missingSound());
    QFETCH(double, speed);
    const QString file = media.make(QStringLiteral("long.flac"), TestMedia::sineAudio(100.0, 8000),
                                    {QStringLiteral("-c:a"), QStringLiteral("flac")});
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    auto m = newMedia();
    QVERIFY(m->open(file));
    m->setSpeed(speed);
    const auto seconds = [&m] { return playedSeconds(*m); };
    const auto text = [&seconds](double from) {
        return QStringLiteral("at %1 s, from %2 s").arg(seconds()).arg(from);
    };
    m->start();
    m->seek(m->startPosition() + fileTime(35.0));
    QTRY_VERIFY2_WITH_TIMEOUT(seconds() > 35.0 && !m->seeks.isPending(), qPrintable(text(35.0)), 10000);
    const double from = seconds();
    m->seekSeconds(30.0);
    QTRY_VERIFY2_WITH_TIMEOUT(seconds() >= from + 29.9 && seconds() < from + 31.5 && !m->seeks.isPending(),
                              qPrintable(text(from)), 10000);
    const double back = seconds();
    m->seekSeconds(-30.0);
    QTRY_VERIFY2_WITH_TIMEOUT(seconds() >= back - 30.1 && seconds() < back - 28.5, qPrintable(text(back)), 10000);
    m->stop();
}

void tst_Playback::jumpIsHeardAtOnce_data()
{
    // 440 Hz for the first 15 s, 1320 Hz after: which is heard tells from
    // which side of the jump it came.
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("speed");
    const QStringList halves{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("aevalsrc='0.5*sin(2*PI*if(lt(t,15),440,1320)*t)':s=48000:d=30")};
    const QString wav = media.make(QStringLiteral("halves.wav"), halves, {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")});
    const QString mp4 = media.make(QStringLiteral("halves.mp4"), TestMedia::testVideo(160, 120, 30.0) + halves,
                                   {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                                    QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                                    QStringLiteral("-shortest")});
    QTest::newRow("WAV, 1.0x") << wav << 1.0;
    QTest::newRow("WAV, 0.7x") << wav << 0.7;
    QTest::newRow("H.264 + AAC, 1.0x") << mp4 << 1.0;
    QTest::newRow("H.264 + AAC, 0.7x") << mp4 << 0.7;
}

void tst_Playback::jumpIsHeardAtOnce()
{
    // After a jump of the learner's the sound from before it stops within
    // what the device was already playing (30 ms), and the new sound
    // starts within 60 ms of the command.
    LENMOSS_REQUIRE(testenvironment::missingSound());
    QFETCH(QString, file);
    QFETCH(double, speed);
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    auto m = newMedia();
    QVERIFY(m->open(file));
    m->setSpeed(speed);
    TimedRecorder recorder;
    QVERIFY(recorder.start());
    const auto seconds = [&m] { return playedSeconds(*m); };
    m->start();
    // Back and forth across the change of tone, a second of playing each time.
    const QVector<double> targets{20.0, 4.0, 22.0, 6.0};
    QVector<int64_t> jumpedAt;
    double from = 1.5;
    for (double target : targets) {
        QTRY_VERIFY2_WITH_TIMEOUT(seconds() > from && !m->seeks.isPending(),
                                  qPrintable(QStringLiteral("at %1 s, waiting for %2 s").arg(seconds()).arg(from)),
                                  10000);
        jumpedAt.append(TimedRecorder::nowMicroseconds());
        m->seek(m->startPosition() + fileTime(target));
        from = target + 1.0;
    }
    QTRY_VERIFY2_WITH_TIMEOUT(seconds() > from, qPrintable(QStringLiteral("at %1 s").arg(seconds())), 10000);
    m->stop();
    recorder.stop();

    const JumpsHeard heard = JumpsHeard::read(recorder, jumpedAt, targets, 15.0, 440, 1320);
    const QString text = QStringLiteral("old sound / first new sound after each jump, ms: ") + heard.figures();
    qDebug().noquote() << text;
    QVERIFY2(heard.allHeard, qPrintable(text));
    QVERIFY2(heard.worstStaleMs <= 30 && heard.worstFirstMs <= 60, qPrintable(text));
}

void tst_Playback::stoppedPlaceHoldsOverASpeedChange_data()
{
    // Stopped, then slowed down (as before quitting): the place stays where
    // playing stopped, and play goes on from there. It was read through the
    // new speed (stopped at 2 s, then 0.7x: 1.4 s), so the lesson was kept,
    // and played on, from a place before the segment.
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("after");
    QTest::newRow("WAV, slowed") << toneFile << 1.0 << 0.7;
    QTest::newRow("WAV, sped up") << toneFile << 0.7 << 1.3;
    QTest::newRow("H.264, slowed") << video << 1.0 << 0.5;
}

void tst_Playback::stoppedPlaceHoldsOverASpeedChange()
{
    QFETCH(QString, file);
    QFETCH(double, before);
    QFETCH(double, after);
    auto m = newMedia();
    QVERIFY(m->open(file));
    m->setSpeed(before);
    m->start();
    QTRY_VERIFY_WITH_TIMEOUT(m->currentPosition() > fileTime(1.2), 10000);
    m->stop();
    const int64_t stopped = m->currentPosition();
    QVERIFY2(stopped > fileTime(1.0), qPrintable(QString::number(stopped)));
    m->setSpeed(after);
    QVERIFY2(std::abs(m->currentPosition() - stopped) < 1000,
             qPrintable(QStringLiteral("stopped at %1 µs, read %2 µs after the change")
                            .arg(stopped)
                            .arg(m->currentPosition())));
    m->start();
    QTRY_VERIFY_WITH_TIMEOUT(m->currentPosition() > stopped, 10000);
    QVERIFY2(m->currentPosition() < stopped + fileTime(0.5),
             qPrintable(QStringLiteral("on from %1 µs, at %2 µs").arg(stopped).arg(m->currentPosition())));
    m->stop();
}

void tst_Playback::learnersSeekDuringLoopJump()
{
    // The loop's jump back has been asked for (the sound reached the mark
    // out) and not yet carried out when the learner asks for another place
    // in the segment, and at once for a third (a key pressed twice): the
    // learner's last place is where playing goes on.
    const QString file = media.make(QStringLiteral("plain.wav"), TestMedia::sineAudio(30.0, 48000),
                                    {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")});
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    auto m = newMedia();
    QVERIFY(openWithMarks(*m, file, 10.0, 20.0));
    m->setLoop(true);
    const auto seconds = [&m] { return playedSeconds(*m); };
    m->start();
    QTRY_VERIFY2_WITH_TIMEOUT(seconds() > 10.2 && !m->seeks.isPending(), qPrintable(QString::number(seconds())), 10000);
    for (double target : {18.0, 12.0, 16.0, 11.0, 17.0}) {
        m->requestSeek(m->markInUnits(), true);
        m->seek(m->startPosition() + fileTime(target - 1.0));
        m->seek(m->startPosition() + fileTime(target));
        // Until it has played on 0.3 s from the target, every position read
        // lies from the target on, never back at the mark in.
        QStringList seen;
        bool wrong = false;
        const bool playedOn = QTest::qWaitFor(
            [&] {
                const double at = seconds();
                seen << QString::number(at, 'f', 2);
                wrong = wrong || at < target - 0.05 || at > target + 1.0;
                return !m->seeks.isPending() && at > target + 0.3;
            },
            5000);
        QVERIFY2(playedOn && !wrong,
                 qPrintable(QStringLiteral("asked for %1 s, at: %2").arg(target).arg(seen.join(QLatin1Char(' ')))));
    }
    m->stop();
}

void tst_Playback::loopsOnStreamContainers_data()
{
    // MPEG-TS and MPEG-PS have no index: a seek lands on any packet. The
    // segment 5.5-6.5 s (5280 then 5720 Hz) lies inside a group of
    // pictures for every key-frame interval here.
    QTest::addColumn<QString>("file");
    const QStringList tones = TestMedia::steppedTones(12.0);
    const QStringList audio{QStringLiteral("-c:a"), QStringLiteral("mp2"), QStringLiteral("-b:a"),
                            QStringLiteral("192k"), QStringLiteral("-ac"), QStringLiteral("2")};
    for (const auto& [seconds, frames] : {std::pair<const char*, int>{"0.4", 10}, {"1", 25}, {"2", 50}, {"10", 250}}) {
        const QString gop = QString::number(frames);
        QTest::addRow("MPEG-TS, key frames every %s s", seconds) << media.make(
            QStringLiteral("keys%1.ts").arg(gop), TestMedia::testVideo(160, 120, 12.0) + tones,
            QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                        QStringLiteral("yuv420p"), QStringLiteral("-g"), gop, QStringLiteral("-keyint_min"), gop,
                        QStringLiteral("-sc_threshold"), QStringLiteral("0")}
                + audio);
        QTest::addRow("MPEG-PS, key frames every %s s", seconds) << media.make(
            QStringLiteral("keys%1.mpg").arg(gop), TestMedia::testVideo(160, 120, 12.0) + tones,
            QStringList{QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-g"), gop,
                        QStringLiteral("-sc_threshold"), QStringLiteral("0"), QStringLiteral("-f"),
                        QStringLiteral("mpeg")}
                + audio);
    }
}

void tst_Playback::loopsOnStreamContainers()
{
    QFETCH(QString, file);
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    auto m = newMedia();
    QVERIFY(m->open(file));
    const int64_t start = m->startPosition();
    m->setMarkOutAt(start + fileTime(6.5));
    m->setMarkInAt(start + fileTime(5.5));
    const double in = static_cast<double>(m->markIn()) / 1e6;
    QVector<double> shown;
    Media* raw = m.get();
    connect(raw, &Media::frameReady, this, [&](int id) { shown.append(raw->picture(id)->pts); });
    // Without the sound server only the pictures are looked at, unless it is required.
    if (testenvironment::isStrict())
        LENMOSS_REQUIRE(testenvironment::missingSound());
    const bool withSound = testenvironment::missingSound().isEmpty();
    m->setVolume(1.0, 1.0);
    QByteArray sound;
    if (withSound) {
        sound = SoundRecorder::recordPlaying(*m, 3300);
        QVERIFY2(!sound.isEmpty(), "nothing recorded");
    } else {
        m->start();
        QTest::qWait(3300);
        m->stop();
    }

    // Every round's pictures start at the mark in, not at the next key frame.
    QString pictures;
    for (double pts : shown)
        pictures += QStringLiteral(" %1").arg(pts - in, 0, 'f', 2);
    QVERIFY2(shown.size() > 40, qPrintable(pictures));
    int rounds = 1;
    QVERIFY2(qAbs(shown.first() - in) < 0.041, qPrintable(pictures));
    for (int i = 1; i < shown.size(); ++i) {
        if (shown[i] < shown[i - 1]) {
            ++rounds;
            QVERIFY2(qAbs(shown[i] - in) < 0.041, qPrintable(pictures));
            // The pictures of a round come from a seek that follows the
            // sound, the clock: on a busy machine the last few of a round
            // may come too late and be dropped, never a key-frame interval
            // (0.4 s at least here) of them.
            QVERIFY2(shown[i - 1] > in + 0.75, qPrintable(pictures));
        }
    }
    QVERIFY2(rounds >= 3, qPrintable(pictures));

    // The sound plays the whole segment each round, and nothing else.
    if (!withSound)
        return;
    QVector<int> runs;
    const QVector<int> heard = SoundRecorder::dominantFrequencies(sound, 0, 50, {4840, 5280, 5720, 6160});
    for (int f : heard) {
        if (f != 0 && (runs.isEmpty() || runs.last() != f))
            runs.append(f);
    }
    QString trace;
    for (int f : heard)
        trace += QLatin1Char(' ') + QString::number(f);
    QVERIFY2(runs.size() >= 5, qPrintable(trace));
    QVERIFY2(runs.count(4840) == 0 && runs.count(6160) == 0, qPrintable(trace));
    QVERIFY2(heard.count(5280) >= 25 && heard.count(5720) >= 25, qPrintable(trace));
}

LENMOSS_TEST_GUILESS_MAIN(tst_Playback)
void tst_Playback::soundThreadIsRealTimeWhereAllowed()
{
#ifndef Q_OS_LINUX
    QSKIP("scheduling policies are read from /proc");
#else
    // Where the kernel allows it (root, or RLIMIT_RTPRIO), the thread that
    // feeds the device runs round-robin while playing and normally after;
    // where it does not (and no RealtimeKit answers), playing goes on the
    // same and the log says why.
    rlimit limit{};
    const bool allowed = ::geteuid() == 0 || (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur >= 2);
    auto m = newMedia();
    QVERIFY(m->open(toneFile));
    m->start();
    QTRY_VERIFY2_WITH_TIMEOUT(m->logText().contains(QLatin1String("real-time priority")), qPrintable(m->logText()),
                              10000);
    const QVector<int> playing = policiesOfThreads(QStringLiteral("AudioDecodeThread"));
    QCOMPARE(playing.size(), 1);
    const bool granted = m->logText().contains(QLatin1String("real-time priority granted"));
    QVERIFY2(granted || !allowed, qPrintable(m->logText()));
    // The programs it might start do not inherit it.
    QCOMPARE(playing.first(), granted ? SCHED_RR | SCHED_RESET_ON_FORK : SCHED_OTHER);
    // The sound library's threads that carry the sound on to the server
    // (Qt's sink's among them) run as the thread that feeds them.
    if (granted && testenvironment::missingSound().isEmpty()) {
        QTRY_VERIFY2_WITH_TIMEOUT(m->logText().contains(QLatin1String("the output's real-time priority granted")),
                                  qPrintable(m->logText()), 10000);
        const QVector<int> carrying = policiesOfThreads(QStringLiteral("threaded-ml"));
        QVERIFY(!carrying.isEmpty());
        for (int policy : carrying)
            QCOMPARE(policy, SCHED_RR | SCHED_RESET_ON_FORK);
    }
    const qint64 before = m->currentPosition();
    QTRY_VERIFY2_WITH_TIMEOUT(m->currentPosition() > before, "plays on", 5000);
    m->stop();
    // Gone: stop() waits for the thread's work to end; the thread itself
    // leaves the process's list a moment after.
    QTRY_VERIFY2_WITH_TIMEOUT(policiesOfThreads(QStringLiteral("AudioDecodeThread")).isEmpty(),
                              "the sound thread outlived stop()", 2000);
#endif
}

#include "tst_playback.moc"
