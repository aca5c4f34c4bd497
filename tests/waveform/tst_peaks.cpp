/*
 * Checks the waveform peak reader against audio files that TestMedia generates at test time from
 * ffmpeg lavfi sources, whose loud, soft and silent stretches are known in advance. Synchronous
 * checks call readPeaks through the read helper and query the result in microseconds. range()
 * gives the lowest and highest level between two times, on a scale where full scale is 127. The
 * asynchronous checks drive a PeakFinder and record its found, failed and progressed signals with
 * QSignalSpy; found's third argument tells whether the outline came from the cache file.
 * initTestCase must run first, switching QStandardPaths to its test locations before anything is
 * read.
 */
#include "peaks.h"
#include "testmain.h"

#include "testmedia.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using waveform::Peaks;

// The outline of the sound: where the loud and the quiet parts are, at
// every zoom; a file cut short; the cache; a file without sound; the peaks
// handed over while they are read.
class tst_Peaks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void loudAndQuietWhereTheyAre_data();
    void loudAndQuietWhereTheyAre();
    void aFileCutShort_data();
    void aFileCutShort();
    void cachedAndFoundAgain();
    void noSound();
    void handedOverWhileRead();

private:
    static Peaks read(const QString& file);
    TestMedia media;
};

namespace {

// Silence, 0.8 of full scale from 1 s to 2 s, silence, 0.3 from 3 s to
// 4.5 s, silence to 6 s.
const QString shape = QStringLiteral(
    "aevalsrc='(0.8*between(t,1,2)+0.3*between(t,3,4.5))*sin(2*PI*440*t)':s=%1:d=6");

} // namespace

// Reads synchronously with a stop flag that is never set, so the read always runs to the end. The
// error text is dropped; each test judges by the returned Peaks alone.
Peaks tst_Peaks::read(const QString& file)
{
    std::atomic<bool> never{false};
    QString error;
    return waveform::readPeaks(file, never, nullptr, &error);
}

void tst_Peaks::initTestCase()
{
    // Must come before any test makes or reads a file, so that standard paths resolve to Qt's test
    // locations.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(media.isValid());
}

void tst_Peaks::loudAndQuietWhereTheyAre_data()
{
    QTest::addColumn<QString>("file");
    // Lossless rows allow 5 ms of blur; the lossy coders (MP3, AAC, Opus) allow 30 ms.
    QTest::addColumn<int>("edgeMs"); // how sharp the edges may be blurred by the coder
    const auto make = [this](const QString& name, int rate, const QStringList& options) {
        return media.make(name, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), shape.arg(rate)},
                          options);
    };
    // Stereo with the sound in the right channel only: every channel counts.
    QTest::newRow("WAV, 16-bit stereo")
        << media.make(QStringLiteral("shape.wav"),
                      {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("aevalsrc='0|(0.8*between(t,1,2)+0.3*between(t,3,4.5))*sin(2*PI*440*t)':s=48000:d=6")},
                      {})
        << 5;
    QTest::newRow("FLAC, 44.1 kHz mono") << make(QStringLiteral("shape.flac"), 44100, {}) << 5;
    // pcm_u8 stores unsigned 8-bit samples, so silence sits at the middle of the range rather than
    // at zero.
    QTest::newRow("WAV, 8-bit") << make(QStringLiteral("shape8.wav"), 22050, {QStringLiteral("-c:a"), QStringLiteral("pcm_u8")}) << 5;
    QTest::newRow("MP3") << make(QStringLiteral("shape.mp3"), 44100, {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}) << 30;
    QTest::newRow("AAC in M4A") << make(QStringLiteral("shape.m4a"), 48000, {QStringLiteral("-c:a"), QStringLiteral("aac")}) << 30;
    QTest::newRow("Opus") << make(QStringLiteral("shape.opus"), 48000, {QStringLiteral("-c:a"), QStringLiteral("libopus")}) << 30;
}

