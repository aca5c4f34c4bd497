#include "alignmentfinder.h"
#include "backgroundjob.h"
#include "hostilefiles.h"
#include "peaks.h"
#include "phrasefinder.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// The one background job every finder runs (the peaks, the pauses, the
// alignment, the subtitles), and the caches of each kind of result: what
// stands at a cache path is never waited on, never written through and,
// damaged, never believed; a sound cache answers at once; a job given up
// says nothing more.
class tst_BackgroundJob : public QObject
{
    Q_OBJECT
private slots:
    void hostileCaches_data();
    void hostileCaches();
    void givenUpSaysNothing();
    void failureIsSaid();
};

namespace {

// What the work makes in the tests below, of each kind, and another one
// of the same kind (to tell a cached result from a made one).
waveform::Peaks somePeaks(char level)
{
    waveform::Peaks peaks;
    peaks.start = 12000;
    peaks.lows = QByteArray(8, static_cast<char>(-level));
    peaks.highs = QByteArray(8, level);
    return peaks;
}

QVector<drill::Phrase> somePhrases(int64_t shift)
{
    return {{shift + 500000, shift + 3000000}, {shift + 3600000, shift + 6000000}};
}

align::Alignment someAlignment(int64_t shift)
{
    align::Alignment alignment;
    align::TimedSentence one{QStringLiteral("One two."), true, shift + 100000, shift + 900000, {}, 0.0, 0.9};
    one.words = {{QStringLiteral("one"), shift + 100000, shift + 400000},
                 {QStringLiteral("two"), shift + 500000, shift + 900000}};
    alignment.sentences = {one, {QStringLiteral("Missing."), false, 0, 0, {}, 0.0, 0.0}};
    alignment.differences = {QStringLiteral("The recording says more near sentence 2.")};
    return alignment;
}

// The cases, each a way to put something at the cache path before the
// job runs: false when it could not be put there.
using Put = std::function<bool(const QString& cache, const QByteArray& good)>;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile::remove(path);
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

struct Case {
    const char* name;
    Put put;
    bool believed; // the cache answers (the work does not run)
};

const QVector<Case>& cases()
{
    static const QVector<Case> all{
        {"a sound cache", [](const QString& cache, const QByteArray& good) { return writeFile(cache, good); }, true},
        {"none", [](const QString& cache, const QByteArray&) { return !QFile::exists(cache) || QFile::remove(cache); },
         false},
        {"empty", [](const QString& cache, const QByteArray&) { return writeFile(cache, {}); }, false},
        {"cut short",
         [](const QString& cache, const QByteArray& good) { return writeFile(cache, good.left(good.size() / 2)); },
         false},
        {"its last byte gone",
         [](const QString& cache, const QByteArray& good) { return writeFile(cache, good.chopped(1)); }, false},
        {"twice over", [](const QString& cache, const QByteArray& good) { return writeFile(cache, good + good); },
         false},
        {"noise", [](const QString& cache, const QByteArray&) {
             QByteArray noise(256 * 1024, '\0');
             quint32 state = 7;
             for (char& byte : noise) {
                 state = state * 1103515245u + 12345u;
                 byte = static_cast<char>(state >> 24);
             }
             return writeFile(cache, noise);
         }, false},
        {"larger than any cache", [](const QString& cache, const QByteArray& good) {
             // Sparse: a header that reads well, then 70 MB of nothing.
             if (!writeFile(cache, good))
                 return false;
             QFile file(cache);
             return file.resize(70 * 1024 * 1024);
         }, false},
        {"a folder", [](const QString& cache, const QByteArray&) {
             QFile::remove(cache);
             return QDir().mkpath(cache);
         }, false},
    };
    return all;
}

} // namespace

