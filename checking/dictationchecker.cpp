/*
 * Checks a learner's typed dictation and records each check. The answer is the drilled sentence,
 * the subtitle the paragraph best matches, or the typed-so-far part of an imported reference.
 * check() and hint() both choose their answer through target(), which tries the sentence given,
 * then bestMatch() over the lesson's sentences, then the reference. check() stores an Attempt in a
 * LessonStore opened on first use and, for a single sentence, updates its review. hint() counts
 * hints per recording and sentence so that the next check of that same sentence carries the count.
 * The normalisation switches are kept in QSettings under the keys of the switches table.
 */
#include "dictationchecker.h"

#include "spellcheckedtextedit.h"
#include "lessonstore.h"
#include "speller.h"
#include "textfile.h"
#include "transcript.h"
#include "wordknowledge.h"
#include "writings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QThreadPool>

namespace checking {
namespace {

// Pairs a settings key with the Normalisation member it stands for. This lets normalisation() and
// setNormalisation() handle every switch in one loop.
struct Switch {
    const char* key;
    bool Normalisation::*field;
};
const Switch switches[] = {
    {"check/ignoreCase", &Normalisation::caseFolded},   {"check/ignorePunctuation", &Normalisation::punctuation},
    {"check/sameQuotes", &Normalisation::quotes},       {"check/sameDashes", &Normalisation::dashes},
    {"check/numbersAsWords", &Normalisation::numbers},  {"check/otherWritings", &Normalisation::writings},
};

// The answer of sentence `i` of the lesson; empty where it has none.
QString sentenceAnswer(const Answer& lesson, int i)
{
    // With subtitles, a sentence's answer is found by index. Without them, only the sentence
    // drilled now has an answer, the lesson's text, and any other index gives an empty string.
    if (i >= 0 && i < lesson.sentences.size())
        return lesson.sentences[i];
    return i >= 0 && i == lesson.sentence ? lesson.text : QString();
}

} // namespace

DictationChecker::DictationChecker(QObject* parent)
    : QObject(parent)
    , databasePath(LessonStore::defaultPath())
{
    // The pronunciations and the word classes take a quarter of a second
    // and more to read: read while the learner is still listening, not on
    // the first check.
    QThreadPool::globalInstance()->start([] {
        // Touching the shared pronunciations and asking one word's class makes them load on a pool
        // thread.
        Pronunciations::shared();
        Writings::shared().wordClass(QStringLiteral("the"));
    });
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
    // Dropping the open store makes store() open the new path on its next call.
    lessons.reset();
}

bool DictationChecker::importReference(const QString& path, QString* error)
{
    QFile file(path);
    const QFileInfo info(path);
    // `error` is written on every failure path, so callers must pass a valid pointer.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = tr("%1 cannot be read.").arg(info.fileName());
        return false;
    }
    // 5 * 1024 * 1024 bytes; a larger file is refused before any of it is read.
    if (file.size() > 5 * 1024 * 1024) {
        *error = tr("%1 is too large for a reference text.").arg(info.fileName());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // In whatever encoding its tool wrote it, as the recording's
    // transcript is read; NULs outside UTF-16 are no text.
    if (bytes.contains('\0') && !storage::unicodeEncoding(bytes)) {
        *error = tr("%1 is not a text file.").arg(info.fileName());
        return false;
    }
    bool lossy = false;
    // The earlier reference is replaced only once the file has passed every check above.
    referenceText = QString::fromUtf8(storage::plainText(bytes, &lossy));
    return true;
}

QString DictationChecker::currentRecording() const
{
    // Without an answer source there is no recording: an empty string.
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
    // Built on the first check and reused for every later one.
    if (!known) {
        // Stems from the speller the text area already has (the learner's
        // dictionary), asked for at each check: it is replaced when the
        // learner chooses another English.
        known = std::make_unique<WordKnowledge>(englishKnowledge(nullptr));
        known->stems = [](const QString& word) {
            // The speller is looked up at each call rather than kept, so a replaced speller takes
            // effect at once. Without one, or without a dictionary, no stems are given.
            Speller* speller = SpellCheckedTextEdit::sharedSpeller;
            return speller && speller->hasDictionary() ? speller->stems(word) : QStringList();
        };
    }
    return *known;
}

int DictationChecker::currentSentence() const
{
    return answerSource ? answerSource().sentence : -1;
}

bool DictationChecker::target(const QString& paragraph, int typedFor, bool forHint, Answer* answer, bool* whole)
{
    // With no answer source the lesson is empty, so only the reference can serve.
    const Answer lesson = answerSource ? answerSource() : Answer();
    *answer = lesson;
    *whole = false;
    const auto answerOf = [&lesson](int i) { return sentenceAnswer(lesson, i); };
    // A hint for a paragraph typed for no sentence takes the drilled sentence, before any
    // matching.
    if (typedFor < 0 && forHint)
        typedFor = lesson.sentence;
    // An empty answer (no subtitle, or an index out of range) falls through to matching.
    if (const QString text = answerOf(typedFor); !text.isEmpty()) {
        answer->text = text;
        answer->sentence = typedFor;
        return true;
    }
    // Typed for no sentence: the one it matches, never simply the one
    // drilled now.
    QVector<int> candidates;
    // Every subtitled sentence is a candidate. Without subtitles, only the drilled sentence with a
    // text is.
    for (int i = 0; i < lesson.sentences.size(); ++i)
        candidates << i;
    if (candidates.isEmpty() && lesson.sentence >= 0 && !lesson.text.isEmpty())
        candidates << lesson.sentence;
    // A blank paragraph skips matching and goes straight to the reference.
    if (!candidates.isEmpty() && !paragraph.trimmed().isEmpty()) {
        if (const int best = bestMatch(paragraph, candidates, lesson); best >= 0) {
            answer->text = answerOf(best);
            answer->sentence = best;
            return true;
        }
    }
    *whole = true;
    if (referenceText.trimmed().isEmpty()) {
        // The first message is shown when matching was tried and failed; the second when there was
        // nothing to match against.
        emit problem(!candidates.isEmpty() && !paragraph.trimmed().isEmpty()
                         ? tr("This paragraph matches none of the sentences. Type each sentence in a paragraph of "
                              "its own while it is drilled.")
                         : tr("There is nothing to check against: drill a sentence that has subtitles, or import "
                              "a reference text for the whole transcript."));
        return false;
    }
    answer->text = referenceText;
    answer->sentence = -1;
    return true;
}

int DictationChecker::bestMatch(const QString& paragraph, const QVector<int>& candidates, const Answer& lesson)
{
    const Normalisation chosen = normalisation();
    int best = -1;
    double bestShare = 0.0;
    for (int i : candidates) {
        const QString text = sentenceAnswer(lesson, i);
        if (text.isEmpty())
            continue;
        // Each candidate is fully checked, so matching costs one check per subtitled sentence.
        const CheckResult tried = checkSentence(paragraph, text, chosen, knowledge());
        // The words both have, of the words of both (1: the same words).
        const int shared =
            tried.answerWords() - tried.count(WordClass::Missing) - tried.count(WordClass::WrongWord);
        const int typedWords = shared + tried.count(WordClass::Extra) + tried.count(WordClass::WrongWord);
        // Dice-style share of common words. For example, a 10-word answer with 2 missing, 1 wrong
        // word and 1 extra gives shared 7, typed 9, and share 14 / 19 ≈ 0.74.
        const double share = 2.0 * shared / std::max(1, tried.answerWords() + typedWords);
        const bool nearer = best >= 0 && std::abs(i - lesson.sentence) < std::abs(best - lesson.sentence);
        // A candidate must beat the best so far; within 1e-9 the one nearer the drilled sentence
        // wins. bestShare starts at 0, so a share of 0 picks nothing.
        if (share > bestShare + 1e-9 || (std::abs(share - bestShare) <= 1e-9 && nearer)) {
            best = i;
            bestShare = share;
        }
    }
    // A word or two in common is chance, not the sentence.
    return bestShare >= 0.4 ? best : -1;
}

bool DictationChecker::check(const QString& sentence, const QString& transcript)
{
    // Checks against the drilled sentence, so no matching is done.
    return check(sentence, currentSentence(), transcript);
}

bool DictationChecker::check(const QString& paragraph, int typedFor, const QString& transcript, int* checkedAgainst)
{
    Answer answer;
    bool whole = false;
    // target() has already emitted problem() when it fails.
    if (!target(paragraph, typedFor, false, &answer, &whole))
        return false;
    Outcome outcome;
    if (whole) {
        // Only what the learner has typed so far counts: the sentences
        // still to come are not missing yet.
        const TypedPart part = typedPart(transcript, answer.text, normalisation(), knowledge());
        // No reference word was matched, so there is nothing to score yet.
        if (part.typed == 0) {
            emit problem(tr("Nothing you typed matches the reference text yet."));
            return false;
        }
        // The answer shrinks to the sentences typed so far. It is then checked against the whole
        // transcript, not the paragraph.
        answer.text = part.text;
        outcome.referenceTyped = part.typed;
        outcome.referenceSentences = part.total;
    }
    if (checkedAgainst)
        *checkedAgainst = answer.sentence;
    outcome.result = checkSentence(whole ? transcript : paragraph, answer.text, normalisation(), knowledge());
    outcome.sentence = answer.sentence;
    outcome.recording = answer.recording;
    // Word times exist only for a single sentence, never for the reference.
    if (!whole)
        outcome.answerTimes = timesOf(outcome.result.answer, answer.sentence);
    // The hints count only if they were taken for this same recording and sentence. The counter is
    // reset after every check, and -2 can never equal a sentence (at least -1), so no later check
    // inherits them.
    if (hintedRecording == answer.recording && hintedSentence == answer.sentence)
        outcome.hints = hintsTaken;
    hintsTaken = 0;
    hintedSentence = -2;

    // Without a recording there is nowhere to store the attempt, but the outcome is still shown.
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
        attempt.wrongWord = outcome.result.count(WordClass::WrongWord);
        attempt.order = outcome.result.count(WordClass::Order);
        attempt.hints = outcome.hints;
        attempt.missed = outcome.result.missed();
        LessonStore* lessonStore = store();
        // On a store failure the reason goes into notKept and the outcome is still emitted.
        if (!lessonStore->addAttempt(answer.recording, attempt)) {
            outcome.notKept = tr("The check is not kept in your progress: %1").arg(lessonStore->errorString());
        } else if (!whole) {
            review::Checked reviewed;
            reviewed.recording = answer.recording;
            reviewed.sentence = answer.sentence;
            // A sentence with no span gets (0, 0), since value() falls back to a default pair.
            const std::pair<int64_t, int64_t> span = answer.spans.value(answer.sentence);
            reviewed.start = span.first;
            reviewed.end = span.second;
            reviewed.answer = answer.text;
            reviewed.score = attempt.score;
            reviewed.hints = attempt.hints;
            outcome.review = review::afterCheck(*lessonStore, reviewed, QDate::currentDate());
        }
    }
    // Emitted for every check that got this far, whether it was kept or not.
    emit checked(outcome);
    return true;
}

