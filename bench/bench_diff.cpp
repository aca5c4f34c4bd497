// Comparing texts: 10 KB, 100 KB and 1 MB with 1% and 10% of the words
// changed, a lesson-sized transcript, and a pathological pair (two unrelated
// 50,000-word texts under the 1 s budget), each beside
// `git diff --no-index --word-diff` on the same pair.
//
// usage: bench_diff

#include "diffengine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Reads the system word list one word per line and skips empty lines and words with an apostrophe.
// If the file is missing or gives nothing, three words stand in, so `bounded(pool.size())` below
// is never asked for a range of 0.
QStringList wordPool()
{
    QFile list(QStringLiteral("/usr/share/dict/british-english"));
    QStringList pool;
    if (list.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : list.readAll().split('\n')) {
            if (!line.isEmpty() && !line.contains('\''))
                pool.append(QString::fromUtf8(line));
        }
    }
    if (pool.isEmpty())
        pool = {QStringLiteral("listen"), QStringLiteral("repeat"), QStringLiteral("write")};
    return pool;
}

// Draws random words until the running size, each word's length plus one for its separator,
// reaches `bytes`. With bytes 10, "listen" (6 + 1 = 7) and then "write" (7 + 6 = 13) stop it at
// two words. Sizes are counted in QString characters, not UTF-8 bytes.
QStringList words(QRandomGenerator& random, const QStringList& pool, qsizetype bytes)
{
    QStringList out;
    qsizetype size = 0;
    while (size < bytes) {
        out.append(pool[static_cast<int>(random.bounded(static_cast<quint32>(pool.size())))]);
        size += out.last().size() + 1;
    }
    return out;
}

// Words joined into sentences and lines of about 12 words.
QString join(const QStringList& list)
{
    QString text;
    // Words 11, 23, 35… (i % 12 == 11) close a sentence with ".\n"; every other word is followed
    // by a space.
    for (int i = 0; i < list.size(); ++i)
        text += list[i] + (i % 12 == 11 ? QStringLiteral(".\n") : QStringLiteral(" "));
    return text;
}

// Writes both texts over a.txt and b.txt in `dir`, then times only git's run, not the writing.
// Git's output goes to the null device and is never read.
double gitDiff(const QTemporaryDir& dir, const QString& a, const QString& b)
{
    const auto write = [&](const QString& name, const QString& text) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
        return f.fileName();
    };
    const QString fa = write(QStringLiteral("a.txt"), a);
    const QString fb = write(QStringLiteral("b.txt"), b);
    QElapsedTimer timer;
    timer.start();
    QProcess git;
    git.setStandardOutputFile(QProcess::nullDevice());
    git.start(QStringLiteral("git"), {QStringLiteral("diff"), QStringLiteral("--no-index"), QStringLiteral("--word-diff"), fa, fb});
    git.waitForFinished(-1);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QStringList pool = wordPool();
    QRandomGenerator random(11);

    out << "pair                              engine (diff_main + diff_readable)   git diff --word-diff\n";
    // The typed text `b` is passed first and the reference `a` second, the same order as (typed,
    // answer) in the sentence check. The entry count is taken after diff_readable has regrouped
    // the list.
    const auto run = [&](const QString& name, const QString& a, const QString& b) {
        DiffEngine engine; // the dialog's budget: 1 s
        QElapsedTimer timer;
        timer.start();
        DiffList list = engine.diff_main(b, a, true);
        engine.diff_readable(list);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        out << name.leftJustified(34) << QString::number(ms, 'f', 1).rightJustified(10) << " ms ("
            << list.size() << " entries)" << QString::number(gitDiff(dir, a, b), 'f', 1).rightJustified(16)
            << " ms\n";
        out.flush();
    };
    // Three sizes at two rates of change give six pairs, each built from a fresh reference.
    for (const qsizetype bytes : {qsizetype(10000), qsizetype(100000), qsizetype(1000000)}) {
        for (const int percent : {1, 10}) {
            const QStringList reference = words(random, pool, bytes);
            QStringList typed = reference;
            for (QString& w : typed) {
                // Each word is replaced with a chance of percent in 100, and the replacement may
                // draw the same word, so slightly fewer words actually differ.
                if (random.bounded(100) < percent)
                    w = pool[static_cast<int>(random.bounded(static_cast<quint32>(pool.size())))];
            }
            run(QStringLiteral("%1 KB, %2% of the words changed").arg(bytes / 1000).arg(percent), join(reference),
                join(typed));
        }
    }
    // A lesson: about 3,000 characters of transcript, a word in 20 misheard.
    {
        const QStringList reference = words(random, pool, 3000);
        QStringList typed = reference;
        for (QString& w : typed) {
            // One word in 20 gets an 'e' after its first letter, e.g. "write" becomes "weite".
            if (random.bounded(20) == 0)
                w.insert(1, QLatin1Char('e'));
        }
        run(QStringLiteral("a lesson (3 KB), 5% misheard"), join(reference), join(typed));
    }
    // Pathological: nothing in common but the words' letters.
    run(QStringLiteral("two unrelated 50,000-word texts"), join(words(random, pool, 50000 * 9)),
        join(words(random, pool, 50000 * 9)));
    // The 1.1 s limit is only printed for the reader; the exit code is 0 either way.
    out << "(the budget is 1 s: the last pair must end within 1.1 s)\n"
        << "reproduce: ./build/bench/bench_diff\n";
    return 0;
}