void tst_BackgroundJob::hostileCaches_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("which");
    for (const char* kind : {"peaks", "phrases", "alignment"}) {
        for (int i = 0; i < cases().size(); ++i)
            QTest::addRow("%s, %s", kind, cases()[i].name) << QString::fromLatin1(kind) << i;
        QTest::addRow("%s, a bit flipped", kind) << QString::fromLatin1(kind) << -1;
        QTest::addRow("%s, a FIFO", kind) << QString::fromLatin1(kind) << -2;
        QTest::addRow("%s, a link to the learner's file", kind) << QString::fromLatin1(kind) << -3;
    }
}

namespace {

// Runs one case of one kind: `cached` is what the cache holds when sound,
// `made` what the work makes.
template <typename Result>
void runCase(const typename jobs::BackgroundJob<Result>::Cache& codec, const Result& cached, const Result& made,
             const std::function<bool(const Result&, const Result&)>& same, int which)
{
    using Job = jobs::BackgroundJob<Result>;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    typename Job::Cache cache = codec;
    cache.file = folder.filePath(QStringLiteral("cache"));
    const QByteArray good = codec.bytes(cached);
    QVERIFY(!good.isEmpty());
    QVERIFY2(codec.fromBytes(good) && same(*codec.fromBytes(good), cached), "a cache does not read back");

    Job job;
    int worked = 0;
    std::optional<Result> found;
    bool fromCache = false;
    QString failed;
    const auto run = [&] {
        job.run(
            cache, [&worked, made](const typename Job::Progress&) {
                ++worked;
                return typename Job::Outcome{made, {}};
            },
            [&](const Result& result, bool cachedOne) {
                found = result;
                fromCache = cachedOne;
            },
            [&failed](const QString& reason) { failed = reason; });
    };
    const auto waitFound = [&]() -> bool {
        return QTest::qWaitFor([&] { return found.has_value() || !failed.isEmpty(); }, 10000) && failed.isEmpty();
    };

    if (which == -1) {
        // Every bit of the first 32 bytes (the headers, their fields), and
        // some 64 bits spread over the rest: none is believed.
        QList<QByteArray> damaged = damagedCopies(good, 64);
        for (int bit = 0; bit < std::min<qsizetype>(32, good.size()) * 8; ++bit) {
            QByteArray copy = good;
            copy[bit / 8] = static_cast<char>(copy[bit / 8] ^ (1 << (bit % 8)));
            damaged << copy;
        }
        QStringList believed;
        for (const QByteArray& copy : std::as_const(damaged)) {
            QVERIFY(writeFile(cache.file, copy));
            found.reset();
            run();
            QVERIFY2(waitFound(), "nothing found");
            if (fromCache)
                believed << QString::fromLatin1(copy.toPercentEncoding(" "));
        }
        QVERIFY2(believed.isEmpty(), qPrintable(believed.join(QLatin1Char('\n'))));
        return;
    }
    if (which == -2) {
        WaitingFifo fifo(cache.file);
        QVERIFY(fifo.isMade());
        run();
        QVERIFY2(!fifo.released(), "the job waited on the FIFO");
        QVERIFY(waitFound());
        QVERIFY(!fromCache);
        return;
    }
    if (which == -3) {
        const LinkToAFileOfTheLearners link(cache.file, folder.filePath(QStringLiteral("precious.txt")));
        QVERIFY(link.isMade());
        run();
        QVERIFY(waitFound());
        QVERIFY(!fromCache);
        QVERIFY2(link.untouched(), "the learner's file was written through the link");
        // The result is kept at the cache path itself.
        QVERIFY(codec.fromBytes(contentOf(cache.file)));
        return;
    }

    const Case& chosen = cases()[which];
    QVERIFY2(chosen.put(cache.file, good), "the case could not be set up");
    run();
    if (chosen.believed) {
        // From the cache before run() returns, and the work never runs.
        QVERIFY(found.has_value());
        QVERIFY(fromCache);
        QVERIFY(same(*found, cached));
        QCOMPARE(worked, 0);
        return;
    }
    QVERIFY(!found.has_value());
    QVERIFY2(waitFound(), qPrintable(failed));
    QVERIFY(!fromCache);
    QCOMPARE(worked, 1);
    QVERIFY(same(*found, made));
    // The made result is kept where a file can be: read back next time.
    if (QFileInfo(cache.file).isFile())
        QVERIFY2(codec.fromBytes(contentOf(cache.file)) && same(*codec.fromBytes(contentOf(cache.file)), made),
                 "the result made is not what the cache holds now");
}

} // namespace

