/*
 * Tests the drill's subtitle readers end to end on files written into a TestMedia scratch area:
 * sidecar files in SRT, WebVTT, ASS and SSA, and streams muxed into MKV and MP4 through
 * media.make. Data functions build the bytes or the media and hand paths to the test functions.
 * Those call drill::readSubtitleFile, readEmbeddedSubtitles, findSubtitles, sidecarFiles or
 * plainCueText and compare cues, error and notice, with times in microseconds. Slots run in
 * declaration order, and sidecarOrder copies inside.mp4, which readsEveryFormat_data makes, so
 * that order matters.
 */
#include "subtitles.h"
#include "testmain.h"

#include "testmedia.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTest>

using drill::Cue;

// Cues read from subtitle files beside the media and from streams inside
// it, with FFmpeg's own readers: their times to the millisecond, their
// texts without markup; which file is taken when several are there; and
// files that are no subtitles at all.
class tst_Subtitles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readsEveryFormat_data();
    void readsEveryFormat();
    void plainText_data();
    void plainText();
    void sidecarOrder();
    void badFiles_data();
    void badFiles();
    void webVttAsWebPlayersWriteIt_data();
    void webVttAsWebPlayersWriteIt();
    void textAsWritten_data();
    void textAsWritten();
    void filesAsToolsWriteThem_data();
    void filesAsToolsWriteThem();
    void embeddedTextKeepsItsLetters();

private:
    // Forwards to TestMedia, so data functions and test functions share one scratch directory.
    QString write(const QString& name, const QByteArray& bytes) { return media.write(name, bytes); }

    // Holds the scratch directory and makes the media for the whole run; every slot shares its
    // state.
    TestMedia media;
    QString tones;
};

namespace {

// Four cues: markup, two lines, a comma in the text, an empty one left out
// by the drill later (here it is simply read).
const QByteArray srt = "1\n00:00:00,500 --> 00:00:01,200\n<i>The first</i> sentence.\n\n"
                       "2\n00:00:01,600 --> 00:00:02,400\nTwo lines\nmake one.\n\n"
                       "3\n00:00:02,900 --> 00:00:03,300\nYes, a comma.\n\n"
                       "4\n00:00:03,500 --> 00:00:03,900\n<b><font color=\"red\">Last</font></b>\n\n";

// The same four cues in WebVTT; one carries a cue setting after its times that must not leak into
// the text.
const QByteArray vtt = "WEBVTT\n\n00:00:00.500 --> 00:00:01.200\n<i>The first</i> sentence.\n\n"
                       "00:00:01.600 --> 00:00:02.400\nTwo lines\nmake one.\n\n"
                       "00:00:02.900 --> 00:00:03.300 align:start\nYes, a comma.\n\n"
                       "00:00:03.500 --> 00:00:03.900\n<b>Last</b>\n\n";

// The same four cues as ASS events, with override blocks, a \N break and a position tag instead of
// HTML markup.
const QByteArray ass =
    "[Script Info]\nScriptType: v4.00+\nPlayResX: 384\nPlayResY: 288\n\n"
    "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
    "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
    "MarginL, MarginR, MarginV, Encoding\nStyle: Default,Arial,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,"
    "0,2,10,10,10,0\n\n"
    "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:00.50,0:00:01.20,Default,,0,0,0,,{\\i1}The first{\\i0} sentence.\n"
    "Dialogue: 0,0:00:01.60,0:00:02.40,Default,,0,0,0,,Two lines\\Nmake one.\n"
    "Dialogue: 0,0:00:02.90,0:00:03.30,Default,,0,0,0,,{\\pos(10,20)\\c&H0000FF&}Yes, a comma.\n"
    "Dialogue: 0,0:00:03.50,0:00:03.90,Default,,0,0,0,,{\\b1}Last\n";

// What every row of readsEveryFormat must yield: times in microseconds (500000 for 00:00:00,500),
// markup gone, and a line break read as a space.
const QVector<Cue> expected{{500000, 1200000, QStringLiteral("The first sentence.")},
                            {1600000, 2400000, QStringLiteral("Two lines make one.")},
                            {2900000, 3300000, QStringLiteral("Yes, a comma.")},
                            {3500000, 3900000, QStringLiteral("Last")}};

} // namespace

