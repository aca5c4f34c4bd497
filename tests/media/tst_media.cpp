/*
 * Exercises Media, the FFmpeg-backed player, against files that initTestCase generates once
 * through TestMedia from options in FFmpeg command-line form; later rows refer to these files by
 * name. Data-driven tests open the good files and check the chosen streams, the four picture slots
 * and the marks. They open the bad files and check the single error message and its kind. Damaged
 * and truncated variants, built in a data function from the generated files, go through marks,
 * seeks, speed changes and stop. Positions compare in the units of duration(), a thousand to each
 * durationUnits() step.
 */
#include "media.h"
#include "mediatime.h"
#include "testmain.h"

#include "testmedia.h"
#include "videodecodethread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

// Bytes that are the same in every run.
QByteArray garbage(int size, quint32 seed)
{
    // Each byte is the top eight bits of a 32-bit linear congruential step that wraps modulo 2^32,
    // so the same size and seed always give the same bytes and a failing row can be rebuilt
    // exactly.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// Returns at most size bytes from the start: fewer if the file is shorter, and an empty array if
// it cannot be opened. So head(tiny, 1 << 20) yields the whole file when it is under a mebibyte.
QByteArray head(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

} // namespace

class tst_Media : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void nearestPowerOfTwo_data();
    void nearestPowerOfTwo();
    void opensPlayableFiles_data();
    void opensPlayableFiles();
    void reportsBadFiles_data();
    void reportsBadFiles();
    void damagedFilesNeverCrash_data();
    void damagedFilesNeverCrash();
    void clampsMarks_data();
    void clampsMarks();
    void takesDurationFromContainer();
    void unusualNames_data();
    void unusualNames();
    void pictureSlotsOutOfRange();

private:
    // Each test owns its Media through unique_ptr, so it is destroyed at the end of the row even
    // when a failed check returns early. powerOfTwo asks for picture sizes rounded by
    // nearestPowerOfTwo, as the 720x480 row expecting 512x512 shows.
    static std::unique_ptr<Media> newMedia(bool powerOfTwo = false)
    {
        return std::make_unique<Media>(nullptr, powerOfTwo);
    }
    // Resolves a name inside TestMedia's folder; nothing checks that the file exists.
    QString file(const QString& name) const { return media.path(name); }

    TestMedia media;
};

