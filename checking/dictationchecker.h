#ifndef DICTATIONCHECKER_H
#define DICTATIONCHECKER_H

#include "hints.h"
#include "reviewbook.h"
#include "sentencecheck.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>

class LessonStore;
struct Attempt;

namespace checking {

// What the learner's sentence is checked against.
struct Answer {
    QString text;      // the sentence's subtitle; empty when there is none
    int sentence = -1; // in the drill; -1 for none
    QString recording; // the media file, for the learner's history
    QStringList sentences; // every sentence's subtitle, in the drill's order; empty without subtitles
    // Where each sentence is (microseconds of file time), in the same order.
    QVector<std::pair<int64_t, int64_t>> spans;
};

// A word of an answer where the recording says it, in microseconds of
// media time, as a speaker says it ("well" and "known" for "well-known").
struct SaidWord {
    QString text;
    int64_t start = 0;
    int64_t end = 0;
};

// Where an answer's word is said; unknown (-1) without word times.
struct WordSpan {
    int64_t start = -1;
    int64_t end = -1;
    bool known() const { return start >= 0 && end > start; }
};

// A word's letters and digits alone, lower case: how a written word and
// the words said for it meet ("it’s" and "it's", "Mr." and "mr").
QString bareWord(const QString& word);

// Where each of `answer`'s words is said, from the words the recording says
// for the sentence, in order: a word of the answer takes the said words
// whose letters and digits make its own ("one hundred and five", "Mr." for
// "mr"). Where they stop matching, the rest are unknown.
QVector<WordSpan> answerWordTimes(const QVector<Token>& answer, const QVector<SaidWord>& said);

// One check, as shown to the learner.
struct Outcome {
    CheckResult result;
    int sentence = -1; // -1: the whole transcript against the reference
    QString recording;
    int hints = 0;     // hints taken for it before the check
    QString notKept;   // why the check is not in the history (empty: it is)
    // The whole transcript against a reference: the reference's sentences
    // the learner has typed so far (the check counts only those), of all.
    int referenceTyped = 0;
    int referenceSentences = 0;
    // Where each of the answer's words is said (result.answer's order):
    // known for a recording aligned to its transcript.
    QVector<WordSpan> answerTimes;
    // What the check did to the learner's review of the sentence.
    review::Effect review = review::Effect::None;
};

// A reference text's sentences: its lines, cut after a full stop, a
// question or an exclamation mark (and the quotes that close them).
QStringList referenceSentences(const QString& reference);

// The part of a reference the learner has typed: its sentences up to the
// last one a word of `transcript` matches. Empty when nothing matches.
struct TypedPart {
    QString text;
    int typed = 0;
    int total = 0;
};
TypedPart typedPart(const QString& transcript, const QString& reference, const Normalisation& normalisation,
                    const WordKnowledge& knowledge = {});

// Checks the learner's dictation: the sentence being drilled against its
// subtitle, or the whole transcript against a reference text the learner
// imports. Keeps every check in the lesson database, counts the hints.
// The normalisations are the learner's settings ("check/…").
class DictationChecker : public QObject
{
    Q_OBJECT
public:
    explicit DictationChecker(QObject* parent = nullptr);
    ~DictationChecker() override;

    void setAnswerSource(const std::function<Answer()>& source) { answerSource = source; }
    // Where the words of a sentence of the drill are said, when the
    // recording's transcript was aligned to it (else nothing).
    void setWordTimes(const std::function<QVector<SaidWord>(int sentence)>& source) { wordTimes = source; }
    // The reference for the whole transcript (the comparison dialog's text A).
    void setReference(const QString& text) { referenceText = text; }
    QString reference() const { return referenceText; }
    // A plain-text reference from a file (UTF-8, UTF-16 or Windows-1252),
    // at most 5 MB; false with `error` set when it cannot be read.
    bool importReference(const QString& path, QString* error);
    // The lesson database to keep the checks in; by default the user's.
    void setDatabase(const QString& path);

    static Normalisation normalisation();
    static void setNormalisation(const Normalisation& chosen);

    // `paragraph` was typed for the sentence `typedFor` of the drill and is
    // checked against that sentence's answer, whichever is drilled now. A
    // paragraph typed for none (-1) is checked against the sentence whose
    // answer it matches best; `checkedAgainst` gets which (-1: the
    // reference). Without subtitles, `transcript` (the whole text) goes
    // against the part of the reference the learner has typed. False (and
    // problem() emitted) when there is nothing to check against.
    bool check(const QString& paragraph, int typedFor, const QString& transcript, int* checkedAgainst = nullptr);
    // The paragraph typed for the sentence drilled now.
    bool check(const QString& sentence, const QString& transcript);
    // A hint about the paragraph as typed so far, for its sentence (the
    // one drilled now when it has none); counted with the next check.
    // Empty (and problem() emitted) when there is no answer.
    QString hint(Hint kind, const QString& paragraph, int typedFor, const QString& transcript);
    QString hint(Hint kind, const QString& sentence, const QString& transcript);
    // The sentence drilled now; -1 for none.
    int currentSentence() const;

    // The history of the recording being drilled (or `recording`).
    QString currentRecording() const;
    QVector<Attempt> history(const QString& recording);

signals:
    void checked(const checking::Outcome& outcome);
    void hinted(const QString& hint);
    // The learner asked to hear a word alone: [start, end] of media time.
    void hearRequested(qint64 start, qint64 end);
    void problem(const QString& message);

private:
    // What to check `paragraph` (typed for `typedFor`) against: a
    // sentence's answer, else the reference. `forHint`: an unknown
    // paragraph's sentence is the one drilled now.
    bool target(const QString& paragraph, int typedFor, bool forHint, Answer* answer, bool* whole);
    // Of `candidates`, the sentence whose answer shares the most words
    // with `paragraph`; -1 when none shares enough to be more than chance.
    int bestMatch(const QString& paragraph, const QVector<int>& candidates, const Answer& lesson);
    LessonStore* store();
    WordKnowledge& knowledge();

    // Where sentence `sentence`'s words are said, for `answer`'s words.
    QVector<WordSpan> timesOf(const QVector<Token>& answer, int sentence) const;

    std::function<Answer()> answerSource;
    std::function<QVector<SaidWord>(int)> wordTimes;
    QString referenceText;
    QString databasePath;
    std::unique_ptr<LessonStore> lessons;
    std::unique_ptr<WordKnowledge> known;
    // Hints taken since the last check, for one sentence of one recording.
    QString hintedRecording;
    int hintedSentence = -2;
    int hintsTaken = 0;
};

} // namespace checking

Q_DECLARE_METATYPE(checking::Outcome)

#endif // DICTATIONCHECKER_H
