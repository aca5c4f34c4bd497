// The lesson map: a pane of the editor (or floating beside it) listing the
// lesson's sentences, following the drill and driving it.

#include "playerwindow.h"

#include "dictationchecker.h"
#include "lessoncontroller.h"
#include "lessonmap.h"
#include "lessonmapview.h"
#include "lessonstore.h"
#include "media.h"
#include "sentencedrill.h"
#include "textedit.h"

#include <QDockWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTextDocument>
#include <QTimer>

void PlayerWindow::setUpLessonMap()
{
    lessonMap = new lessonmap::LessonMap(this);
    mapDock = new QDockWidget(tr("Lesson Map"), editor);
    mapDock->setObjectName(QStringLiteral("lessonMapDock"));
    auto* mapPane = new QWidget(mapDock);
    auto* paneLayout = new QVBoxLayout(mapPane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(2);
    // The review of every lesson's missed sentences starts here too.
    mapReviewButton = new QPushButton(mapPane);
    mapReviewButton->setObjectName(QStringLiteral("mapReview"));
    connect(mapReviewButton, &QPushButton::clicked, this, [this] { runCommand(practice::Command::Review); });
    paneLayout->addWidget(mapReviewButton);
    mapView = new lessonmap::LessonMapView(lessonMap, mapPane);
    paneLayout->addWidget(mapView);
    mapDock->setWidget(mapPane);
    editor->addDockWidget(Qt::RightDockWidgetArea, mapDock);
    mapDock->toggleViewAction()->setText(tr("Lesson &Map"));

    connect(lesson, &practice::LessonController::sentenceChanged, this, &PlayerWindow::rebuildLessonMap);
    connect(mapView, &lessonmap::LessonMapView::drillRequested, this, [this](int sentence) {
        lesson->drill()->go(sentence);
        // Back to the line being typed: the map is for going, the text for writing.
        editor->focusText();
    });
    connect(editor->dictationChecker(), &checking::DictationChecker::checked, this,
            [this](const checking::Outcome& outcome) {
                if (outcome.recording == lesson->recording())
                    lessonMap->addCheck(outcome.sentence, outcome.result.score(), outcome.hints);
            });
    typedSoon = new QTimer(this);
    typedSoon->setSingleShot(true);
    typedSoon->setInterval(300);
    connect(typedSoon, &QTimer::timeout, this, [this] { lessonMap->setTyped(editor->typedSentences()); });
    connect(editor->textDocument(), &QTextDocument::contentsChanged, typedSoon, qOverload<>(&QTimer::start));
}

void PlayerWindow::rebuildLessonMap()
{
    const drill::SentenceDrill* drilled = lesson->drill();
    // Built anew when the sentences are others; else it follows the drill.
    const QString builtFor = QStringLiteral("%1\n%2\n%3\n%4")
                                 .arg(lesson->recording(), drilled->source())
                                 .arg(drilled->count())
                                 .arg(drilled->hasWordTimes());
    if (builtFor == mapBuiltFor) {
        lessonMap->follow(drilled->current());
        return;
    }
    mapBuiltFor = builtFor;
    if (drilled->count() == 0 || !media || !lesson->store()) {
        lessonMap->clear();
        return;
    }
    lessonMap->setLesson(*drilled, lesson->store()->attempts(lesson->recording()), media->startPosition());
    lessonMap->setTyped(editor->typedSentences());
}