void tst_Media::initTestCase()
{
    // These files must exist before any other test, since the later functions and data functions
    // only refer to them by name. Order matters here too: cover.png precedes cover.mp3, audio.mp3
    // precedes its oddly named copy, plain.wav precedes unknown.wav, and the whole MP4s precede
    // their truncated halves.
    QVERIFY(media.isValid());
    const QStringList h264{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                           QStringLiteral("yuv420p")};
    const QStringList aac{QStringLiteral("-c:a"), QStringLiteral("aac")};
    const QStringList mp3{QStringLiteral("-c:a"), QStringLiteral("libmp3lame")};
    // Combines a video source and a sine source as two inputs, so files made from it carry a
    // picture stream and a sound stream.
    const auto both = TestMedia::testVideo(320, 240) + TestMedia::sineAudio();
    const auto make = [this](const QString& name, const QStringList& in, const QStringList& options) {
        return !media.make(name, in, options).isEmpty();
    };

    // make returns the output path, or an empty string on failure; these first two print
    // lastError, so a missing encoder shows in the report.
    QVERIFY2(make(QStringLiteral("h264aac.mp4"), both, h264 + aac), qPrintable(media.lastError()));
    QVERIFY2(make(QStringLiteral("audio.mp3"), TestMedia::sineAudio(), mp3), qPrintable(media.lastError()));
    QVERIFY(make(QStringLiteral("video.mp4"), TestMedia::testVideo(320, 240), h264));
    QVERIFY(make(QStringLiteral("v720x480.mp4"), TestMedia::testVideo(720, 480), h264));
    QVERIFY(make(QStringLiteral("v640x360.mp4"), TestMedia::testVideo(640, 360), h264));
    QVERIFY(make(QStringLiteral("v642x360.mp4"), TestMedia::testVideo(642, 360), h264));
    // -output_ts_offset 10 shifts the time stamps ten seconds, giving the late-starting stream
    // that the mark and duration tests rely on.
    QVERIFY(make(QStringLiteral("offset.ts"), both,
                 h264 + QStringList{QStringLiteral("-c:a"), QStringLiteral("mp2"),
                                    QStringLiteral("-output_ts_offset"), QStringLiteral("10")}));
    // +faststart puts the MP4 index at the front. Its half copy below is expected to open, while
    // the half of the plain h264aac.mp4, whose index comes last, is refused.
    QVERIFY(make(QStringLiteral("fast.mp4"), both,
                 h264 + aac + QStringList{QStringLiteral("-movflags"), QStringLiteral("+faststart")}));

    const QString srt = media.write(QStringLiteral("subs.srt"),
                                    "1\n00:00:00,000 --> 00:00:00,900\nHello there\n");
    QVERIFY(!srt.isEmpty());
    // The subtitle file joins as a third input, and the three -map options keep video, sound and
    // subtitles in the Matroska output.
    QVERIFY(make(QStringLiteral("subs.mkv"),
                 both + QStringList{QStringLiteral("-i"), srt},
                 QStringList{QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"),
                             QStringLiteral("1"), QStringLiteral("-map"), QStringLiteral("2")}
                     + h264 + QStringList{QStringLiteral("-c:a"), QStringLiteral("libvorbis"),
                                          QStringLiteral("-c:s"), QStringLiteral("srt")}));
    // A music file with cover art: the picture is no video to play.
    QVERIFY(make(QStringLiteral("cover.png"), TestMedia::testVideo(64, 64, 0.04),
                 QStringList{QStringLiteral("-frames:v"), QStringLiteral("1")}));
    QVERIFY(make(QStringLiteral("cover.mp3"),
                 TestMedia::sineAudio() + QStringList{QStringLiteral("-i"), file(QStringLiteral("cover.png"))},
                 QStringList{QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"),
                             QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("png"),
                             QStringLiteral("-disposition:v"), QStringLiteral("attached_pic")}
                     + mp3));

    // The copy's result is not checked; a failure would show in opensPlayableFiles as a failed
    // open of the "odd characters" row.
    QFile::copy(file(QStringLiteral("audio.mp3")), file(QStringLiteral("with space ü 名字.mp3")));

    // A sound at 1 Hz (a damaged header says so): five minutes of it are
    // 300 samples.
    QVERIFY(make(QStringLiteral("one-hertz.flac"),
                 QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("aevalsrc=random(0)-0.5:s=1:d=300")},
                 QStringList{QStringLiteral("-c:a"), QStringLiteral("flac")}));

    // A zero-byte file for the "empty" refusal row.
    media.write(QStringLiteral("empty.mp4"), QByteArray());
    // A WAV whose format tag no decoder knows (0x1234).
    QVERIFY(make(QStringLiteral("plain.wav"), TestMedia::sineAudio(), {}));
    // The tag sits at bytes 20 and 21, after the "fmt " id and its four-byte size, only when that
    // chunk starts at byte 12. The size and "fmt " check confirms this before the two
    // little-endian bytes are overwritten.
    QFile plain(file(QStringLiteral("plain.wav")));
    QVERIFY(plain.open(QIODevice::ReadOnly));
    QByteArray unknown = plain.readAll();
    QVERIFY(unknown.size() > 44 && unknown.mid(12, 4) == "fmt ");
    unknown[20] = '\x34';
    unknown[21] = '\x12';
    media.write(QStringLiteral("unknown.wav"), unknown);
    // An ID3 tag with one text frame, and nothing after it.
    media.write(QStringLiteral("tagonly.mp3"),
                QByteArray("ID3\x04\x00\x00\x00\x00\x00\x17TIT2\x00\x00\x00\x0d\x00\x00\x03Lesson one.", 33));
    media.write(QStringLiteral("document.mp4"), QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"));
    media.write(QStringLiteral("text.mp4"), "Dear learner,\nthis is a transcript, not a video.\n");
    QFile whole(file(QStringLiteral("h264aac.mp4")));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    // Half of the plain MP4 keeps its leading bytes but loses the rest, which the "truncated,
    // index last" row expects to be refused as damaged.
    media.write(QStringLiteral("truncated.mp4"), whole.read(whole.size() / 2));
    QFile fast(file(QStringLiteral("fast.mp4")));
    QVERIFY(fast.open(QIODevice::ReadOnly));
    media.write(QStringLiteral("truncated-fast.mp4"), fast.read(fast.size() / 2));
}