QString DictationChecker::hint(Hint kind, const QString& sentence, const QString& transcript)
{
    return hint(kind, sentence, currentSentence(), transcript);
}

QString DictationChecker::hint(Hint kind, const QString& paragraph, int typedFor, const QString& transcript)
{
    Answer answer;
    bool whole = false;
    if (!target(paragraph, typedFor, true, &answer, &whole))
        return {};
    // The hint comes from a check of what is typed so far; nothing is stored.
    const CheckResult sofar = checkSentence(whole ? transcript : paragraph, answer.text, normalisation(), knowledge());
    QString text = checking::hint(sofar, kind);
    // An empty hint means nothing is left to correct.
    if (text.isEmpty()) {
        emit problem(tr("Every word is right: there is nothing to hint at."));
        return {};
    }
    WordSpan heard;
    if (kind == Hint::HearWord) {
        const int missed = firstMissed(sofar);
        const QVector<WordSpan> times = whole ? QVector<WordSpan>() : timesOf(sofar.answer, answer.sentence);
        // value() gives an unknown span when the index is out of range or there are no times
        // (always so for the reference), and the problem below is emitted.
        heard = times.value(missed);
        if (!heard.known()) {
            emit problem(tr("Words are heard one by one in a lesson made from the recording's transcript (a text "
                            "file of the same name beside it, or one chosen with Reference Text…); this sentence's "
                            "words are not known in its sound."));
            return {};
        }
        // Heard, not read: the hint says which word is played.
        text = tr("word %1 of the answer, played alone").arg(missed + 1);
    }
    // A hint for another sentence or recording restarts the count from zero.
    if (hintedRecording != answer.recording || hintedSentence != answer.sentence) {
        hintedRecording = answer.recording;
        hintedSentence = answer.sentence;
        hintsTaken = 0;
    }
    ++hintsTaken;
    emit hinted(text);
    // Only a HearWord hint with a known span asks for playback.
    if (heard.known())
        emit hearRequested(heard.start, heard.end);
    return text;
}

