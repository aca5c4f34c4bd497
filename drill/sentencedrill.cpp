#include "sentencedrill.h"

#include "media.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <tuple>
#include <utility>

namespace drill {

SentenceDrill::SentenceDrill(QObject* parent)
    : QObject(parent)
{
    pauseTimer.setSingleShot(true);
    connect(&pauseTimer, &QTimer::timeout, this, &SentenceDrill::resumeAfterPause);
    hearingTail.setSingleShot(true);
    connect(&hearingTail, &QTimer::timeout, this, [this] {
        if (media && !hearing.active && media->isPaused())
            transport().jumpTo(media->markIn());
    });
    connect(&finder, &PhraseFinder::progress, this, &SentenceDrill::progress);
    connect(&finder, &PhraseFinder::found, this, [this](const QString& path, const QVector<Phrase>& phrases) {
        if (path != mediaPath || !media || fromSubtitles)
            return;
        if (phrases.isEmpty())
            whyNone = brokenFile.isEmpty()
                          ? tr("No subtitles were found for this recording, and no speech in its sound.")
                          : tr("The subtitles in %1 cannot be read, and the recording's sound holds no speech.")
                                .arg(brokenFile);
        setSentences(sentencesFromPhrases(phrases, margin, mediaEndMicroseconds()), false, path);
    });
    connect(&aligner, &align::AlignmentFinder::progress, this, &SentenceDrill::progress);
    connect(&aligner, &align::AlignmentFinder::found, this, [this](const QString& path, const align::Alignment& found) {
        if (path != mediaPath || !media)
            return;
        aligned = found;
        QVector<Cue> cues;
        for (const align::TimedSentence& sentence : found.sentences) {
            if (sentence.found)
                cues.append({sentence.start, sentence.end, sentence.text});
        }
        if (!found.differences.isEmpty())
            emit noticed(found.differences.join(QLatin1Char(' ')));
        setSentences(sentencesFromCues(cues, margin, mediaEndMicroseconds()), true, transcriptFile);
    });
    connect(&aligner, &align::AlignmentFinder::failed, this, [this](const QString& path, const QString& reason) {
        if (path != mediaPath || !media)
            return;
        // Refused or not possible: the sentences there were stay (another
        // transcript's); without any, the pauses, as without a transcript.
        emit noticed(tr("The transcript %1 was not used: %2").arg(QFileInfo(transcriptFile).fileName(), reason));
        if (fromSubtitles && !sentences.isEmpty()) {
            transcriptFile = sourceFile;
            looking = false;
            emit changed();
            return;
        }
        transcriptFile.clear();
        finder.find(path);
    });
    connect(&finder, &PhraseFinder::failed, this, [this](const QString& path, const QString& reason) {
        if (path != mediaPath || !media)
            return;
        whyNone = brokenFile.isEmpty()
                      ? tr("No subtitles were found for this recording. %1").arg(reason)
                      : tr("The subtitles in %1 cannot be read. %2").arg(brokenFile, reason);
        looking = false;
        emit changed();
    });
}

int64_t SentenceDrill::mediaEndMicroseconds() const
{
    if (!media)
        return 0;
    return media->endPosition();
}

SentenceDrill::~SentenceDrill() = default; // the background jobs end with their members

void SentenceDrill::setTransport(Transport* player)
{
    played = player;
}

Transport& SentenceDrill::transport()
{
    return played ? *played : direct;
}

void SentenceDrill::attach(Media* playing, const QString& path, const QString& drilled, const QString& reference)
{
    detach();
    media = playing;
    direct.attach(playing);
    mediaPath = path;
    fromBeginning = true;
    if (!media)
        return;
    connect(media, &Media::markingChanged, this, &SentenceDrill::markingChanged);
    connect(media, &Media::segmentEnded, this, &SentenceDrill::segmentEnded);
    if (QFileInfo::exists(reference))
        chosenTranscript = reference;
    // The lesson went on an aligned transcript: it goes on with it.
    if (QFileInfo::exists(drilled) && alignTranscript(drilled))
        return;
    // A subtitle file beside the recording is small: read at once. A large
    // one (a file of 20 MB takes seconds), the subtitles inside the
    // recording and the pauses mean more reading: in the background, the
    // player never waits.
    bool besideRead = false;
    if (sidecarsAreSmall(path)) {
        const Subtitles beside = findSubtitleFile(path);
        if (!beside.cues.isEmpty()) {
            useSubtitles(beside);
            return;
        }
        if (!beside.error.isEmpty())
            brokenFile = QFileInfo(beside.source).fileName();
        besideRead = true;
    }
    looking = true;
    using Job = jobs::BackgroundJob<SubtitlesFound>;
    reader.run(
        {}, // read again each time: the file beside may have changed
        [path, besideRead](const Job::Progress& progress) {
            SubtitlesFound read;
            if (!besideRead) {
                read.subtitles = findSubtitleFile(path);
                if (read.subtitles.cues.isEmpty() && !read.subtitles.error.isEmpty())
                    read.broken = QFileInfo(read.subtitles.source).fileName();
            }
            if (read.subtitles.cues.isEmpty() && !progress.cancelled)
                read.subtitles = readEmbeddedSubtitles(path, &progress.cancelled);
            return Job::Outcome{read, {}};
        },
        [this, path](const SubtitlesFound& read, bool) { subtitlesRead(path, read.subtitles, read.broken); }, {});
}

bool SentenceDrill::sidecarsAreSmall(const QString& path)
{
    for (const QString& file : sidecarFiles(path)) {
        if (QFileInfo(file).size() > 1024 * 1024)
            return false;
    }
    return true;
}

void SentenceDrill::subtitlesRead(const QString& path, const Subtitles& found, const QString& broken)
{
    if (path != mediaPath || !media)
        return; // another recording since
    if (!broken.isEmpty())
        brokenFile = broken;
    if (!found.cues.isEmpty())
        useSubtitles(found);
    else if (!alignTranscript(chosenTranscript.isEmpty() ? align::transcriptBeside(path) : chosenTranscript))
        finder.find(path);
}

bool SentenceDrill::alignTranscript(const QString& transcript)
{
    if (transcript.isEmpty())
        return false;
    const std::optional<QString> text = align::readTranscript(transcript);
    if (!text) {
        emit noticed(tr("The transcript %1 cannot be read.").arg(QFileInfo(transcript).fileName()));
        return false;
    }
    transcriptFile = transcript;
    looking = true;
    aligner.find(mediaPath, *text);
    return true;
}

void SentenceDrill::useTranscript(const QString& path)
{
    chosenTranscript = path;
    // Subtitles come first; the pauses give way to a transcript.
    if (!media || (fromSubtitles && transcriptFile.isEmpty()) || reader.isRunning())
        return;
    finder.cancel();
    if (alignTranscript(path))
        emit changed();
}

void SentenceDrill::useSubtitles(const Subtitles& subtitles)
{
    if (!subtitles.notice.isEmpty())
        emit noticed(subtitles.notice);
    // A subtitle file counts from the start of the recording: from the
    // media's first time stamp, unless that is a coder's padding before
    // zero.
    offset = subtitles.fromStart ? std::max<int64_t>(0, media->startPosition()) : 0;
    QVector<Cue> cues = subtitles.cues;
    for (Cue& cue : cues) {
        cue.start += offset;
        cue.end += offset;
    }
    setSentences(sentencesFromCues(cues, margin, mediaEndMicroseconds()), true, subtitles.source);
}

void SentenceDrill::detach()
{
    reader.cancel();
    finder.cancel();
    aligner.cancel();
    aligned = {};
    transcriptFile.clear();
    chosenTranscript.clear();
    looking = false;
    pauseTimer.stop();
    hearing = {};
    hearingTail.stop();
    if (media)
        disconnect(media, nullptr, this, nullptr);
    media = nullptr;
    direct.attach(nullptr);
    mediaPath.clear();
    sentences.clear();
    fromSubtitles = false;
    sourceFile.clear();
    whyNone.clear();
    brokenFile.clear();
    offset = 0;
    index = -1;
    leftSentence = -1;
    finished = false;
    resumed = -1;
    emit changed();
}

void SentenceDrill::setSentences(const QVector<Sentence>& found, bool subtitles, const QString& from)
{
    // Others in their place mid-lesson: the sentence drilled (or left)
    // stays the one at the same time, and the lines typed for the old
    // numbers go with them.
    const QVector<int> newOfOld = renumbering(sentences, found);
    const auto carried = [&newOfOld](int old) { return old >= 0 && old < newOfOld.size() ? newOfOld[old] : -1; };
    const int drilled = carried(index);
    const int left = carried(leftSentence);
    sentences = found;
    looking = false;
    fromSubtitles = subtitles;
    sourceFile = from;
    index = drilled;
    leftSentence = left;
    finished = false;
    if (index < 0)
        repeatsDone = 0;
    takeUp();
    if (!newOfOld.isEmpty())
        emit renumbered(newOfOld);
    emit changed();
}

QVector<int> SentenceDrill::renumbering(const QVector<Sentence>& before, const QVector<Sentence>& after)
{
    QVector<int> newOfOld(before.size(), -1);
    for (qsizetype i = 0; i < before.size(); ++i) {
        int64_t most = 0;
        for (qsizetype j = 0; j < after.size(); ++j) {
            const int64_t shared =
                std::min(before[i].out, after[j].out) - std::max(before[i].in, after[j].in);
            if (shared > most) {
                most = shared;
                newOfOld[i] = static_cast<int>(j);
            }
        }
    }
    return newOfOld;
}

void SentenceDrill::resume(int sentence)
{
    resumed = sentence;
    if (!sentences.isEmpty()) {
        takeUp();
        emit changed();
    }
}

void SentenceDrill::takeUp()
{
    const int sentence = std::exchange(resumed, -1);
    if (!media || sentence < 0 || sentence >= sentences.size())
        return;
    if (media->markIn() != sentenceIn(sentence) || media->markOut() != sentenceOut(sentence))
        return; // the marks were moved after it, or the sentences are others now
    index = sentence;
    repeatsDone = 0;
    transport().setLoop(chosen.repeats == 0);
}

int64_t SentenceDrill::sentenceIn(int i) const
{
    return media && i >= 0 && i < sentences.size() ? sentences[i].in : 0;
}

int64_t SentenceDrill::sentenceOut(int i) const
{
    return media && i >= 0 && i < sentences.size() ? sentences[i].out : 0;
}

QString SentenceDrill::answer(int i) const
{
    return i >= 0 && i < sentences.size() ? sentences[i].answer : QString();
}

void SentenceDrill::setSettings(const Settings& settings)
{
    chosen = settings;
    chosen.repeats = std::clamp(chosen.repeats, 0, 9);
    chosen.pauseSeconds = std::clamp(chosen.pauseSeconds, 0.0, 60.0);
    chosen.pauseFactor = std::clamp(chosen.pauseFactor, 0.0, 5.0);
    if (media && index >= 0)
        transport().setLoop(chosen.repeats == 0);
    emit settingsChanged();
}

void SentenceDrill::next()
{
    if (!media || sentences.isEmpty())
        return;
    int to = index + 1;
    if (index < 0) {
        // The one after the sentence left, else the first sentence
        // starting where the learner is or after.
        // From the beginning (opened, or Home) while the first sentence
        // has not played through: the first, though it began already.
        to = nearLeft() + 1;
        const int64_t at = media->currentPosition();
        if (to == 0 && !(fromBeginning && at < sentences.first().out)) {
            while (to < sentences.size() && sentences[to].in < at)
                ++to;
        }
    }
    if (to >= sentences.size()) {
        finished = true;
        emit ended();
        return;
    }
    go(to);
}

void SentenceDrill::previous()
{
    if (index > 0) {
        go(index - 1);
        return;
    }
    if (index == 0 || !media || sentences.isEmpty())
        return;
    // The one before the sentence left, else the last sentence starting
    // before where the learner is.
    const int left = nearLeft();
    int to = left - 1;
    if (left < 0) {
        const int64_t at = media->currentPosition();
        to = sentences.size() - 1;
        while (to >= 0 && sentences[to].in >= at)
            --to;
    }
    if (to >= 0)
        go(to); // else nothing before the place
}

void SentenceDrill::replay()
{
    restoreMarks();
    if (index >= 0) {
        go(index);
        return;
    }
    if (!media || sentences.isEmpty())
        return;
    // The learner's own segment, from its start.
    pauseTimer.stop();
    playFrom(media->markIn());
}

void SentenceDrill::playFrom(int64_t position)
{
    transport().playFrom(position);
}

int SentenceDrill::nearLeft() const
{
    // Fine-tuning a sentence's marks keeps the place near it; a place
    // further away was chosen by the learner.
    constexpr int64_t reach = 1000000;
    const int64_t position = media->currentPosition();
    if (leftSentence >= 0 && leftSentence < sentences.size()) {
        const Sentence& left = sentences[leftSentence];
        if (position >= left.in - reach && position <= left.out + reach)
            return leftSentence;
    }
    return -1;
}

void SentenceDrill::startOver()
{
    pauseTimer.stop();
    const bool wasDrilling = index >= 0 || finished;
    fromBeginning = true;
    leftSentence = -1;
    index = -1;
    finished = false;
    if (wasDrilling)
        emit changed();
}

bool SentenceDrill::skipPause()
{
    if (finished && index >= 0) {
        go(index); // the last sentence again
        return true;
    }
    if (!pauseTimer.isActive())
        return false;
    pauseTimer.stop();
    sinceTyped.invalidate();
    resumeAfterPause();
    return true;
}

void SentenceDrill::go(int sentence)
{
    if (!media || sentence < 0 || sentence >= sentences.size())
        return;
    pauseTimer.stop();
    index = sentence;
    leftSentence = -1;
    fromBeginning = false;
    finished = false;
    repeatsDone = 0;
    hearing = {};
    hearingTail.stop();
    const int64_t in = sentenceIn(sentence);
    placeMarks(in, sentenceOut(sentence));
    transport().setLoop(chosen.repeats == 0);
    playFrom(in);
    emit changed();
}

void SentenceDrill::placeMarks(int64_t in, int64_t out)
{
    applying = true;
    transport().setMarks(in, out);
    applying = false;
}

bool SentenceDrill::hasWordTimes() const
{
    return fromSubtitles && !transcriptFile.isEmpty() && sourceFile == transcriptFile && !sentences.isEmpty();
}

QVector<align::TimedWord> SentenceDrill::wordsOf(int i) const
{
    QVector<align::TimedWord> words;
    if (!hasWordTimes() || i < 0 || i >= sentences.size())
        return words;
    for (const align::TimedSentence& sentence : aligned.sentences) {
        if (sentence.found && sentence.start >= sentences[i].in && sentence.end <= sentences[i].out)
            words << sentence.words;
    }
    return words;
}

std::pair<int64_t, int64_t> SentenceDrill::wordWithMargins(int64_t from, int64_t to,
                                                            const QVector<align::TimedWord>& said)
{
    int64_t first = from - wordMargin;
    int64_t last = to + wordMargin;
    for (const align::TimedWord& word : said) {
        if (word.end <= from && word.end > first - intoNeighbour)
            first = std::max(first, std::min(from, word.end - intoNeighbour));
        if (word.start >= to && word.start < last + intoNeighbour)
            last = std::min(last, std::max(to, word.start + intoNeighbour));
    }
    return {first, last};
}

bool SentenceDrill::isDoubtful(int i) const
{
    if (!hasWordTimes() || i < 0 || i >= sentences.size())
        return false;
    return std::any_of(aligned.sentences.cbegin(), aligned.sentences.cend(), [&](const align::TimedSentence& sentence) {
        return sentence.doubtful() && sentence.start >= sentences[i].in && sentence.end <= sentences[i].out;
    });
}

void SentenceDrill::hearAlone(int64_t from, int64_t to)
{
    if (!media || to <= from)
        return;
    QVector<align::TimedWord> said;
    for (const align::TimedSentence& sentence : aligned.sentences) {
        if (sentence.found && sentence.end >= from - wordMargin && sentence.start <= to + wordMargin)
            said << sentence.words;
    }
    std::tie(from, to) = wordWithMargins(from, to, said);
    from = std::max(media->startPosition(), from);
    to = std::min(mediaEndMicroseconds(), to);
    if (to <= from)
        return;
    pauseTimer.stop();
    hearingTail.stop();
    if (!hearing.active)
        hearing = {true, media->markIn(), media->markOut(), media->isLooping()};
    // The jump first: until it is taken, the sound decoded for the old
    // marks is stale and cannot end the word's round before it begins.
    transport().jumpTo(from);
    placeMarks(from, to);
    transport().setLoop(false);
    transport().resume();
}

int64_t SentenceDrill::keptMarkIn() const
{
    return hearing.active ? hearing.in : media ? media->markIn() : 0;
}

int64_t SentenceDrill::keptMarkOut() const
{
    return hearing.active ? hearing.out : media ? media->markOut() : 0;
}

void SentenceDrill::endHearing()
{
    // Paused now; the device still plays the word's end. Back at the
    // marks' start once it is heard, so that play gives the sentence again.
    const int tail = unheardMs();
    restoreMarks();
    hearingTail.start(tail);
}

void SentenceDrill::restoreMarks()
{
    const Hearing was = std::exchange(hearing, {});
    if (!was.active || !media)
        return;
    placeMarks(was.in, was.out);
    transport().setLoop(was.loop);
}

void SentenceDrill::typed()
{
    sinceTyped.start();
}

void SentenceDrill::markingChanged()
{
    if (applying)
        return;
    // The learner's own marks end a word heard alone: they stand.
    hearing = {};
    if (index < 0)
        return;
    // The learner moved a mark: the sentence is left.
    pauseTimer.stop();
    leftSentence = index;
    index = -1;
    finished = false;
    emit changed();
}

void SentenceDrill::segmentEnded()
{
    // The end of a round comes from the sound's thread, paused first: one
    // still on its way when the learner went to another sentence or word
    // (playing again by then) is that round's, not the new one's.
    if (!media || !media->isPaused())
        return;
    if (hearing.active) {
        endHearing();
        return;
    }
    if (index < 0)
        return;
    ++repeatsDone;
    const bool last = chosen.repeats > 0 && repeatsDone >= chosen.repeats;
    if (last && chosen.advance && index + 1 >= sentences.size()) {
        // Past the last sentence: held at its start, and said.
        finished = true;
        emit ended();
        return;
    }
    if (last && !chosen.advance)
        return; // stays, paused at the sentence's start
    // After the last round too, the learner writes before the next sentence.
    advancing = last;
    const double length = static_cast<double>(sentences[index].out - sentences[index].in) / 1e6;
    double wait = 0.0;
    if (chosen.pause == Pause::Fixed)
        wait = chosen.pauseSeconds;
    else if (chosen.pause == Pause::Proportional)
        wait = chosen.pauseFactor * length;
    // The pause counts from when the end is heard.
    pauseTimer.start(static_cast<int>(wait * 1000.0) + unheardMs());
}

int SentenceDrill::unheardMs() const
{
    // The decoder has reached the segment's end; the device still plays
    // what it holds of it, at the speed chosen.
    const int64_t left = std::max<int64_t>(0, media->markOut() - media->currentPosition());
    const double ms = static_cast<double>(left) / 1000.0 / std::max(0.25, media->speed());
    return static_cast<int>(std::min(ms, 2000.0));
}

void SentenceDrill::resumeAfterPause()
{
    if (!media || index < 0)
        return;
    // Still typing: the next round waits until the keys rest.
    if (sinceTyped.isValid() && sinceTyped.elapsed() < typingRestMs) {
        pauseTimer.start(static_cast<int>(typingRestMs - sinceTyped.elapsed()));
        return;
    }
    if (advancing)
        go(index + 1);
    else
        transport().resume();
}

} // namespace drill