void tst_Media::nearestPowerOfTwo_data()
{
    // Rounding goes to the nearer power of two, and a tie goes up. 3 lies one from 2 and one from
    // 4 and gives 4, and 384 lies 128 from both 256 and 512 and gives 512. 360 is nearer 256 than
    // 512, and 0 gives 1.
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("expected");
    const QList<QPair<int, int>> table{{0, 1},     {1, 1},      {2, 2},      {3, 4},      {5, 4},
                                       {6, 8},     {320, 256},  {360, 256},  {384, 512},  {480, 512},
                                       {576, 512}, {640, 512},  {720, 512},  {768, 1024}, {1080, 1024},
                                       {1280, 1024}, {1920, 2048}};
    // Each row is named by its input, so a failure reads as the n that broke.
    for (const auto& [n, expected] : table)
        QTest::addRow("%d", n) << n << expected;
}

void tst_Media::nearestPowerOfTwo()
{
    QFETCH(int, n);
    QFETCH(int, expected);
    QCOMPARE(Media::nearestPowerOfTwo(n), expected);
}

void tst_Media::opensPlayableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("powerOfTwo");
    QTest::addColumn<bool>("hasVideo");
    QTest::addColumn<bool>("hasAudio");
    QTest::addColumn<QSize>("pictureSize");

    QTest::newRow("h264+aac mp4") << "h264aac.mp4" << false << true << true << QSize(320, 240);
    QTest::newRow("mp3 only") << "audio.mp3" << false << false << true << QSize();
    // Cover art is stored as an attached picture, so this MP3 counts as sound only and gets no
    // picture slots.
    QTest::newRow("mp3 with cover art") << "cover.mp3" << false << false << true << QSize();
    QTest::newRow("video only") << "video.mp4" << false << true << false << QSize(320, 240);
    QTest::newRow("mkv with subtitles") << "subs.mkv" << false << true << true << QSize(320, 240);
    QTest::newRow("mpeg-ts") << "offset.ts" << false << true << true << QSize(320, 240);
    // With powerOfTwo, each side rounds on its own: 720 and 480 both round to 512, while 640
    // rounds to 512 and 360 to 256. Without it, 642x360 keeps its odd width.
    QTest::newRow("720x480 power of two") << "v720x480.mp4" << true << true << false << QSize(512, 512);
    QTest::newRow("640x360 power of two") << "v640x360.mp4" << true << true << false << QSize(512, 256);
    QTest::newRow("642x360 as it is") << "v642x360.mp4" << false << true << false << QSize(642, 360);
    QTest::newRow("odd characters") << "with space ü 名字.mp3" << false << false << true << QSize();
    // The truncated faststart file opens because its index survives in the first half.
    QTest::newRow("truncated, index first") << "truncated-fast.mp4" << false << true << true << QSize(320, 240);
}

void tst_Media::opensPlayableFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, powerOfTwo);
    QFETCH(bool, hasVideo);
    QFETCH(bool, hasAudio);
    QFETCH(QSize, pictureSize);

    auto m = newMedia(powerOfTwo);
    // The spies are attached before open, so signals emitted during open itself are counted.
    QSignalSpy errors(m.get(), &Media::error);
    QSignalSpy running(m.get(), &Media::running);
    QVERIFY(m->open(file(name)));
    QVERIFY2(errors.isEmpty(), errors.isEmpty() ? "" : qPrintable(errors.first().first().toString()));
    // A successful open reports running(false) exactly once and leaves the player stopped.
    QCOMPARE(running.count(), 1);
    QCOMPARE(running.first().first().toBool(), false);
    QVERIFY(m->isStopped());

    QCOMPARE(m->hasPictures(), hasVideo);
    QCOMPARE(m->audioStream != nullptr, hasAudio);
    QVERIFY(m->mainStream);
    // For audio-only files, the sound stream becomes the main stream, and no picture converter or
    // picture buffer is set up. With video, all four slots are allocated at the expected size.
    if (!hasVideo) {
        QCOMPARE(m->mainStream, m->audioStream);
        QCOMPARE(m->mainStreamIndex, m->audioStreamIndex);
        QVERIFY(!m->videoThread->hasConverter());
        QVERIFY(!m->picture(0)->allocated);
    } else {
        QVERIFY(m->videoThread->hasConverter());
        for (int i = 0; i < 4; ++i) {
            const VideoPicture* p = m->picture(i);
            QVERIFY(p->allocated);
            QCOMPARE(QSize(p->width, p->height), pictureSize);
            // Three bytes per pixel with no row padding: a 642-wide picture has a linesize of
            // 1926.
            QCOMPARE(p->frame()->linesize[0], pictureSize.width() * 3); // rows packed
        }
    }
    QCOMPARE(m->audioSampleRate() > 0, hasAudio);
    QCOMPARE(m->audioChannels() > 0, hasAudio);

    // The marks cover the whole file.
    QVERIFY(m->duration() > 0);
    // duration() is compared with markOut only for streams starting at 0; a late start such as
    // offset.ts is checked against endPosition alone.
    QCOMPARE(m->markIn(), m->startPosition());
    QCOMPARE(m->markOut(), m->endPosition());
    if (m->startPosition() == 0)
        QCOMPARE(m->markOut(), m->duration());
}

