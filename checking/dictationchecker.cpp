#include "dictationchecker.h"

#include "spellcheckedtextedit.h"
#include "lessonstore.h"
#include "speller.h"
#include "wordknowledge.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <QThreadPool>

namespace checking {
namespace {

struct Switch {
    const char* key;
    bool Normalisation::*field;
};
const Switch switches[] = {
    {"check/ignoreCase", &Normalisation::caseFolded},   {"check/ignorePunctuation", &Normalisation::punctuation},
    {"check/sameQuotes", &Normalisation::quotes},       {"check/sameDashes", &Normalisation::dashes},
    {"check/numbersAsWords", &Normalisation::numbers},
};

} // namespace

DictationChecker::DictationChecker(QObject* parent)
    : QObject(parent)
    , databasePath(LessonStore::defaultPath())
{
    // The pronunciations take a quarter of a second to read: read while
    // the learner is still listening, not on the first check.
    QThreadPool::globalInstance()->start([] { Pronunciations::shared(); });
}

DictationChecker::~DictationChecker() = default;

Normalisation DictationChecker::normalisation()
{
    QSettings settings;
    Normalisation chosen;
    for (const Switch& s : switches)
        chosen.*s.field = settings.value(QLatin1String(s.key), true).toBool();
    return chosen;
}

void DictationChecker::setNormalisation(const Normalisation& chosen)
{
    QSettings settings;
    for (const Switch& s : switches)
        settings.setValue(QLatin1String(s.key), chosen.*s.field);
}

void DictationChecker::setDatabase(const QString& path)
{
    databasePath = path;
    lessons.reset();
}

bool DictationChecker::importReference(const QString& path, QString* error)
{
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = tr("%1 cannot be read.").arg(info.fileName());
        return false;
    }
    if (file.size() > 5 * 1024 * 1024) {
        *error = tr("%1 is too large for a reference text.").arg(info.fileName());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0')) {
        *error = tr("%1 is not a text file.").arg(info.fileName());
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        QStringDecoder windows("windows-1252");
        text = windows.isValid() ? windows(bytes) : QString::fromLatin1(bytes);
    }
    referenceText = text;
    return true;
}

QString DictationChecker::currentRecording() const
{
    return answerSource ? answerSource().recording : QString();
}

LessonStore* DictationChecker::store()
{
    if (!lessons)
        lessons = std::make_unique<LessonStore>(databasePath);
    return lessons.get();
}

WordKnowledge& DictationChecker::knowledge()
{
    if (!known) {
        // Stems from the speller the text area already has (the learner's
        // dictionary), asked for at each check: it is replaced when the
        // learner chooses another English.
        known = std::make_unique<WordKnowledge>(englishKnowledge(nullptr));
        known->stems = [](const QString& word) {
            Speller* speller = SpellCheckedTextEdit::sharedSpeller;
            return speller && speller->hasDictionary() ? speller->stems(word) : QStringList();
        };
    }
    return *known;
}

bool DictationChecker::target(Answer* answer, bool* whole)
{
    *answer = answerSource ? answerSource() : Answer();
    *whole = answer->text.isEmpty();
    if (!*whole)
        return true;
    if (referenceText.trimmed().isEmpty()) {
        emit problem(tr("There is nothing to check against: drill a sentence that has subtitles, or import "
                        "a reference text for the whole transcript."));
        return false;
    }
    answer->text = referenceText;
    answer->sentence = -1;
    return true;
}

bool DictationChecker::check(const QString& sentence, const QString& transcript)
{
    Answer answer;
    bool whole = false;
    if (!target(&answer, &whole))
        return false;
    Outcome outcome;
    outcome.result = checkSentence(whole ? transcript : sentence, answer.text, normalisation(), knowledge());
    outcome.sentence = answer.sentence;
    outcome.recording = answer.recording;
    if (hintedRecording == answer.recording && hintedSentence == answer.sentence)
        outcome.hints = hintsTaken;
    hintsTaken = 0;
    hintedSentence = -2;

    if (answer.recording.isEmpty()) {
        outcome.notKept = tr("The check is not kept: no recording is open.");
    } else {
        Attempt attempt;
        attempt.at = QDateTime::currentDateTimeUtc();
        attempt.sentence = outcome.sentence;
        attempt.score = outcome.result.score();
        attempt.answerWords = outcome.result.answerWords();
        attempt.correct = outcome.result.count(WordClass::Correct);
        attempt.missing = outcome.result.count(WordClass::Missing);
        attempt.extra = outcome.result.count(WordClass::Extra);
        attempt.misspelt = outcome.result.count(WordClass::Misspelt);
        attempt.soundsAlike = outcome.result.count(WordClass::SoundsAlike);
        attempt.wrongForm = outcome.result.count(WordClass::WrongForm);
        attempt.hints = outcome.hints;
        attempt.missed = outcome.result.missed();
        LessonStore* lessonStore = store();
        if (!lessonStore->addAttempt(answer.recording, attempt))
            outcome.notKept = tr("The check is not kept in your progress: %1").arg(lessonStore->errorString());
    }
    emit checked(outcome);
    return true;
}

QString DictationChecker::hint(Hint kind, const QString& sentence, const QString& transcript)
{
    Answer answer;
    bool whole = false;
    if (!target(&answer, &whole))
        return {};
    const CheckResult sofar = checkSentence(whole ? transcript : sentence, answer.text, normalisation(), knowledge());
    const QString text = checking::hint(sofar, kind);
    if (text.isEmpty()) {
        emit problem(tr("Every word is right: there is nothing to hint at."));
        return {};
    }
    if (hintedRecording != answer.recording || hintedSentence != answer.sentence) {
        hintedRecording = answer.recording;
        hintedSentence = answer.sentence;
        hintsTaken = 0;
    }
    ++hintsTaken;
    emit hinted(text);
    return text;
}

QVector<Attempt> DictationChecker::history(const QString& recording)
{
    return store()->attempts(recording);
}

} // namespace checking
