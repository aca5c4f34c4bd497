/*
 * Runs the progress window against a lessons database built once in a temporary folder.
 * initTestCase fills it with seven checks of two recordings, dated from a fixed today, and six
 * review cards. Each later slot opens its own LessonStore on that file, reads it into ProgressData
 * and, for most of them, shows a ProgressWindow. The charts, labels and lists are then found by
 * object name. The slots cover the figures and the charts, the list of missed words and the
 * keyboard, CSV and PNG export with its failures, and a database with no checks at all.
 */
#include "progressdata.h"
#include "progresswindow.h"
#include "testmain.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QSignalSpy>
#include <QStackedBarSeries>
#include <QBarSeries>
#include <QTemporaryDir>
#include <QTest>

// The progress window on a lessons database with checks over several
// weeks: what each chart shows, the words missed, the exports.
class tst_Progress : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void figuresOfTheDays();
    void theCharts();
    void wordsHeardAgain();
    void exports();
    void exportsThatCannotBeWritten_data();
    void exportsThatCannotBeWritten();
    void nothingCheckedYet();

private:
    // Creates a file that holds its own name and returns its path; the path is returned even if
    // the file could not be written.
    QString recording(const QString& name);
    QTemporaryDir dir;
    QString database;
    // Every date below is counted from this fixed day, so the figures do not depend on the day the
    // test is run.
    const QDate today{2026, 12, 16};
};

QString tst_Progress::recording(const QString& name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(name.toUtf8());
    return path;
}

void tst_Progress::initTestCase()
{
    QVERIFY(dir.isValid());
    database = dir.filePath(QStringLiteral("lessons.sqlite"));
    LessonStore store(database);
    QVERIFY(store.isOpen());
    const QString one = recording(QStringLiteral("one.mp3"));
    const QString two = recording(QStringLiteral("two.mp3"));
    // Three weeks ago: two checks; last week: three; today: one. A day
    // outside the year shown, too.
    const struct {
        int daysAgo;
        const QString* path;
        int score;
        // missing and misspelt are taken off the 10 answer words to give the correct count.
        int missing;
        int misspelt;
        QStringList missed;
    } checks[] = {
        {400, &one, 10, 9, 0, {QStringLiteral("ancient")}},
        {21, &one, 40, 3, 1, {QStringLiteral("their"), QStringLiteral("=HYPERLINK(\"x\")")}},
        {21, &two, 60, 2, 0, {QStringLiteral("their")}},
        {7, &two, 80, 1, 2, {QStringLiteral("their"), QStringLiteral("through")}},
        {7, &one, 100, 0, 0, {}},
        {6, &one, 90, 0, 1, {QStringLiteral("through")}},
        {0, &two, 70, 1, 0, {QStringLiteral("their")}},
    };
    for (const auto& check : checks) {
        Attempt attempt;
        attempt.at = QDateTime(today.addDays(-check.daysAgo), QTime(10, 0));
        attempt.sentence = 2;
        attempt.score = check.score;
        attempt.answerWords = 10;
        // For the check 21 days ago: 10 - 3 - 1 = 6 correct.
        attempt.correct = 10 - check.missing - check.misspelt;
        attempt.missing = check.missing;
        attempt.misspelt = check.misspelt;
        attempt.missed = check.missed;
        QVERIFY(store.addAttempt(*check.path, attempt));
    }
    int made = 0;
    // Cards are due 2 days ago, today, twice tomorrow, and in 13 and 14 days; the answers are
    // numbered "Sentence 1." to "Sentence 6.".
    for (int dueIn : {-2, 0, 1, 1, 13, 14}) {
        ReviewCard card;
        card.path = one;
        card.answer = QStringLiteral("Sentence %1.").arg(++made);
        card.due = today.addDays(dueIn);
        QVERIFY(store.saveCard(card));
    }
}

void tst_Progress::figuresOfTheDays()
{
    LessonStore store(database);
    const progress::ProgressData data = progress::ProgressData::read(store, today);
    // The checks are 21, 7, 6 and 0 days ago: four days.
    QCOMPARE(data.days.size(), 4); // the day 400 days ago is not of the last year
    QCOMPARE(data.totalChecks(), 6);
    QCOMPARE(data.days[0].day, today.addDays(-21));
    QCOMPARE(data.days[0].checks, 2);
    // The two checks that day scored 40 and 60, which gives a mean of 50.
    QCOMPARE(data.days[0].meanScore, 50.0);
    // Words counts the answer words less the missing ones, not less the misspelt: 7 + 8 = 15.
    QCOMPARE(data.days[0].words, 10 - 3 + 10 - 2);
    QCOMPARE(data.days.last().day, today);
    QCOMPARE(data.missed[0].word, QStringLiteral("their"));
    // "their" was missed twice 21 days ago, once 7 days ago and once today: 4 times.
    QCOMPARE(data.missed[0].times, 4);
    QCOMPARE(data.missed[1].word, QStringLiteral("through"));
    QCOMPARE(data.due.size(), progress::ProgressData::dueDaysShown);
    QCOMPARE(data.due[0], 2); // today's and the overdue one
    QCOMPARE(data.due[1], 2);
    // The card due in 13 days is at index 13; the one due in 14 days falls past the last index
    // (the due chart shows 14 bars).
    QCOMPARE(data.due[13], 1);
    const QVector<progress::Week> weeks = progress::weeks(data);
    QCOMPARE(weeks.size(), 3); // 21 days ago; 7 and 6 days ago (a Wednesday and a Thursday); today
    QCOMPARE(weeks[0].monday.dayOfWeek(), 1);
    // The first week holds the two checks of 21 days ago: 3 + 2 missing and 1 + 0 misspelt.
    QCOMPARE(weeks[0].mistakes.missing, 5);
    QCOMPARE(weeks[0].mistakes.misspelt, 1);
}

