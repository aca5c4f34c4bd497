#ifndef LESSONCONTROLLER_H
#define LESSONCONTROLLER_H

#include "lessonstore.h"
#include "markspan.h"
#include "media.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>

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
// class sets them. Window's thread only.
class LessonController : public QObject
{
    Q_OBJECT
public:
    // The lessons are kept in `store` (the learner's data folder when none).
    explicit LessonController(std::unique_ptr<LessonStore> store = {}, QObject* parent = nullptr);
    ~LessonController() override;

    // `media` has opened `recording`: its sentences are looked for and the
    // lesson goes on where it was left. Another recording's lesson is
    // kept first.
    void attach(Media* media, const QString& recording);
    // Keeps the lesson and lets the recording go.
    void detach();
    Media* media() const { return playing.data(); }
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

    // Play or stop where it is. After the segment's end (a sentence done,
    // the lesson's end) play starts the segment again: play never leaves
    // the learner in silence.
    void playOrStop();
    bool isPlaying() const;

    void nextSentence();
    void previousSentence();
    void sentenceAgain();

    // Where the learner is, kept now (also every few seconds of playing and
    // a moment after a mark moved).
    void save();

signals:
    // The marks moved (by whatever path): in and out in microseconds of
    // file time.
    void segmentChanged(int64_t markIn, int64_t markOut);
    // The sentences or the one being drilled changed.
    void sentenceChanged();
    // Playing started or stopped by a command here.
    void playingChanged(bool playing);
    // The drill went past the last sentence: `count` sentences.
    void lessonEnded(int count);
    // The lesson was taken up where it was left, at `position`.
    void continued(int64_t position);
    // Something the learner should read over the picture.
    void noticed(const QString& text);

private:
    void continueLesson();
    void marksMoved();

    std::unique_ptr<LessonStore> lessons;
    QPointer<Media> playing;
    QString path;
    drill::SentenceDrill* sentences = nullptr; // child
    QTimer saveSoon;    // a moved mark is kept a moment later
    QTimer savePlaying; // and where the learner is, every few seconds of playing
};

} // namespace practice

#endif // LESSONCONTROLLER_H
