#include "phrasefinder.h"
#include "safefile.h"
#include "testmain.h"

#include "spokenlesson.h"
#include "testmedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

using drill::Phrase;

namespace {

// The most memory the process has held so far, in KB (0 where unknown).
long peakMemoryKb()
{
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#else
    return 0;
#endif
}

} // namespace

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
    void pausesUnderNoise_data();
    void pausesUnderNoise();
    void foundInTheBackgroundAndCached();
    void nothingToFind_data();
    void nothingToFind();
    void anAbsurdRateIsRefusedInLittleMemory();

private:
    // "Speech" (a wavering 300 Hz tone) in `spans` seconds over noise of
    // amplitude `noise`, `seconds` long.
    // Encoded with `options` (FLAC unless told).
    QString speech(const QString& name, const QVector<QPair<double, double>>& spans, double noise, double seconds,
                   const QStringList& options = {QStringLiteral("-c:a"), QStringLiteral("flac")});
    // `first` and `second` joined end to end, as `cat` joins them.
    QString joined(const QString& name, const QString& first, const QString& second);
    static QVector<Phrase> find(const QString& file);

    TestMedia media;
    SpokenLesson spoken;
};


QString tst_PhraseFinder::speech(const QString& name, const QVector<QPair<double, double>>& spans, double noise,
                                 double seconds, const QStringList& options)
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
    return media.make(name, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), expression}, options);
}

