// How soon the progress window shows a year of daily practice: a database
// of 100,000 checks over 365 days (made here), read, the window built,
// shown and painted. The peer is the same window on one day's practice
// (300 checks): the ratio says what the year costs.
//
// usage: bench_progress [checks]   (inside tools/headless.sh; goal: under 300 ms)

#include "lessonhistory.h"
#include "progressdata.h"
#include "progresswindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

struct Figures {
    double read = 0;
    double shown = 0; // read, built, shown and painted
};

Figures measure(const QString& database, const QDate& today)
{
    std::vector<double> reads;
    std::vector<double> shown;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer clock;
        clock.start();
        progress::ProgressData data;
        {
            LessonStore store(database);
            data = progress::ProgressData::read(store, today);
        }
        reads.push_back(double(clock.nsecsElapsed()) / 1e6);
        auto* window = new progress::ProgressWindow(data);
        window->show();
        if (!QTest::qWaitForWindowExposed(window, 5000))
            return {};
        window->repaint(); // every chart drawn once
        QCoreApplication::processEvents();
        shown.push_back(double(clock.nsecsElapsed()) / 1e6);
        delete window;
    }
    std::sort(reads.begin(), reads.end());
    std::sort(shown.begin(), shown.end());
    return {reads[reads.size() / 2], shown[shown.size() / 2]};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QDate today = QDate::currentDate();
    QTextStream out(stdout);
    benchhistory::Pair databases;
    if (!benchhistory::makePair(dir.path(), argc, argv, today, &databases)) {
        out << "the databases could not be made\n";
        return 1;
    }
    const int checks = databases.checks;
    const Figures big = measure(databases.year, today);
    const Figures small = measure(databases.day, today);
    out << QStringLiteral("a year, %1 checks: read %2 ms, shown %3 ms\n").arg(checks).arg(big.read, 0, 'f', 1).arg(big.shown, 0, 'f', 1);
    out << QStringLiteral("a day, 300 checks: read %1 ms, shown %2 ms\n").arg(small.read, 0, 'f', 1).arg(small.shown, 0, 'f', 1);
    out << QStringLiteral("ratio: %1\n").arg(big.shown / std::max(0.001, small.shown), 0, 'f', 2);
    const bool met = big.shown > 0 && big.shown < 300.0;
    out << (met ? "goal met: under 300 ms\n" : "goal missed: 300 ms\n");
    return met ? 0 : 2;
}