void tst_Media::reportsBadFiles_data()
{
    // The reason is compared without its final character, so the message may go on after it, as
    // with a decoder name in parentheses. The empty reason of the tag-only row checks just the
    // fixed prefix.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason"); // after "This file could not be opened: "
    QTest::addColumn<bool>("detail");    // FFmpeg's reason as the last line
    QTest::addColumn<mediaerrors::Kind>("kind");
    using mediaerrors::Kind;

    QTest::newRow("missing") << "no such.mp4" << "it does not exist." << true << Kind::NotFound;
    QTest::newRow("empty") << "empty.mp4" << "it is empty." << true << Kind::Damaged;
    QTest::newRow("text named .mp4")
        << "text.mp4" << "it is not a video or audio file Lenmoss can play (it looks like text)." << true
        << Kind::NotMedia;
    QTest::newRow("a PDF named .mp4")
        << "document.mp4" << "it is not a video or audio file Lenmoss can play (it looks like a PDF document)." << true
        << Kind::NotMedia;
    // The container is known by its first bytes: a media file cut short.
    QTest::newRow("truncated, index last")
        << "truncated.mp4" << "it is not a video or audio file Lenmoss can play, or it is damaged or incomplete."
        << true << Kind::Damaged;
    QTest::newRow("a folder") << "." << "it is a folder or a device, not a file." << false << Kind::NotMedia;
    QTest::newRow("subtitles only") << "subs.srt" << "it holds no sound and no picture." << false << Kind::NotMedia;
    QTest::newRow("an MP3 that is only its tag") << "tagonly.mp3" << "" << true << Kind::Damaged;
    QTest::newRow("a sound at 1 Hz")
        << "one-hertz.flac" << "its sound has a sample rate of 1 Hz, which no recording has." << false
        << Kind::Damaged;
    QTest::newRow("a sound format no decoder knows")
        << "unknown.wav" << "its sound is in a format Lenmoss cannot decode (none)." << false << Kind::NoDecoder;
}

void tst_Media::reportsBadFiles()
{
    QFETCH(QString, name);

    QFETCH(QString, reason);
    QFETCH(bool, detail);
    QFETCH(mediaerrors::Kind, kind);

    auto m = newMedia();
    QSignalSpy errors(m.get(), &Media::error);
    QSignalSpy running(m.get(), &Media::running);
    const QString path = file(name);
    // A refused open never reports running. It emits error once, with the message first and a Kind
    // second, and leaves no format context and a zero duration.
    QVERIFY(!m->open(path));
    QCOMPARE(running.count(), 0);
    // Every refusal is told, in plain words, naming the file.
    QCOMPARE(errors.count(), 1);
    const QString text = errors.first().first().toString();
    const QStringList lines = text.split(QLatin1Char('\n'));
    // "." names the folder itself, so the message is expected to show the full path rather than
    // the bare name.
    const QString shown = name == QLatin1String(".") ? path : name;
    QCOMPARE(lines.first(), QStringLiteral("Lenmoss could not play \u201c%1\u201d.").arg(shown));
    // The reason is expected on the third line of the message. The last line starts with "Details:
    // " only in rows whose detail column is true.
    QVERIFY2(lines.size() >= 3 && lines[2].startsWith(QStringLiteral("This file could not be opened: ")
                                                         + reason.left(reason.size() - 1)),
             qPrintable(text));
    QCOMPARE(lines.last().startsWith(QStringLiteral("Details: ")), detail);
    QCOMPARE(errors.first().at(1).value<mediaerrors::Kind>(), kind);
    QVERIFY2(!text.contains(QStringLiteral("parsing header")), qPrintable(text));
    QVERIFY(!m->formatContext());
    QCOMPARE(m->duration(), int64_t(0));
}