QString tst_PhraseFinder::joined(const QString& name, const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    if (first.isEmpty() || second.isEmpty() || !a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return {};
    return media.write(name, a.readAll() + b.readAll());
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
    QTest::addColumn<int>("toleranceMs");
    // Pauses of 0.6 s and 1 s end phrases; one of 0.2 s does not.
    const QVector<QPair<double, double>> lesson{{0.5, 3.0}, {3.6, 6.0}, {6.2, 8.0}, {9.0, 11.0}};
    const QVector<Phrase> phrases{{500000, 3000000}, {3600000, 8000000}, {9000000, 11000000}};
    QTest::newRow("a quiet room") << speech(QStringLiteral("quiet.flac"), lesson, 0.001, 12) << phrases << 30;
    // Noise at -35 dB: a fixed threshold at -40 dB would hear no pause at all.
    QTest::newRow("a noisy hall") << speech(QStringLiteral("noisy.flac"), lesson, 0.03, 12) << phrases << 30;
    // Two MP3s joined with cat: the sound changes its channels or its rate
    // half way. The second half's phrases 12 s later, give or take the
    // coder's delay at the join.
    QVector<Phrase> twice = phrases;
    for (const Phrase& p : phrases)
        twice.append({p.in + 12000000, p.out + 12000000});
    const auto mp3 = [](int channels, int rate) {
        return QStringList{QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-ac"),
                           QString::number(channels), QStringLiteral("-ar"), QString::number(rate),
                           QStringLiteral("-write_xing"), QStringLiteral("0")};
    };
    const QString stereo = speech(QStringLiteral("stereo.mp3"), lesson, 0.001, 12, mp3(2, 44100));
    QTest::newRow("stereo then mono MP3, joined")
        << joined(QStringLiteral("channels.mp3"), stereo, speech(QStringLiteral("mono.mp3"), lesson, 0.001, 12, mp3(1, 44100)))
        << twice << 80;
    QTest::newRow("44.1 kHz then 22.05 kHz MP3, joined")
        << joined(QStringLiteral("rates.mp3"), stereo, speech(QStringLiteral("slow.mp3"), lesson, 0.001, 12, mp3(2, 22050)))
        << twice << 80;
    // 40 s with only short pauses (0.2 s every 2.5 s): cut at those, under 15 s each.
    QVector<QPair<double, double>> talk;
    for (double t = 0.0; t < 40.0; t += 2.5)
        talk.append({t, t + 2.3});
    QTest::newRow("no sentence pauses") << speech(QStringLiteral("talk.flac"), talk, 0.005, 40) << QVector<Phrase>()
                                        << 30;
}

void tst_PhraseFinder::phrasesAtThePauses()
{
    QFETCH(QString, file);
    QFETCH(QVector<Phrase>, expected);
    QFETCH(int, toleranceMs);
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
    QVERIFY2(found.size() == expected.size(), qPrintable(trace.join(QLatin1Char(' '))));
    const int64_t tolerance = toleranceMs * 1000; // 10 ms frames
    for (int i = 0; i < found.size(); ++i) {
        QVERIFY2(qAbs(found[i].in - expected[i].in) <= tolerance && qAbs(found[i].out - expected[i].out) <= tolerance,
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

void tst_PhraseFinder::pausesUnderNoise_data()
{
    // Nine sentences in three voices, pauses of 0.6-1 s between them, under
    // the noises real recordings have, each at a level it is met at under a
    // voice; encoded as MP3 at 44.1 kHz, as learners have their files.
    QTest::addColumn<QString>("file");
    LENMOSS_REQUIRE(testenvironment::missingProgram(QStringLiteral("espeak-ng")));
    const QStringList sentences{
        QStringLiteral("Good morning everyone, and welcome to the lesson."),
        QStringLiteral("Today we are going to talk about the weather in spring."),
        QStringLiteral("It will rain in the morning, and the sun will come out later."),
        QStringLiteral("Please open your books at page twelve."),
        QStringLiteral("The train to the city leaves every half an hour."),
        QStringLiteral("She has lived in this town since she was a child."),
        QStringLiteral("Could you tell me the way to the station?"),
        QStringLiteral("We had dinner with our friends on Saturday evening."),
        QStringLiteral("Learning a language takes time, patience and practice.")};
    if (!spoken.speak(media, sentences, {QStringLiteral("en-gb"), QStringLiteral("en-us+f3"), QStringLiteral("en-029")},
                      {0.6, 0.9, 0.7, 1.0, 0.6, 0.8, 0.7, 0.9})) {
        QTest::newRow("speech") << QString();
        return;
    }
    using Noise = SpokenLesson::Noise;
    const struct {
        const char* name;
        Noise kind;
        double belowDb;
    } rooms[] = {
        {"a quiet room (hiss 50 dB under)", Noise::Hiss, 50},
        {"rumble 22 dB under", Noise::Rumble, 22},
        {"rumble 10 dB under", Noise::Rumble, 10},
        {"mains hum 8 dB under", Noise::Hum, 8},
        {"hiss 20 dB under", Noise::Hiss, 20},
        {"a room of talkers 15 dB under", Noise::Babble, 15},
        {"a music bed 15 dB under", Noise::Music, 15},
    };
    for (const auto& room : rooms) {
        const QVector<float> noise = spoken.noise(media, room.kind, spoken.samples().size());
        const QString name = QString::fromLatin1(room.name).replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString wav = noise.isEmpty() ? QString()
                                            : SpokenLesson::writeWav(media, name + QStringLiteral(".wav"),
                                                                     spoken.withNoise(noise, room.belowDb));
        QTest::newRow(room.name) << (wav.isEmpty() ? QString()
                                                   : media.make(name + QStringLiteral(".mp3"), {QStringLiteral("-i"), wav},
                                                                {QStringLiteral("-ar"), QStringLiteral("44100"),
                                                                 QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                                                                 QStringLiteral("-b:a"), QStringLiteral("96k")}));
    }
}

void tst_PhraseFinder::pausesUnderNoise()
{
    // One phrase a sentence: every sentence pause cut, no cut inside a
    // sentence, each phrase holding its whole sentence give or take 150 ms.
    QFETCH(QString, file);
    QVERIFY2(!file.isEmpty(), qPrintable(spoken.error() + media.lastError()));
    const QVector<Phrase> found = find(file);
    QStringList trace{QStringLiteral("found:")};
    for (const Phrase& p : found)
        trace << QStringLiteral("%1-%2").arg(p.in / 1000).arg(p.out / 1000);
    trace << QStringLiteral("\nspoken:");
    for (const SpokenLesson::Sentence& s : spoken.sentences())
        trace << QStringLiteral("%1-%2").arg(std::lround(s.from * 1000)).arg(std::lround(s.to * 1000));
    const QByteArray message = trace.join(QLatin1Char(' ')).toUtf8();
    QVERIFY2(found.size() == spoken.sentences().size(), message.constData());
    constexpr double margin = 0.15;
    for (int i = 0; i < found.size(); ++i) {
        const SpokenLesson::Sentence& sentence = spoken.sentences()[i];
        QVERIFY2(found[i].in / 1e6 <= sentence.from + margin && found[i].out / 1e6 >= sentence.to - margin,
                 message.constData());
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

    // A cache of the phrases as found before the speech band was measured
    // (one phrase over both sentences, whole in itself): found anew.
    const QByteArray before = "500000 6000000\n";
    QFile old(drill::PhraseFinder::cacheFile(file));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(before + "sum " + QByteArray::number(storage::checksum(before), 16) + '\n');
    old.close();
    finder.find(file);
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 4, 10000);
    QCOMPARE(found.last().at(1).value<QVector<Phrase>>().size(), 2);

    // A damaged cache is found anew too.
    QFile cache(drill::PhraseFinder::cacheFile(file));
    QVERIFY(cache.open(QIODevice::WriteOnly));
    cache.write("not a cache\n\x01\x02");
    cache.close();
    finder.find(file);
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 5, 10000);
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

void tst_PhraseFinder::anAbsurdRateIsRefusedInLittleMemory()
{
    // A FLAC at 1 Hz in frames of 65,535 samples, 580 KB: converted to
    // 16 kHz a frame would want a billion samples.
    const QString file = media.make(QStringLiteral("one-hertz.flac"),
                                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("aevalsrc=random(0)-0.5:s=1:d=200000")},
                                    {QStringLiteral("-c:a"), QStringLiteral("flac"), QStringLiteral("-frame_size"),
                                     QStringLiteral("65535")});
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    const long before = peakMemoryKb();
    drill::PhraseFinder finder;
    QSignalSpy failed(&finder, &drill::PhraseFinder::failed);
    finder.find(file);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 20000);
    QVERIFY(!failed.first().at(1).toString().isEmpty());
    const long grown = peakMemoryKb() - before;
    QVERIFY2(grown < 100 * 1024, qPrintable(QStringLiteral("the peak grew by %1 MB").arg(grown / 1024)));
}

LENMOSS_TEST_GUILESS_MAIN(tst_PhraseFinder)
#include "tst_phrasefinder.moc"
