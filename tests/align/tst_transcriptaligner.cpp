#include "spokenlesson.h"
#include "testenvironment.h"
#include "testmain.h"
#include "testmedia.h"
#include "transcriptaligner.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <thread>

using align::Alignment;

// A plain transcript aligned to its recording: espeak-ng's speech in two
// voices under a little hiss, and the real read speech Debian ships with
// pocketsphinx; transcripts as people have them (a sentence the recording
// lacks, a wrong word, numbers in digits or words) and recordings that say
// more than their transcript (an introduction, an advertisement).
class tst_TranscriptAligner : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sentencesWhereTheyAreSaid_data();
    void sentencesWhereTheyAreSaid();
    void realReadSpeech();
    void anotherTextIsRefused();
    void longRecordingsAStretchAtATime();
    void cancelledAtOnce();
    void unreadableInput_data();
    void unreadableInput();
    void aSentenceLongerThanAStretch();
    void layouts_data();
    void layouts();
    void doubtedWhereUnsure_data();
    void doubtedWhereUnsure();
    void cleanupTestCase();

private:
    // The ten sentences read six times over (three and a half minutes, a
    // recording longer than one stretch), with its transcript; made once.
    QString longer(QString* text);
    QString record(const QString& name, const QStringList& texts, QVector<SpokenLesson::Sentence>* truth,
                   const QVector<double>& pauses = {0.5, 0.8, 0.6, 0.7}, double lead = 0.5, bool noiseless = false);

    // A sentence as a voice says it: espeak-ng's, "festival:" and a voice,
    // or "real:" and a file of pocketsphinx-testdata; made once.
    struct Piece {
        QVector<float> sound;
        QVector<SpokenLesson::Word> words; // seconds from its first sound
    };
    const Piece* piece(const QString& voice, const QString& text);
    QHash<QString, Piece> pieces;
    QMap<QString, QVector<double>> layoutEdges; // every layout's sentence edge errors, by voices

    TestMedia media;
    QString plain; // the ten sentences, read
    QString withMore; // an introduction, the ten with an advertisement after the fifth
    QString clean;    // the ten sentences read, without any noise, narrow-band
    QVector<SpokenLesson::Sentence> cleanTruth;
    QString twice;    // two minutes of everyday sentences, one read twice in a row
    QStringList twiceTexts;
    QVector<SpokenLesson::Sentence> plainTruth;
    QVector<SpokenLesson::Sentence> withMoreTruth;
    QVector<SpokenLesson::Sentence> twiceTruth;
};

namespace {

const QStringList lessonTexts{
    QStringLiteral("Good morning everyone, and welcome to the lesson."),
    QStringLiteral("Today we are going to talk about the weather in spring."),
    QStringLiteral("It will rain in the morning, and the sun will come out later."),
    QStringLiteral("Please open your books at page 320."),
    QStringLiteral("The train to the city leaves every half an hour."),
    QStringLiteral("Mr. Harrow has lived in Lenborough since 1987."),
    QStringLiteral("Could you tell me the way to the station?"),
    QStringLiteral("We had dinner with our friends on the 14th of May."),
    QStringLiteral("The museum is closed on Mondays and Tuesdays."),
    QStringLiteral("Learning a language takes time, patience and practice.")};

// Sentence and margins: a sentence is cut safely when its segment, with
// the drill's margins, holds all of it and nothing of its neighbours.
constexpr double before = 0.15;
constexpr double after = 0.2;

struct Edges {
    QVector<double> errors; // seconds, each found sentence's start and end
    QStringList unsafe;     // sentences not cut safely
};

Edges measured(const Alignment& alignment, const QVector<SpokenLesson::Sentence>& truth, const QVector<int>& spokenAs)
{
    Edges edges;
    for (int i = 0; i < alignment.sentences.size(); ++i) {
        const align::TimedSentence& found = alignment.sentences[i];
        if (!found.found || spokenAs[i] < 0)
            continue;
        const int t = spokenAs[i];
        const double start = found.start / 1e6;
        const double end = found.end / 1e6;
        edges.errors << std::abs(start - truth[t].from) << std::abs(end - truth[t].to);
        const bool holds = start - before <= truth[t].from && end + after >= truth[t].to;
        const bool apart = (t == 0 || start - before >= truth[t - 1].to)
                           && (t + 1 == truth.size() || end + after <= truth[t + 1].from);
        if (!holds || !apart)
            edges.unsafe << QStringLiteral("%1 at %2-%3 (said %4-%5)").arg(i + 1).arg(start).arg(end).arg(truth[t].from).arg(truth[t].to);
    }
    std::sort(edges.errors.begin(), edges.errors.end());
    return edges;
}

double percentile(const QVector<double>& sorted, double share)
{
    return sorted.isEmpty() ? 0.0 : sorted[std::min<qsizetype>(sorted.size() - 1, static_cast<qsizetype>(share * sorted.size()))];
}

// pocketsphinx-testdata's read speech: the file of each utterance and
// what it says, as a sentence.
QVector<QPair<QString, QString>> realUtterances(const QString& list)
{
    QVector<QPair<QString, QString>> utterances;
    QFile file(QStringLiteral("/usr/share/pocketsphinx/test/data/") + list);
    if (!file.open(QIODevice::ReadOnly))
        return utterances;
    const QString folder = QFileInfo(file).path();
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString id = line.section(QLatin1Char('('), -1).chopped(1);
        QString text = line.section(QLatin1Char('('), 0, 0);
        text.remove(QStringLiteral("<s>")).remove(QStringLiteral("</s>"));
        text = text.simplified();
        text[0] = text[0].toUpper();
        utterances.append(qMakePair(folder + QLatin1Char('/') + id + QStringLiteral(".wav"), text + QLatin1Char('.')));
    }
    return utterances;
}