void tst_Media::damagedFilesNeverCrash_data()
{
    // Partly downloaded and damaged files: each either plays or is refused
    // with a message, never ends the program.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plays"); // enough of it is whole to be heard or seen
    // The AVI, WebM and tiny MP4 sources are used only by these rows and are made here; the paths
    // make returns are then read with head.
    const QString fast = file(QStringLiteral("fast.mp4"));
    const QString avi = media.make(QStringLiteral("whole.avi"), TestMedia::testVideo(320, 240) + TestMedia::sineAudio(),
                                   {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"),
                                    QStringLiteral("mp2")});
    const QString webm = media.make(QStringLiteral("whole.webm"), TestMedia::testVideo(320, 240) + TestMedia::sineAudio(),
                                    {QStringLiteral("-c:v"), QStringLiteral("libvpx"), QStringLiteral("-c:a"),
                                     QStringLiteral("libvorbis")});
    const QString tiny = media.make(QStringLiteral("tiny.mp4"), TestMedia::testVideo(1, 1, 0.2),
                                    {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                                     QStringLiteral("yuv444p")});
    const QString mp3 = file(QStringLiteral("audio.mp3"));
    const QString cover = file(QStringLiteral("cover.mp3"));
    // Each row writes its bytes under its own file name and stores the path write returns, so the
    // test opens it directly. plays defaults to false: such a row only has to open or be refused
    // without crashing.
    const auto add = [this](const char* row, const QString& name, const QByteArray& bytes, bool plays = false) {
        QTest::newRow(row) << media.write(name, bytes) << plays;
    };
    add("faststart MP4, first 4000 bytes", QStringLiteral("cut4000.mp4"), head(fast, 4000));
    add("faststart MP4, first 6000 bytes", QStringLiteral("cut6000.mp4"), head(fast, 6000));
    add("faststart MP4, first 1500 bytes", QStringLiteral("cut1500.mp4"), head(fast, 1500));
    // Each cut gets a 20000-byte garbage tail. The WebM seed is one higher than the AVI seed of
    // the same cut, so the two are not seeded alike, and only WebM kept to 12000 bytes is expected
    // to play.
    for (int cut : {2000, 6000, 12000}) {
        const QString n = QString::number(cut);
        add(qPrintable(QStringLiteral("AVI, %1 bytes and a garbage tail").arg(n)), QStringLiteral("tail%1.avi").arg(n),
            head(avi, cut) + garbage(20000, static_cast<quint32>(cut)));
        add(qPrintable(QStringLiteral("WebM, %1 bytes and a garbage tail").arg(n)), QStringLiteral("tail%1.webm").arg(n),
            head(webm, cut) + garbage(20000, static_cast<quint32>(cut) + 1), cut == 12000);
    }
    const QByteArray whole = head(tiny, 1 << 20);
    const int size = static_cast<int>(whole.size());
    // At each position, eight bytes are inverted, clipped at the end of the file, so size - 30
    // still flips a full eight. Only the row at byte 40 is not expected to play.
    for (int at : {40, 200, 400, 700, size / 2, size - 30}) {
        QByteArray flipped = whole;
        for (int i = at; i < qMin(at + 8, flipped.size()); ++i)
            flipped[i] = static_cast<char>(~flipped[i]);
        add(qPrintable(QStringLiteral("1x1 MP4, bytes %1 to %2 flipped").arg(at).arg(at + 7)),
            QStringLiteral("flip%1.mp4").arg(at), flipped, at != 40);
    }
    // Second halves turned to garbage, as a download cut short and padded.
    const QByteArray mkvWhole = head(media.make(QStringLiteral("whole.mkv"),
                                                TestMedia::testVideo(320, 240) + TestMedia::sineAudio(),
                                                {QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                                 QStringLiteral("-c:a"), QStringLiteral("aac")}),
                                     1 << 22);
    const QByteArray webmWhole = head(webm, 1 << 22);
    // Garbage replaces exactly the second half, so the length is kept: a 1001-byte file keeps 500
    // bytes and gets 501 of garbage.
    add("WebM, its second half garbage", QStringLiteral("half.webm"),
        webmWhole.left(webmWhole.size() / 2) + garbage(static_cast<int>(webmWhole.size() - webmWhole.size() / 2), 11));
    add("MKV, its second half garbage", QStringLiteral("half.mkv"),
        mkvWhole.left(mkvWhole.size() / 2) + garbage(static_cast<int>(mkvWhole.size() - mkvWhole.size() / 2), 12),
        true);
    // The middle third turns to zeros and the rest follows from 2 * (size / 3), keeping the
    // length. For 3001 bytes: 1000 kept, 1000 zeros, then the last 1001.
    add("MKV, zeros in the middle", QStringLiteral("zeros.mkv"),
        mkvWhole.left(mkvWhole.size() / 3) + QByteArray(static_cast<int>(mkvWhole.size() / 3), '\0')
            + mkvWhole.mid(2 * (mkvWhole.size() / 3)));
    // A stereo MP3 and a mono one joined: the channels change half way.
    const QByteArray mono = head(media.make(QStringLiteral("mono.mp3"), TestMedia::sineAudio(1.0, 22050),
                                            {QStringLiteral("-ac"), QStringLiteral("1")}),
                                 1 << 20);
    const QByteArray stereo = head(media.make(QStringLiteral("stereo.mp3"), TestMedia::sineAudio(1.0, 44100),
                                              {QStringLiteral("-ac"), QStringLiteral("2")}),
                                   1 << 20);
    add("stereo MP3 and mono MP3 joined", QStringLiteral("joined.mp3"), stereo + mono + stereo, true);
    add("MP3, only its tag", QStringLiteral("tagonly.mp3"), {});
    // Its header promises a second, its bytes hold two thirds of one, and a
    // jump by the header's bit rate lands at their end: it plays from the
    // start, then has nothing left to play.
    add("MP3, first 700 bytes", QStringLiteral("cut.mp3"), head(mp3, 700));
    add("MP3 with cover art and a garbage tail", QStringLiteral("covertail.mp3"),
        head(cover, 3000) + garbage(5000, 7), true);

    // A longer sweep (tools/sanitize.sh asks for one under the sanitizers):
    // LENMOSS_DAMAGE_ROUNDS more files of each kind, garbage from a random
    // place on and a few random bytes flipped, seeded by the round.
    const int rounds = qEnvironmentVariableIntValue("LENMOSS_DAMAGE_ROUNDS");
    const QList<std::pair<const char*, QByteArray>> kinds{{"webm", webmWhole}, {"mkv", mkvWhole}, {"mp4", whole},
                                                          {"mp3", stereo + mono}};
    // With LENMOSS_DAMAGE_ROUNDS unset or not a number, rounds is 0 and this loop adds no rows.
    for (int round = 0; round < rounds; ++round) {
        for (const auto& [suffix, bytes] : kinds) {
            // Seeded by round and file size, so each kind in each round gets its own reproducible
            // cut point, tail and flips.
            QRandomGenerator random(static_cast<quint32>(round * 7919 + bytes.size()));
            // from lies in [0, size), so at least the last byte turns to garbage. The four
            // single-bit flips that follow may land anywhere, kept part included.
            const int from = random.bounded(static_cast<int>(bytes.size()));
            QByteArray damaged = bytes.left(from) + garbage(static_cast<int>(bytes.size()) - from, random.generate());
            for (int flip = 0; flip < 4; ++flip) {
                const int at = random.bounded(static_cast<int>(damaged.size()));
                damaged[at] = static_cast<char>(damaged[at] ^ (1 << random.bounded(8)));
            }
            const QString name = QStringLiteral("round%1.%2").arg(round).arg(QLatin1String(suffix));
            // The tag contains ", round ", which the test function looks for to tell sweep rows
            // apart.
            QTest::newRow(qPrintable(QStringLiteral("%1, round %2: garbage from byte %3").arg(QLatin1String(suffix)).arg(round).arg(from)))
                << media.write(name, damaged) << false;
        }
    }
}