void tst_Peaks::loudAndQuietWhereTheyAre()
{
    QFETCH(QString, file);
    QFETCH(int, edgeMs);
    // media.make returns an empty path when generation fails, and lastError then says why.
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    const Peaks peaks = read(file);
    // 30000 µs is 30 ms; a coder may shift the first sample by its padding, in either direction.
    QVERIFY2(qAbs(peaks.start) < 30000, qPrintable(QString::number(peaks.start))); // a coder's padding at most
    // The source lasts 6 s, so the end must fall within 60 ms of 6000000 µs.
    QVERIFY2(qAbs(peaks.end() - 6000000) < 60000, qPrintable(QString::number(peaks.end())));
    const auto at = [&](double from, double to) { return peaks.range(int64_t(from * 1e6), int64_t(to * 1e6)); };
    // With full scale at 127: loud = int(101.6) = 101 and soft = int(38.1) = 38, each compared
    // within ±4.
    const int loud = int(0.8 * 127);
    const int soft = int(0.3 * 127);
    // From one bucket to the whole second: the same outline.
    for (const double width : {0.005, 0.02, 0.1, 0.5}) {
        const double margin = edgeMs / 1000.0;
        // The window is centred on 1.5 s, the middle of the 1 s to 2 s loud stretch. Both the top
        // (about +101) and the bottom (about −101) must be there, because the sine swings both
        // ways.
        const auto in = at(1.5 - width / 2, 1.5 + width / 2);
        QVERIFY2(qAbs(in.second - loud) <= 4 && qAbs(in.first + loud) <= 4,
                 qPrintable(QStringLiteral("%1: %2 %3").arg(width).arg(in.first).arg(in.second)));
        const auto softly = at(3.75 - width / 2, 3.75 + width / 2);
        QVERIFY2(qAbs(softly.second - soft) <= 4 && qAbs(softly.first + soft) <= 4,
                 qPrintable(QStringLiteral("%1: %2 %3").arg(width).arg(softly.first).arg(softly.second)));
        // 0.5, 2.5 and 5.25 s each lie inside a silent stretch, far from any edge even at the
        // widest window.
        for (const double quiet : {0.5, 2.5, 5.25}) {
            const auto silent = at(std::max(0.0, quiet - width / 2), quiet + width / 2);
            QVERIFY2(silent.second <= 2 && silent.first >= -2,
                     qPrintable(QStringLiteral("%1 at %2: %3 %4").arg(width).arg(quiet).arg(silent.first).arg(silent.second)));
        }
        // The edges where they are, within what the coder blurs.
        QVERIFY(at(1.0 - margin - 0.005, 1.0 - margin).second <= 2);
        // Each edge probe is a 5 ms window placed just past the coder's margin. For a lossless
        // row, the first probe looks at 1.005–1.010 s and needs at least 101 − 40 = 61.
        QVERIFY(at(1.0 + margin, 1.0 + margin + 0.005).second >= loud - 40);
        QVERIFY(at(2.0 - margin - 0.005, 2.0 - margin).second >= loud - 40);
        QVERIFY(at(2.0 + margin, 2.0 + margin + 0.005).second <= 2);
    }
}