// Where an utterance's speech is: the frames within 25 dB of its loudest
// above 300 Hz, as samples [first, last). (Under 300 Hz two of the
// LibriVox reads hum and rumble only 25 dB down, before and after the
// words.)
std::pair<qsizetype, qsizetype> speechIn(const QVector<float>& said)
{
    // A second-order Butterworth high-pass at 300 Hz (16 kHz samples).
    const double w0 = 2.0 * M_PI * 300.0 / 16000.0;
    const double alpha = std::sin(w0) / std::sqrt(2.0);
    const double cosine = std::cos(w0);
    const double a0 = 1.0 + alpha;
    const double b0 = (1.0 + cosine) / 2.0 / a0, b1 = -(1.0 + cosine) / a0, b2 = b0;
    const double a1 = -2.0 * cosine / a0, a2 = (1.0 - alpha) / a0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    QVector<double> power;
    double sum = 0.0;
    for (qsizetype i = 0; i < said.size(); ++i) {
        const double y = b0 * said[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = said[i];
        y2 = y1;
        y1 = y;
        sum += y * y;
        if ((i + 1) % 160 == 0) {
            power << sum / 160;
            sum = 0.0;
        }
    }
    if (power.isEmpty())
        return {0, 0};
    const double threshold = *std::max_element(power.begin(), power.end()) * 3e-3;
    const QVector<double>& level = power;
    qsizetype first = 0;
    while (level[first] < threshold)
        ++first;
    qsizetype last = level.size() - 1;
    while (level[last] < threshold)
        --last;
    return {first * 160, (last + 1) * 160};
}

} // namespace