void tst_Subtitles::initTestCase()
{
    // Stops the run early when the media helper cannot work, rather than failing every row.
    QVERIFY(media.isValid());
    // Four seconds of sine at 48 kHz. An empty path from make means it failed, and lastError says
    // why.
    tones = media.make(QStringLiteral("tones.wav"), TestMedia::sineAudio(4.0, 48000), {});
    QVERIFY2(!tones.isEmpty(), qPrintable(media.lastError()));
}

void tst_Subtitles::readsEveryFormat_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("inside");
    // Kept as a path because the embedded rows below feed it to ffmpeg as a second input.
    const QString srtFile = write(QStringLiteral("cues.srt"), srt);
    QTest::newRow("SRT") << srtFile << false;
    QTest::newRow("WebVTT") << write(QStringLiteral("cues.vtt"), vtt) << false;
    QTest::newRow("ASS") << write(QStringLiteral("cues.ass"), ass) << false;
    // A leading byte order mark and CR LF line ends must leave the times and texts as in expected.
    QTest::newRow("SRT with a byte order mark and CR LF")
        << write(QStringLiteral("crlf.srt"), "\xEF\xBB\xBF" + QByteArray(srt).replace("\n", "\r\n")) << false;
    const QStringList withCues{QStringLiteral("-i"), srtFile};
    // PCM: a coded sound's encoder delay moves the whole file's timeline a
    // little, the cues with it (their times are the media's own then).
    const QStringList pcm{QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")};
    // The SRT's cues become an srt stream in Matroska, beside PCM audio.
    QTest::newRow("inside MKV") << media.make(QStringLiteral("inside.mkv"), TestMedia::sineAudio(4.0, 48000) + withCues,
                                              pcm + QStringList{QStringLiteral("-c:s"), QStringLiteral("srt")})
                                << true;
    QTest::newRow("inside MKV, as ASS")
        << media.make(QStringLiteral("inside-ass.mkv"),
                      TestMedia::sineAudio(4.0, 48000) + QStringList{QStringLiteral("-i"), write(QStringLiteral("in.ass"), ass)},
                      pcm + QStringList{QStringLiteral("-c:s"), QStringLiteral("ass")})
        << true;
    // MP4 carries the text as mov_text, and the audio here is AAC rather than PCM.
    QTest::newRow("inside MP4") << media.make(QStringLiteral("inside.mp4"), TestMedia::sineAudio(4.0, 48000) + withCues,
                                              {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-c:s"),
                                               QStringLiteral("mov_text")})
                                << true;
}

void tst_Subtitles::readsEveryFormat()
{
    QFETCH(QString, file);
    QFETCH(bool, inside);
    // An empty path means make failed in the data function; the failure is reported here, in its
    // own row.
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    // inside picks the reader: the stream in the container, or the file read as text.
    const drill::Subtitles read = inside ? drill::readEmbeddedSubtitles(file) : drill::readSubtitleFile(file);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    // Files read directly report fromStart; streams inside media do not.
    QCOMPARE(read.fromStart, !inside);
    // Counts must match first, so the loop's index is valid for both.
    QCOMPARE(read.cues.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(read.cues[i].text, expected[i].text);
        // Within a millisecond (the MP4 stream counts in its own units).
        QVERIFY2(qAbs(read.cues[i].start - expected[i].start) <= 1000, qPrintable(QString::number(read.cues[i].start)));
        QVERIFY2(qAbs(read.cues[i].end - expected[i].end) <= 1000, qPrintable(QString::number(read.cues[i].end)));
    }
}

void tst_Subtitles::plainText_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("text");
    // Each event has eight comma-separated fields before the text. Only commas after the eighth
    // belong to the text, as the comma row checks.
    QTest::newRow("override blocks") << "0,0,Default,,0,0,0,,{\\an8}{\\fad(200,200)}Hello {\\i1}there{\\i0}"
                                     << "Hello there";
    // \N, \n and \h each become a single space.
    QTest::newRow("line breaks and hard spaces") << "0,0,Default,,0,0,0,,one\\Ntwo\\nthree\\hfour"
                                                 << "one two three four";
    QTest::newRow("HTML left in the text") << "0,0,Default,,0,0,0,,<u>under</u> <font size=\"3\">lined</font>"
                                           << "under lined";
    QTest::newRow("commas in the text") << "0,0,Default,,0,0,0,,Well, well, well." << "Well, well, well.";
    // Non-Latin text and its full-width comma pass through unchanged once the tags are gone.
    QTest::newRow("another script") << "0,0,Default,,0,0,0,,{\\b1}你好，世界{\\b0}" << "你好，世界";
    // A drawing between {\p1} and {\p0} loses only its tags; the drawing commands stay as text.
    QTest::newRow("only markup") << "0,0,Default,,0,0,0,,{\\p1}m 0 0 l 10 0{\\p0}" << "m 0 0 l 10 0";
}

