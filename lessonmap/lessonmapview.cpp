/*
 * Shows a LessonMap as a table of whole rows, one selectable at a time and none editable. A click,
 * or Return or Enter without modifiers, becomes drillRequested with that row's drill sentence.
 * Whenever the model changes or resets, the drilled row is scrolled into view.
 */
#include "lessonmapview.h"

#include "lessonmap.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace lessonmap {

LessonMapView::LessonMapView(LessonMap* shown, QWidget* parent)
    : QTableView(parent)
    , map(shown)
{
    setObjectName(QStringLiteral("lessonMap"));
    setAccessibleName(tr("Lesson map"));
    setAccessibleDescription(tr("The lesson's sentences: a click or Return drills one"));
    setModel(map);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(false);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionResizeMode(LessonMap::Number, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(LessonMap::Time, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(LessonMap::State, QHeaderView::ResizeToContents);
    connect(this, &QAbstractItemView::clicked, this, &LessonMapView::choose);
    // follow changes rows through dataChanged and setLesson resets the model, so both signals
    // bring the drilled row back into view.
    connect(map, &QAbstractItemModel::dataChanged, this, &LessonMapView::showCurrent);
    connect(map, &QAbstractItemModel::modelReset, this, &LessonMapView::showCurrent);
}

void LessonMapView::keyPressEvent(QKeyEvent* event)
{
    // Return with a modifier, and every other key, goes to the table's own handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        choose(currentIndex());
        return;
    }
    QTableView::keyPressEvent(event);
}

void LessonMapView::choose(const QModelIndex& index)
{
    const int sentence = map->sentenceAt(index.row());
    // An invalid index or a row the recording lacks asks for nothing.
    if (index.isValid() && sentence >= 0)
        emit drillRequested(sentence);
}

void LessonMapView::showCurrent()
{
    // The row drilled, selected and in view; the keyboard's place with it
    // unless the learner is moving through the rows.
    const int row = map->rowOf(map->current());
    // With no sentence drilled, the view stays where it is.
    if (row < 0)
        return;
    const QModelIndex at = map->index(row, 0);
    if (!hasFocus())
        setCurrentIndex(at);
    scrollTo(at);
}

} // namespace lessonmap