void tst_Media::damagedFilesNeverCrash()
{
    QFETCH(QString, name);
    QFETCH(bool, plays);
    QVERIFY(!name.isEmpty());
    auto m = newMedia();
    QSignalSpy errors(m.get(), &Media::error);
    // A refusal must come as one error carrying the "could not be opened" wording, and that alone
    // passes the row.
    if (!m->open(name)) {
        QCOMPARE(errors.count(), 1);
        QVERIFY2(errors.first().first().toString().contains(QStringLiteral("could not be opened")),
                 qPrintable(errors.first().first().toString()));
        return;
    }
    // What opens also goes through what a learner does: a loop, a jump, a
    // slower speed, a jump back, stop, and it is let go. A file with enough
    // left whole plays on after each (its position moves); the others get
    // the commands one straight after another.
    const int64_t first = m->startPosition();
    // Positions are taken from the first time stamp, and the length is at least 1, so a file
    // reporting no span still gets distinct-looking marks and seeks.
    const int64_t length = std::max<int64_t>(1, m->endPosition() - first);
    QString stalled; // after which command a file that plays did not
    // Files of the longer sweep play if they can for up to a second after
    // each command, so that the engine's threads work through their damage.
    const bool swept = QString::fromLatin1(QTest::currentDataTag()).contains(QLatin1String(", round "));
    // Playing: the place moves, or pictures keep coming (a segment of one
    // picture that decodes shows it again each round at the same place).
    QSignalSpy pictures(m.get(), &Media::frameReady);
    // Rows expected to play wait up to five seconds, and only until the first stall is recorded,
    // so one stuck file costs one wait. Other rows get no wait at all, and sweep rows wait up to a
    // second with the outcome ignored.
    const auto playsOn = [&](const QString& after) {
        const int64_t at = m->currentPosition();
        pictures.clear();
        // More than one frame since the clear counts as playing even when the position holds
        // still.
        const auto moved = [&] { return m->currentPosition() != at || pictures.size() > 1; };
        if (swept)
            static_cast<void>(QTest::qWaitFor(moved, 1000)); // it may not play at all
        else if (plays && stalled.isEmpty() && !QTest::qWaitFor(moved, 5000))
            stalled = QStringLiteral("not playing 5 s after %1 (at %2)").arg(after).arg(at);
    };
    // Trace with start 0 and end 1000000: mark out at 600000 and mark in at 200000, a seek to
    // 400000, then a seek back to 100000, which lies below mark in.
    m->setMarkOutAt(first + length * 6 / 10);
    m->setMarkInAt(first + length * 2 / 10);
    m->start();
    playsOn(QStringLiteral("the start"));
    m->seek(first + length * 4 / 10);
    m->setSpeed(0.7);
    playsOn(QStringLiteral("a jump at 0.7x"));
    m->seek(first + length / 10);
    m->setSpeed(1.0);
    playsOn(QStringLiteral("a jump back at 1.0x"));
    m->stop();
    QVERIFY(m->isStopped());
    // The Media is destroyed before the stall verdict, so the teardown of a damaged file runs in
    // every row that opened.
    m.reset();
    QVERIFY2(stalled.isEmpty(), qPrintable(stalled));
}