void tst_Subtitles::plainText()
{
    QFETCH(QString, event);
    QFETCH(QString, text);
    QCOMPARE(drill::plainCueText(event), text);
}

void tst_Subtitles::sidecarOrder()
{
    // lesson.mp4 with lesson.en.srt and lesson.vtt: the exact name first,
    // SRT before VTT, a language-named file after them; another lesson's
    // file never.
    QDir dir(media.path(QStringLiteral("order")));
    // mkpath(".") creates the order directory itself.
    QVERIFY(dir.mkpath(QStringLiteral(".")));
    const QString lesson = dir.filePath(QStringLiteral("lesson.mp4"));
    // inside.mp4 exists only because readsEveryFormat_data made it earlier in the run.
    QVERIFY(QFile::copy(media.path(QStringLiteral("inside.mp4")), lesson));
    // A temporary QFile opened for writing creates an empty file and closes it at the end of the
    // statement.
    QFile(dir.filePath(QStringLiteral("lesson.en.srt"))).open(QIODevice::WriteOnly);
    // lessons.srt shares the lesson's stem only as a prefix, so it must not be listed.
    QFile(dir.filePath(QStringLiteral("lessons.srt"))).open(QIODevice::WriteOnly);
    // With only those two files present, the language-named one is the sole match.
    QCOMPARE(drill::sidecarFiles(lesson), QStringList{dir.filePath(QStringLiteral("lesson.en.srt"))});
    QFile vttFile(dir.filePath(QStringLiteral("lesson.vtt")));
    QVERIFY(vttFile.open(QIODevice::WriteOnly));
    vttFile.write(vtt);
    vttFile.close();
    // The exact-name SRT is added now, and it is empty.
    QFile(dir.filePath(QStringLiteral("lesson.srt"))).open(QIODevice::WriteOnly);
    QCOMPARE(drill::sidecarFiles(lesson),
             (QStringList{dir.filePath(QStringLiteral("lesson.srt")), dir.filePath(QStringLiteral("lesson.vtt")),
                          dir.filePath(QStringLiteral("lesson.en.srt"))}));
    // The empty lesson.srt holds nothing: the VTT beside it is taken.
    const drill::Subtitles found = drill::findSubtitles(lesson);
    // source names the file the cues came from.
    QCOMPARE(found.source, dir.filePath(QStringLiteral("lesson.vtt")));
    QCOMPARE(found.cues.size(), 4);
    // Without any file beside it, the stream inside.
    for (const QString& name : dir.entryList({QStringLiteral("*.srt"), QStringLiteral("*.vtt")}, QDir::Files))
        QVERIFY(dir.remove(name));
    const drill::Subtitles inside = drill::findSubtitles(lesson);
    QCOMPARE(inside.source, lesson);
    // The stream's times are the media's own, so fromStart is false, as in readsEveryFormat.
    QVERIFY(!inside.fromStart);
    QCOMPARE(inside.cues.size(), 4);
}

