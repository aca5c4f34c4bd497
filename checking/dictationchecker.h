#ifndef DICTATIONCHECKER_H
#define DICTATIONCHECKER_H

#include "hints.h"
#include "sentencecheck.h"

#include <QObject>
#include <QString>
#include <QVector>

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
};

// One check, as shown to the learner.
struct Outcome {
    CheckResult result;
    int sentence = -1; // -1: the whole transcript against the reference
    QString recording;
    int hints = 0;     // hints taken for it before the check
    QString notKept;   // why the check is not in the history (empty: it is)
};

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
    // The reference for the whole transcript (the comparison dialog's text A).
    void setReference(const QString& text) { referenceText = text; }
    QString reference() const { return referenceText; }
    // A plain-text reference from a file (UTF-8, else Windows-1252), at
    // most 5 MB; false with `error` set when it cannot be read.
    bool importReference(const QString& path, QString* error);
    // The lesson database to keep the checks in; by default the user's.
    void setDatabase(const QString& path);

    static Normalisation normalisation();
    static void setNormalisation(const Normalisation& chosen);

    // `sentence`: the paragraph the learner is typing the current sentence
    // in; `transcript`: the whole text, checked against the reference when
    // no sentence with an answer is being drilled. False (and problem()
    // emitted) when there is nothing to check against.
    bool check(const QString& sentence, const QString& transcript);
    // A hint about the sentence as typed so far; counted with the next
    // check. Empty (and problem() emitted) when there is no answer.
    QString hint(Hint kind, const QString& sentence, const QString& transcript);

    // The history of the recording being drilled (or `recording`).
    QString currentRecording() const;
    QVector<Attempt> history(const QString& recording);

signals:
    void checked(const checking::Outcome& outcome);
    void hinted(const QString& hint);
    void problem(const QString& message);

private:
    // What to check against now: the sentence's answer, else the reference.
    bool target(Answer* answer, bool* whole);
    LessonStore* store();
    WordKnowledge& knowledge();

    std::function<Answer()> answerSource;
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
