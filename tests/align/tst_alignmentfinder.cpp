#include "alignmentfinder.h"
#include "safefile.h"
#include "subtitles.h"
#include "testmain.h"
#include "testmedia.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTest>

using align::Alignment;

// What is kept of an alignment and what is made of it: the cache (read
// back whole; damaged, see tst_backgroundjob), the subtitle file other players
// read, and the transcripts it starts from, in any encoding or none.
class tst_AlignmentFinder : public QObject
{
    Q_OBJECT
private slots:
    void cacheReadBack();
    void anOlderCacheIsAlignedAgain();
    void subtitlesOtherPlayersRead();
    void transcripts_data();
    void transcripts();
    void aJobGivenUpSaysNothing();

private:
    TestMedia media;
};

namespace {

Alignment sample()
{
    Alignment alignment;
    align::TimedSentence first{QStringLiteral("It\u2019s over there \u2014 by the old bridge."), true, 1500000, 3250000,
                               {}, 0.93};
    first.words = {{QStringLiteral("it's"), 1500000, 1700000}, {QStringLiteral("over"), 1700000, 2000000}};
    alignment.sentences << first;
    alignment.sentences << align::TimedSentence{QStringLiteral("Never said."), false, 0, 0, {}, 0.0};
    alignment.sentences << align::TimedSentence{QStringLiteral("Caf\u00e9 at 3.5 km, 你好."), true, 4000000, 5500000, {}, 0.4};
    alignment.differences << QStringLiteral("The transcript and the recording differ near sentence 2: more.");
    return alignment;
}

QString described(const Alignment& alignment)
{
    QStringList lines;
    for (const align::TimedSentence& s : alignment.sentences) {
        lines << QStringLiteral("%1 %2 %3 %4 %5").arg(s.found).arg(s.start).arg(s.end).arg(s.confidence).arg(s.text);
        for (const align::TimedWord& w : s.words)
            lines << QStringLiteral("  %1 %2 %3").arg(w.start).arg(w.end).arg(w.text);
    }
    return (lines + alignment.differences).join(QLatin1Char('\n'));
}

} // namespace

void tst_AlignmentFinder::cacheReadBack()
{
    const std::optional<Alignment> back = align::fromCacheBytes(align::cacheBytes(sample()));
    QVERIFY(back);
    QCOMPARE(described(*back), described(sample()));
}

void tst_AlignmentFinder::anOlderCacheIsAlignedAgain()
{
    // (Damaged caches of every kind: tst_backgroundjob.) A cache whose sum
    // is wrong, and one the aligner before wrote (no confidence).
    QVERIFY(!align::fromCacheBytes("alignment 2\nsum 0\n"));
    QByteArray before = "alignment 1\nS 1 1500000 3250000\tIt is over there.\n";
    before += "sum " + QByteArray::number(storage::checksum(before), 16) + '\n';
    QVERIFY(!align::fromCacheBytes(before));
}

void tst_AlignmentFinder::subtitlesOtherPlayersRead()
{
    // Written as SRT from the file's start (the recording's own starts at
    // 1 s here), read back by the same readers the drill uses: each found
    // sentence a cue, times to the millisecond, the text whole.
    const Alignment alignment = sample();
    const QString file = media.write(QStringLiteral("aligned.srt"), align::srtText(alignment, 1000000));
    const drill::Subtitles read = drill::readSubtitleFile(file);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.cues.size(), 2);
    QCOMPARE(read.cues[0].start, 500000);
    QCOMPARE(read.cues[0].end, 2250000);
    QCOMPARE(read.cues[0].text, alignment.sentences[0].text);
    QCOMPARE(read.cues[1].start, 3000000);
    QCOMPARE(read.cues[1].text, alignment.sentences[2].text);
}

void tst_AlignmentFinder::transcripts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // empty: refused
    const QString bridge = QStringLiteral("It\u2019s over there \u2014 by the old bridge.");
    QTest::newRow("UTF-8") << bridge.toUtf8() << bridge;
    QTest::newRow("UTF-8 with a byte order mark") << "\xEF\xBB\xBF" + bridge.toUtf8() << bridge;
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16 with a byte order mark") << QByteArray(utf16(bridge)) << bridge;
    QTest::newRow("Windows-1252's letters and quotes") << QByteArray("\x93" "Caf\xe9 cr\xe8me,\x94 she said \x96 it\x92s late.")
                                                       << QStringLiteral("\u201cCaf\u00e9 cr\u00e8me,\u201d she said \u2013 it\u2019s late.");
    QStringEncoder bare(QStringConverter::Utf16LE);
    QTest::newRow("UTF-16 without a byte order mark") << QByteArray(bare(bridge)) << bridge;
    QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\x01\x00\x00\x00", 10).repeated(100) << QString();
    QTest::newRow("larger than a transcript") << QByteArray(3 * 1024 * 1024, 'a') << QString();
}

void tst_AlignmentFinder::transcripts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const std::optional<QString> read = align::readTranscript(media.write(QStringLiteral("transcript.txt"), bytes));
    QCOMPARE(read.has_value(), !text.isEmpty());
    if (read)
        QCOMPARE(*read, text);
    QVERIFY(!align::readTranscript(media.path(QStringLiteral("missing.txt"))));
}

void tst_AlignmentFinder::aJobGivenUpSaysNothing()
{
    // Given up for another recording (the learner opened the next one),
    // the first alignment is let go where it is: whatever it still finds
    // or fails to find is never said, and the second is said once.
    const QString first = media.make(QStringLiteral("first.wav"), TestMedia::sineAudio(2.0), {});
    const QString second = media.make(QStringLiteral("second.wav"), TestMedia::steppedTones(20.0), {});
    QVERIFY2(!first.isEmpty() && !second.isEmpty(), qPrintable(media.lastError()));
    const QString text = QStringLiteral("Good morning everyone. Today we talk about the weather.");
    QFile::remove(align::AlignmentFinder::cacheFile(first, text));
    QFile::remove(align::AlignmentFinder::cacheFile(second, text));
    QStringList said;
    align::AlignmentFinder finder;
    connect(&finder, &align::AlignmentFinder::found, this,
            [&said](const QString& path, const Alignment&) { said << QFileInfo(path).fileName(); });
    connect(&finder, &align::AlignmentFinder::failed, this,
            [&said](const QString& path, const QString&) { said << QFileInfo(path).fileName(); });
    finder.find(first, text);
    QVERIFY(finder.isRunning());
    QElapsedTimer cancelling;
    cancelling.start();
    finder.cancel();
    qInfo("cancel() returned after %lld ms", cancelling.elapsed());
    QVERIFY(!finder.isRunning());
    finder.find(second, text);
    QTRY_VERIFY2_WITH_TIMEOUT(!said.isEmpty(), "the second alignment said nothing within a minute", 60000);
    // The first job ended: everything it posted before came and went.
    QTRY_VERIFY2_WITH_TIMEOUT(finder.jobsLeaving() == 0, "the job given up did not end within a minute", 60000);
    QCOMPARE(said, QStringList{QStringLiteral("second.wav")});
}

LENMOSS_TEST_GUILESS_MAIN(tst_AlignmentFinder)
#include "tst_alignmentfinder.moc"