void tst_Subtitles::badFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("cues");
    QTest::addColumn<QString>("firstText");
    QTest::addColumn<bool>("reason"); // a message for the learner
    QTest::newRow("empty") << QByteArray() << 0 << QString() << true;
    // 21 MiB of newlines must still give no cues and a reason.
    QTest::newRow("huge") << QByteArray(21 * 1024 * 1024, '\n') << 0 << QString() << true;
    // Fifteen bytes with NULs among them, repeated 200 times to 3000 bytes.
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe\x00garbage\x00", 15).repeated(200) << 0 << QString()
                            << true;
    // A cue ending before it starts is dropped, and with nothing left the file gets a reason.
    QTest::newRow("times backwards") << QByteArray("1\n00:00:05,000 --> 00:00:01,000\nBackwards\n\n") << 0
                                     << QString() << true;
    // srt is cut just before "make": cue 1 stays whole and cue 2 keeps only its first line, so two
    // cues and no error.
    QTest::newRow("cut in the middle") << srt.left(srt.indexOf("make")) << 2 << QStringLiteral("The first sentence.")
                                       << false;
    // Bytes that are not UTF-8 must still be read, as Café crème, without an error.
    QTest::newRow("Latin-1 text") << QByteArray("1\n00:00:00,500 --> 00:00:01,000\nCaf\xe9 cr\xe8me\n\n") << 1
                                  << QStringLiteral("Café crème") << false;
}

void tst_Subtitles::badFiles()
{
    // Never a crash or a hang: the cues that can be read, else a reason.
    QFETCH(QByteArray, bytes);
    QFETCH(int, cues);
    QFETCH(QString, firstText);
    QFETCH(bool, reason);
    const drill::Subtitles read = drill::readSubtitleFile(write(QStringLiteral("bad.srt"), bytes));
    QCOMPARE(read.cues.size(), cues);
    // firstText is checked only when cues are expected, because the rows without cues carry a null
    // string.
    if (cues > 0)
        QCOMPARE(read.cues.first().text, firstText);
    // reason says whether error must be set; the cut row and the Latin-1 row must read with no
    // error.
    QCOMPARE(!read.error.isEmpty(), reason);
}

void tst_Subtitles::webVttAsWebPlayersWriteIt_data()
{
    // Captions saved from web players and caption editors: the blocks the
    // format allows before and between cues, cue names and settings, tags.
    // Each file holds the same three cues.
    QTest::addColumn<QByteArray>("head");  // after the line "WEBVTT"
    QTest::addColumn<QByteArray>("first"); // the first cue's lines
    // The cue most rows put first: 0.5 s to 0.9 s.
    const QByteArray plain = "00:00:00.500 --> 00:00:00.900\nOne loud.\n";
    QTest::newRow("a STYLE block") << QByteArray("\nSTYLE\n::cue {\n  color: yellow;\n}\n\n") << plain;
    QTest::newRow("a REGION block") << QByteArray("\nREGION\nid:fred\nwidth:40%\nlines:3\n\n") << plain;
    QTest::newRow("a NOTE over lines") << QByteArray("\nNOTE made by hand,\nchecked twice\n\n") << plain;
    QTest::newRow("all of them, with a header line")
        << QByteArray("Kind: captions\nLanguage: en\n\nSTYLE\n::cue(.loud) { font-weight: bold }\n\nREGION\nid:r1\n\n"
                      "NOTE\nthe end\n\n")
        << plain;
    // The head is a single blank line here; what varies is the first cue, with an identifier line
    // and settings after the times.
    QTest::newRow("a cue name and settings")
        << QByteArray("\n") << QByteArray("intro-1\n00:00:00.500 --> 00:00:00.900 align:start position:10% line:0\nOne loud.\n");
    // The voice tag, class tag and inline timestamp must all go, leaving "One loud.".
    QTest::newRow("voice and class tags, an inline time")
        << QByteArray("\n") << QByteArray("00:00:00.500 --> 00:00:00.900\n<v Roger>One <c.loud>lo<00:00:00.700>ud</c>.</v>\n");
    // mm:ss.ttt without hours must read the same as 00:00:00.500.
    QTest::newRow("minutes without hours") << QByteArray("\n") << QByteArray("00:00.500 --> 00:00.900\nOne loud.\n");
}

void tst_Subtitles::webVttAsWebPlayersWriteIt()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, first);
    // After the varying part come a named second cue and a NOTE before the third cue, whose em
    // dash must survive unchanged.
    const QByteArray bytes = "WEBVTT\n" + head + first + "\nsecond\n00:00:01.200 --> 00:00:01.600\nTwo.\n\n"
                             "NOTE between\n\n00:00:01.700 --> 00:00:02.100\nThree \u2014 at last.\n";
    const drill::Subtitles read = drill::readSubtitleFile(write(QStringLiteral("captions.vtt"), bytes));
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.cues.size(), 3);
    // The expected times in microseconds, so 0.5 s is 500000.
    const int64_t times[3][2] = {{500000, 900000}, {1200000, 1600000}, {1700000, 2100000}};
    const QStringList texts{QStringLiteral("One loud."), QStringLiteral("Two."), QStringLiteral("Three \u2014 at last.")};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(read.cues[i].start, times[i][0]);
        QCOMPARE(read.cues[i].end, times[i][1]);
        QCOMPARE(read.cues[i].text, texts[i]);
    }
}

