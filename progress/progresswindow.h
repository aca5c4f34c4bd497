#ifndef PROGRESSWINDOW_H
#define PROGRESSWINDOW_H

#include "progressdata.h"

#include <QWidget>

class QChart;
class QChartView;
class QListWidget;
class QListWidgetItem;

namespace progress {

// The learner's progress over the days, in a window of its own: the
// sentences checked and the words typed each day, the score's trend, the
// kinds of mistakes week by week, the words missed most (activated, one is
// heard again), and the reviews due in the coming days. Exported as CSV
// and as a PNG of the charts. It shows what it was given; it reads and
// owns no lesson data.
class ProgressWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressWindow(const ProgressData& data, QWidget* parent = nullptr);

    // False, with `error` set, when the file cannot be written.
    bool exportCsv(const QString& path, QString* error) const;
    bool exportPng(const QString& path, QString* error);
    // The charts and the list together, as they show (what the PNG holds).
    QImage picture();

    const ProgressData& shown() const { return data; }

signals:
    // The learner asked to hear `word` again, where it was last missed.
    void hearRequested(const MissedWord& word);

private:
    QChartView* dailyChart();
    QChartView* scoreChart();
    QChartView* mistakesChart();
    QChartView* dueChart();
    QWidget* wordList();
    static QChartView* viewOf(QChart* chart, const QString& name);
    void askCsv();
    void askPng();

    ProgressData data;
    QWidget* charts = nullptr; // what the picture holds
    QListWidget* words = nullptr;
};

} // namespace progress

#endif // PROGRESSWINDOW_H
