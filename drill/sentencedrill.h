#ifndef SENTENCEDRILL_H
#define SENTENCEDRILL_H

#include "alignmentfinder.h"
#include "phrasefinder.h"
#include "sentences.h"
#include "transport.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector>

#include <atomic>
#include <memory>

class Media;
class QThread;

namespace drill {

// The sentence drill on one recording: its sentences (from subtitles, else
// from the pauses in its speech), stepping from one to the next, and each
// repeated a number of times with a pause to write between.
//
// Stepping sets the marks to the sentence and plays it; a mark the learner
// moves leaves the sentence (the drill then waits for the next step, which
// goes on from there). Lives on the GUI thread, beside the Media it drives.
class SentenceDrill : public QObject
{
    Q_OBJECT
public:
    enum class Pause {
        None,
        Fixed,        // `pauseSeconds`
        Proportional, // `pauseFactor` times the sentence's length
    };
    struct Settings {
        int repeats = 0; // 1-9; 0: always (the segment loops)
        Pause pause = Pause::None;
        double pauseSeconds = 3.0;
        double pauseFactor = 1.0;
        bool advance = false; // after the last repeat (and its pause), on to the next sentence
    };
    // Before and after each sentence, so that its first and last sounds are
    // not clipped.
    static constexpr int64_t margin = 150000; // microseconds
    // Typing holds the next repeat until the keys have rested this long.
    static constexpr int typingRestMs = 1000;

    explicit SentenceDrill(QObject* parent = nullptr);
    ~SentenceDrill() override;

    // The recording `media` plays, from `mediaPath`: its subtitles are read
    // at once; without them its pauses are looked for in the background.
    // The lesson's own, kept from earlier sessions: `drilled`, the
    // transcript whose alignment gave its sentences (aligned again before
    // any subtitles, which may have been saved from it since), and
    // `reference`, the transcript the learner chose.
    void attach(Media* media, const QString& mediaPath, const QString& drilled = {}, const QString& reference = {});
    // Who plays what the drill decides (the lesson's controller); none:
    // the drill plays `media` itself. Not owned.
    void setTransport(Transport* player);
    void detach();

    int count() const { return sentences.size(); }
    int current() const { return index; }
    // Microseconds of file time, as the media's positions.
    int64_t sentenceIn(int i) const;
    int64_t sentenceOut(int i) const;
    // The sentence's answer (a subtitle cue's text; empty for a phrase
    // found in the pauses). Never shown unless the learner asks.
    QString answer(int i) const;
    bool hasAnswers() const { return fromSubtitles; }
    QString source() const { return sourceFile; }
    // Still reading the subtitles inside the recording, aligning its
    // transcript or looking for the pauses in its speech.
    bool isFinding() const { return looking; }
    // Without subtitles, a plain transcript of the recording (the file
    // beside it with its base name and .txt, or one the learner chose) is
    // aligned to its speech: its sentences become the drill's, with their
    // text as the answers. The alignment, once there (word times too).
    const align::Alignment& alignment() const { return aligned; }
    // Where the words of sentence `i` are said, as the alignment placed
    // them (nothing for sentences from subtitles or the pauses).
    QVector<align::TimedWord> wordsOf(int i) const;
    // The sentences are an aligned transcript's: their words have times.
    bool hasWordTimes() const;
    // Plays [from, to] of media time alone, once, widened as
    // wordWithMargins() says, at the chosen speed; then the marks are back where
    // they were and the place at their start, paused. A step or a mark
    // moved meanwhile ends it.
    void hearAlone(int64_t from, int64_t to);
    bool isHearingAlone() const { return hearing.active; }
    // The marks to keep for the lesson: the ones the learner had while a
    // word is heard alone.
    int64_t keptMarkIn() const;
    int64_t keptMarkOut() const;
    static constexpr int64_t wordMargin = 100000; // microseconds
    static constexpr int64_t intoNeighbour = 30000; // at most, of a word said next to it
    // A word said at [from, to] with its margins: `wordMargin` of the
    // pause on either side, never more than `intoNeighbour` into a word of
    // `said` next to it (the aligner's word edges are to the frame; a
    // margin over a neighbour plays a scrap of it first).
    static std::pair<int64_t, int64_t> wordWithMargins(int64_t from, int64_t to, const QVector<align::TimedWord>& said);
    // Whether the aligner doubts where sentence `i` is (an aligned
    // transcript's sentence that few words heard anchor, or whose sound
    // fits it poorly).
    bool isDoubtful(int i) const;
    // The learner chose `path` as the recording's transcript: aligned now
    // unless the recording has subtitles.
    void useTranscript(const QString& path);
    // The transcript the learner chose; empty: none.
    QString reference() const { return chosenTranscript; }
    // The transcript whose alignment gave the sentences (or being aligned
    // for them); empty: subtitles, the pauses or nothing.
    QString drilledTranscript() const { return transcriptFile; }
    // Why the recording has no sentences (empty while they are looked for,
    // or when there are some): for the learner.
    QString problem() const { return whyNone; }