QVector<WordSpan> DictationChecker::timesOf(const QVector<Token>& answer, int sentence) const
{
    // No times without a source, or for the reference (-1).
    if (!wordTimes || sentence < 0)
        return {};
    return answerWordTimes(answer, wordTimes(sentence));
}

QString bareWord(const QString& word)
{
    QString kept;
    for (const QChar c : word) {
        // Keeps letters and digits in lower case, so "Mr." becomes "mr".
        if (c.isLetterOrNumber())
            kept += c.toLower();
    }
    return kept;
}

QVector<WordSpan> answerWordTimes(const QVector<Token>& answer, const QVector<SaidWord>& said)
{
    QVector<WordSpan> times(answer.size());
    int next = 0;
    // When the said words run out, the remaining spans stay unknown.
    for (int i = 0; i < answer.size() && next < said.size(); ++i) {
        const QString wanted = bareWord(answer[i].text);
        // A token with no letters or digits (punctuation alone) takes no said words and keeps an
        // unknown span.
        if (wanted.isEmpty())
            continue;
        const int first = next;
        QString heard;
        // Said words are joined until they are at least as long as the wanted word. For
        // "well-known" ("wellknown"), "well" gives 4 letters, adding "known" gives 9, and the
        // joined text matches.
        while (next < said.size() && heard.size() < wanted.size())
            heard += bareWord(said[next++].text);
        // The first mismatch stops the loop, so every later word keeps an unknown span too.
        if (heard != wanted)
            break; // another text from here on: no times rather than wrong ones
        // The span runs from the start of the first said word used to the end of the last.
        times[i] = {said[first].start, said[next - 1].end};
    }
    return times;
}

