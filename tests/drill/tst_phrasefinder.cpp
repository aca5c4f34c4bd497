#include "phrasefinder.h"
#include "testmain.h"

#include "testmedia.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using drill::Phrase;

// Phrases found in the pauses of a recording: at the pauses a listener
// hears, whatever the room's noise; never longer than the longest; found
// in the background and cached for the file as it is.
class tst_PhraseFinder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void phrasesAtThePauses_data();
    void phrasesAtThePauses();
    void realSpeech();
    void foundInTheBackgroundAndCached();
    void nothingToFind_data();
    void nothingToFind();

private:
    // "Speech" (a wavering 300 Hz tone) in `spans` seconds over noise of
    // amplitude `noise`, `seconds` long.
    QString speech(const QString& name, const QVector<QPair<double, double>>& spans, double noise, double seconds);
    static QVector<Phrase> find(const QString& file);

    TestMedia media;
};


QString tst_PhraseFinder::speech(const QString& name, const QVector<QPair<double, double>>& spans, double noise,
                                 double seconds)
{
    QStringList on;
    for (const auto& span : spans)
        on << QStringLiteral("between(t,%1,%2)").arg(span.first).arg(span.second);
    const QString expression = QStringLiteral("aevalsrc='gt(%1,0)*0.4*sin(2*PI*300*t)*(0.7+0.3*sin(2*PI*4*t))"
                                              "+%2*(2*random(0)-1)':s=16000:d=%3")
                                   .arg(on.join(QLatin1Char('+')))
                                   .arg(noise)
                                   .arg(seconds);
    // FLAC: no coder delay moves the sound against its time stamps.
    return media.make(name, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), expression},
                      {QStringLiteral("-c:a"), QStringLiteral("flac")});
}

QVector<Phrase> tst_PhraseFinder::find(const QString& file)
{
    QString error;
    int64_t start = 0;
    std::atomic<bool> never{false};
    const QVector<float> levels = drill::soundLevels(file, &start, never, {}, &error);
    return drill::Pauses::phrases(levels, start);
}

void tst_PhraseFinder::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(media.isValid());
}

void tst_PhraseFinder::phrasesAtThePauses_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QVector<Phrase>>("expected");
    // Pauses of 0.6 s and 1 s end phrases; one of 0.2 s does not.
    const QVector<QPair<double, double>> lesson{{0.5, 3.0}, {3.6, 6.0}, {6.2, 8.0}, {9.0, 11.0}};
    const QVector<Phrase> phrases{{500000, 3000000}, {3600000, 8000000}, {9000000, 11000000}};
    QTest::newRow("a quiet room") << speech(QStringLiteral("quiet.flac"), lesson, 0.001, 12) << phrases;
    // Noise at -35 dB: a fixed threshold at -40 dB would hear no pause at all.
    QTest::newRow("a noisy hall") << speech(QStringLiteral("noisy.flac"), lesson, 0.03, 12) << phrases;
    // 40 s with only short pauses (0.2 s every 2.5 s): cut at those, under 15 s each.
    QVector<QPair<double, double>> talk;
    for (double t = 0.0; t < 40.0; t += 2.5)
        talk.append({t, t + 2.3});
    QTest::newRow("no sentence pauses") << speech(QStringLiteral("talk.flac"), talk, 0.005, 40) << QVector<Phrase>();
}

void tst_PhraseFinder::phrasesAtThePauses()
{
    QFETCH(QString, file);
    QFETCH(QVector<Phrase>, expected);
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    const QVector<Phrase> found = find(file);
    QStringList trace;
    for (const Phrase& p : found)
        trace << QStringLiteral("%1-%2").arg(p.in / 1000).arg(p.out / 1000);
    if (expected.isEmpty()) {
        // Every phrase between 1.5 and 15 s, cut at a pause (x.3 s to x.5 s), covering the talk.
        QVERIFY2(found.size() >= 3, qPrintable(trace.join(QLatin1Char(' '))));
        for (const Phrase& p : found) {
            QVERIFY2(p.out - p.in >= drill::Pauses::shortestPhrase && p.out - p.in <= drill::Pauses::longestPhrase,
                     qPrintable(trace.join(QLatin1Char(' '))));
        }
        for (int i = 1; i < found.size(); ++i) {
            const double cutAt = std::fmod(found[i].in / 1e6, 2.5);
            QVERIFY2(cutAt < 0.03 || cutAt > 2.47, qPrintable(trace.join(QLatin1Char(' '))));
        }
        QVERIFY(found.first().in < 50000 && found.last().out > 39700000);
        return;
    }
    QCOMPARE(found.size(), expected.size());
    for (int i = 0; i < found.size(); ++i) {
        // Within 30 ms (10 ms frames).
        QVERIFY2(qAbs(found[i].in - expected[i].in) <= 30000 && qAbs(found[i].out - expected[i].out) <= 30000,
                 qPrintable(trace.join(QLatin1Char(' '))));
    }
}