void tst_Media::clampsMarks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("inSeconds");  // -1: pass 0 (whole file)
    QTest::addColumn<double>("outSeconds");
    QTest::addColumn<QString>("expectIn");  // "start", "end" or seconds
    QTest::addColumn<QString>("expectOut");

    // Rows trace the clamping. An in mark at 50 s lies past the end and becomes the end, as does
    // out. An out mark below in rises to in, and an out mark past the end drops to the end.
    QTest::newRow("whole file") << "h264aac.mp4" << -1.0 << -1.0 << "start" << "end";
    QTest::newRow("inside") << "h264aac.mp4" << 0.2 << 0.6 << "0.2" << "0.6";
    QTest::newRow("in beyond the end") << "h264aac.mp4" << 50.0 << -1.0 << "end" << "end";
    QTest::newRow("out below in") << "audio.mp3" << 0.5 << 0.25 << "0.5" << "0.5";
    QTest::newRow("out beyond the end") << "audio.mp3" << 0.5 << 99.0 << "0.5" << "end";
    // A stream starting ten seconds in: the marks lie between its first
    // and its last time stamp, not below its length.
    QTest::newRow("in before a late start") << "offset.ts" << 0.5 << -1.0 << "start" << "end";
    // offset.ts starts near ten seconds, so asking for the whole file gives its own start and end,
    // and 11.6 to 12.1 lie inside the stream and are kept.
    QTest::newRow("late start, whole file") << "offset.ts" << -1.0 << -1.0 << "start" << "end";
    QTest::newRow("late start, inside") << "offset.ts" << 11.6 << 12.1 << "11.6" << "12.1";
}