QVector<Attempt> DictationChecker::history(const QString& recording)
{
    return store()->attempts(recording);
}

QStringList referenceSentences(const QString& reference)
{
    // The drill's own sentences: "Mr." and "3.50" end none, nor a full
    // stop before a word in lower case.
    return align::sentenceTexts(reference);
}

TypedPart typedPart(const QString& transcript, const QString& reference, const Normalisation& normalisation,
                    const WordKnowledge& knowledge)
{
    TypedPart part;
    // ends holds running word counts. For example, sentences of 5, 4 and 6 words give ends of 5, 9
    // and 15.
    const QStringList sentences = referenceSentences(reference);
    part.total = static_cast<int>(sentences.size());
    QVector<int> ends; // the number of words up to each sentence's end
    int words = 0;
    for (const QString& sentence : sentences) {
        words += static_cast<int>(tokens(sentence, normalisation).size());
        ends << words;
    }
    // The transcript is checked against the whole reference in one pass, so words typed anywhere
    // can match.
    const CheckResult all = checkSentence(transcript, sentences.join(QLatin1Char(' ')), normalisation, knowledge);
    int last = -1; // the last word of the reference the learner typed (or nearly)
    for (const CheckedWord& word : all.words) {
        // Missing and wrong words do not show the learner got that far; misspelt, sound-alike,
        // wrong-form and out-of-order words do.
        if (word.answerIndex >= 0 && word.kind != WordClass::Missing && word.kind != WordClass::WrongWord)
            last = std::max(last, word.answerIndex);
    }
    // Nothing matched: typed stays 0, the text stays empty, and total is still set.
    if (last < 0)
        return part;
    // Counts the sentences whose words all come before `last`. With ends 5, 9 and 15 and last = 7
    // (0-based), only ends[0] fits, so typed is 1.
    while (part.typed < part.total && ends[part.typed] <= last)
        ++part.typed;
    // With the sentence holding `last`, the example's typed becomes 2. A last = 9 (the third
    // sentence's first word) gives 3.
    part.typed = std::min(part.total, part.typed + 1); // the sentence that word is in
    part.text = sentences.mid(0, part.typed).join(QLatin1Char(' '));
    return part;
}

} // namespace checking