void tst_PhraseFinder::realSpeech()
{
    // Three sentences spoken by espeak-ng, 0.8 s apart, over a little room
    // noise: three phrases, each cut in the pause after its sentence.
    LENMOSS_REQUIRE(testenvironment::missingProgram(QStringLiteral("espeak-ng")));
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    const QStringList sentences{QStringLiteral("Good morning everyone, and welcome to the lesson."),
                                QStringLiteral("Today we are going to talk about the weather in spring."),
                                QStringLiteral("It will rain in the morning, and the sun will come out later.")};
    QStringList inputs;
    QVector<double> ends; // where each sentence's recording ends in the lesson
    double at = 0.0;
    for (int i = 0; i < sentences.size(); ++i) {
        const QString wav = media.path(QStringLiteral("sentence%1.wav").arg(i));
        QVERIFY(QProcess::execute(espeak, {QStringLiteral("-w"), wav, sentences[i]}) == 0);
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                                QStringLiteral("format=duration"), QStringLiteral("-of"),
                                                QStringLiteral("csv=p=0"), wav});
        QVERIFY(probe.waitForFinished(10000));
        at += probe.readAllStandardOutput().trimmed().toDouble();
        ends.append(at);
        at += 0.8;
        inputs << QStringLiteral("-i") << wav;
    }
    inputs << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
           << QStringLiteral("anoisesrc=a=0.003:d=%1:r=22050").arg(at);
    const QString lesson = media.make(
        QStringLiteral("spoken.flac"), inputs,
        {QStringLiteral("-filter_complex"),
         QStringLiteral("[0]apad=pad_dur=0.8[a];[1]apad=pad_dur=0.8[b];[2]apad=pad_dur=0.8[c];"
                        "[a][b][c]concat=n=3:v=0:a=1[s];[s][3]amix=inputs=2:duration=first:normalize=0"),
         QStringLiteral("-c:a"), QStringLiteral("flac")});
    QVERIFY2(!lesson.isEmpty(), qPrintable(media.lastError()));
    const QVector<Phrase> found = find(lesson);
    QStringList trace;
    for (const Phrase& p : found)
        trace << QStringLiteral("%1-%2").arg(p.in / 1000).arg(p.out / 1000);
    QVERIFY2(found.size() == 3, qPrintable(trace.join(QLatin1Char(' '))));
    for (int i = 0; i < 2; ++i) {
        // The cut lies in the pause: after the sentence's last sounds, before the next one's first.
        const double cutFrom = found[i].out / 1e6;
        const double cutTo = found[i + 1].in / 1e6;
        QVERIFY2(cutFrom > ends[i] - 0.4 && cutTo < ends[i] + 0.8 + 0.3 && cutFrom < cutTo,
                 qPrintable(trace.join(QLatin1Char(' '))));
    }
}

void tst_PhraseFinder::foundInTheBackgroundAndCached()
{
    const QString file = speech(QStringLiteral("cached.flac"), {{0.5, 3.0}, {4.0, 6.0}}, 0.002, 7);
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    QFile::remove(drill::PhraseFinder::cacheFile(file));
    drill::PhraseFinder finder;
    QSignalSpy found(&finder, &drill::PhraseFinder::found);
    QSignalSpy progress(&finder, &drill::PhraseFinder::progress);
    finder.find(file);
    QVERIFY(found.isEmpty()); // the caller never waits
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 1, 10000);
    QCOMPARE(progress.last().first().toInt(), 100);
    const auto first = found.first().at(1).value<QVector<Phrase>>();
    QCOMPARE(first.size(), 2);
    QVERIFY(QFileInfo::exists(drill::PhraseFinder::cacheFile(file)));

    // Again: from the cache, before find() returns.
    finder.find(file);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.last().at(1).value<QVector<Phrase>>().size(), 2);

    // The file changed: another cache key, found anew.
    QFile changed(file);
    QVERIFY(changed.open(QIODevice::Append));
    changed.write(QByteArray(417, '\0'));
    changed.close();
    finder.find(file);
    QCOMPARE(found.size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 3, 10000);

    // A damaged cache is found anew too.
    QFile cache(drill::PhraseFinder::cacheFile(file));
    QVERIFY(cache.open(QIODevice::WriteOnly));
    cache.write("not a cache\n\x01\x02");
    cache.close();
    finder.find(file);
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 4, 10000);
    QCOMPARE(found.last().at(1).value<QVector<Phrase>>().size(), 2);
}

void tst_PhraseFinder::nothingToFind_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("pictures only") << media.make(QStringLiteral("silent.mp4"), TestMedia::testVideo(64, 48, 1.0),
                                                 {QStringLiteral("-c:v"), QStringLiteral("libx264")});
    QTest::newRow("not media") << media.write(QStringLiteral("notes.mp3"), "these are my notes, not a recording\n");
    QTest::newRow("missing") << media.path(QStringLiteral("gone.mp3"));
}

void tst_PhraseFinder::nothingToFind()
{
    QFETCH(QString, file);
    drill::PhraseFinder finder;
    QSignalSpy failed(&finder, &drill::PhraseFinder::failed);
    QSignalSpy found(&finder, &drill::PhraseFinder::found);
    finder.find(file);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    QVERIFY(!failed.first().at(1).toString().isEmpty());
    QVERIFY(found.isEmpty());
}

LENMOSS_TEST_GUILESS_MAIN(tst_PhraseFinder)
#include "tst_phrasefinder.moc"
