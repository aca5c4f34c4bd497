#ifndef LESSONMAPVIEW_H
#define LESSONMAPVIEW_H

#include <QTableView>

namespace lessonmap {

class LessonMap;

// The lesson map as the learner sees it: a row a sentence, the one drilled
// marked and kept in view. A click, or Return on a row, asks for that
// sentence to be drilled; Tab and the arrows reach every row, and a screen
// reader reads each row's state.
class LessonMapView : public QTableView
{
    Q_OBJECT
public:
    explicit LessonMapView(LessonMap* map, QWidget* parent = nullptr);

signals:
    // The learner chose `sentence` of the drill.
    void drillRequested(int sentence);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(const QModelIndex& index);
    void showCurrent();

    LessonMap* map;
};

} // namespace lessonmap

#endif // LESSONMAPVIEW_H