QString tst_TranscriptAligner::record(const QString& name, const QStringList& texts, QVector<SpokenLesson::Sentence>* truth,
                                      const QVector<double>& pauses, double lead, bool noiseless)
{
    SpokenLesson lesson;
    if (!lesson.speak(media, texts, {QStringLiteral("en-us"), QStringLiteral("en-gb+f3")}, pauses, lead))
        return {};
    *truth = lesson.sentences();
    if (noiseless) {
        // As course books' audio often comes: no noise at all (digital
        // silence between the sentences), MP3 at 32 kb/s, 16 kHz.
        const QString wav = SpokenLesson::writeWav(media, name + QStringLiteral(".wav"), lesson.samples());
        return media.make(name + QStringLiteral(".mp3"), {QStringLiteral("-i"), wav},
                          {QStringLiteral("-ar"), QStringLiteral("16000"), QStringLiteral("-b:a"), QStringLiteral("32k")});
    }
    const QVector<float> hiss = lesson.noise(media, SpokenLesson::Noise::Hiss, 60 * SpokenLesson::rate);
    const QString wav = SpokenLesson::writeWav(media, name + QStringLiteral(".wav"), lesson.withNoise(hiss, 30));
    // As podcasts are published: MP3 at 64 kb/s, 44.1 kHz.
    return media.make(name + QStringLiteral(".mp3"), {QStringLiteral("-i"), wav},
                      {QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-b:a"), QStringLiteral("64k")});
}

void tst_TranscriptAligner::initTestCase()
{
    QVERIFY(media.isValid());
    LENMOSS_REQUIRE(testenvironment::missingProgram(QStringLiteral("espeak-ng")));
    plain = record(QStringLiteral("plain"), lessonTexts, &plainTruth);
    QVERIFY2(!plain.isEmpty(), qPrintable(media.lastError()));
    QStringList spoken = lessonTexts;
    spoken.insert(0, QStringLiteral("This programme is brought to you by the Northern Bakery, fresh bread every morning."));
    spoken.insert(6, QStringLiteral("And now a word from our sponsors: buy one coat and get the second one free."));
    withMore = record(QStringLiteral("more"), spoken, &withMoreTruth);
    QVERIFY2(!withMore.isEmpty(), qPrintable(media.lastError()));
    clean = record(QStringLiteral("clean"), lessonTexts, &cleanTruth, {0.5, 0.8, 0.6, 0.7}, 0.5, true);
    QVERIFY2(!clean.isEmpty(), qPrintable(media.lastError()));
    QVector<double> pauses;
    SpokenLesson::everydayLesson(32, 2, &twiceTexts, &pauses);
    twice = record(QStringLiteral("twice"), twiceTexts, &twiceTruth, pauses, 0.7);
    QVERIFY2(!twice.isEmpty(), qPrintable(media.lastError()));
}

void tst_TranscriptAligner::sentencesWhereTheyAreSaid_data()
{
    QTest::addColumn<int>("recording");    // 0 read as written, 1 with an introduction and an advertisement, 2 the two minutes, 3 clean
    QTest::addColumn<QStringList>("text"); // the transcript's sentences
    QTest::addColumn<QVector<int>>("spokenAs"); // each sentence's place in the recording, -1 not there
    QTest::addColumn<QVector<int>>("differNear"); // the sentences said to differ (1 = the first)
    const QVector<int> inOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("as read, numbers in digits") << 0 << lessonTexts << inOrder << QVector<int>();
    QStringList words = lessonTexts;
    words[3] = QStringLiteral("Please open your books at page three hundred and twenty.");
    words[7] = QStringLiteral("We had dinner with our friends on the fourteenth of May.");
    QTest::newRow("numbers in words") << 0 << words << inOrder << QVector<int>();
    QStringList lacking = lessonTexts;
    lacking.insert(4, QStringLiteral("This sentence was never read aloud by anyone."));
    QTest::newRow("a sentence the recording lacks")
        << 0 << lacking << QVector<int>{0, 1, 2, 3, -1, 4, 5, 6, 7, 8, 9} << QVector<int>();
    QStringList wrong = lessonTexts;
    wrong[2] = QStringLiteral("It will rain in the evening, and the sun will come out later.");
    QTest::newRow("a wrong word") << 0 << wrong << inOrder << QVector<int>();
    QTest::newRow("speech the transcript lacks, at the start and in the middle")
        << 1 << lessonTexts << QVector<int>{1, 2, 3, 4, 5, 7, 8, 9, 10, 11} << QVector<int>{1, 6};
    // Sentence 4 is read again as sentence 5, by the other voice: the
    // fourth fits the fifth's saying better than its own, and must leave it
    // to the fifth.
    QVector<int> all;
    for (int i = 0; i < twiceTexts.size(); ++i)
        all << i;
    QTest::newRow("two minutes, a sentence read twice in a row") << 2 << twiceTexts << all << QVector<int>();
    QTest::newRow("clean and narrow-band") << 3 << lessonTexts << inOrder << QVector<int>();
}

void tst_TranscriptAligner::sentencesWhereTheyAreSaid()
{
    QFETCH(int, recording);
    QFETCH(QStringList, text);
    QFETCH(QVector<int>, spokenAs);
    QFETCH(QVector<int>, differNear);
    std::atomic<bool> never{false};
    const QString recordings[] = {plain, withMore, twice, clean};
    const QVector<SpokenLesson::Sentence>* truths[] = {&plainTruth, &withMoreTruth, &twiceTruth, &cleanTruth};
    const Alignment alignment = align::alignTranscript(recordings[recording], text.join(QLatin1Char(' ')), never);
    QVERIFY2(alignment.error.isEmpty(), qPrintable(alignment.error));
    QCOMPARE(alignment.sentences.size(), text.size());
    for (int i = 0; i < text.size(); ++i) {
        QCOMPARE(alignment.sentences[i].text, text[i]);
        QVERIFY2(alignment.sentences[i].found == (spokenAs[i] >= 0), qPrintable(QStringLiteral("sentence %1").arg(i + 1)));
    }
    const Edges edges = measured(alignment, *truths[recording], spokenAs);
    QVERIFY2(edges.unsafe.isEmpty(), qPrintable(edges.unsafe.join(QStringLiteral(", "))));
    const double median = percentile(edges.errors, 0.5);
    const double worst = percentile(edges.errors, 0.95);
    qInfo("sentence edges: median %.0f ms, 95th percentile %.0f ms", median * 1000, worst * 1000);
    QVERIFY2(median < 0.04, qPrintable(QString::number(median)));
    // Each word inside its sentence, in order.
    for (const align::TimedSentence& sentence : alignment.sentences) {
        for (int w = 0; w < sentence.words.size(); ++w) {
            QVERIFY(sentence.words[w].start >= sentence.start && sentence.words[w].end <= sentence.end);
            QVERIFY(w == 0 || sentence.words[w].start >= sentence.words[w - 1].end);
        }
    }
    QStringList said;
    for (const int near : differNear)
        said << QStringLiteral("near sentence %1:").arg(near);
    QStringList told;
    for (const QString& difference : alignment.differences)
        told << difference.section(QLatin1Char(' '), 6, 8);
    QCOMPARE(told, said);
}

void tst_TranscriptAligner::realReadSpeech()
{
    // Debian's only real English speech with transcripts: five sentences
    // of a novel read by a volunteer and five card names read by another,
    // one after another with 0.8 s between.
    const QDir data(QStringLiteral("/usr/share/pocketsphinx/test/data"));
    if (!data.exists(QStringLiteral("librivox/transcription")))
        QSKIP("pocketsphinx-testdata is not installed (tools/setup.sh installs it)");
    QStringList files;
    QStringList texts;
    for (const auto& [file, text] : realUtterances(QStringLiteral("librivox/transcription"))
                                        + realUtterances(QStringLiteral("cards/cards.transcription"))) {
        files << file;
        texts << text;
    }
    QVector<float> all;
    QVector<SpokenLesson::Sentence> truth;
    for (int i = 0; i < files.size(); ++i) {
        const QVector<float> said = SpokenLesson::monoSamples(media, files[i]);
        QVERIFY2(!said.isEmpty(), qPrintable(media.lastError()));
        const auto [first, last] = speechIn(said);
        const double at = all.size() / 16000.0;
        truth.append({texts[i], at + first / 16000.0, at + last / 16000.0, {}});
        all += said;
        all += QVector<float>(16000 * 8 / 10, 0.0f);
    }
    const QString wav = SpokenLesson::writeWav(media, QStringLiteral("real.wav"), all);
    std::atomic<bool> never{false};
    const Alignment alignment = align::alignTranscript(wav, texts.join(QLatin1Char(' ')), never);
    QVERIFY2(alignment.error.isEmpty(), qPrintable(alignment.error));
    QVector<int> inOrder;
    for (int i = 0; i < texts.size(); ++i)
        inOrder << i;
    const Edges edges = measured(alignment, truth, inOrder);
    qInfo("real speech: %d of %lld found, %lld not cut safely (%s); edges median %.0f ms", alignment.foundCount(),
          static_cast<long long>(texts.size()), static_cast<long long>(edges.unsafe.size()),
          qPrintable(edges.unsafe.join(QStringLiteral(", "))), percentile(edges.errors, 0.5) * 1000);
    QVERIFY(alignment.foundCount() >= texts.size() - 1);
    QVERIFY2(alignment.foundCount() - edges.unsafe.size() >= texts.size() - 1, qPrintable(edges.unsafe.join(QStringLiteral(", "))));
}

void tst_TranscriptAligner::anotherTextIsRefused()
{
    std::atomic<bool> never{false};
    const Alignment alignment = align::alignTranscript(
        plain,
        QStringLiteral("Stocks fell sharply in early trading. Investors worried about rates. The bank said nothing. "
                       "Markets closed lower on Friday."),
        never);
    QVERIFY2(alignment.error.contains(QStringLiteral("does not match")), qPrintable(alignment.error));
    QVERIFY(alignment.sentences.isEmpty());
}

QString tst_TranscriptAligner::longer(QString* text)
{
    QStringList all;
    for (int i = 0; i < 6; ++i)
        all += lessonTexts;
    *text = all.join(QLatin1Char(' '));
    const QString made = media.path(QStringLiteral("longer.mp3"));
    if (QFileInfo::exists(made))
        return made;
    return media.make(QStringLiteral("longer.mp3"),
                      {QStringLiteral("-stream_loop"), QStringLiteral("5"), QStringLiteral("-i"), plain},
                      {QStringLiteral("-b:a"), QStringLiteral("64k")});
}

void tst_TranscriptAligner::longRecordingsAStretchAtATime()
{
    // Longer than a stretch, which then ends inside a sentence: every
    // sentence placed, in order, each as long as it is said, and each the
    // same time after its saying in the round before.
    QString text;
    const QString file = longer(&text);
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    std::atomic<bool> never{false};
    const Alignment alignment = align::alignTranscript(file, text, never);
    QVERIFY2(alignment.error.isEmpty(), qPrintable(alignment.error));
    QCOMPARE(alignment.foundCount(), 60);
    const double round = (alignment.sentences[10].start - alignment.sentences[0].start) / 1e6;
    for (int i = 0; i < alignment.sentences.size(); ++i) {
        const align::TimedSentence& sentence = alignment.sentences[i];
        const SpokenLesson::Sentence& said = plainTruth[i % 10];
        const QString where = QStringLiteral("sentence %1 at %2-%3 s").arg(i + 1).arg(sentence.start / 1e6).arg(sentence.end / 1e6);
        QVERIFY2(i == 0 || sentence.start >= alignment.sentences[i - 1].end, qPrintable(where));
        QVERIFY2(qAbs((sentence.end - sentence.start) / 1e6 - (said.to - said.from)) < 0.1, qPrintable(where));
        if (i >= 10)
            QVERIFY2(qAbs((sentence.start - alignment.sentences[i - 10].start) / 1e6 - round) < 0.1, qPrintable(where));
    }
}

void tst_TranscriptAligner::cancelledAtOnce()
{
    // Three and a half minutes: cancelled before it starts, or while it
    // goes, it gives up at once with nothing.
    QString text;
    const QString longer = this->longer(&text);
    QVERIFY2(!longer.isEmpty(), qPrintable(media.lastError()));
    std::atomic<bool> cancelled{true};
    QVERIFY(align::alignTranscript(longer, text, cancelled).sentences.isEmpty());

    // Cancelled once the first stretch is placed (its progress says so),
    // with more than a minute still to go.
    cancelled = false;
    std::atomic<bool> done{false};
    std::atomic<int> reached{-1};
    Alignment result;
    result.sentences.resize(1);
    std::thread worker([&] {
        result = align::alignTranscript(longer, text, cancelled, [&](int percent) { reached = percent; });
        done = true;
    });
    const bool underWay = QTest::qWaitFor([&] { return reached >= 0 || done; }, 60000);
    cancelled = true;
    if (!underWay || done) {
        worker.join();
        QVERIFY2(underWay, "no progress within 60 s");
        QFAIL("the alignment ended before it could be cancelled");
    }
    QVERIFY2(reached < 100, qPrintable(QString::number(reached)));
    const bool stopped = QTest::qWaitFor([&] { return done.load(); }, 3000);
    worker.join();
    QVERIFY2(stopped, "the alignment went on for 3 s after it was cancelled");
    QVERIFY(result.sentences.isEmpty());
}

void tst_TranscriptAligner::unreadableInput_data()
{
    QTest::addColumn<QString>("recording");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("says"); // what the message says, in part
    QTest::newRow("a transcript with no words") << QStringLiteral("plain") << QStringLiteral(" \u2014 ... \n\n ?")
                                                << QStringLiteral("no sentence");
    QTest::newRow("not a recording") << QStringLiteral("notes") << lessonTexts.join(QLatin1Char(' '))
                                     << QStringLiteral("cannot be opened");
    QTest::newRow("missing") << QStringLiteral("gone") << lessonTexts.join(QLatin1Char(' '))
                             << QStringLiteral("cannot be opened");
    // 2 MB beside a recording of half a minute: refused without a grammar
    // of the whole text (bench_align measures the memory and time).
    QString unstopped;
    QString shortSentences;
    for (int i = 0; unstopped.size() < 2 * 1024 * 1024; ++i) {
        unstopped += lessonTexts[i % lessonTexts.size()].toLower().remove(QLatin1Char('.')) + QLatin1Char(' ');
        shortSentences += QStringLiteral("Go on. ");
    }
    QTest::newRow("another language")
        << QStringLiteral("plain")
        << QStringLiteral("Guten Morgen zusammen, willkommen zur Stunde. Heute sprechen wir \u00fcber das Wetter im "
                          "Fr\u00fchling. Am Morgen wird es regnen, und sp\u00e4ter kommt die Sonne. Bitte \u00f6ffnet "
                          "eure B\u00fccher auf Seite drei. Der Zug in die Stadt f\u00e4hrt jede halbe Stunde.")
        << QStringLiteral("only 0 of its 5 sentences were found");
    QTest::newRow("another script") << QStringLiteral("plain")
                                    << QStringLiteral("\u4f60\u597d\u3002\u6211\u4eec\u4eca\u5929\u5b66\u4e60\u3002")
                                    << QStringLiteral("were found");
    QTest::newRow("music alone") << QStringLiteral("music") << lessonTexts.join(QLatin1Char(' '))
                                 << QStringLiteral("only 0 of its 10 sentences were found");
    QTest::newRow("silence alone") << QStringLiteral("silence") << lessonTexts.join(QLatin1Char(' '))
                                   << QStringLiteral("only 0 of its 10 sentences were found");
    QTest::newRow("2 MB without a full stop") << QStringLiteral("plain") << unstopped
                                              << QStringLiteral("none of its sentences can be said");
    QTest::newRow("2 MB of short sentences") << QStringLiteral("plain") << shortSentences
                                             << QStringLiteral("far more than a recording of 34 s can say");
    // Sentences of 2,000 words, one short one among them: refused before
    // the recording is listened to.
    QString longSentences;
    while (longSentences.size() < 2 * 1024 * 1024) {
        for (int i = 0; i < 200; ++i)
            longSentences += lessonTexts[i % lessonTexts.size()].chopped(1) + QLatin1Char(' ');
        longSentences += QStringLiteral("again. ");
    }
    QTest::newRow("2 MB in sentences of 2,000 words") << QStringLiteral("plain") << longSentences + lessonTexts.first()
        << QStringLiteral("only 1 of its 218 sentences are short enough");
}

void tst_TranscriptAligner::aSentenceLongerThanAStretch()
{
    // A first "sentence" of more words than any stretch can say (text
    // without full stops before the lesson): left unplaced, the lesson's
    // sentences still found where they are said.
    QString unstopped;
    for (int i = 0; i < 200; ++i)
        unstopped += lessonTexts[i % lessonTexts.size()].toLower().remove(QLatin1Char('.')) + QLatin1Char(' ');
    const QString text = unstopped.trimmed() + QStringLiteral(".\n\n") + lessonTexts.join(QLatin1Char(' '));
    std::atomic<bool> never{false};
    const Alignment alignment = align::alignTranscript(plain, text, never);
    QVERIFY2(alignment.error.isEmpty(), qPrintable(alignment.error));
    QCOMPARE(alignment.sentences.size(), lessonTexts.size() + 1);
    QVERIFY(!alignment.sentences[0].found);
    for (int s = 0; s < lessonTexts.size(); ++s) {
        const align::TimedSentence& sentence = alignment.sentences[s + 1];
        QVERIFY2(sentence.found, qPrintable(sentence.text));
        QVERIFY2(std::abs(static_cast<double>(sentence.start) / 1e6 - plainTruth[s].from) < 0.3, qPrintable(sentence.text));
    }
}

void tst_TranscriptAligner::unreadableInput()
{
    QFETCH(QString, recording);
    QFETCH(QString, text);
    QFETCH(QString, says);
    QString path;
    if (recording == QLatin1String("music")) {
        SpokenLesson bed;
        const QVector<float> music = bed.noise(media, SpokenLesson::Noise::Music, 30 * SpokenLesson::rate);
        QVERIFY2(!music.isEmpty(), qPrintable(bed.error()));
        path = SpokenLesson::writeWav(media, QStringLiteral("music.wav"), music);
    } else if (recording == QLatin1String("silence")) {
        path = SpokenLesson::writeWav(media, QStringLiteral("silence.wav"), QVector<float>(30 * SpokenLesson::rate, 0.0f));
    }
    QVERIFY2(!path.isEmpty() || (recording != QLatin1String("music") && recording != QLatin1String("silence")),
             qPrintable(media.lastError()));
    if (path.isEmpty())
        path = recording == QLatin1String("plain") ? plain
                         : recording == QLatin1String("notes")
                             ? media.write(QStringLiteral("notes.mp3"), "these are my notes, not a recording\n")
                             : media.path(QStringLiteral("gone.mp3"));
    std::atomic<bool> never{false};
    const Alignment alignment = align::alignTranscript(path, text, never);
    QVERIFY2(alignment.error.contains(says), qPrintable(alignment.error));
    QVERIFY(alignment.sentences.isEmpty());
}

namespace {

// A short story as a podcast reads it (the transcript), and what such a
// recording says besides: a host's introduction, a sponsor's message,
// closing remarks.
const QStringList storyTexts{
    QStringLiteral("Last summer my grandmother decided to learn how to sail."),
    QStringLiteral("She was seventy-two years old and had never been on a boat."),
    QStringLiteral("Her first teacher was a fisherman called Tom Bright."),
    QStringLiteral("Every Saturday they left the harbour before breakfast."),
    QStringLiteral("At first the wind frightened her more than the waves."),
    QStringLiteral("By August she could tie six different knots without looking."),
    QStringLiteral("One morning the fog came down and they lost sight of the coast."),
    QStringLiteral("Tom wanted to wait, but she read the compass and steered them home."),
    QStringLiteral("The whole village was waiting on the beach with hot tea."),
    QStringLiteral("Now she sails alone twice a week, whatever the weather."),
    QStringLiteral("She says the sea keeps her young."),
    QStringLiteral("Next year she wants to cross the channel to France.")};
const QStringList introTexts{
    QStringLiteral("Hello and welcome back to the show, I am your host."),
    QStringLiteral("Before we start, thank you all for your kind messages this week."),
    QStringLiteral("Today's story was sent in by a listener from the coast.")};
const QStringList advertTexts{
    QStringLiteral("This episode is brought to you by Green Valley Coffee."),
    QStringLiteral("Order online today and your first bag is free.")};
const QStringList closingTexts{
    QStringLiteral("That is all for today, thanks for listening."),
    QStringLiteral("Join us again next week for another story.")};

} // namespace

const tst_TranscriptAligner::Piece* tst_TranscriptAligner::piece(const QString& voice, const QString& text)
{
    const QString key = voice + QLatin1Char('\n') + text;
    const auto found = pieces.constFind(key);
    if (found != pieces.constEnd())
        return &*found;
    Piece made;
    if (voice.startsWith(QLatin1String("real:"))) {
        const QVector<float> said = SpokenLesson::monoSamples(media, voice.mid(5));
        const auto [first, last] = speechIn(said);
        if (last <= first)
            return nullptr;
        made.sound = said.mid(first, last - first);
    } else {
        SpokenLesson lesson;
        if (!lesson.speak(media, {text}, {voice}, {}, 0.0)) {
            qWarning("%s", qPrintable(lesson.error()));
            return nullptr;
        }
        made.sound = lesson.samples();
        made.words = lesson.sentences().first().words;
    }
    return &*pieces.insert(key, made);
}

void tst_TranscriptAligner::layouts_data()
{
    QTest::addColumn<QString>("voices"); // espeak-ng, festival, or real read speech
    QTest::addColumn<QString>("layout");
    const QStringList layouts{QStringLiteral("introduction before"), QStringLiteral("advertisement in the middle"),
                              QStringLiteral("closing remarks after"), QStringLiteral("two untranscribed stretches"),
                              QStringLiteral("music-only opening of 20 s"),
                              QStringLiteral("transcript of the middle third"), QStringLiteral("sentences skipped"),
                              QStringLiteral("a sentence repeated"), QStringLiteral("another text")};
    for (const QString& voices : {QStringLiteral("espeak-ng"), QStringLiteral("festival"), QStringLiteral("real")}) {
        for (const QString& layout : layouts)
            QTest::newRow(qPrintable(voices + QStringLiteral(", ") + layout)) << voices << layout;
    }
}

void tst_TranscriptAligner::layouts()
{
    // Recordings laid out as real ones are, each sentence placed where it
    // is said (against the synthesizer's or the file's own truth), what the
    // transcript lacks left to no sentence, under room noise, a music bed
    // or other talkers.
    QFETCH(QString, voices);
    QFETCH(QString, layout);
    QStringList voiceNames;
    QStringList texts = storyTexts; // the transcript, and for real speech what the files say
    QStringList sources;            // of each transcript sentence, for real speech
    if (voices == QLatin1String("espeak-ng")) {
        voiceNames = {QStringLiteral("en-us"), QStringLiteral("en-gb+f3"), QStringLiteral("en-gb-x-rp"),
                      QStringLiteral("en-us+m4")};
    } else if (voices == QLatin1String("festival")) {
        LENMOSS_REQUIRE(testenvironment::missingProgram(QStringLiteral("festival")));
        voiceNames = {QStringLiteral("festival:kal_diphone"), QStringLiteral("festival:cmu_us_slt_arctic_hts")};
    } else {
        if (!QFileInfo::exists(QStringLiteral("/usr/share/pocketsphinx/test/data/librivox/transcription")))
            QSKIP("pocketsphinx-testdata is not installed (tools/setup.sh installs it)");
        texts.clear();
        for (const auto& [file, text] : realUtterances(QStringLiteral("librivox/transcription")) + realUtterances(QStringLiteral("cards/cards.transcription"))) {
            sources << QStringLiteral("real:") + file;
            texts << text;
        }
        // What the transcript lacks is said by a host of another voice.
        voiceNames = {QStringLiteral("en-gb")};
    }
    // The recording's parts in order: a transcript sentence (its index) or
    // speech the transcript lacks (-1, with its text).
    struct Part {
        int sentence;
        QString untranscribed;
    };
    QVector<Part> parts;
    const auto say = [&](int from, int to) {
        for (int s = from; s < to; ++s)
            parts.append({s, QString()});
    };
    const auto lacking = [&](const QStringList& said) {
        for (const QString& text : said)
            parts.append({-1, text});
    };
    const int n = static_cast<int>(texts.size());
    QStringList transcript = texts;
    bool music = false;
    if (layout == QLatin1String("introduction before")) {
        lacking(introTexts);
        say(0, n);
    } else if (layout == QLatin1String("advertisement in the middle")) {
        say(0, n / 2);
        lacking(advertTexts);
        say(n / 2, n);
    } else if (layout == QLatin1String("closing remarks after")) {
        say(0, n);
        lacking(closingTexts);
    } else if (layout == QLatin1String("two untranscribed stretches")) {
        lacking(introTexts.mid(0, 2));
        say(0, n / 2);
        lacking(advertTexts);
        say(n / 2, n);
    } else if (layout == QLatin1String("music-only opening of 20 s")) {
        music = true;
        say(0, n);
    } else if (layout == QLatin1String("transcript of the middle third")) {
        say(0, n);
        transcript = texts.mid(n / 3, n / 3);
    } else if (layout == QLatin1String("sentences skipped")) {
        say(0, 3);
        say(4, n - 3);
        say(n - 2, n);
    } else if (layout == QLatin1String("a sentence repeated")) {
        say(0, n / 2);
        say(n / 2 - 1, n);
    } else {
        say(0, n);
        transcript = {QStringLiteral("Stocks fell sharply in early trading as investors worried about rates."),
                      QStringLiteral("The central bank said nothing about the coming months."),
                      QStringLiteral("Oil prices rose for the third day in a row."),
                      QStringLiteral("Markets in Asia closed lower on Friday evening."),
                      QStringLiteral("Analysts expect a quieter week ahead.")};
    }
    const int firstOfTranscript = layout == QLatin1String("transcript of the middle third") ? n / 3 : 0;

    // The recording, with where each part's sound is.
    QVector<float> sound(SpokenLesson::rate * 6 / 10, 0.0f);
    if (music) {
        SpokenLesson bed;
        QVector<float> opening = bed.noise(media, SpokenLesson::Noise::Music, 20 * SpokenLesson::rate);
        QVERIFY2(!opening.isEmpty(), qPrintable(bed.error()));
        for (float& sample : opening)
            sample *= 0.3f;
        sound += opening;
        sound += QVector<float>(SpokenLesson::rate, 0.0f);
    }
    QVector<SpokenLesson::Sentence> truth(n); // of each of `texts`, its first saying
    QVector<bool> said(n, false);
    QVector<SpokenLesson::Sentence> spoken;   // every part, as the drill must cut around it
    for (int p = 0; p < parts.size(); ++p) {
        const int s = parts[p].sentence;
        const QString voice = s >= 0 && !sources.isEmpty() ? sources[s] : voiceNames[p % voiceNames.size()];
        const Piece* made = piece(voice, s >= 0 ? texts[s] : parts[p].untranscribed);
        QVERIFY2(made, qPrintable(voice));
        const double from = static_cast<double>(sound.size()) / SpokenLesson::rate;
        sound += made->sound;
        const double to = static_cast<double>(sound.size()) / SpokenLesson::rate;
        SpokenLesson::Sentence part{s >= 0 ? texts[s] : parts[p].untranscribed, from, to, {}};
        // Where the synthesizer says where its words are, its sentence is
        // from the first word to the last (festival's diphone voice trails
        // a hum 50 dB down for half a second that is no speech).
        if (!made->words.isEmpty()) {
            part.from = from + made->words.first().from;
            part.to = from + made->words.last().to;
        }
        for (SpokenLesson::Word word : made->words) {
            word.from += from;
            word.to += from;
            part.words << word;
        }
        if (s >= 0 && !said[s]) {
            truth[s] = part;
            said[s] = true;
        }
        spoken << part;
        sound += QVector<float>(SpokenLesson::rate * (5 + 2 * (p % 3)) / 10, 0.0f);
    }
    sound += QVector<float>(SpokenLesson::rate / 2, 0.0f);
    // Under it: hiss, a music bed or a room of talkers, by layout.
    SpokenLesson under;
    const int kind = static_cast<int>(qHash(layout) % 3);
    const SpokenLesson::Noise noises[] = {SpokenLesson::Noise::Hiss, SpokenLesson::Noise::Music, SpokenLesson::Noise::Babble};
    const double below[] = {30, 24, 24};
    QVector<float> noise = under.noise(media, noises[kind], 60 * SpokenLesson::rate);
    QVERIFY2(!noise.isEmpty(), qPrintable(under.error()));
    double speech = 0.0;
    qsizetype counted = 0;
    for (const SpokenLesson::Sentence& part : spoken) {
        for (qsizetype i = qsizetype(part.from * SpokenLesson::rate); i < qsizetype(part.to * SpokenLesson::rate); ++i, ++counted)
            speech += double(sound[i]) * sound[i];
    }
    double noisePower = 0.0;
    for (const float sample : noise)
        noisePower += double(sample) * sample;
    const double gain = std::sqrt(speech / counted / (noisePower / noise.size()) / std::pow(10.0, below[kind] / 10.0));
    for (qsizetype i = 0; i < sound.size(); ++i)
        sound[i] += static_cast<float>(gain * noise[i % noise.size()]);
    const QString wav = SpokenLesson::writeWav(media, QStringLiteral("layout.wav"), sound);
    const QString file = media.make(QStringLiteral("layout.mp3"), {QStringLiteral("-i"), wav},
                                    {QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-b:a"), QStringLiteral("64k")});
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));

    std::atomic<bool> never{false};
    const Alignment alignment = align::alignTranscript(file, transcript.join(QLatin1Char(' ')), never);
    if (layout == QLatin1String("another text")) {
        QVERIFY2(alignment.error.contains(QStringLiteral("does not match")), qPrintable(alignment.error));
        QVERIFY(alignment.sentences.isEmpty());
        return;
    }
    QVERIFY2(alignment.error.isEmpty(), qPrintable(alignment.error));
    QCOMPARE(alignment.sentences.size(), transcript.size());
    // Each sentence said found, each not said not; cut with the drill's
    // margins, all of its sound and none of any other part's.
    QStringList missed; // found and not said, or said and not found
    QStringList wrong;  // not cut safely
    QStringList doubted; // found, and said to be doubtful
    QVector<double> edges;
    QVector<double> wordEdges;
    for (int i = 0; i < transcript.size(); ++i) {
        const int s = firstOfTranscript + i;
        const align::TimedSentence& found = alignment.sentences[i];
        if (found.found != said[s]) {
            missed << QStringLiteral("%1 %2").arg(i + 1).arg(found.found ? QStringLiteral("found, not said") : QStringLiteral("not found"));
            continue;
        }
        if (!found.found)
            continue;
        const double start = found.start / 1e6;
        const double end = found.end / 1e6;
        edges << std::abs(start - truth[s].from) << std::abs(end - truth[s].to);
        const bool holds = start - before <= truth[s].from && end + after >= truth[s].to;
        bool apart = true;
        for (const SpokenLesson::Sentence& part : spoken) {
            if (part.from != truth[s].from && part.to > start - before && part.from < end + after)
                apart = false;
        }
        if (!holds || !apart)
            wrong << QStringLiteral("%1 at %2-%3 (said %4-%5)").arg(i + 1).arg(start).arg(end).arg(truth[s].from).arg(truth[s].to);
        if (found.doubtful())
            doubted << QStringLiteral("%1%2").arg(i + 1).arg(!holds || !apart ? QStringLiteral(" (not cut safely)") : QString());
        // Words against the synthesizer's own times, where it gives them
        // and the words are the same.
        for (const align::TimedWord& word : found.words) {
            for (const SpokenLesson::Word& truthWord : truth[s].words) {
                if (truthWord.text == word.text && std::abs(truthWord.from - word.start / 1e6) < 0.5) {
                    wordEdges << std::abs(truthWord.from - word.start / 1e6) << std::abs(truthWord.to - word.end / 1e6);
                    break;
                }
            }
        }
    }
    layoutEdges[voices] += edges;
    std::sort(edges.begin(), edges.end());
    std::sort(wordEdges.begin(), wordEdges.end());
    qInfo("%d of %lld found; sentence edges median %.0f ms, 95th percentile %.0f ms; words median %.0f ms (%lld edges); "
          "doubted: %s; not cut safely: %s",
          alignment.foundCount(), static_cast<long long>(transcript.size()), percentile(edges, 0.5) * 1000,
          percentile(edges, 0.95) * 1000, percentile(wordEdges, 0.5) * 1000, static_cast<long long>(wordEdges.size()),
          qPrintable(doubted.join(QStringLiteral(", "))), qPrintable(wrong.join(QStringLiteral("; "))));
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QStringLiteral("; "))));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    // Grown over the sound beside it at most 0.4 s.
    QVERIFY2(percentile(edges, 1.0) <= 0.45, qPrintable(QString::number(percentile(edges, 1.0))));
    QVERIFY2(percentile(edges, 0.5) <= 0.03, qPrintable(QString::number(percentile(edges, 0.5))));
    if (!wordEdges.isEmpty())
        QVERIFY2(percentile(wordEdges, 0.5) <= 0.03, qPrintable(QString::number(percentile(wordEdges, 0.5))));
}

