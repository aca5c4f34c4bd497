// The waveform strip in the player: its outline read in the background,
// the marks and the playhead kept on it, its handles and clicks driving the
// player as the flags and the slider do.

#include "playerwindow.h"

#include "lessoncontroller.h"
#include "media.h"
#include "peaks.h"
#include "segmentslider.h"
#include "sentencedrill.h"
#include "waveformview.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QTimer>

namespace {

// Whether the strip is shown, kept across starts; it is read with true as the default, so a strip
// never hidden is shown.
const QString shownKey = QStringLiteral("player/waveform");

} // namespace

void PlayerWindow::setUpWaveform()
{
    peakFinder = new waveform::PeakFinder(this);
    // Peaks come in parts while reading, then whole. Each report is used only while its path is
    // still the lesson's recording, because a finder started for one recording may report after
    // another is opened.
    connect(peakFinder, &waveform::PeakFinder::progressed, this,
            [this](const QString& path, const waveform::Peaks& sofar) {
                if (path == lesson->recording())
                    waveformView->setPeaks(sofar, false);
            });
    connect(peakFinder, &waveform::PeakFinder::found, this, [this](const QString& path, const waveform::Peaks& peaks) {
        if (path == lesson->recording())
            waveformView->setPeaks(peaks);
    });
    // A recording whose sound cannot be read loses the strip, even where the setting shows it.
    connect(peakFinder, &waveform::PeakFinder::failed, this, [this](const QString& path) {
        if (path == lesson->recording())
            waveformView->hide(); // nothing to see
    });
    // A handle dragged: the mark moves as with the flags.
    connect(waveformView, &waveform::WaveformView::markInMoved, lesson, &practice::LessonController::setMarkIn);
    connect(waveformView, &waveform::WaveformView::markOutMoved, lesson, &practice::LessonController::setMarkOut);
    connect(waveformView, &waveform::WaveformView::playFrom, lesson, &practice::LessonController::playWaveformFrom);
    // On each sentence change the edges are redrawn as in/out pairs, so three sentences give six
    // edges. Without media the list stays empty, which clears them.
    connect(lesson, &practice::LessonController::sentenceChanged, this, [this] {
        const drill::SentenceDrill* sentences = lesson->drill();
        QVector<int64_t> edges;
        for (int i = 0; media && i < sentences->count(); ++i)
            edges << sentences->sentenceIn(i) << sentences->sentenceOut(i);
        waveformView->setBoundaries(edges);
    });
    // The playhead, on the lesson's clock.
    connect(lesson, &practice::LessonController::positionChanged, this, [this](int64_t at) {
        // Positions that arrive while the strip is hidden are dropped.
        if (waveformView->isVisible())
            waveformView->setPosition(at);
    });
}

void PlayerWindow::startWaveform()
{
    // Cleared first, so the last recording's outline and marks never show over the new one.
    waveformView->clear();
    if (!media)
        return;
    waveformView->setSpan(media->startPosition(), media->endPosition());
    waveformView->setMarks(lesson->markIn(), lesson->markOut());
    waveformView->showSegment();
    // The strip shows only for a recording with sound and only where the setting allows. Its peaks
    // are read even while it is hidden, so turning it on later shows the outline already found.
    const bool sound = media->audioSampleRate() > 0;
    waveformView->setVisible(sound && QSettings().value(shownKey, true).toBool());
    if (sound)
        peakFinder->find(lesson->recording());
}

void PlayerWindow::stopWaveform()
{
    // The reading stops before the strip is emptied and hidden.
    peakFinder->cancel();
    waveformView->clear();
    waveformView->hide();
}

void PlayerWindow::addWaveformAction(QMenu& menu)
{
    QAction* shown = menu.addAction(tr("Show the Waveform"));
    shown->setCheckable(true);
    shown->setChecked(QSettings().value(shownKey, true).toBool());
    // Without sound the action is disabled; toggling it still saves the choice and shows the strip
    // only where there is sound.
    shown->setEnabled(media && media->audioSampleRate() > 0);
    connect(shown, &QAction::toggled, this, [this](bool on) {
        QSettings().setValue(shownKey, on);
        waveformView->setVisible(on && media && media->audioSampleRate() > 0);
    });
}