void tst_Media::clampsMarks()
{
    QFETCH(QString, name);
    QFETCH(double, inSeconds);
    QFETCH(double, outSeconds);
    QFETCH(QString, expectIn);
    QFETCH(QString, expectOut);

    // The ends of the recording from a first open of the same file.
    auto probe = newMedia();
    // A separate probe Media supplies the file's own ends, since a stream's first time stamp is
    // not known in advance.
    QVERIFY(probe->open(file(name)));
    const auto expected = [&](const QString& what) {
        return what == QLatin1String("start")      ? probe->startPosition()
               : what == QLatin1String("end")      ? probe->endPosition()
                                                   : fileTime(what.toDouble());
    };

    auto m = newMedia();
    // Seconds become positions through fileTime; 0 for either mark asks for that end of the whole
    // file.
    QVERIFY(m->open(file(name), inSeconds < 0 ? 0 : fileTime(inSeconds), outSeconds < 0 ? 0 : fileTime(outSeconds)));
    QCOMPARE(m->markIn(), expected(expectIn));
    QCOMPARE(m->markOut(), expected(expectOut));
    // Whatever was asked, start ≤ in ≤ out ≤ end must hold after open.
    QVERIFY(m->startPosition() <= m->markIn());
    QVERIFY(m->markIn() <= m->markOut());
    QVERIFY(m->markOut() <= m->endPosition());
}

void tst_Media::takesDurationFromContainer()
{
    // Matroska keeps the length in the segment, not in the streams.
    auto m = newMedia();
    QVERIFY(m->open(file(QStringLiteral("subs.mkv"))));
    // The stream's duration is unset and its time base is milliseconds, so the length must come
    // from the container's duration in AV_TIME_BASE units. About 1.0 s gives durationUnits 1000
    // and duration 1000000, inside the 0.9 to 1.1 s window.
    QCOMPARE(m->mainStream->duration, AV_NOPTS_VALUE);
    const AVRational tb = m->mainStream->time_base;
    QCOMPARE(tb.num, 1);
    QCOMPARE(tb.den, 1000);
    const double seconds = static_cast<double>(m->formatContext()->duration) / AV_TIME_BASE;
    QCOMPARE(m->durationUnits(), static_cast<int64_t>(seconds * 1000));
    QCOMPARE(m->duration(), m->durationUnits() * 1000);
    QVERIFY(m->duration() >= 900000 && m->duration() <= 1100000);

    // The stream starting ten seconds in keeps its start as the mark in.
    auto ts = newMedia();
    QVERIFY(ts->open(file(QStringLiteral("offset.ts"))));
    // 10000000 in duration units is ten seconds, the offset given when offset.ts was made.
    QVERIFY(ts->startPosition() >= 10000000);
    QCOMPARE(ts->markIn(), ts->startPosition());
}

void tst_Media::unusualNames_data()
{
    // Files made for the case: an audio-only copy and a video copy.
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("open");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<bool>("expectVideo");

    // The literal name wins: "100%41.mp3" is a file of its own.
    QTest::newRow("percent, literal") << "100%41.mp3" << "100A.mp3" << "100%41.mp3" << false << false;
    // Only the decoded form exists: it is opened.
    QTest::newRow("percent, decoded") << "" << "B.mp4" << "%42.mp4" << false << true;
    // A name that reads like a protocol is a file name all the same.
    QTest::newRow("protocol-like") << "concat:v.mp4" << "v.mp4" << "concat:v.mp4" << true << false;
}

void tst_Media::unusualNames()
{
    QFETCH(QString, audio);
    QFETCH(QString, video);
    QFETCH(QString, open);
    QFETCH(bool, relative);
    QFETCH(bool, expectVideo);

    // "%41" decodes to "A" and "%42" to "B". With both "100%41.mp3" (sound) and "100A.mp3" (video)
    // present, the literal name must open the sound. With only "B.mp4" present, "%42.mp4" must
    // open that video. "concat:v.mp4" is the sound copy and must open without video.
    if (!audio.isEmpty())
        QVERIFY(QFile::copy(file(QStringLiteral("audio.mp3")), file(audio)));
    QVERIFY(QFile::copy(file(QStringLiteral("video.mp4")), file(video)));

    // The working directory is restored before the open is checked, so a failed check does not
    // leave later tests inside the fixture folder.
    const QString previous = QDir::currentPath();
    // Entering the fixture folder lets the protocol-like name be passed bare, as a relative path.
    if (relative)
        QVERIFY(QDir::setCurrent(media.path(QString())));
    auto m = newMedia();
    const bool opened = m->open(relative ? open : file(open));
    QDir::setCurrent(previous);
    QVERIFY(opened);
    QCOMPARE(m->hasPictures(), expectVideo);
}

void tst_Media::pictureSlotsOutOfRange()
{
    auto m = newMedia();
    // Slots 0 to 3 exist even before any open; indexes outside that range give null.
    QVERIFY(m->picture(3));
    QVERIFY(!m->picture(4));
    QVERIFY(!m->picture(-1));
}

LENMOSS_TEST_GUILESS_MAIN(tst_Media)
#include "tst_media.moc"