void tst_Progress::theCharts()
{
    LessonStore store(database);
    progress::ProgressWindow window(progress::ProgressData::read(store, today));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Returns null when no chart view has that name, so each chart's QVERIFY fails instead of
    // crashing.
    const auto chartOf = [&window](const char* name) {
        auto* view = window.findChild<QChartView*>(QLatin1String(name));
        return view ? view->chart() : nullptr;
    };
    // Each day from the first practised to today, a day without checks at 0.
    QChart* daily = chartOf("dailyChart");
    QVERIFY(daily);
    auto* checked = qobject_cast<QLineSeries*>(daily->series().value(0));
    QVERIFY(checked);
    // One point for each day from 21 days ago to today, both included: 22 points. Index 14 is 7
    // days ago, with two checks.
    QCOMPARE(checked->count(), 22);
    QCOMPARE(checked->at(0).y(), 2.0);
    QCOMPARE(checked->at(1).y(), 0.0);
    QCOMPARE(checked->at(14).y(), 2.0);
    QCOMPARE(checked->at(21).y(), 1.0);
    // The score of each day, and its trend over a week weighed by checks.
    QChart* score = chartOf("scoreChart");
    QVERIFY(score);
    // Series 1 is the trend, with one point for each day that has checks.
    auto* trend = qobject_cast<QLineSeries*>(score->series().value(1));
    QVERIFY(trend);
    QCOMPARE(trend->count(), 4);
    QCOMPARE(trend->at(0).y(), 50.0);
    QCOMPARE(trend->at(1).y(), 90.0);                     // 80 and 100
    QCOMPARE(trend->at(2).y(), (80.0 + 100.0 + 90.0) / 3); // with the day after
    // Each point weighs the scores of its own day and the six days before it: 6 days ago (80 + 100
    // + 90) / 3, and today (90 + 70) / 2 = 80, since 7 days ago is out of reach.
    QCOMPARE(trend->at(3).y(), 80.0);                     // 6 days before: 90, and today's 70
    // The kinds of mistakes, stacked week by week.
    QChart* mistakes = chartOf("mistakesChart");
    auto* stacked = qobject_cast<QStackedBarSeries*>(mistakes->series().value(0));
    QVERIFY(stacked);
    QCOMPARE(stacked->barSets().size(), 7);
    QCOMPARE(stacked->barSets()[0]->label(), QStringLiteral("Missing"));
    // One bar for each of the three weeks; the first week's 5 missing and 1 misspelt are the
    // figures found above.
    QCOMPARE(stacked->barSets()[0]->count(), 3);
    QCOMPARE(stacked->barSets()[0]->at(0), 5.0);
    QCOMPARE(stacked->barSets()[2]->at(0), 1.0); // misspelt
    // The reviews due.
    auto* due = qobject_cast<QBarSeries*>(chartOf("dueChart")->series().value(0));
    QVERIFY(due);
    QCOMPARE(due->barSets()[0]->count(), 14);
    // Two cards are due on the first day: the one due today and the overdue one.
    QCOMPARE(due->barSets()[0]->at(0), 2.0);
    QVERIFY(window.findChild<QLabel*>(QStringLiteral("summary"))->text().contains(QLatin1String("6 sentence")));
}

void tst_Progress::wordsHeardAgain()
{
    LessonStore store(database);
    progress::ProgressWindow window(progress::ProgressData::read(store, today));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* list = window.findChild<QListWidget*>(QStringLiteral("missedWords"));
    QVERIFY(list);
    QCOMPARE(list->count(), 4);
    QVERIFY(list->item(0)->text().startsWith(QLatin1String("their (4 times)")));
    QSignalSpy asked(&window, &progress::ProgressWindow::hearRequested);
    // From the keyboard: the list, a row, Return.
    list->setFocus();
    // Row 1 is "through", the word missed second most often.
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    // The signal may come after the key event returns, so the spy is polled.
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 5000);
    const MissedWord word = asked.first().first().value<MissedWord>();
    QCOMPARE(word.word, QStringLiteral("through"));
    // "through" was missed on two.mp3 7 days ago and on one.mp3 6 days ago; the later one wins.
    QCOMPARE(QFileInfo(word.path).fileName(), QStringLiteral("one.mp3")); // where it was missed last
    QCOMPARE(word.sentence, 2);
    // Esc closes it, as a dialog.
    QTest::keyClick(list, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
}

