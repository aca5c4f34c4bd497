/*
 * Shows a copy of ProgressData as four charts, a summary and a list of missed words, all built
 * once in the constructor and never refreshed. Each chart function builds its own series and axes
 * and hands the chart to viewOf for the shared look. The charts widget holds everything but the
 * buttons: picture grabs it for the PNG. Both exports write through storage::writeWhole after
 * askCsv or askPng have picked a path. Activating a missed word emits hearRequested with that
 * entry of the copy.
 */
#include "progresswindow.h"

#include "safefile.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStackedBarSeries>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <limits>

namespace progress {
namespace {

// Noon of the day in local time, in milliseconds: each point sits mid-day on the axis, whose range
// starts at midnight.
qreal msOf(const QDate& day)
{
    return qreal(QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch());
}

// The days from the first practised to today, every one (a day without
// practice counts as none, not as the line's way to the next).
QVector<DayTotals> everyDay(const ProgressData& data)
{
    QVector<DayTotals> all;
    if (data.days.isEmpty())
        return all;
    // next walks data.days in step with the calendar, which needs the days oldest first and each
    // only once; a matched date adds that day's totals, any other date a zeroed DayTotals.
    int next = 0;
    for (QDate day = data.days.first().day; day <= data.today; day = day.addDays(1)) {
        if (next < data.days.size() && data.days[next].day == day) {
            all.append(data.days[next++]);
        } else {
            DayTotals none;
            none.day = day;
            all.append(none);
        }
    }
    return all;
}

QDateTimeAxis* dayAxis(const ProgressData& data)
{
    auto* axis = new QDateTimeAxis;
    axis->setFormat(QStringLiteral("d MMM"));
    // The axis always shows at least a week: it starts at the earlier of the first practised day
    // and six days ago, and ends at midnight after today, so today's noon point fits. With nothing
    // practised it runs from six days ago to tomorrow.
    const QDate first = data.days.isEmpty() ? data.today.addDays(-6) : data.days.first().day;
    axis->setRange(QDateTime(std::min(first, data.today.addDays(-6)), QTime(0, 0)),
                   QDateTime(data.today.addDays(1), QTime(0, 0)));
    axis->setTickCount(7);
    return axis;
}

// A count's axis from 0, its ticks on whole numbers (1, 2, 5 or 10 times a
// power of ten apart).
QValueAxis* countAxis(int most)
{
    constexpr int steps = 4;
    // Tries the steps 1, 2, 5, 10, 20, 50 and so on until four of them reach most: for 13, 4 and 8
    // fall short and 5 gives the range 0 to 20 with ticks at 0, 5, 10, 15 and 20.
    const auto stepFor = [most] {
        // Keeping scale under INT_MAX / 50 keeps factor * scale * steps, at most 20 * scale,
        // inside an int.
        for (int scale = 1; scale < std::numeric_limits<int>::max() / 50; scale *= 10) {
            for (int factor : {1, 2, 5}) {
                if (factor * scale * steps >= most)
                    return factor * scale;
            }
        }
        // Reached only for counts above 200,000,000, past the largest scale the loop tries.
        return std::max(1, most / steps + 1);
    };
    auto* axis = new QValueAxis;
    axis->setRange(0, stepFor() * steps);
    axis->setTickCount(steps + 1);
    axis->setLabelFormat(QStringLiteral("%d"));
    return axis;
}

} // namespace

ProgressWindow::ProgressWindow(const ProgressData& shown, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , data(shown)
{
    setObjectName(QStringLiteral("progress"));
    setWindowTitle(tr("Progress - Lenmoss"));
    auto* layout = new QVBoxLayout(this);
    // charts must exist before wordList is called, because wordList parents its box to it.
    charts = new QWidget(this);
    charts->setObjectName(QStringLiteral("charts"));
    charts->setAutoFillBackground(true);
    auto* grid = new QGridLayout(charts);
    const int checks = data.totalChecks();
    auto* summary = new QLabel(charts);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    // %n picks the plural form from checks; %1 counts the days with checks, not calendar days.
    summary->setText(checks == 0 ? tr("No sentence has been checked yet: the charts fill as you check what you type "
                                      "(Ctrl+Return in the editor).")
                                 : tr("%n sentence(s) checked on %1 day(s) of the last year.", nullptr, checks)
                                       .arg(data.days.size()));
    grid->addWidget(summary, 0, 0, 1, 3);
    grid->addWidget(dailyChart(), 1, 0);
    grid->addWidget(scoreChart(), 1, 1);
    grid->addWidget(mistakesChart(), 2, 0);
    grid->addWidget(dueChart(), 2, 1);
    // The list spans column 2 across both chart rows; the stretches 3, 3 and 1 give each chart
    // column three times the list's width.
    grid->addWidget(wordList(), 1, 2, 2, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 1);
    // Stretch 1 gives the spare height to the charts; the buttons keep their own height.
    layout->addWidget(charts, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* toCsv = buttons->addButton(tr("Export CSV…"), QDialogButtonBox::ActionRole);
    toCsv->setObjectName(QStringLiteral("exportCsv"));
    QPushButton* toPng = buttons->addButton(tr("Export PNG…"), QDialogButtonBox::ActionRole);
    toPng->setObjectName(QStringLiteral("exportPng"));
    connect(toCsv, &QPushButton::clicked, this, &ProgressWindow::askCsv);
    connect(toPng, &QPushButton::clicked, this, &ProgressWindow::askPng);
    // Close has the reject role, so clicking it emits rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    layout->addWidget(buttons);
    // A window of its own, closed as a dialog is.
    auto* closing = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(closing, &QShortcut::activated, this, &QWidget::close);
    resize(1100, 720);
}

QChartView* ProgressWindow::viewOf(QChart* chart, const QString& name)
{
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    // The view takes ownership of the chart; the view gets its own parent when the grid adds it.
    auto* view = new QChartView(chart);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(320, 220);
    // Screen readers get the chart's title as the view's name.
    view->setAccessibleName(chart->title());
    return view;
}

QChartView* ProgressWindow::dailyChart()
{
    auto* chart = new QChart;
    chart->setTitle(tr("Sentences checked and words typed, each day"));
    auto* checked = new QLineSeries;
    checked->setName(tr("Sentences checked"));
    auto* typed = new QLineSeries;
    typed->setName(tr("Words typed"));
    int mostChecks = 1;
    int mostWords = 1;
    // everyDay's zero days pull the lines down to 0 between practice days instead of joining them.
    for (const DayTotals& day : everyDay(data)) {
        checked->append(msOf(day.day), day.checks);
        typed->append(msOf(day.day), day.words);
        mostChecks = std::max(mostChecks, day.checks);
        mostWords = std::max(mostWords, day.words);
    }
    chart->addSeries(checked);
    chart->addSeries(typed);
    QDateTimeAxis* days = dayAxis(data);
    chart->addAxis(days, Qt::AlignBottom);
    // Each series has its own axis, sized by its own maximum, so the two lines are scaled
    // independently.
    QValueAxis* checksAxis = countAxis(mostChecks);
    chart->addAxis(checksAxis, Qt::AlignLeft);
    QValueAxis* wordsAxis = countAxis(mostWords);
    chart->addAxis(wordsAxis, Qt::AlignRight);
    checked->attachAxis(days);
    checked->attachAxis(checksAxis);
    typed->attachAxis(days);
    typed->attachAxis(wordsAxis);
    return viewOf(chart, QStringLiteral("dailyChart"));
}

QChartView* ProgressWindow::scoreChart()
{
    auto* chart = new QChart;
    chart->setTitle(tr("Score: each day, and the trend over a week"));
    auto* daily = new QLineSeries;
    daily->setName(tr("Mean score of the day"));
    auto* trend = new QLineSeries;
    trend->setName(tr("Over the last 7 days"));
    // The trend weighs each day by its checks: a day of one sentence
    // moves it less than a day of fifty.
    QVector<const DayTotals*> window;
    // Only practised days are plotted: a day without checks has no score to show.
    for (const DayTotals& day : data.days) {
        daily->append(msOf(day.day), day.meanScore);
        // window holds pointers into data.days, which stays unchanged during the loop.
        window.append(&day);
        // Dropping the days 7 or more before the current one leaves the last seven calendar days,
        // the current one included, whatever the gaps.
        while (!window.isEmpty() && window.first()->day.daysTo(day.day) >= 7)
            window.removeFirst();
        double sum = 0;
        int count = 0;
        for (const DayTotals* each : window) {
            // A score of 80 from 1 check and 60 from 3 checks give a trend of (80 + 180) / 4 = 65.
            sum += each->meanScore * each->checks;
            count += each->checks;
        }
        // A window without checks gets no point, so there is no division by zero.
        if (count > 0)
            trend->append(msOf(day.day), sum / count);
    }
    chart->addSeries(daily);
    chart->addSeries(trend);
    QDateTimeAxis* days = dayAxis(data);
    chart->addAxis(days, Qt::AlignBottom);
    auto* percent = new QValueAxis;
    percent->setRange(0, 100);
    percent->setLabelFormat(QStringLiteral("%d %%"));
    chart->addAxis(percent, Qt::AlignLeft);
    for (QLineSeries* series : {daily, trend}) {
        series->attachAxis(days);
        series->attachAxis(percent);
    }
    return viewOf(chart, QStringLiteral("scoreChart"));
}

QChartView* ProgressWindow::mistakesChart()
{
    auto* chart = new QChart;
    chart->setTitle(tr("Kinds of mistakes, week by week"));
    const QVector<Week> shownWeeks = weeks(data);
    struct Kind {
        QString name;
        // Each kind names its field as a pointer to member, so one loop reads all seven counts
        // from each week.
        int Mistakes::*count;
    };
    const Kind kinds[] = {{tr("Missing"), &Mistakes::missing},         {tr("Extra"), &Mistakes::extra},
                          {tr("Misspelt"), &Mistakes::misspelt},       {tr("Sounds alike"), &Mistakes::soundsAlike},
                          {tr("Wrong form"), &Mistakes::wrongForm},    {tr("Wrong word"), &Mistakes::wrongWord},
                          {tr("Out of order"), &Mistakes::order}};
    auto* series = new QStackedBarSeries;
    int most = 1;
    QVector<int> totals(shownWeeks.size(), 0);
    for (const Kind& kind : kinds) {
        auto* set = new QBarSet(kind.name);
        for (qsizetype w = 0; w < shownWeeks.size(); ++w) {
            const int count = shownWeeks[w].mistakes.*kind.count;
            *set << count;
            // totals sums the kinds in each week, which is the height of its stack: 3 missing and
            // 4 extra make 7, and countAxis(7) gives 0 to 8.
            totals[w] += count;
        }
        series->append(set);
    }
    for (int total : totals)
        most = std::max(most, total);
    chart->addSeries(series);
    auto* weekAxis = new QBarCategoryAxis;
    QStringList names;
    for (const Week& week : shownWeeks)
        names << week.monday.toString(QStringLiteral("d MMM"));
    weekAxis->append(names);
    chart->addAxis(weekAxis, Qt::AlignBottom);
    QValueAxis* counts = countAxis(most);
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(weekAxis);
    series->attachAxis(counts);
    QChartView* view = viewOf(chart, QStringLiteral("mistakesChart"));
    // Set after viewOf, which puts every chart's legend at the bottom.
    chart->legend()->setAlignment(Qt::AlignRight); // seven kinds: whole names
    return view;
}

QChartView* ProgressWindow::dueChart()
{
    auto* chart = new QChart;
    chart->setTitle(tr("Sentences due for review, from today (%1)").arg(QLocale().toString(data.today, QLocale::ShortFormat)));
    auto* set = new QBarSet(tr("Due"));
    QStringList names;
    int most = 1;
    for (int i = 0; i < data.due.size(); ++i) {
        *set << data.due[i];
        most = std::max(most, data.due[i]);
        // The labels give only the day of the month; the title gives today's full date.
        names << data.today.addDays(i).toString(QStringLiteral("d"));
    }
    auto* series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto* dayNames = new QBarCategoryAxis;
    dayNames->append(names);
    chart->addAxis(dayNames, Qt::AlignBottom);
    QValueAxis* counts = countAxis(most);
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(dayNames);
    series->attachAxis(counts);
    // A chart with one set needs no legend.
    chart->legend()->hide();
    return viewOf(chart, QStringLiteral("dueChart"));
}

QWidget* ProgressWindow::wordList()
{
    auto* box = new QWidget(charts);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(tr("Words missed most"), box);
    layout->addWidget(title);
    words = new QListWidget(box);
    words->setObjectName(QStringLiteral("missedWords"));
    title->setBuddy(words);
    words->setAccessibleName(title->text());
    for (int i = 0; i < data.missed.size(); ++i) {
        const MissedWord& word = data.missed[i];
        auto* item = new QListWidgetItem(word.times == 1 ? tr("%1 (once)").arg(word.word)
                                                         : tr("%1 (%2 times)").arg(word.word, QString::number(word.times)),
                                         words);
        // The index into data.missed marks the real words; the "None yet" item has none, so
        // activating it emits nothing.
        item->setData(Qt::UserRole, i);
        item->setToolTip(tr("Double-click, or Return, to hear it again where it was last missed (%1)")
                             .arg(QFileInfo(word.path).fileName()));
    }
    if (data.missed.isEmpty())
        words->addItem(tr("None yet"));
    connect(words, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const QVariant index = item->data(Qt::UserRole);
        if (index.isValid())
            emit hearRequested(data.missed.value(index.toInt()));
    });
    layout->addWidget(words);
    return box;
}

QImage ProgressWindow::picture()
{
    // grab renders the charts widget, so the summary and the list are in the picture and the
    // buttons are not.
    return charts->grab().toImage();
}

bool ProgressWindow::exportCsv(const QString& path, QString* error) const
{
    return storage::writeWhole(path, csv(data), error, true);
}

bool ProgressWindow::exportPng(const QString& path, QString* error)
{
    // The PNG is made in memory first, so a failed encoding leaves no file at the path.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture().save(&buffer, "PNG")) {
        *error = tr("the picture could not be made");
        return false;
    }
    return storage::writeWhole(path, png, error, true);
}

void ProgressWindow::askCsv()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString chosen = QFileDialog::getSaveFileName(this, tr("Export CSV"),
                                                        folder + QStringLiteral("/lenmoss-progress.csv"),
                                                        tr("CSV Files (*.csv)"));
    QString error;
    // An empty path means the dialog was cancelled: nothing is written and nothing is shown.
    if (!chosen.isEmpty() && !exportCsv(chosen, &error))
        QMessageBox::warning(this, windowTitle(), tr("The figures could not be saved: %1").arg(error));
}

void ProgressWindow::askPng()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString chosen = QFileDialog::getSaveFileName(this, tr("Export PNG"),
                                                        folder + QStringLiteral("/lenmoss-progress.png"),
                                                        tr("PNG Pictures (*.png)"));
    QString error;
    if (!chosen.isEmpty() && !exportPng(chosen, &error))
        QMessageBox::warning(this, windowTitle(), tr("The picture could not be saved: %1").arg(error));
}

} // namespace progress