void tst_Peaks::aFileCutShort_data()
{
    QTest::addColumn<QString>("file");
    const QStringList tone{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=300:sample_rate=44100:duration=4")};
    // Four seconds of ffmpeg's default sine, which has an amplitude of 1/8.
    QTest::newRow("WAV") << media.make(QStringLiteral("cut.wav"), tone, {});
    QTest::newRow("MP3") << media.make(QStringLiteral("cut.mp3"), tone, {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")});
}

void tst_Peaks::aFileCutShort()
{
    // Half the file is gone: the outline ends where the sound does.
    QFETCH(QString, file);
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    QFile cut(file);
    // Truncating to half the bytes leaves roughly the first 2 s of sound; a WAV header still
    // declares 4 s.
    QVERIFY(cut.resize(cut.size() / 2));
    const Peaks peaks = read(file);
    // The end must land within 80 ms of 2 s, not at the 4 s the container may claim.
    QVERIFY2(qAbs(peaks.end() - 2000000) < 80000, qPrintable(QString::number(peaks.end())));
    // 127/8 ≈ 15, so a high above 10 means the last 100 ms still carries the tone.
    QVERIFY(peaks.range(peaks.end() - 100000, peaks.end()).second > 10); // sound to the last (the tone is at 1/8)
}

void tst_Peaks::cachedAndFoundAgain()
{
    const QString file = media.make(QStringLiteral("cached.flac"),
                                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), shape.arg(16000)}, {});
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    // Removing any earlier cache forces the first find() to decode the file.
    QFile::remove(waveform::cacheFile(file));
    waveform::PeakFinder finder;
    QSignalSpy found(&finder, &waveform::PeakFinder::found);
    finder.find(file);
    // find() must return before the outline is emitted, so the spy is still empty here.
    QVERIFY(found.isEmpty()); // the caller never waits
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 1, 10000);
    // The third argument is false for an outline read from the media itself.
    QCOMPARE(found.last().at(2).toBool(), false);
    const Peaks first = found.last().at(1).value<Peaks>();
    QVERIFY(QFileInfo::exists(waveform::cacheFile(file)));

    // Again: from the cache, before find() returns, the same outline.
    finder.find(file);
    // No waiting here: the cached outline must be emitted within find() itself.
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.last().at(2).toBool(), true);
    const Peaks again = found.last().at(1).value<Peaks>();
    // A cache round trip must reproduce start and every low and high byte exactly.
    QCOMPARE(again.start, first.start);
    QCOMPARE(again.lows, first.lows);
    QCOMPARE(again.highs, first.highs);

    // A damaged cache is read anew; so is a file changed since.
    QFile cache(waveform::cacheFile(file));
    QVERIFY(cache.open(QIODevice::ReadWrite));
    // Six bytes are overwritten at offset 100 so that the cache no longer matches what was
    // written.
    cache.seek(100);
    cache.write("damage");
    cache.close();
    finder.find(file);
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 3, 10000);
    QCOMPARE(found.last().at(2).toBool(), false);
    QFile changed(file);
    QVERIFY(changed.open(QIODevice::ReadWrite));
    // Only the modification time changes, not the bytes. That alone must make the finder decode
    // the file again instead of using the cache.
    QVERIFY(changed.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    changed.close();
    finder.find(file);
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 4, 10000);
    QCOMPARE(found.last().at(2).toBool(), false);
}

void tst_Peaks::noSound()
{
    // An H.264 video with no audio stream.
    const QString file = media.make(QStringLiteral("picture.mp4"), TestMedia::testVideo(64, 48, 1.0),
                                    {QStringLiteral("-c:v"), QStringLiteral("libx264")});
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    waveform::PeakFinder finder;
    QSignalSpy failed(&finder, &waveform::PeakFinder::failed);
    finder.find(file);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    // failed's second argument carries a message, which must not be empty.
    QVERIFY(!failed.first().at(1).toString().isEmpty());
    std::atomic<bool> never{false};
    QString error;
    // 2000 bytes of 0x01 named .mp3 must give zero buckets and an error, not an empty success.
    QCOMPARE(waveform::readPeaks(media.write(QStringLiteral("junk.mp3"), QByteArray(2000, '\x01')), never, nullptr, &error)
                 .buckets(),
             0);
    QVERIFY(!error.isEmpty());
}

void tst_Peaks::handedOverWhileRead()
{
    // Ten minutes: the outline grows in steps before it is done.
    const QString file = media.make(QStringLiteral("long.flac"),
                                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("sine=frequency=200:sample_rate=8000:duration=600")},
                                    {});
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    QFile::remove(waveform::cacheFile(file));
    waveform::PeakFinder finder;
    QSignalSpy progressed(&finder, &waveform::PeakFinder::progressed);
    QSignalSpy found(&finder, &waveform::PeakFinder::found);
    finder.find(file);
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 1, 30000);
    // The long file must yield at least three partial outlines before the final one.
    QVERIFY(progressed.size() >= 3);
    int before = 0;
    for (const QList<QVariant>& step : progressed) {
        const int buckets = step.at(1).value<Peaks>().buckets();
        // Each partial outline must be strictly longer than the one before it.
        QVERIFY(buckets > before);
        before = buckets;
    }
    // 600 s × 200 buckets per second = 120000.
    QCOMPARE(found.first().at(1).value<Peaks>().buckets(), 600 * 200);
}

LENMOSS_TEST_GUILESS_MAIN(tst_Peaks)
#include "tst_peaks.moc"