void tst_Subtitles::textAsWritten_data()
{
    // Each cue's text exact, whatever a stray byte elsewhere; said when the
    // file was not clean UTF-8.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("noticed");
    // Builds a numbered SRT block from n s to n.8 s. The seconds are built with a single digit, so
    // n must stay below 10.
    const auto cue = [](int n, const QByteArray& text) {
        return QByteArray::number(n) + "\n00:00:0" + QByteArray::number(n) + ",000 --> 00:00:0"
               + QByteArray::number(n) + ",800\n" + text + "\n\n";
    };
    const QString bridge = QStringLiteral("It\u2019s over there \u2014 by the old bridge.");
    const QByteArray bridgeUtf8 = bridge.toUtf8();
    // Clean UTF-8 gives no notice.
    QTest::newRow("clean UTF-8") << cue(1, bridgeUtf8) + cue(2, "Two.") << QStringList{bridge, QStringLiteral("Two.")}
                                 << false;
    // The NUL is dropped from that cue alone, and the file is noticed as not clean.
    QTest::newRow("a NUL byte in one cue")
        << cue(1, "One.") + cue(2, QByteArray("Tw\0o.", 5)) + cue(3, "Three.")
        << QStringList{QStringLiteral("One."), QStringLiteral("Two."), QStringLiteral("Three.")} << true;
    // One Latin-1 byte sits in otherwise UTF-8 text; only that cue is decoded differently, and the
    // UTF-8 cues around it stay whole.
    QTest::newRow("one stray byte in a UTF-8 file")
        << cue(1, bridgeUtf8) + cue(2, "Caf\xe9 au lait.") + cue(3, bridgeUtf8)
        << QStringList{bridge, QStringLiteral("Caf\u00e9 au lait."), bridge} << true;
    // The whole file is in a Windows code page that leaves one of its bytes undefined; the
    // expected texts show how each byte must come out.
    QTest::newRow("Windows-1252 with a byte it leaves undefined")
        << cue(1, "\x93Quoted\x94 \x81 na\xefve") + cue(2, "Two.")
        << QStringList{QStringLiteral("\u201cQuoted\u201d \u0081 na\u00efve"), QStringLiteral("Two.")} << true;
    // Builds UTF-16 by hand from the decoded text, one QChar code unit at a time, after the byte
    // order mark for each byte order.
    const QByteArray srt = cue(1, bridgeUtf8) + cue(2, "Two.");
    const QString text = QString::fromUtf8(srt);
    QByteArray le("\xff\xfe");
    QByteArray be("\xfe\xff");
    for (const QChar c : text) {
        // Little-endian puts the low byte first; big-endian puts the high byte first.
        le += static_cast<char>(c.unicode() & 0xff);
        le += static_cast<char>(c.unicode() >> 8);
        be += static_cast<char>(c.unicode() >> 8);
        be += static_cast<char>(c.unicode() & 0xff);
    }
    // UTF-16 with a byte order mark declares its own encoding, so no notice is expected.
    QTest::newRow("UTF-16 LE with a byte order mark") << le << QStringList{bridge, QStringLiteral("Two.")} << false;
    QTest::newRow("UTF-16 BE with a byte order mark") << be << QStringList{bridge, QStringLiteral("Two.")} << false;
}

void tst_Subtitles::textAsWritten()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, texts);
    QFETCH(bool, noticed);
    const drill::Subtitles read = drill::readSubtitleFile(write(QStringLiteral("written.srt"), bytes));
    QStringList found;
    for (const drill::Cue& cue : read.cues)
        found << cue.text;
    // The texts are compared in order before error and notice, so a failure shows what was
    // actually read.
    QCOMPARE(found, texts);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    // error stays empty in every row; only notice flags bytes that were not clean.
    QCOMPARE(!read.notice.isEmpty(), noticed);
    if (noticed)
        QVERIFY2(read.notice.contains(QStringLiteral("written.srt")), qPrintable(read.notice));
}