    // Takes up `sentence` where the learner left it in an earlier session:
    // the marks and the position stay as they were restored, so only when
    // the marks are that sentence's. Sentences still being found are waited
    // for.
    void resume(int sentence);

    Settings settings() const { return chosen; }
    void setSettings(const Settings& settings);

    // After the last sentence: held at its start until the learner goes on.
    bool isFinished() const { return finished; }
    // The learner pressed play while the drill waits (a pause to write):
    // the wait ends now. False when the drill was not waiting.
    bool skipPause();

public slots:
    // The next sentence; after a mark was moved, the one after the
    // sentence left (or after the position, when the learner went
    // elsewhere). Past the last, ended() says so.
    void next();
    // The one before; after a mark was moved, the one before the sentence
    // left (or the one the position is in).
    void previous();
    // The sentence from its start; after a mark was moved, the learner's
    // segment from its start.
    void replay();
    void go(int sentence);
    // The learner went back to the recording's beginning: whatever
    // sentence was left, the next step is the first.
    void startOver();
    // The learner typed a key in the editor.
    void typed();

signals:
    // The sentences or the current one changed.
    void changed();
    // New sentences took the place of others while the lesson went on (a
    // transcript chosen mid-lesson): `newOfOld[i]` is the new number of
    // old sentence i, the one most of its time lies in (-1: none). What was
    // bound to the old numbers follows.
    void renumbered(const QVector<int>& newOfOld);
    // Finding the pauses, 0-100.
    void progress(int percent);
    // Something the learner should know of the sentences' source (a
    // subtitle file read, but not cleanly).
    void noticed(const QString& text);
    // The drill went past the last sentence (its last repeat done, or the
    // next asked for on it).
    void ended();
    // setSettings() was called.
    void settingsChanged();

private:
    void setSentences(const QVector<Sentence>& found, bool subtitles, const QString& from);
    // For each of `before`, the one of `after` that shares most of its time.
    static QVector<int> renumbering(const QVector<Sentence>& before, const QVector<Sentence>& after);
    void useSubtitles(const Subtitles& subtitles);
    // What the background reading found: subtitles, or none (then the
    // pauses are looked for); `broken`, a subtitle file that could not be read.
    void subtitlesRead(const QString& path, const Subtitles& found, const QString& broken);
    static bool sidecarsAreSmall(const QString& path);
    Transport& transport();
    // Aligns the recording's transcript; false when it has none to align.
    bool alignTranscript(const QString& transcript);
    void takeUp();
    void markingChanged();
    void segmentEnded();
    // How long the device still plays of the segment that just ended.
    int unheardMs() const;
    void resumeAfterPause();
    // Sets the marks to [in, out] in an order the engine's clamping (in
    // never after out) lets through, as the drill's own change.
    void placeMarks(int64_t in, int64_t out);
    // The word heard alone has ended: the marks and the loop as they were.
    void endHearing();
    // The marks and the loop a word heard alone interrupted, back.
    void restoreMarks();
    int64_t mediaEndMicroseconds() const;
    // Plays from `position` of the media, started or paused as it was.
    void playFrom(int64_t position);
    // The sentence left, while the place is still near it (a step goes on
    // from there); -1: a step goes on from the place.
    int nearLeft() const;

    QPointer<Media> media; // read; played through transport()
    Transport* played = nullptr;
    MediaTransport direct;
    QString mediaPath;
    QVector<Sentence> sentences; // microseconds of media time
    int64_t offset = 0;          // added to subtitle files' times: the media's own start
    bool fromSubtitles = false;
    QString sourceFile;
    QString transcriptFile; // being aligned, or aligned
    QString whyNone;
    QString brokenFile; // a subtitle file beside the recording that could not be read
    int index = -1;
    int leftSentence = -1; // the sentence the learner left by moving a mark
    bool fromBeginning = true; // opened or Home, and no sentence drilled since
    bool finished = false;
    int resumed = -1; // the sentence to take up once the sentences are known
    int repeatsDone = 0;
    bool advancing = false; // the pause under way ends in the next sentence
    bool applying = false; // the drill itself is moving the marks
    Settings chosen;
    bool looking = false; // for subtitles inside the recording or for its pauses
    // The subtitles read in the background, and the subtitle file beside
    // the recording that could not be read.
    struct SubtitlesFound {
        Subtitles subtitles;
        QString broken;
    };
    jobs::BackgroundJob<SubtitlesFound> reader; // large files beside it, and those inside
    PhraseFinder finder;
    align::AlignmentFinder aligner;
    align::Alignment aligned;
    QString chosenTranscript; // chosen by the learner for this recording
    QTimer pauseTimer;
    QElapsedTimer sinceTyped;
    // While a word is heard alone: what it interrupted.
    struct Hearing {
        bool active = false;
        int64_t in = 0;
        int64_t out = 0;
        bool loop = false;
    } hearing;
    QTimer hearingTail; // the word's last sound still plays: then back to the marks' start
};

} // namespace drill

#endif // SENTENCEDRILL_H