void tst_Progress::exports()
{
    LessonStore store(database);
    progress::ProgressWindow window(progress::ProgressData::read(store, today));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QString error;
    const QString csvPath = dir.filePath(QStringLiteral("progress.csv"));
    QVERIFY2(window.exportCsv(csvPath, &error), qPrintable(error));
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // Splitting on '\n' keeps each line's '\r', so the file's line ends can be seen; the check of
    // today's line depends on that.
    const QList<QByteArray> lines = csv.readAll().split('\n');
    QVERIFY(lines[0].startsWith("date,sentences checked,words typed,mean score,missing"));
    // The row for 21 days ago: the date, 2 checks, 15 words, a mean of 50.0 and 5 missing.
    QVERIFY(lines[1].startsWith(today.addDays(-21).toString(Qt::ISODate).toLatin1() + ",2,15,50.0,5,0,1"));
    // A word that reads as a formula is kept as text, quoted as CSV has it.
    bool formula = false;
    for (const QByteArray& line : lines) {
        // No line may start with a character that a spreadsheet reads as the start of a formula.
        QVERIFY2(!line.startsWith("=") && !line.startsWith("+") && !line.startsWith("-") && !line.startsWith("@"),
                 line.constData());
        // The formula word comes out lowercased, with a leading ' to keep it as text, quoted, its
        // inner quotes doubled, and missed once.
        formula = formula || line.startsWith("\"'=hyperlink(\"\"x\"\")\",1,");
    }
    QVERIFY(formula);
    QVERIFY(lines.contains(today.toString(Qt::ISODate).toLatin1() + ",2\r"));

    const QString pngPath = dir.filePath(QStringLiteral("progress.png"));
    QVERIFY2(window.exportPng(pngPath, &error), qPrintable(error));
    const QImage png(pngPath);
    QVERIFY(!png.isNull());
    // The image is drawn at device pixels: the size of the "charts" widget times the window's
    // pixel ratio.
    QCOMPARE(png.size(), window.findChild<QWidget*>(QStringLiteral("charts"))->size() * window.devicePixelRatio());
    // Drawn: many colours, not a blank.
    QSet<QRgb> colours;
    // Sampling every 7th pixel in both directions is enough to tell a drawing from a blank.
    for (int y = 0; y < png.height(); y += 7) {
        for (int x = 0; x < png.width(); x += 7)
            colours.insert(png.pixel(x, y));
    }
    QVERIFY2(colours.size() > 20, qPrintable(QString::number(colours.size())));
}

void tst_Progress::exportsThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("path");
    // A folder of that name is made below, so no file can be written at its path.
    QTest::newRow("a folder") << QStringLiteral("folder");
    // The parent folder does not exist, and the export must not make it.
    QTest::newRow("in a folder that is not there") << QStringLiteral("missing/progress.csv");
}

void tst_Progress::exportsThatCannotBeWritten()
{
    QFETCH(QString, path);
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder")));
    LessonStore store(database);
    progress::ProgressWindow window(progress::ProgressData::read(store, today));
    QString error;
    QVERIFY(!window.exportCsv(dir.filePath(path), &error));
    QVERIFY(!error.isEmpty());
    // The message is cleared so that the PNG export must write its own.
    error.clear();
    QVERIFY(!window.exportPng(dir.filePath(path), &error));
    QVERIFY(!error.isEmpty());
}

void tst_Progress::nothingCheckedYet()
{
    // A new, empty database file that holds no checks.
    LessonStore store(dir.filePath(QStringLiteral("empty.sqlite")));
    progress::ProgressWindow window(progress::ProgressData::read(store, today));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.findChild<QLabel*>(QStringLiteral("summary"))->text().startsWith(QLatin1String("No sentence")));
    auto* list = window.findChild<QListWidget*>(QStringLiteral("missedWords"));
    // The one row is the "None yet" line, not a word.
    QCOMPARE(list->count(), 1);
    QSignalSpy asked(&window, &progress::ProgressWindow::hearRequested);
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(asked.size(), 0); // "None yet" is no word
    QString error;
    // Exporting CSV with nothing checked still succeeds.
    QVERIFY(window.exportCsv(dir.filePath(QStringLiteral("empty.csv")), &error));
}

LENMOSS_TEST_MAIN(tst_Progress)
#include "tst_progress.moc"
