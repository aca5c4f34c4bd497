#include "lessoncontroller.h"

#include "lessonstore.h"
#include "media.h"
#include "sentencedrill.h"

#include <QLoggingCategory>

#include <algorithm>
#include <optional>

Q_LOGGING_CATEGORY(lcLesson, "lenmoss.lesson")

namespace practice {

LessonController::LessonController(std::unique_ptr<LessonStore> store, QObject* parent)
    : QObject(parent)
    , lessons(store ? std::move(store) : std::make_unique<LessonStore>())
    , sentences(new drill::SentenceDrill(this))
{
    if (!lessons->isOpen())
        qCWarning(lcLesson) << "lesson data unavailable:" << lessons->errorString();
    saveSoon.setSingleShot(true);
    saveSoon.setInterval(1000);
    connect(&saveSoon, &QTimer::timeout, this, &LessonController::save);
    savePlaying.setInterval(5000); // a crash loses little
    connect(&savePlaying, &QTimer::timeout, this, [this] {
        if (isPlaying())
            save();
    });
    connect(sentences, &drill::SentenceDrill::changed, this, &LessonController::sentenceChanged);
    connect(sentences, &drill::SentenceDrill::noticed, this, &LessonController::noticed);
    connect(sentences, &drill::SentenceDrill::ended, this, [this] {
        emit lessonEnded(sentences->count());
    });
}

LessonController::~LessonController()
{
    save();
}

void LessonController::attach(Media* media, const QString& recording)
{
    detach();
    if (!media)
        return;
    playing = media;
    path = recording;
    connect(media, &Media::markingChanged, this, &LessonController::marksMoved);
    sentences->attach(media, recording);
    continueLesson();
    savePlaying.start();
    emit segmentChanged(markIn(), markOut());
}

void LessonController::detach()
{
    save();
    savePlaying.stop();
    if (playing)
        disconnect(playing, nullptr, this, nullptr);
    sentences->detach();
    playing = nullptr;
    path.clear();
}

MarkSpan LessonController::span() const
{
    return playing ? MarkSpan{playing->startPosition(), playing->endPosition()} : MarkSpan{};
}

int64_t LessonController::markIn() const
{
    return playing ? playing->markIn() : 0;
}

int64_t LessonController::markOut() const
{
    return playing ? playing->markOut() : 0;
}

bool LessonController::isMarked() const
{
    const MarkSpan whole = span();
    return playing && (markIn() > whole.start || markOut() < whole.end);
}

void LessonController::marksMoved()
{
    saveSoon.start();
    emit segmentChanged(markIn(), markOut());
}

void LessonController::setMarkIn(int64_t at)
{
    if (playing)
        playing->setMarkInAt(at);
}

void LessonController::setMarkOut(int64_t at)
{
    if (playing)
        playing->setMarkOutAt(at);
}

void LessonController::nudgeMarkIn(int64_t milliseconds)
{
    if (playing)
        setMarkIn(markIn() + milliseconds * 1000);
}

void LessonController::nudgeMarkOut(int64_t milliseconds)
{
    if (playing)
        setMarkOut(markOut() + milliseconds * 1000);
}

void LessonController::markInHere()
{
    if (playing)
        setMarkIn(playing->currentPosition());
}

void LessonController::markOutHere()
{
    if (playing)
        setMarkOut(playing->currentPosition());
}

void LessonController::clearMarks()
{
    if (!playing)
        return;
    const MarkSpan whole = span();
    setMarkIn(whole.start);
    setMarkOut(whole.end);
}

void LessonController::fromBeginning()
{
    if (!playing)
        return;
    clearMarks();
    playing->seek(playing->startPosition());
}

void LessonController::loopToMarkIn()
{
    if (!playing || markIn() == span().start)
        return;
    const int64_t oldIn = markIn();
    setMarkIn(span().start);
    setMarkOut(oldIn);
}

void LessonController::loopFromMarkOut()
{
    if (!playing || markOut() == span().end)
        return;
    const int64_t oldOut = markOut();
    playing->seek(oldOut);
    setMarkOut(span().end);
    setMarkIn(oldOut);
}

void LessonController::clickSlider(double fraction)
{
    if (!playing)
        return;
    const SliderClick click = sliderClick(fraction, markIn(), markOut(), span());
    switch (click.action) {
    case SliderClick::Seek:
        playing->seek(click.position);
        break;
    case SliderClick::MoveMarkIn:
        setMarkIn(click.position);
        break;
    case SliderClick::MoveMarkOut:
        setMarkOut(click.position);
        break;
    case SliderClick::Nothing:
        break;
    }
}

void LessonController::seekTo(int64_t at)
{
    if (!playing)
        return;
    const MarkSpan whole = span();
    at = std::clamp<int64_t>(at, whole.start, whole.end);
    if (at >= markIn() && at <= markOut()) {
        playing->seek(at);
        return;
    }
    if (sentences->count() > 0 && sentences->current() >= 0) {
        int sentence = 0;
        while (sentence + 1 < sentences->count() && sentences->sentenceOut(sentence) < at)
            ++sentence;
        sentences->go(sentence);
        if (at > sentences->sentenceIn(sentence) && at < sentences->sentenceOut(sentence))
            playing->seek(at);
        return;
    }
    clearMarks();
    playing->seek(at);
}

bool LessonController::isPlaying() const
{
    return playing && !playing->isStopped() && !playing->isPaused();
}

void LessonController::playOrStop()
{
    if (!playing)
        return;
    if (isPlaying()) {
        playing->play(false); // stops, keeping the position
        emit playingChanged(false);
        return;
    }
    // In a pause to write, or after the last sentence: the drill goes on
    // (the next round, the next sentence, the last one again).
    if (sentences->skipPause()) {
        emit playingChanged(true);
        return;
    }
    // Stopped, or held at the segment's start after its end: on from there.
    if (playing->isStopped())
        playing->start();
    playing->pause(false);
    emit playingChanged(true);
}

void LessonController::nextSentence()
{
    sentences->next();
}

void LessonController::previousSentence()
{
    sentences->previous();
}

void LessonController::sentenceAgain()
{
    sentences->replay();
}

void LessonController::save()
{
    saveSoon.stop();
    if (!playing || path.isEmpty() || !lessons)
        return;
    LessonState state;
    // A word heard alone has marks of its own for a moment: the learner's
    // are kept.
    state.markIn = sentences->keptMarkIn();
    state.markOut = sentences->keptMarkOut();
    // Where the next start plays from: within the segment, as the loop
    // plays (a place outside it would play other sound first).
    state.position = std::clamp(playing->currentPosition(), state.markIn, state.markOut);
    state.sentence = sentences->current();
    if (!lessons->save(path, state))
        qCWarning(lcLesson) << "lesson state not kept:" << lessons->errorString();
}

void LessonController::continueLesson()
{
    // The recording as the learner left it: marks and place. The file
    // changed since gives no state (it would point into other sound).
    std::optional<LessonState> state = lessons ? lessons->find(path) : std::nullopt;
    if (!state || !playing)
        return;
    if (state->inStreamUnits) {
        // Kept by an earlier version in the recording's own units.
        state->markIn = playing->microsecondsFromStreamUnits(state->markIn);
        state->markOut = playing->microsecondsFromStreamUnits(state->markOut);
        state->position = playing->microsecondsFromStreamUnits(state->position);
        state->inStreamUnits = false;
    }
    const MarkSpan whole = span();
    const auto inside = [whole](int64_t p) { return p >= whole.start && p <= whole.end; };
    if (!inside(state->markIn) || !inside(state->markOut) || !inside(state->position)
        || state->markIn > state->markOut)
        return;
    const bool marked = state->markIn > whole.start || state->markOut < whole.end;
    if (!marked && state->position <= whole.start)
        return; // nothing to take up
    setMarkIn(state->markIn);
    setMarkOut(state->markOut);
    // Played from within the segment: a place kept outside it (an earlier
    // version saved whatever the engine said) would first play other sound.
    const int64_t at = state->position < state->markIn || state->position >= state->markOut
                           ? state->markIn
                           : state->position;
    if (at > whole.start)
        playing->seek(at);
    sentences->resume(state->sentence);
    saveSoon.stop(); // as it was: nothing new to keep
    emit continued(at);
}

} // namespace practice
