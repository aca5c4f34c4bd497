// How soon the review's next sentence is ready with a year of checks kept:
// 100,000 checks in 200 recordings and the cards their misses made (a
// database made here). Timed from the click: the database opened (as the
// player holds it: already open, and opened cold), the cards due read, the
// first one's place known; and a check's own cost to the review (the card
// looked up and written). The peer is the same on a database of one day's
// practice, 300 checks: the ratio says what the year costs.
//
// usage: bench_review [checks]   (goal: under 100 ms with 100,000)

#include "lessonhistory.h"
#include "lessonstore.h"
#include "reviewbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

struct Figures {
    double warm = 0; // ms, the store open
    double cold = 0; // ms, opened first
    double check = 0; // ms, a check's card
    int due = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Figures measure(const QString& database, const QDate& today)
{
    Figures figures;
    std::vector<double> warm;
    std::vector<double> cold;
    std::vector<double> check;
    LessonStore held(database);
    for (int round = 0; round < 15; ++round) {
        QElapsedTimer clock;
        clock.start();
        {
            LessonStore opened(database);
            const QVector<ReviewCard> due = opened.dueCards(today);
            figures.due = int(due.size());
        }
        cold.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        const QVector<ReviewCard> due = held.dueCards(today);
        const int count = held.dueCount(today);
        warm.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (due.isEmpty() || count != due.size())
            return figures;
        clock.restart();
        review::Checked checked;
        checked.recording = due.first().path;
        checked.sentence = due.first().sentence;
        checked.answer = due.first().answer;
        checked.score = 100;
        review::afterCheck(held, checked, today.addDays(-1 - round)); // not due then: left as it is
        check.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    figures.warm = median(warm);
    figures.cold = median(cold);
    figures.check = median(check);
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QDate today = QDate::currentDate();
    QTextStream out(stdout);
    QElapsedTimer made;
    made.start();
    benchhistory::Pair databases;
    if (!benchhistory::makePair(dir.path(), argc, argv, today, &databases)) {
        out << "the databases could not be made\n";
        return 1;
    }
    const int checks = databases.checks;
    out << "made " << checks << " checks in " << made.elapsed() << " ms\n";
    const Figures big = measure(databases.year, today);
    const Figures small = measure(databases.day, today);
    out << QStringLiteral("%1 checks, %2 due: next ready in %3 ms (store open), %4 ms (opened cold); a check's card %5 ms\n")
               .arg(checks).arg(big.due).arg(big.warm, 0, 'f', 2).arg(big.cold, 0, 'f', 2).arg(big.check, 0, 'f', 3);
    out << QStringLiteral("300 checks, %1 due: %2 ms, %3 ms; %4 ms\n")
               .arg(small.due).arg(small.warm, 0, 'f', 2).arg(small.cold, 0, 'f', 2).arg(small.check, 0, 'f', 3);
    out << QStringLiteral("ratio year / day: %1 (open), %2 (cold)\n")
               .arg(big.warm / std::max(0.001, small.warm), 0, 'f', 1)
               .arg(big.cold / std::max(0.001, small.cold), 0, 'f', 1);
    const bool met = big.cold < 100.0;
    out << (met ? "goal met: under 100 ms\n" : "goal missed: 100 ms\n");
    return met ? 0 : 2;
}
