// The phonetic lookup on the shipped word database: opening it (with the
// key derivation), and the as-you-type searches (100 by sound, 100 by
// spelling, at most 100 rows each), beside the same queries run by the
// sqlite3 command-line tool on a plain copy of the database.
//
// usage: bench_phonetic   (from the top of the repository, after a build)

#include "pagecipher.h"
#include "phoneticnotation.h"
#include "worddatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace {

struct Figures {
    double median;
    double p95;
};

// Sorts its own copy and picks the median at index size/2 and the 95th percentile at size*95/100;
// with 100 timings these are elements 50 and 95.
Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 95 / 100]};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // Makes relative paths such as ./dict/words.db resolve against the parent of the executable's
    // directory.
    if (!QDir::setCurrent(QCoreApplication::applicationDirPath() + QStringLiteral("/..")))
        return 1;

    QElapsedTimer timer;
    timer.start();
    // The timer runs across the constructor, so openMs is the cost of opening the database.
    WordDatabase words;
    const double openMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (!words.opened()) {
        out << "no dict/words.db: build the project first\n";
        return 1;
    }

    // Queries the learner would type: the first units of real words'
    // pronunciations, and the first letters of real words.
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    {
        sqlite3* db = nullptr;
        // Opens the shipped database through the pagecipher VFS with the key, then VACUUM INTO
        // writes a plain copy that the sqlite3 command-line tool can read.
        sqlite3_open_v2("./dict/words.db", &db, SQLITE_OPEN_READONLY, pagecipher::vfsName());
        pagecipher::setKey(db, QByteArray(WordDatabase::passPhrase));
        sqlite3_exec(db, QStringLiteral("VACUUM INTO '%1'").arg(plain).toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    QStringList sounds;
    QStringList spellings;
    {
        sqlite3* db = nullptr;
        sqlite3_open(plain.toUtf8().constData(), &db);
        sqlite3_stmt* s = nullptr;
        // random() ordering draws a fresh sample of up to 100 words on each run; only words with a
        // stored pronunciation longer than four characters are taken.
        sqlite3_prepare_v2(db, "SELECT w_caption, w_phonetic FROM dict_word WHERE length(w_phonetic) > 4 ORDER BY random() LIMIT 100", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            const QString caption = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            QString ipa = phonetic::decodeEntities(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))));
            // Stress marks are stripped before the first four characters are taken, so each sound
            // query starts with sounds, not marks.
            ipa.remove(QRegularExpression(QStringLiteral("[ˈˌ]")));
            sounds.append(ipa.left(4));
            spellings.append(caption.left(3));
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
    }

    std::vector<double> soundMs;
    std::vector<double> spellingMs;
    // With .timer on the tool prints a "Run Time: real" line for each statement, while results go
    // to /dev/null and only the timings remain.
    QString script = QStringLiteral(".timer on\n.output /dev/null\n");
    for (const QString& q : sounds) {
        timer.restart();
        words.searchByPhonetic(q, false);
        soundMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        // Only queries that validatePhonetic accepts go into the script, so the tool may run fewer
        // sound queries than are timed here; every spelling query goes in.
        if (phonetic::validatePhonetic(q))
            script += QStringLiteral("SELECT w_id, w_caption FROM dict_word WHERE w_phonetic LIKE '%1' LIMIT 100;\n")
                          .arg(QString::fromUtf8(phonetic::phoneticPattern(q)));
    }
    for (const QString& q : spellings) {
        timer.restart();
        words.searchByCaption(q.toUtf8(), false);
        spellingMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        // Single quotes in the pattern are doubled so that it stays one SQL string literal.
        script += QStringLiteral("SELECT w_id, w_caption FROM dict_word WHERE w_caption LIKE '%1' LIMIT 100;\n")
                      .arg(QString::fromUtf8(phonetic::captionPattern(q.toUtf8())).replace(QLatin1Char('\''), QStringLiteral("''")));
    }
    QProcess cli;
    cli.start(QStringLiteral("sqlite3"), {plain});
    cli.write(script.toUtf8());
    cli.closeWriteChannel();
    cli.waitForFinished(-1);
    std::vector<double> peerMs;
    static const QRegularExpression runTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    // Both output streams are searched for timing lines, and each value in seconds becomes
    // milliseconds: "Run Time: real 0.002" gives 2.
    auto it = runTime.globalMatch(QString::fromUtf8(cli.readAllStandardOutput() + cli.readAllStandardError()));
    while (it.hasNext())
        peerMs.push_back(it.next().captured(1).toDouble() * 1000.0);

    // The sound and spelling timings are pooled, so the ratio compares one 95th percentile over
    // both kinds of query against the tool's pooled one.
    std::vector<double> ours = soundMs;
    ours.insert(ours.end(), spellingMs.begin(), spellingMs.end());
    const Figures all = figures(ours);
    const Figures sound = figures(soundMs);
    const Figures spelling = figures(spellingMs);
    out << "open dict/words.db with the key derivation: " << openMs << " ms\n"
        << "by sound:    median " << sound.median << " ms, 95th percentile " << sound.p95 << " ms\n"
        << "by spelling: median " << spelling.median << " ms, 95th percentile " << spelling.p95 << " ms\n";
    // Fewer than 10 timing lines is taken to mean the tool did not run.
    if (peerMs.size() >= 10) {
        const Figures peer = figures(peerMs);
        out << "sqlite3 CLI on a plain copy, same queries: median " << peer.median << " ms, 95th percentile " << peer.p95
            << " ms\n"
            << "ratio (ours / plain), 95th percentile: " << all.p95 / peer.p95 << '\n';
    } else {
        out << "sqlite3 CLI not found (apt-get install sqlite3): no peer\n";
    }
    out << "reproduce: ./build/bench/bench_phonetic\n";
    return 0;
}
