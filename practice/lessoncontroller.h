#ifndef LESSONCONTROLLER_H
#define LESSONCONTROLLER_H

#include "command.h"
#include "lessonstore.h"
#include "markspan.h"
#include "transport.h"
#include "media.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace drill {
class SentenceDrill;
}

namespace practice {

// The lesson on the recording being played: its segment (the marks, in
// microseconds of file time), the sentence being drilled, and where the
// learner is, kept for the next time the recording is opened.
//
// It is the one owner of the marks: every path that moves one (the keys,
// the flags, the slider, the waveform's handles, the drill, the lesson
// taken up again) goes through it, and the slider, the waveform and the
// labels observe segmentChanged() and sentenceChanged() instead of being
// told by each path. Media keeps the marks it plays between; only this
// class sets them. It is also the one that plays, stops, seeks and sets
// the speed and volume: every route of a command (keys, strip, menus, the
// desktop's media controls, the waveform) ends in run() or in one of the
// moves below. Window's thread only.
class LessonController : public QObject, private drill::Transport
{
    Q_OBJECT
public:
    static constexpr double slowestSpeed = 0.5;
    static constexpr double fastestSpeed = 1.5;

    // The lessons are kept in `store` (the learner's data folder when none).
    explicit LessonController(std::unique_ptr<LessonStore> store = {}, QObject* parent = nullptr);
    ~LessonController() override;

    // `media` has opened `recording`: its sentences are looked for and the
    // lesson goes on where it was left. Another recording's lesson is
    // kept first.
    void attach(Media* media, const QString& recording);
    // Keeps the lesson and lets the recording go.
    void detach();
    Media* media() const { return engine.data(); }
    QString recording() const { return path; }
    drill::SentenceDrill* drill() const { return sentences; }
    LessonStore* store() const { return lessons.get(); }

    // The playable span and the segment, in microseconds of file time.
    MarkSpan span() const;
    int64_t markIn() const;
    int64_t markOut() const;
    // Less than the whole recording is marked.
    bool isMarked() const;

    // The learner's own moves of the marks: they leave the sentence.
    void setMarkIn(int64_t at);
    void setMarkOut(int64_t at);
    // By a step of milliseconds of file time (the fine-tune keys).
    void nudgeMarkIn(int64_t milliseconds);
    void nudgeMarkOut(int64_t milliseconds);
    // At the place being played.
    void markInHere();
    void markOutHere();
    // The whole recording.
    void clearMarks();
    // The whole recording from its beginning (Home).
    void fromBeginning();
    // From the beginning of the recording to the old mark in.
    void loopToMarkIn();
    // From the old mark out to the end of the recording, played from there.
    void loopFromMarkOut();
    // A press on the slider at `fraction` of the span: a seek inside the
    // segment, a mark moved outside it.
    void clickSlider(double fraction);
    // The learner (a media control, the desktop's) asks to be at `at`, in
    // microseconds of file time. Inside the segment: a seek. While a
    // sentence is drilled, in another sentence: that sentence is drilled
    // from there (between sentences, from the next one's start). Outside a
    // segment the learner marked: the marks go, and the seek is made.
    void seekTo(int64_t at);

    // Runs one of the lesson's commands (playing, the marks, the drill,
    // the speed); false for a command that is not the lesson's (the
    // window's own) or with nothing open.
    bool run(Command command);

    // A click on the waveform: plays from `at` (as seekTo()).
    void playWaveformFrom(int64_t at);

    // The speed, applied to every recording opened (0.5 to 1.5, in
    // tenths: other values are held to that).
    void setSpeed(double speed);
    double speed() const { return rate; }
    // How far Back and Forward jump (Left and Right, the strip's arrows):
    // 1 to 600 seconds.
    void setJumpSeconds(int seconds);
    int jumpSeconds() const { return int(jump); }
    // The volume of each channel, 0 to 1, applied to every recording opened.
    void setVolume(double left, double right);
    // As heard (muted: 0), of the left channel.
    double volume() const { return leftVolume; }
    // Whether the segment plays again at its end: while a sentence is
    // drilled, the drill's "always" (off: once); else the engine's own loop.
    bool isLooping() const;
    void setLooping(bool loop);

    // Where the recording plays now (microseconds of file time); 0 with
    // none. positionChanged() says it every 30 ms while it plays.
    int64_t position() const;
    bool isTicking() const { return ticking.isActive(); }

    // Stopped where it is, whatever it was doing (a pause to write, a word
    // heard alone): the window was hidden. Play goes on from there.
    void hold();
    // Play, or pause where it is. After the segment's end (a sentence done,
    // the lesson's end) play starts the segment again: play never leaves
    // the learner in silence.
    void playOrPause();
    bool isPlaying() const;

    void nextSentence();
    void previousSentence();
    void sentenceAgain();

    // Where the learner is, kept now (also every few seconds of playing and
    // a moment after a mark moved).
    void save();

    // Where the text cursor is in the learner's transcript of the
    // recording, asked for as the lesson is kept (-1: not that transcript,
    // the place kept before stays).
    void setCursorSource(const std::function<int()>& where) { cursorAt = where; }
    // Where it was when the lesson was last kept; -1: nowhere kept.
    int keptCursor() const { return cursor; }

signals:
    // The marks moved (by whatever path): in and out in microseconds of
    // file time.
    void segmentChanged(int64_t markIn, int64_t markOut);
    // The sentences or the one being drilled changed.
    void sentenceChanged();
    // Playing started or stopped (a command, the drill's rounds and
    // pauses, a word heard alone): what the play button shows.
    void playingChanged(bool playing);
    // The drill went past the last sentence: `count` sentences.
    void lessonEnded(int count);
    // The place played: every 30 ms while playing, and once as it stops
    // or is moved while stopped. The one clock the views follow.
    void positionChanged(int64_t at);
    // The speed changed (a command, or setSpeed()).
    void speedChanged(double speed);
    // The lesson was taken up where it was left, at `position`.
    void continued(int64_t position);
    // Something the learner should read over the picture.
    void noticed(const QString& text);

private:
    // What the drill decides, played (drill::Transport).
    void setMarks(int64_t in, int64_t out) override;
    void setLoop(bool loop) override;
    void jumpTo(int64_t at) override;
    void playFrom(int64_t at) override;
    void resume() override;

    void continueLesson(std::optional<LessonState> state);
    void marksMoved();
    // A drill step; with no sentences it says why and changes nothing.
    void step(Command command);
    // The clock on while the recording plays, off (after a last tick) when not.
    void followPlaying();
    // A move while the clock is off: said at once.
    void showMove();

    std::unique_ptr<LessonStore> lessons;
    QPointer<Media> engine; // the recording's playback, while attached
    drill::MediaTransport onEngine; // the drill's moves, made on the engine
    QString path;
    drill::SentenceDrill* sentences = nullptr; // child
    std::function<int()> cursorAt;
    int cursor = -1; // the recording's, as kept
    bool playingSaid = false; // as playingChanged() last said
    double rate = 1.0;
    double jump = 30.0; // seconds
    double leftVolume = 0.5; // as the strip's knob starts
    double rightVolume = 0.5;
    QTimer ticking;     // positionChanged() while playing
    QTimer saveSoon;    // a moved mark is kept a moment later
    QTimer savePlaying; // and where the learner is, every few seconds of playing
};

} // namespace practice

#endif // LESSONCONTROLLER_H