namespace {

// "start end text", the times in milliseconds: a whole cue in one line of a
// failure message.
QStringList described(const QVector<Cue>& cues)
{
    QStringList lines;
    for (const Cue& cue : cues)
        lines << QStringLiteral("%1 %2 %3").arg(cue.start / 1000).arg(cue.end / 1000).arg(cue.text);
    return lines;
}

QByteArray encoded(const QByteArray& utf8, QStringConverter::Encoding encoding, bool bom)
{
    // WriteBom puts the chosen encoding's byte order mark first; Default leaves it out.
    QStringEncoder encode(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    // Decodes the UTF-8 input, then encodes it again in the requested form.
    return encode(QString::fromUtf8(utf8));
}

} // namespace

void tst_Subtitles::filesAsToolsWriteThem_data()
{
    // Files as editors, converters and web players save them, not as we
    // would: the encodings Windows tools pick, Windows line ends, the
    // optional parts of each format. Every cue's times and text exact.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("cues");
    const QString bridge = QStringLiteral("It\u2019s over there \u2014 by the old bridge.");
    const QString cafe = QStringLiteral("Caf\u00e9 cr\u00e8me, s\u2019il vous pla\u00eet.");
    // The three cues every row must yield, in the form described prints: start in ms, end in ms,
    // text.
    const QStringList three{QStringLiteral("1500 3250 ") + bridge, QStringLiteral("4000 5500 ") + cafe,
                            QStringLiteral("6000 7000 Two lines make one.")};
    const QByteArray srt = "1\n00:00:01,500 --> 00:00:03,250\n" + bridge.toUtf8() + "\n\n2\n00:00:04,000 --> 00:00:05,500\n"
                           + cafe.toUtf8() + "\n\n3\n00:00:06,000 --> 00:00:07,000\nTwo lines\nmake one.\n\n";
    // The same bytes with CR LF line ends.
    const QByteArray crlf = QByteArray(srt).replace("\n", "\r\n");

    QTest::newRow("SRT, UTF-8 without a byte order mark") << "a.srt" << srt << three;
    QTest::newRow("SRT, UTF-8 with a byte order mark, CR LF (Notepad's UTF-8)")
        << "a.srt" << "\xEF\xBB\xBF" + crlf << three;
    QTest::newRow("SRT, UTF-16 LE with a byte order mark, CR LF (Notepad's Unicode)")
        << "a.srt" << encoded(crlf, QStringConverter::Utf16LE, true) << three;
    QTest::newRow("SRT, UTF-16 BE with a byte order mark")
        << "a.srt" << encoded(srt, QStringConverter::Utf16BE, true) << three;
    // Without a byte order mark, the reader must recognise UTF-16 from the bytes alone, in either
    // byte order.
    QTest::newRow("SRT, UTF-16 LE without a byte order mark")
        << "a.srt" << encoded(crlf, QStringConverter::Utf16LE, false) << three;
    QTest::newRow("SRT, UTF-16 BE without a byte order mark")
        << "a.srt" << encoded(srt, QStringConverter::Utf16BE, false) << three;
    // The same three cues in a Windows code page, with the bytes written by hand.
    QTest::newRow("SRT, Windows-1252, CR LF")
        << "a.srt"
        << QByteArray("1\r\n00:00:01,500 --> 00:00:03,250\r\nIt\x92s over there \x97 by the old bridge.\r\n\r\n"
                      "2\r\n00:00:04,000 --> 00:00:05,500\r\nCaf\xe9 cr\xe8me, s\x92il vous pla\xeet.\r\n\r\n"
                      "3\r\n00:00:06,000 --> 00:00:07,000\r\nTwo lines\r\nmake one.\r\n")
        << three;
    // An index line with trailing spaces, dots as decimal marks, coordinates after the times, ASS
    // and HTML tags, runs of blank lines, and no line end after the last cue.
    QTest::newRow("SRT, dots for commas, positions, tags, loose blank lines")
        << "a.srt"
        << "1  \n00:00:01.500 --> 00:00:03.250 X1:100 X2:600 Y1:420 Y2:470\n{\\an8}<font color=\"#ffff00\">"
               + bridge.toUtf8() + "</font>\n\n\n\n2\n00:00:04.000 --> 00:00:05.500  \n<i>" + cafe.toUtf8()
               + "</i>\n\n3\n00:00:06,000 --> 00:00:07,000\n<b>Two lines</b>\n{\\i1}make one.{\\i0}"
        << three;
    // A title after WEBVTT, a timestamp-map header that must leave the times as written, a STYLE
    // block and a NOTE, a voice with a class, an hours-less time, and an inline timestamp.
    QTest::newRow("WebVTT, byte order mark, CR LF, HLS header, style and notes")
        << "a.vtt"
        << QByteArray("\xEF\xBB\xBFWEBVTT - saved captions\r\nX-TIMESTAMP-MAP=MPEGTS:900000,LOCAL:00:00:00.000\r\n\r\n"
                      "STYLE\r\n::cue { color: #fff }\r\n\r\nNOTE\r\nchecked\r\n\r\n1\r\n"
                      "00:00:01.500 --> 00:00:03.250 line:85%\r\n<v.first Ann>")
               + bridge.toUtf8() + "</v>\r\n\r\n00:04.000 --> 00:05.500\r\n<c.yellow>" + cafe.toUtf8()
               + "</c>\r\n\r\n00:00:06.000 --> 00:00:07.000\r\nTwo <00:00:06.500>lines\r\nmake one.\r\n"
        << three;
    QTest::newRow("WebVTT, UTF-16 LE with a byte order mark")
        << "a.vtt"
        << encoded("WEBVTT\n\n00:00:01.500 --> 00:00:03.250\n" + bridge.toUtf8() + "\n\n00:00:04.000 --> 00:00:05.500\n"
                       + cafe.toUtf8() + "\n\n00:00:06.000 --> 00:00:07.000\nTwo lines\nmake one.\n",
                   QStringConverter::Utf16LE, true)
        << three;
    const QByteArray assHead =
        "[Script Info]\n; Script generated by Aegisub 3.2.2\n; http://www.aegisub.org/\nTitle: Lesson\n"
        "ScriptType: v4.00+\nWrapStyle: 0\nPlayResX: 1920\nPlayResY: 1080\nScaledBorderAndShadow: yes\n\n"
        "[Aegisub Project Garbage]\nLast Style Storage: Default\nActive Line: 3\n\n"
        "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
        "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
        "MarginL, MarginR, MarginV, Encoding\n"
        "Style: Default,Arial,48,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,2,2,10,10,10,1\n\n"
        "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
    // Comment lines must be skipped. The Dialogue lines are out of start order, with the 6 s cue
    // before the 4 s one, and three expects them sorted by start.
    const QByteArray assEvents =
        "Comment: 0,0:00:00.00,0:00:01.00,Default,,0,0,0,,a translator's note, never shown\n"
        "Dialogue: 0,0:00:01.50,0:00:03.25,Default,Ann,0,0,0,,{\\pos(960,900)\\fad(150,150)}" + bridge.toUtf8() + "\n"
        "Comment: 0,0:00:03.30,0:00:03.90,Default,,0,0,0,,{TODO: check the timing}\n"
        "Dialogue: 0,0:00:06.00,0:00:07.00,Default,,0,0,0,,Two lines\\Nmake one.\n"
        "Dialogue: 0,0:00:04.00,0:00:05.50,Default,,0,0,0,,{\\i1}" + cafe.toUtf8() + "{\\i0}\n";
    QTest::newRow("ASS from Aegisub: comments, its own section, events out of order")
        << "a.ass" << assHead + assEvents << three;
    // The same ASS as UTF-16 LE with CR LF and a byte order mark.
    QTest::newRow("ASS, UTF-16 LE with a byte order mark, CR LF")
        << "a.ass" << encoded(QByteArray(assHead + assEvents).replace("\n", "\r\n"), QStringConverter::Utf16LE, true)
        << three;
    // Written by the tools themselves: iconv's UTF-16 (a byte order mark,
    // then the machine's order) and FFmpeg's own WebVTT and ASS writers.
    const QString source = write(QStringLiteral("source.srt"), crlf);
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
                                          QStringLiteral("UTF-16"), source});
    // Waits up to 10 s. If iconv is missing or fails, the row gets bytes holding no cues, so the
    // failure shows in that row instead of stopping the data function.
    const bool converted = iconv.waitForFinished(10000) && iconv.exitCode() == 0;
    QTest::newRow("SRT through iconv -t UTF-16")
        << "a.srt" << (converted ? iconv.readAllStandardOutput() : QByteArray("iconv failed")) << three;
    for (const char* kind : {"vtt", "ass"}) {
        // Only the output name differs between the two runs, .vtt or .ass; source.srt is the input
        // and no codec options are given.
        const QString made = media.make(QStringLiteral("by-ffmpeg.") + QLatin1String(kind), {QStringLiteral("-i"), source}, {});
        QFile file(made);
        // If ffmpeg fails, the row carries bytes holding no cues, as with iconv.
        QTest::addRow("SRT made %s by ffmpeg", kind)
            << QStringLiteral("a.") + QLatin1String(kind)
            << (!made.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("ffmpeg failed")) << three;
    }
    // SSA v4: the first event field is Marked=0 rather than a layer, and the margins are written
    // with four digits.
    QTest::newRow("SSA v4 with Marked")
        << "a.ssa"
        << "[Script Info]\nScriptType: v4.00\n\n[V4 Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, "
           "SecondaryColour, TertiaryColour, BackColour, Bold, Italic, BorderStyle, Outline, Shadow, Alignment, "
           "MarginL, MarginR, MarginV, AlphaLevel, Encoding\nStyle: Default,Arial,20,16777215,65535,65535,-2147483640,"
           "-1,0,1,3,0,2,30,30,30,0,0\n\n[Events]\nFormat: Marked, Start, End, Style, Name, MarginL, MarginR, "
           "MarginV, Effect, Text\nDialogue: Marked=0,0:00:01.50,0:00:03.25,Default,,0000,0000,0000,,"
               + bridge.toUtf8() + "\nDialogue: Marked=0,0:00:04.00,0:00:05.50,Default,,0000,0000,0000,," + cafe.toUtf8()
               + "\nDialogue: Marked=0,0:00:06.00,0:00:07.00,Default,,0000,0000,0000,,Two lines\\Nmake one.\n"
        << three;
}

