/*
 * Runs the lesson between the window and Media. It owns the LessonStore and a SentenceDrill child,
 * turns commands into moves of the engine, and is the drill's Transport, passing those calls on
 * through onEngine. attach() finds the kept state, gives the drill its transcript and reference,
 * then continueLesson() restores the marks and the place; detach() saves before anything is let
 * go. Three timers share the attached engine: ticking reports the position while playing, saveSoon
 * saves after marks move, and savePlaying saves every five seconds of playing.
 */
#include "lessoncontroller.h"

#include "lessonstore.h"
#include "media.h"
#include "sentencedrill.h"

#include <QLoggingCategory>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <optional>

// Only store failures are logged here: an unopened store and a failed save.
Q_LOGGING_CATEGORY(lcLesson, "lenmoss.lesson")

namespace practice {

namespace {

// One press of F1 to F4 moves a mark by a tenth of a second of media time,
// whatever the file's time base.
constexpr int64_t nudgeMs = 100;

} // namespace

// A null store is replaced by a default one, so lessons is set from here on. A store that fails to
// open is kept, and only a warning is logged.
LessonController::LessonController(std::unique_ptr<LessonStore> store, QObject* parent)
    : QObject(parent)
    , lessons(store ? std::move(store) : std::make_unique<LessonStore>())
    , sentences(new drill::SentenceDrill(this))
{
    if (!lessons->isOpen())
        qCWarning(lcLesson) << "lesson data unavailable:" << lessons->errorString();
    ticking.setInterval(30); // smooth enough for the waveform's playhead
    connect(&ticking, &QTimer::timeout, this, [this] { emit positionChanged(position()); });
    saveSoon.setSingleShot(true);
    saveSoon.setInterval(1000);
    // start() restarts a running single-shot timer, so a run of nudges saves once, one second
    // after the last one.
    connect(&saveSoon, &QTimer::timeout, this, &LessonController::save);
    savePlaying.setInterval(5000); // a crash loses little
    // This timer runs from attach() to detach(), but it saves only while the engine is actually
    // playing.
    connect(&savePlaying, &QTimer::timeout, this, [this] {
        if (isPlaying())
            save();
    });
    sentences->setTransport(this); // the drill decides, this plays
    connect(sentences, &drill::SentenceDrill::changed, this, &LessonController::sentenceChanged);
    connect(sentences, &drill::SentenceDrill::noticed, this, &LessonController::noticed);
    connect(sentences, &drill::SentenceDrill::ended, this, [this] {
        emit lessonEnded(sentences->count());
    });
}

// The lesson is saved while the engine is still attached. Because engine is a QPointer, a Media
// already destroyed makes save() return early.
LessonController::~LessonController()
{
    save();
}

void LessonController::attach(Media* media, const QString& recording)
{
    // The earlier recording is saved under its own path here, before path is overwritten.
    detach();
    if (!media)
        return;
    engine = media;
    onEngine.attach(media);
    path = recording;
    // Speed and volume are the controller's own, so they carry over from one recording to the
    // next.
    media->setSpeed(rate);
    media->setVolume(leftVolume, rightVolume);
    connect(media, &Media::markingChanged, this, &LessonController::marksMoved);
    connect(media, &Media::running, this, &LessonController::followPlaying);
    connect(media, &Media::paused, this, &LessonController::followPlaying);
    // The review's sentences of a recording moved here follow it.
    if (lessons)
        lessons->relocateCards(path);
    // The kept state is looked up only after relocateCards() has run for this path.
    std::optional<LessonState> state = lessons ? lessons->find(path) : std::nullopt;
    cursor = state ? state->cursor : -1;
    sentences->attach(media, recording, state ? state->transcript : QString(), state ? state->reference : QString());
    // The drill is attached first, because continueLesson() ends by calling sentences->resume().
    continueLesson(std::move(state));
    savePlaying.start();
    // This is emitted even when nothing was restored, so the views show the fresh segment.
    emit segmentChanged(markIn(), markOut());
}

void LessonController::detach()
{
    save();
    savePlaying.stop();
    ticking.stop();
    // This drops every connection from the engine to this object, both marking and playing.
    if (engine)
        disconnect(engine, nullptr, this, nullptr);
    sentences->detach();
    engine = nullptr;
    onEngine.attach(nullptr);
    path.clear();
    cursor = -1;
    // playingSaid is reset without emitting, so the next attach() reports playing afresh.
    playingSaid = false;
}

MarkSpan LessonController::span() const
{
    return engine ? MarkSpan{engine->startPosition(), engine->endPosition()} : MarkSpan{};
}

int64_t LessonController::markIn() const
{
    return engine ? engine->markIn() : 0;
}

int64_t LessonController::markOut() const
{
    return engine ? engine->markOut() : 0;
}

bool LessonController::isMarked() const
{
    const MarkSpan whole = span();
    return engine && (markIn() > whole.start || markOut() < whole.end);
}

void LessonController::marksMoved()
{
    saveSoon.start();
    emit segmentChanged(markIn(), markOut());
}

void LessonController::setMarkIn(int64_t at)
{
    if (engine)
        engine->setMarkInAt(at);
}

void LessonController::setMarkOut(int64_t at)
{
    if (engine)
        engine->setMarkOutAt(at);
}

void LessonController::nudgeMarkIn(int64_t milliseconds)
{
    // Milliseconds become microseconds: -100 moves the mark in by -100000.
    if (engine)
        setMarkIn(markIn() + milliseconds * 1000);
}

void LessonController::nudgeMarkOut(int64_t milliseconds)
{
    if (engine)
        setMarkOut(markOut() + milliseconds * 1000);
}

void LessonController::markInHere()
{
    if (engine)
        setMarkIn(engine->currentPosition());
}

void LessonController::markOutHere()
{
    if (engine)
        setMarkOut(engine->currentPosition());
}

void LessonController::clearMarks()
{
    if (!engine)
        return;
    const MarkSpan whole = span();
    setMarkIn(whole.start);
    setMarkOut(whole.end);
}

void LessonController::fromBeginning()
{
    if (!engine)
        return;
    clearMarks();
    sentences->startOver();
    engine->seek(engine->startPosition());
}

// With a span of 0..60 s and marks at 20..30 s, the marks become 0..20 s. Mark in moves first, to
// the start, and mark out then takes the old mark in. Nothing happens when mark in is already at
// the start.
void LessonController::loopToMarkIn()
{
    if (!engine || markIn() == span().start)
        return;
    const int64_t oldIn = markIn();
    setMarkIn(span().start);
    setMarkOut(oldIn);
}

void LessonController::loopFromMarkOut()
{
    if (!engine || markOut() == span().end)
        return;
    const int64_t oldOut = markOut();
    engine->seek(oldOut);
    setMarkOut(span().end);
    setMarkIn(oldOut);
}

void LessonController::clickSlider(double fraction)
{
    if (!engine)
        return;
    // The guard calls showMove() on every way out, including SliderClick::Nothing.
    const auto told = qScopeGuard([this] { showMove(); });
    const SliderClick click = sliderClick(fraction, markIn(), markOut(), span());
    switch (click.action) {
    case SliderClick::Seek:
        engine->seek(click.position);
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
    if (!engine)
        return;
    const auto told = qScopeGuard([this] { showMove(); });
    const MarkSpan whole = span();
    at = std::clamp<int64_t>(at, whole.start, whole.end);
    if (at >= markIn() && at <= markOut()) {
        engine->seek(at);
        return;
    }
    // current() >= 0 means a sentence is being drilled. The drill picks the first sentence ending
    // at or after at, or the last one. With sentence ends at 5, 9 and 14 s and at=10 s, sentence 2
    // is picked. The seek to at is made only when at lies strictly inside that sentence; otherwise
    // go() leaves it at the sentence's own start.
    if (sentences->count() > 0 && sentences->current() >= 0) {
        int sentence = 0;
        while (sentence + 1 < sentences->count() && sentences->sentenceOut(sentence) < at)
            ++sentence;
        sentences->go(sentence);
        if (at > sentences->sentenceIn(sentence) && at < sentences->sentenceOut(sentence))
            engine->seek(at);
        return;
    }
    // With nothing drilled, a place outside the learner's segment drops the marks before the seek.
    clearMarks();
    engine->seek(at);
}

int64_t LessonController::position() const
{
    return engine ? engine->currentPosition() : 0;
}

void LessonController::showMove()
{
    // While ticking runs it reports the position anyway, so an extra emit is needed only when it
    // is off.
    if (engine && !ticking.isActive())
        emit positionChanged(position());
}

void LessonController::followPlaying()
{
    // Said as the engine is, whatever moved it (a command, the drill's
    // rounds and pauses, a word heard alone).
    if (isPlaying() != playingSaid) {
        playingSaid = isPlaying();
        emit playingChanged(playingSaid);
    }
    // The engine's state decides, not playingSaid. A paused or stopped engine gets one final
    // positionChanged, so the views settle on where it stopped.
    if (engine && !engine->isPaused() && !engine->isStopped()) {
        ticking.start();
        return;
    }
    ticking.stop();
    if (engine)
        emit positionChanged(position());
}

bool LessonController::run(Command command)
{
    using C = Command;
    // The speed commands work with no engine: rate is kept and applied at the next attach().
    switch (command) {
    case C::Slower: setSpeed(rate - 0.1); return true;
    case C::Faster: setSpeed(rate + 0.1); return true;
    case C::NormalSpeed: setSpeed(1.0); return true;
    default: break;
    }
    if (!engine)
        return false;
    switch (command) {
    case C::PlayPause: playOrPause(); return true;
    case C::Play:
        if (!isPlaying())
            playOrPause();
        return true;
    case C::Pause:
        if (isPlaying())
            playOrPause();
        return true;
    // showMove() covers a jump made while paused, when ticking is off.
    case C::Back30: engine->seekSeconds(-jump); showMove(); return true;
    case C::Forward30: engine->seekSeconds(jump); showMove(); return true;
    case C::FromBeginning: fromBeginning(); showMove(); return true;
    case C::MarkInEarlier: nudgeMarkIn(-nudgeMs); return true;
    case C::MarkInLater: nudgeMarkIn(nudgeMs); return true;
    case C::MarkOutEarlier: nudgeMarkOut(-nudgeMs); return true;
    case C::MarkOutLater: nudgeMarkOut(nudgeMs); return true;
    case C::MarkInHere: markInHere(); return true;
    case C::MarkOutHere: markOutHere(); return true;
    case C::LoopToMarkIn: loopToMarkIn(); return true;
    case C::LoopFromMarkOut: loopFromMarkOut(); showMove(); return true;
    case C::ClearMarks: clearMarks(); return true;
    case C::NextSentence:
    case C::PreviousSentence:
    case C::SentenceAgain: step(command); return true;
    case C::ShowAnswer: {
        const QString answer = sentences->answer(sentences->current());
        // An empty answer, such as with no sentence current, notices nothing.
        if (!answer.isEmpty())
            emit noticed(answer);
        return true;
    }
    default: return false; // the window's
    }
}

void LessonController::step(Command command)
{
    // The drill's finding takes priority over its problem text, and an empty problem says nothing.
    if (sentences->count() == 0) {
        // Nothing to step through: say why, and change nothing.
        if (sentences->isFinding())
            emit noticed(tr("The sentences are still being found in the recording's sound."));
        else if (!sentences->problem().isEmpty())
            emit noticed(sentences->problem());
        return;
    }
    if (command == Command::NextSentence)
        nextSentence();
    else if (command == Command::PreviousSentence)
        previousSentence();
    else
        sentenceAgain();
}

void LessonController::playWaveformFrom(int64_t at)
{
    if (!engine)
        return;
    // seekTo() may move the drill to another sentence before play starts.
    seekTo(at);
    if (!isPlaying())
        playOrPause();
}

void LessonController::setMarks(int64_t in, int64_t out)
{
    onEngine.setMarks(in, out);
}

bool LessonController::isLooping() const
{
    // While drilling, looping means the drill's repeats is 0, and the engine's own loop is
    // ignored.
    if (sentences->current() >= 0)
        return sentences->settings().repeats == 0;
    return engine && engine->isLooping();
}

void LessonController::setLooping(bool loop)
{
    if (sentences->current() >= 0) {
        drill::SentenceDrill::Settings chosen = sentences->settings();
        // An unchanged choice returns before setSettings(), so the drill is not disturbed.
        if ((chosen.repeats == 0) == loop)
            return;
        chosen.repeats = loop ? 0 : 1;
        sentences->setSettings(chosen);
        return;
    }
    if (engine)
        engine->setLoop(loop);
}

void LessonController::setLoop(bool loop)
{
    onEngine.setLoop(loop);
}

void LessonController::jumpTo(int64_t at)
{
    onEngine.jumpTo(at);
    showMove();
}

void LessonController::playFrom(int64_t at)
{
    onEngine.playFrom(at);
}

void LessonController::resume()
{
    onEngine.resume();
}

void LessonController::setSpeed(double wanted)
{
    // Tenths only, within the learner's range.
    const double rounded = std::round(std::clamp(wanted, slowestSpeed, fastestSpeed) * 10.0) / 10.0;
    rate = std::isfinite(rounded) ? rounded : 1.0;
    if (engine)
        engine->setSpeed(rate);
    emit speedChanged(rate);
}

void LessonController::setJumpSeconds(int seconds)
{
    // A value of 0 becomes 1, and 1000 becomes 600.
    jump = std::clamp(seconds, 1, 600);
}

void LessonController::setVolume(double left, double right)
{
    leftVolume = left;
    rightVolume = right;
    if (engine)
        engine->setVolume(left, right);
}

bool LessonController::isPlaying() const
{
    return engine && !engine->isStopped() && !engine->isPaused();
}

void LessonController::hold()
{
    if (!engine)
        return;
    engine->play(false); // keeps the position
}

void LessonController::playOrPause()
{
    if (!engine)
        return;
    if (isPlaying()) {
        engine->play(false); // stops, keeping the position
        return;
    }
    // In a pause to write, or after the last sentence: the drill goes on
    // (the next round, the next sentence, the last one again).
    if (sentences->skipPause())
        return;
    // Stopped, or held at the segment's start after its end: on from there.
    if (engine->isStopped())
        engine->start();
    engine->pause(false);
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
    // The timer is stopped first, so a pending save does not repeat this one.
    saveSoon.stop();
    if (!engine || path.isEmpty() || !lessons)
        return;
    LessonState state;
    // A word heard alone has marks of its own for a moment: the learner's
    // are kept.
    state.markIn = sentences->keptMarkIn();
    state.markOut = sentences->keptMarkOut();
    // Where the next start plays from: within the segment, as the loop
    // plays (a place outside it would play other sound first).
    state.position = std::clamp(engine->currentPosition(), state.markIn, state.markOut);
    state.sentence = sentences->current();
    state.transcript = sentences->drilledTranscript();
    state.reference = sentences->reference();
    if (cursorAt) {
        const int at = cursorAt();
        // -1 from the source keeps the cursor saved before.
        if (at >= 0)
            cursor = at;
    }
    state.cursor = cursor;
    if (!lessons->save(path, state))
        qCWarning(lcLesson) << "lesson state not kept:" << lessons->errorString();
}

void LessonController::continueLesson(std::optional<LessonState> state)
{
    // The recording as the learner left it: marks and place. The file
    // changed since gives no state (it would point into other sound).
    if (!state || !engine)
        return;
    // Stream units are converted to microseconds once, so the checks below compare like with like.
    if (state->inStreamUnits) {
        // Kept by an earlier version in the recording's own units.
        state->markIn = engine->microsecondsFromStreamUnits(state->markIn);
        state->markOut = engine->microsecondsFromStreamUnits(state->markOut);
        state->position = engine->microsecondsFromStreamUnits(state->position);
        state->inStreamUnits = false;
    }
    const MarkSpan whole = span();
    const auto inside = [whole](int64_t p) { return p >= whole.start && p <= whole.end; };
    // Marks or a place outside the span, or inverted marks, are dropped as a whole.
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
    // A place at the span's start needs no seek.
    if (at > whole.start)
        engine->seek(at);
    sentences->resume(state->sentence);
    // Restoring the marks may have started saveSoon through marksMoved(); it is stopped so the
    // restored state is not saved as new.
    saveSoon.stop(); // as it was: nothing new to keep
    emit continued(at);
}

} // namespace practice