void tst_BackgroundJob::hostileCaches()
{
    QFETCH(QString, kind);
    QFETCH(int, which);
    if (kind == QLatin1String("peaks")) {
        runCase<waveform::Peaks>(
            {{}, waveform::cacheBytes, waveform::fromCacheBytes}, somePeaks(90), somePeaks(40),
            [](const waveform::Peaks& a, const waveform::Peaks& b) {
                return a.start == b.start && a.lows == b.lows && a.highs == b.highs;
            },
            which);
    } else if (kind == QLatin1String("phrases")) {
        runCase<QVector<drill::Phrase>>(
            {{}, drill::cacheBytes, drill::fromCacheBytes, 16 * 1024 * 1024}, somePhrases(0), somePhrases(250000),
            [](const QVector<drill::Phrase>& a, const QVector<drill::Phrase>& b) {
                return a.size() == b.size()
                       && std::equal(a.begin(), a.end(), b.begin(),
                                     [](const drill::Phrase& x, const drill::Phrase& y) { return x.in == y.in && x.out == y.out; });
            },
            which);
    } else {
        runCase<align::Alignment>(
            {{}, align::cacheBytes, align::fromCacheBytes}, someAlignment(0), someAlignment(40000),
            [](const align::Alignment& a, const align::Alignment& b) {
                return align::cacheBytes(a) == align::cacheBytes(b);
            },
            which);
    }
}

void tst_BackgroundJob::givenUpSaysNothing()
{
    // A job that runs until it is told to stop, given up, then another
    // started: only the second is heard, and the first ends on its own.
    jobs::BackgroundJob<int> job;
    using Job = jobs::BackgroundJob<int>;
    QList<int> found;
    std::atomic<bool> started{false};
    job.run(
        {}, [&started](const Job::Progress& progress) {
            started = true;
            while (!progress.cancelled)
                QThread::msleep(5);
            return Job::Outcome{1, {}}; // made, but given up
        },
        [&found](const int& result, bool) { found << result; }, [](const QString&) {});
    QVERIFY(QTest::qWaitFor([&started] { return started.load(); }, 10000));
    job.cancel();
    QVERIFY(!job.isRunning());
    job.run(
        {}, [](const Job::Progress& progress) {
            progress.percent(50);
            return Job::Outcome{2, {}};
        },
        [&found](const int& result, bool) { found << result; }, [](const QString&) {});
    QVERIFY2(QTest::qWaitFor([&] { return !found.isEmpty() && job.jobsLeaving() == 0; }, 10000),
             "the second job was not heard, or the first did not end");
    QCoreApplication::processEvents(); // anything the first still said
    QCOMPARE(found, QList<int>{2});
}

void tst_BackgroundJob::failureIsSaid()
{
    // A failure is said as the work gives it, and nothing is kept.
    QTemporaryDir folder;
    using Job = jobs::BackgroundJob<QVector<drill::Phrase>>;
    Job job;
    const Job::Cache cache{folder.filePath(QStringLiteral("cache")), drill::cacheBytes, drill::fromCacheBytes};
    QString failed;
    bool found = false;
    job.run(
        cache, [](const Job::Progress&) { return Job::Outcome{std::nullopt, QStringLiteral("There is no sound.")}; },
        [&found](const QVector<drill::Phrase>&, bool) { found = true; }, [&failed](const QString& reason) { failed = reason; });
    QVERIFY(QTest::qWaitFor([&failed] { return !failed.isEmpty(); }, 10000));
    QCOMPARE(failed, QStringLiteral("There is no sound."));
    QVERIFY(!found);
    QVERIFY(!QFile::exists(cache.file));
}

LENMOSS_TEST_GUILESS_MAIN(tst_BackgroundJob)
#include "tst_backgroundjob.moc"