void tst_Subtitles::filesAsToolsWriteThem()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, cues);
    // The file is written under the row's name, whose extension differs per format.
    const drill::Subtitles read = drill::readSubtitleFile(write(name, bytes));
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    // Compared as text lines, so a failure prints every cue's times and text together.
    QCOMPARE(described(read.cues), cues);
}

void tst_Subtitles::embeddedTextKeepsItsLetters()
{
    // Cues inside a film are UTF-8 by the container's rules and come out
    // letter for letter (decoded as another encoding once more, every
    // non-ASCII letter would be two or three).
    const QString bridge = QStringLiteral("It\u2019s over there \u2014 by the old bridge.");
    // The second cue is written as raw UTF-8 bytes, and the file ends without a blank line.
    const QString file = write(QStringLiteral("letters.srt"),
                               "1\n00:00:01,500 --> 00:00:03,250\n" + bridge.toUtf8() + "\n\n2\n00:00:04,000 --> "
                               "00:00:05,500\nCaf\xc3\xa9 \xe4\xbd\xa0\xe5\xa5\xbd\n");
    // MKV takes the cues as an srt stream and MP4 as mov_text, both beside six seconds of AAC
    // audio.
    for (const QString& container : {QStringLiteral("mkv"), QStringLiteral("mp4")}) {
        const QString film = media.make(
            QStringLiteral("letters.") + container, TestMedia::sineAudio(6.0, 48000) + QStringList{QStringLiteral("-i"), file},
            {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-c:s"),
             container == QLatin1String("mkv") ? QStringLiteral("srt") : QStringLiteral("mov_text")});
        // An empty path means make could not build the film.
        QVERIFY2(!film.isEmpty(), qPrintable(media.lastError()));
        const drill::Subtitles read = drill::readEmbeddedSubtitles(film);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QStringList texts;
        for (const Cue& cue : read.cues)
            texts << cue.text;
        QCOMPARE(texts, (QStringList{bridge, QStringLiteral("Caf\u00e9 \u4f60\u597d")}));
    }
}

LENMOSS_TEST_GUILESS_MAIN(tst_Subtitles)
#include "tst_subtitles.moc"