void tst_TranscriptAligner::doubtedWhereUnsure_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a sentence said otherwise") << QStringLiteral("otherwise");
    QTest::newRow("a sentence drowned by talkers") << QStringLiteral("drowned");
    QTest::newRow("a sentence under a music bed as loud") << QStringLiteral("music");
}

void tst_TranscriptAligner::doubtedWhereUnsure()
{
    // The story read as written in three voices, but for its sixth
    // sentence: that one is left out, doubted, or placed where it is said;
    // the others are not doubted, or the learner stops trusting the mark.
    QFETCH(QString, change);
    const QStringList voices{QStringLiteral("en-us"), QStringLiteral("en-gb+f3"), QStringLiteral("en-us+m4")};
    constexpr int changed = 5;
    QVector<float> sound(SpokenLesson::rate / 2, 0.0f);
    SpokenLesson under;
    QVector<float> loud;
    if (change != QLatin1String("otherwise")) {
        loud = under.noise(media, change == QLatin1String("music") ? SpokenLesson::Noise::Music : SpokenLesson::Noise::Babble,
                           10 * SpokenLesson::rate);
        QVERIFY2(!loud.isEmpty(), qPrintable(under.error()));
    }
    std::pair<double, double> changedAt; // seconds
    for (int i = 0; i < storyTexts.size(); ++i) {
        const QString text = i == changed && change == QLatin1String("otherwise")
                                 ? QStringLiteral("By then she knew every rope on the little boat by name.")
                                 : storyTexts[i];
        const Piece* made = piece(voices[i % voices.size()], text);
        QVERIFY2(made, qPrintable(text));
        QVector<float> said = made->sound;
        if (i == changed)
            changedAt = {static_cast<double>(sound.size()) / SpokenLesson::rate,
                         static_cast<double>(sound.size() + said.size()) / SpokenLesson::rate};
        if (i == changed && !loud.isEmpty()) {
            // As loud as the speech over it.
            double speech = 0.0;
            double noise = 0.0;
            for (qsizetype k = 0; k < said.size(); ++k) {
                speech += double(said[k]) * said[k];
                noise += double(loud[k % loud.size()]) * loud[k % loud.size()];
            }
            const double gain = std::sqrt(speech / std::max(noise, 1e-12));
            for (qsizetype k = 0; k < said.size(); ++k)
                said[k] += static_cast<float>(gain * loud[k % loud.size()]);
        }
        sound += said;
        sound += QVector<float>(SpokenLesson::rate * 7 / 10, 0.0f);
    }
    const QVector<float> hiss = under.noise(media, SpokenLesson::Noise::Hiss, 10 * SpokenLesson::rate);
    QVERIFY2(!hiss.isEmpty(), qPrintable(under.error()));
    for (qsizetype k = 0; k < sound.size(); ++k)
        sound[k] += 0.002f * hiss[k % hiss.size()];
    const QString wav = SpokenLesson::writeWav(media, QStringLiteral("doubted.wav"), sound);
    QVERIFY2(!wav.isEmpty(), qPrintable(media.lastError()));

    std::atomic<bool> never{false};
    const Alignment alignment = align::alignTranscript(wav, storyTexts.join(QLatin1Char(' ')), never);
    QVERIFY2(alignment.error.isEmpty(), qPrintable(alignment.error));
    QStringList doubted;
    QStringList lost;
    for (int i = 0; i < alignment.sentences.size(); ++i) {
        const align::TimedSentence& sentence = alignment.sentences[i];
        if (i != changed && !sentence.found)
            lost << QString::number(i + 1);
        if (i != changed && sentence.doubtful())
            doubted << QString::number(i + 1);
    }
    const align::TimedSentence& unsure = alignment.sentences[changed];
    qInfo("the changed sentence %s (confidence %.2f); others doubted: %s", unsure.found ? "placed" : "left out",
          unsure.confidence, qPrintable(doubted.join(QStringLiteral(", "))));
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QStringLiteral(", "))));
    const bool whereSaid = change != QLatin1String("otherwise") && unsure.found
                           && std::abs(unsure.start / 1e6 - changedAt.first) <= before
                           && std::abs(unsure.end / 1e6 - changedAt.second) <= after;
    QVERIFY2(!unsure.found || unsure.doubtful() || whereSaid,
             qPrintable(QStringLiteral("%1-%2 s, said %3-%4 s")
                            .arg(unsure.start / 1e6)
                            .arg(unsure.end / 1e6)
                            .arg(changedAt.first)
                            .arg(changedAt.second)));
    // One of eleven sentences said as written may still fit poorly.
    QVERIFY2(doubted.size() <= 1, qPrintable(doubted.join(QStringLiteral(", "))));
}

void tst_TranscriptAligner::cleanupTestCase()
{
    // The layouts' edges together, as the figures to compare.
    for (auto it = layoutEdges.begin(); it != layoutEdges.end(); ++it) {
        std::sort(it->begin(), it->end());
        qInfo("%s, every layout: sentence edges median %.0f ms, 95th percentile %.0f ms, worst %.0f ms (%lld edges)",
              qPrintable(it.key()), percentile(*it, 0.5) * 1000, percentile(*it, 0.95) * 1000, percentile(*it, 1.0) * 1000,
              static_cast<long long>(it->size()));
    }
}

LENMOSS_TEST_GUILESS_MAIN(tst_TranscriptAligner)
#include "tst_transcriptaligner.moc"
