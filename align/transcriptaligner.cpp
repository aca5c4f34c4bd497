#include "transcriptaligner.h"

#include "anchors.h"
#include "avhandles.h"
#include "languagemodel.h"
#include "speechloudness.h"
#include "recogniser.h"
#include "sampleconverter.h"
#include "soundinput.h"
#include "transcript.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QTemporaryFile>

extern "C" {
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace align {
namespace {

constexpr int rate = Recogniser::rate;
constexpr int64_t stretchSamples = int64_t(150) * rate; // one decoding: two and a half minutes
// More words than the fastest speaker says in a stretch (five a second):
// a "sentence" this long (a transcript without full stops) cannot be
// placed in one, and its grammar alone would take memory and time
// growing with the text, not with the sound.
constexpr qsizetype mostWordsInAStretch = stretchSamples / rate * 5;

// A recording's sound as 16 kHz mono 16-bit samples, decoded as far as
// asked and kept from a place on: a window that moves through the file,
// and starts over from the file's beginning when asked for a place it has
// already forgotten.
class SoundStream
{
public:
    bool open(const QString& file, QString* error)
    {
        path = file;
        return openInput(error);
    }

    // Makes samples [from, until) (counted from the first) readable with
    // at(), or as far as the sound goes. False when it cannot be decoded.
    bool fill(int64_t from, int64_t until, const std::atomic<bool>& cancelled)
    {
        if (from < first) {
            QString ignored;
            if (!openInput(&ignored))
                return false;
        }
        keptFrom = std::min(keptFrom, from);
        while (!ended && end() < until && !cancelled) {
            if (av_read_frame(input.format.get(), packet.get()) < 0) {
                ended = true;
                break;
            }
            if (packet->stream_index == input.index && avcodec_send_packet(input.codec.get(), packet.get()) >= 0) {
                while (avcodec_receive_frame(input.codec.get(), frame.get()) >= 0) {
                    if (start == INT64_MIN) {
                        const int64_t pts = frame->best_effort_timestamp;
                        start = pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(pts, input.stream->time_base, AV_TIME_BASE_Q);
                    }
                    const bool ok = converter->convert(frame.get());
                    if (ok) {
                        const auto* samples = reinterpret_cast<const int16_t*>(converter->data());
                        kept.insert(kept.end(), samples, samples + converter->frames());
                        fillDigitalSilence(kept.size() - static_cast<size_t>(converter->frames()));
                        forget(keptFrom - silenceLookBack);
                    }
                    av_frame_unref(frame.get());
                    if (!ok)
                        return false;
                }
            }
            av_packet_unref(packet.get());
        }
        return true;
    }

    // Forgets the samples before `sample`: fill() reads them again if they
    // are asked for after all.
    void keepFrom(int64_t sample)
    {
        keptFrom = sample;
        forget(sample);
    }

    const int16_t* at(int64_t sample) const { return kept.data() + (sample - first); }
    int64_t end() const { return first + static_cast<int64_t>(kept.size()); }
    bool hasEnded() const { return ended; }
    // Media time of the first sample, microseconds.
    int64_t startTime() const { return start == INT64_MIN ? 0 : start; }
    int64_t durationUs() const { return duration; }

private:
    bool openInput(QString* error)
    {
        input = {};
        if (!av::openSound(path, &input, error))
            return false;
        converter = std::make_unique<av::SampleConverter>();
        converter->setOutput(1, AV_SAMPLE_FMT_S16, rate);
        packet.reset(av_packet_alloc());
        frame.reset(av_frame_alloc());
        duration = input.format->duration > 0 ? input.format->duration : 0;
        kept.clear();
        first = 0;
        keptFrom = 0;
        ended = false;
        start = INT64_MIN;
        silentRun = 0;
        hiss = 1;
        return true;
    }

    void forget(int64_t before)
    {
        const int64_t drop = std::clamp<int64_t>(before - first, 0, static_cast<int64_t>(kept.size()));
        kept.erase(kept.begin(), kept.begin() + drop);
        first += drop;
    }

    // Digital silence (a gated or synthetic recording's pauses) has no
    // spectrum: the model then fits the speech around it poorly. Every
    // 10 ms or more of it is given a hiss 80 dB down, as a microphone's
    // own would be; sound that is not silent is left as it is.
    void fillDigitalSilence(size_t from)
    {
        constexpr int silentAbove = 2;
        constexpr int64_t longEnough = rate / 100;
        for (size_t i = from; i < kept.size(); ++i) {
            if (std::abs(kept[i]) > silentAbove) {
                silentRun = 0;
                continue;
            }
            ++silentRun;
            if (silentRun < longEnough)
                continue;
            // The run so far, once it is long enough; then each sample.
            const size_t back = silentRun == longEnough ? std::min<size_t>(i, static_cast<size_t>(longEnough) - 1) : 0;
            for (size_t k = i - back; k <= i; ++k) {
                hiss = hiss * 1103515245u + 12345u;
                kept[k] = static_cast<int16_t>(static_cast<int>((hiss >> 16) % 13) - 6);
            }
        }
    }

    // Kept before the first sample asked for as decoding goes on: what
    // fillDigitalSilence() may still reach back to.
    static constexpr int64_t silenceLookBack = rate / 100;

    QString path;
    av::SoundInput input;
    std::unique_ptr<av::SampleConverter> converter;
    av::PacketPtr packet;
    av::FramePtr frame;
    std::vector<int16_t> kept;
    int64_t silentRun = 0; // samples of digital silence up to the last one kept
    uint32_t hiss = 1;     // the hiss's random numbers, the same at every run
    int64_t first = 0;     // the first sample kept
    int64_t keptFrom = 0;  // the first sample asked for
    int64_t start = INT64_MIN;
    int64_t duration = 0;
    bool ended = false;
};

// The words of `words` as sentence `index`'s, in media time, with how
// well its sound fits it (the sound between its words counts too: speech
// the model could only take for noise there, the sentence stretched over
// more than it says, fits poorly; a pause well).
TimedSentence sentenceOf(const QVector<AlignedWord>& words, const QString& text, const QStringList& spoken,
                         int64_t offsetUs)
{
    TimedSentence sentence;
    sentence.text = text;
    int64_t counted = 0;
    for (const AlignedWord& word : words) {
        const int64_t start = offsetUs + word.start;
        const int64_t end = offsetUs + word.end;
        if (!sentence.found) {
            sentence.found = true;
            sentence.start = start;
        } else {
            sentence.fit += word.gapScore * static_cast<double>(word.gap);
            counted += word.gap;
        }
        sentence.end = end;
        sentence.fit += word.score * static_cast<double>(word.end - word.start);
        counted += word.end - word.start;
        sentence.words.append({spoken[word.word], start, end});
    }
    if (counted > 0)
        sentence.fit /= static_cast<double>(counted);
    // A first word drawn out far longer than its phones are ever said
    // (stretched over the music or noise before it): as long as they may
    // be at the slowest, back from its end. (A last word keeps its length:
    // the end of a sentence is said slowly, and trimming it there loses
    // more than it mends.)
    if (!words.isEmpty() && words.first().phones > 0) {
        TimedWord& first = sentence.words.first();
        first.start = std::max(first.start, first.end - (int64_t(200000) + int64_t(150000) * words.first().phones));
        sentence.start = first.start;
    }
    return sentence;
}

// The recording's loudness, 10 ms a frame from its first sample: in the
// speech band (for pauses and speech) and over the whole band (where /s/,
// /f/ and /sh/ are), with the level under which each is quiet.
struct Loudness {
    QVector<float> speech;
    QVector<float> whole;
    float speechQuiet = 0.0f;
    float wholeQuiet = 0.0f;
};

constexpr int frameSamples = rate / 100;
constexpr int64_t frameUs = 10000;

// Stretches of speech between pauses of 250 ms or more, in samples from
// the first.
struct Segment {
    int64_t from;
    int64_t to;
};

QVector<Segment> speechSegments(const Loudness& loudness, int64_t fromSample, int64_t toSample)
{
    const QVector<float>& levels = loudness.speech;
    QVector<Segment> segments;
    int quietRun = 0;
    const int first = static_cast<int>(std::max<int64_t>(0, fromSample / frameSamples));
    const int last = static_cast<int>(std::min<int64_t>(levels.size(), toSample / frameSamples));
    for (int f = first; f < last; ++f) {
        if (levels[f] < loudness.speechQuiet) {
            ++quietRun;
            continue;
        }
        if (!segments.isEmpty() && quietRun < 25)
            segments.last().to = int64_t(f + 1) * frameSamples;
        else
            segments.append({int64_t(f) * frameSamples, int64_t(f + 1) * frameSamples});
        quietRun = 0;
    }
    segments.erase(std::remove_if(segments.begin(), segments.end(),
                                  [](const Segment& s) { return s.to - s.from < rate * 15 / 100; }),
                   segments.end());
    return segments;
}

int64_t speechIn(const Loudness& loudness, int64_t fromSample, int64_t toSample)
{
    int64_t speech = 0;
    for (const Segment& segment : speechSegments(loudness, fromSample, toSample))
        speech += segment.to - segment.from;
    return speech;
}

// The model places a sentence's hissed ends (/s/, /f/, a breathy /h/)
// short of where they sound: each end is moved out over the sound that
// goes on without a pause, never into a neighbour. And it may stretch a
// weak first or last sound over the pause beside it (a "the" over a clean
// recording's silence): a sentence starts and ends where there is sound,
// and not on a scrap of its neighbour's.
void settleEdges(QVector<TimedSentence>* sentences, const Loudness& loudness, int64_t startUs)
{
    QVector<TimedSentence>& placed = *sentences;
    const QVector<float>& band = loudness.whole;
    const int frames = static_cast<int>(band.size());
    const auto frameOf = [startUs](int64_t at) { return static_cast<int>((at - startUs) / frameUs); };
    const auto quiet = [&](int f) { return f < 0 || f >= frames || band[f] < loudness.wholeQuiet; };
    // Silence well under the pauses' threshold: a soft onset or a breath
    // just under it still belongs to the sentence.
    const auto silent = [&](int f) { return f < 0 || f >= frames || band[f] < loudness.wholeQuiet - 6.0f; };
    for (int s = 0; s < placed.size(); ++s) {
        if (!placed[s].found || placed[s].words.isEmpty())
            continue;
        int previous = -1;
        for (int p = s - 1; p >= 0 && previous < 0; --p) {
            if (placed[p].found)
                previous = frameOf(placed[p].end);
        }
        int following = frames;
        for (int n = s + 1; n < placed.size() && following == frames; ++n) {
            if (placed[n].found)
                following = frameOf(placed[n].start);
        }
        // A sound shorter than a word, then a pause: the neighbour's.
        constexpr int fragment = 12; // frames
        constexpr int pause = 30;
        int first = std::max(0, frameOf(placed[s].start));
        const int lastWordStart = std::min(frameOf(placed[s].words.last().start), frames);
        for (int f = first, loud = 0, still = 0; f < lastWordStart && loud < fragment; ++f) {
            still = quiet(f) ? still + 1 : 0;
            loud += quiet(f) ? 0 : 1;
            if (still >= pause)
                first = f + 1;
        }
        while (first + 1 < lastWordStart && silent(first))
            ++first;
        int trimmedLast = std::min(frameOf(placed[s].end), frames);
        const int firstWordEnd = std::max(first, frameOf(placed[s].words.first().end));
        for (int f = trimmedLast - 1, loud = 0, still = 0; f > firstWordEnd && loud < fragment; --f) {
            still = quiet(f) ? still + 1 : 0;
            loud += quiet(f) ? 0 : 1;
            if (still >= pause)
                trimmedLast = f;
        }
        while (trimmedLast - 1 > firstWordEnd && silent(trimmedLast - 1))
            --trimmedLast;
        // Words placed wholly in the silence have no place: no times
        // rather than wrong ones.
        placed[s].start = std::max(placed[s].start, startUs + first * frameUs);
        placed[s].end = std::min(placed[s].end, startUs + trimmedLast * frameUs);
        QVector<TimedWord>& words = placed[s].words;
        for (TimedWord& word : words) {
            word.start = std::clamp(word.start, placed[s].start, placed[s].end);
            word.end = std::clamp(word.end, word.start, placed[s].end);
        }
        // The first word is what sounds before the second (and the last
        // after the one before it), wherever the alignment had put it.
        if (words.size() > 1 && words.first().end == words.first().start)
            words.first().end = std::max(words.first().end, words[1].start);
        if (words.size() > 1 && words.last().end == words.last().start)
            words.last().start = std::min(words.last().start, words[words.size() - 2].end);
        // Grown over the sound just outside it, across dips no longer than
        // a stop's closure (a first syllable the alignment left to the
        // noise before it: "La-" of "Last"), never near a neighbour.
        constexpr int closure = 8; // frames
        constexpr int farthest = 40;
        const int trimmedFirst = first;
        for (int f = trimmedFirst - 1, dip = 0; f > previous + 10 && f >= trimmedFirst - farthest && dip <= closure; --f) {
            dip = f < frames && quiet(f) ? dip + 1 : 0;
            if (dip == 0)
                first = f;
        }
        int lastFrame = trimmedLast;
        for (int f = trimmedLast, dip = 0; f + 1 < following - 10 && f < trimmedLast + farthest && dip <= closure; ++f) {
            dip = quiet(f) ? dip + 1 : 0;
            if (dip == 0)
                lastFrame = f + 1;
        }
        placed[s].start = std::min(placed[s].start, startUs + first * frameUs);
        placed[s].end = std::max(placed[s].end, startUs + lastFrame * frameUs);
        // What it grew over is its first word's, or its last's.
        placed[s].words.first().start = std::min(placed[s].words.first().start, placed[s].start);
        placed[s].words.last().end = std::max(placed[s].words.last().end, placed[s].end);
    }
}

// What the transcript's sentences are made of, for matching: every word
// the dictionary can say as a number, sentence after sentence.
struct TranscriptWords {
    QStringList vocabulary;     // the dictionary's words, each once
    QHash<QString, int> number; // of each of them
    QVector<int> words;         // each sentence's said words, -1 for one the dictionary cannot say
    QVector<qsizetype> firstOf; // of each sentence its first word there, and the end after the last
};

// The sentences' words as the recogniser knows them; those of a sentence
// longer than any stretch can say are left out (it cannot be placed). An
// empty vocabulary when cancelled.
TranscriptWords transcriptWords(const QStringList& sentences, Recogniser& recogniser, const std::atomic<bool>& cancelled)
{
    TranscriptWords text;
    text.firstOf.reserve(sentences.size() + 1);
    for (const QString& sentence : sentences) {
        text.firstOf << text.words.size();
        if (cancelled)
            return {};
        if (spokenWordCount(sentence, mostWordsInAStretch) > mostWordsInAStretch)
            continue;
        for (const QString& word : spokenWords(sentence)) {
            const QString known = recogniser.dictionaryWord(word);
            if (known.isEmpty()) {
                text.words << -1;
                continue;
            }
            auto found = text.number.constFind(known);
            if (found == text.number.constEnd()) {
                found = text.number.insert(known, static_cast<int>(text.vocabulary.size()));
                text.vocabulary << known;
            }
            text.words << *found;
        }
    }
    text.firstOf << text.words.size();
    return text;
}

// How well sentences said as written fit this recording: the median of
// the sentences the anchors placed, and how far they spread about it
// (the median distance, as a standard deviation would be).
struct UsualFit {
    double median = 0.0;
    double spread = 0.0;
};

UsualFit usualFit(std::vector<double> fits)
{
    UsualFit usual;
    if (fits.empty())
        return usual;
    const auto median = [](std::vector<double>& values) {
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    usual.median = median(fits);
    for (double& fit : fits)
        fit = std::abs(fit - usual.median);
    usual.spread = 1.4826 * median(fits);
    return usual;
}

// How far under the usual fit a sentence's may be before it is doubted,
// and before one no anchor holds is not taken: in the recording's own
// spread, and never closer than a name said another way costs (a few log
// score units a frame).
double doubtBelow(const UsualFit& usual)
{
    return std::max(3.0, 3.0 * usual.spread);
}

double takeBelow(const UsualFit& usual)
{
    return std::max(6.0, 4.0 * usual.spread);
}

// A sentence's region of sound, in samples from the first: where the
// heard words matched to it (and the unmatched ones joined to them that
// may be its words misheard) say it is, out to the pauses around that
// speech, within the matched words of its neighbours.
struct Region {
    int64_t from = 0;
    int64_t to = 0;
    int64_t lowest = 0; // where its neighbours' matched words are
    int64_t highest = 0;
};

Region regionOf(qsizetype first, qsizetype end, const QVector<int>& matched, const QVector<bool>& anchoredWord,
                const QVector<HeardWord>& heard, const Loudness& loudness)
{
    const int64_t soundEnd = static_cast<int64_t>(loudness.whole.size()) * frameSamples;
    const auto sample = [](int64_t us) { return us * rate / 1000000; };
    // From its anchors out to the words matched alone beside them, where
    // they are heard about when its words would be said (a word alone
    // matched far off is a word of other speech, a "the" of an
    // introduction).
    qsizetype firstMatched = first;
    while (!anchoredWord[firstMatched])
        ++firstMatched;
    qsizetype lastMatched = end - 1;
    while (!anchoredWord[lastMatched])
        --lastMatched;
    const auto near = [&](qsizetype a, qsizetype b) { // text places a < b, both matched
        return matched[b] - matched[a] <= b - a + 1
               && heard[matched[b]].start - heard[matched[a]].end <= static_cast<int64_t>(b - a) * 600000 + 300000;
    };
    for (qsizetype t = firstMatched - 1; t >= first; --t) {
        if (matched[t] >= 0 && near(t, firstMatched))
            firstMatched = t;
    }
    for (qsizetype t = lastMatched + 1; t < end; ++t) {
        if (matched[t] >= 0 && near(lastMatched, t))
            lastMatched = t;
    }
    const int fh = matched[firstMatched];
    const int lh = matched[lastMatched];
    // The neighbours' words bound it where they are theirs: anchored, or
    // matched where other words matched beside them are heard (a "the"
    // alone, heard in speech the recogniser took for other words, is no
    // bound).
    const auto theirs = [&](qsizetype t) {
        if (matched[t] < 0)
            return false;
        if (anchoredWord[t])
            return true;
        for (qsizetype u = std::max<qsizetype>(0, t - 3); u < std::min<qsizetype>(matched.size(), t + 4); ++u) {
            if (u != t && matched[u] >= 0 && (u < t ? near(u, t) : near(t, u)))
                return true;
        }
        return false;
    };
    int before = -1;
    for (qsizetype t = first - 1; t >= 0 && before < 0; --t)
        before = theirs(t) ? matched[t] : -1;
    int after = -1;
    for (qsizetype t = end; t < matched.size() && after < 0; ++t)
        after = theirs(t) ? matched[t] : -1;
    Region region;
    region.lowest = before >= 0 ? std::max<int64_t>(0, sample(heard[before].end) - rate / 20) : 0;
    region.highest = after >= 0 ? std::min(soundEnd, sample(heard[after].start) + rate / 20) : soundEnd;

    // Its words before the first matched: heard words joined to it, as
    // many as it has there at most; or the speech before it up to a pause.
    constexpr int64_t joined = 350000; // microseconds between words of one saying
    const qsizetype unmatchedBefore = firstMatched - first;
    int64_t from = heard[fh].start;
    for (int h = fh - 1; h > before && fh - h <= unmatchedBefore && heard[h + 1].start - heard[h].end < joined; --h)
        from = heard[h].start;
    const qsizetype unmatchedAfter = end - 1 - lastMatched;
    int64_t to = heard[lh].end;
    for (int h = lh + 1; h < heard.size() && (after < 0 || h < after) && h - lh <= unmatchedAfter
                         && heard[h].start - heard[h - 1].end < joined;
         ++h)
        to = heard[h].end;
    int64_t fromSample = sample(from);
    int64_t toSample = sample(to);
    const QVector<float>& levels = loudness.speech;
    const auto loud = [&](int64_t at) {
        const int64_t f = at / frameSamples;
        return f >= 0 && f < levels.size() && levels[f] >= loudness.speechQuiet;
    };
    const auto pauseBefore = [&](int64_t at, int64_t limit) {
        for (int quiet = 0; at > limit && quiet < 25; at -= frameSamples)
            quiet = loud(at - frameSamples) ? 0 : quiet + 1;
        return at;
    };
    const auto pauseAfter = [&](int64_t at, int64_t limit) {
        for (int quiet = 0; at < limit && quiet < 25; at += frameSamples)
            quiet = loud(at) ? 0 : quiet + 1;
        return at;
    };
    fromSample = pauseBefore(fromSample, fromSample - (static_cast<int64_t>(unmatchedBefore) * 6 + 3) * rate / 10);
    toSample = pauseAfter(toSample, toSample + (static_cast<int64_t>(unmatchedAfter) * 6 + 3) * rate / 10);
    region.from = std::clamp<int64_t>(fromSample - rate / 5, region.lowest, soundEnd);
    region.to = std::clamp<int64_t>(toSample + rate / 4, region.from, region.highest);
    return region;
}

// One aligning of a transcript to a recording, phase by phase:
//   cut          the transcript into sentences, and a model of what it says;
//   hear         the recording a stretch at a time: its words and loudness;
//   anchor       the heard words matched to the transcript's (never fails);
//   place        each anchored sentence forced onto its region of sound;
//   judge        doubt where a placed sentence fits badly;
//   place again  the sentences no anchor holds, between the placed ones;
//   settle       the edges at pauses, the speech the transcript lacks, and
//                a transcript of something else refused.
// A phase that fails leaves its message in result.error and returns false;
// cancelled, every phase returns false and the result is empty.
class Aligning
{
    Q_DECLARE_TR_FUNCTIONS(align::Aligning)

public:
    Aligning(const QString& mediaPath, const std::atomic<bool>& stop, const std::function<void(int)>& told)
        : path(mediaPath)
        , cancelled(stop)
        , progress(told)
    {
    }

    Alignment run(const QString& transcript)
    {
        const bool done = cut(transcript) && hear() && anchor() && place() && placeAgain();
        if (cancelled)
            return {};
        if (!done) {
            // What the phase that failed says, and nothing placed.
            result.sentences.clear();
            result.differences.clear();
            return std::move(result);
        }
        settle();
        report(100);
        return std::move(result);
    }

private:
    bool cut(const QString& transcript);
    bool hear();
    bool anchor();
    bool place();
    void judge();
    bool placeAgain();
    void settle();

    void report(int percent)
    {
        if (progress && percent != lastPercent)
            progress(lastPercent = percent);
    }
    // Media time to samples from the first.
    int64_t sampleOf(int64_t us) const { return std::max<int64_t>(0, (us - startUs) * rate / 1000000); }
    // The words a sentence is said in; none for one longer than a stretch.
    QStringList wordsOf(int s) const
    {
        return spokenWordCount(sentences[s], mostWordsInAStretch) > mostWordsInAStretch ? QStringList()
                                                                                        : spokenWords(sentences[s]);
    }
    // Sentence `s` on samples [from, to) of `stream`.
    TimedSentence placeOn(SoundStream& stream, int s, const QStringList& words, int64_t from, int64_t to)
    {
        TimedSentence placed;
        placed.text = sentences[s];
        if (to - from < rate / 10 || words.isEmpty())
            return placed;
        if (!stream.fill(from, to, cancelled))
            return placed;
        to = std::min(to, stream.end());
        if (to <= from)
            return placed;
        const QVector<AlignedWord> aligned = recognising->align(stream.at(from), to - from, {words}, &cancelled);
        return sentenceOf(aligned, sentences[s], words, startUs + from * 1000000 / rate);
    }

    const QString path;
    const std::atomic<bool>& cancelled;
    const std::function<void(int)>& progress;
    int lastPercent = -1;
    Alignment result;

    // cut: the sentences as written (their spoken words are worked out
    // again where each is placed: a book's worth kept as words would take
    // memory growing with the text), and their words as the recogniser
    // knows them.
    QStringList sentences;
    std::unique_ptr<Recogniser> recognising; // made once there is a sentence (it loads the models)
    SoundStream sound;                       // read by hear
    TranscriptWords text;
    // hear
    QVector<HeardWord> heard; // microseconds from the first sample
    Loudness loudness;
    int64_t soundEnd = 0; // samples
    int64_t startUs = 0;  // media time of the first sample
    // anchor
    QVector<int> matched;       // of each transcript word, the heard word it matches, or -1
    QVector<bool> anchoredWord; // in a run of three matched in order
    QVector<int> matchedIn;     // of each sentence's words
    QVector<bool> anchored;
    // place, judge
    std::vector<double> fits;
    UsualFit usual;
};

bool Aligning::cut(const QString& transcript)
{
    sentences = sentenceTexts(transcript);
    if (sentences.isEmpty()) {
        result.error = tr("The transcript holds no sentence.");
        return false;
    }
    recognising = std::make_unique<Recogniser>();
    Recogniser& recogniser = *recognising;
    if (!recogniser.isValid()) {
        result.error = recogniser.error();
        return false;
    }
    if (!sound.open(path, &result.error))
        return false;
    // Far more sentences than the recording could say at all (a word at
    // least each, eight words a second): fewer than a quarter of them can
    // be found, so it is refused as below, before anything is decoded.
    const double recordingSeconds = static_cast<double>(sound.durationUs()) / 1e6;
    if (recordingSeconds > 0 && static_cast<double>(sentences.size()) > 2.0 * (8.0 * recordingSeconds + 10.0)) {
        const int wholeSeconds = static_cast<int>(std::lround(recordingSeconds));
        const QString length = wholeSeconds < 120 ? tr("%1 s").arg(wholeSeconds) : tr("%1 min").arg(wholeSeconds / 60);
        result.error = tr("The transcript does not match the recording: its %1 sentences are far more than a "
                          "recording of %2 can say.")
                           .arg(sentences.size())
                           .arg(length);
        return false;
    }

    // The transcript as a model of what may be said: its own words, in its
    // order, far the likeliest.
    text = transcriptWords(sentences, recogniser, cancelled);
    if (cancelled)
        return false;
    if (text.vocabulary.isEmpty()) {
        result.error = tr("The transcript does not match the recording: none of its sentences can be said in a "
                          "stretch of the recording.");
        return false;
    }
    // Fewer than a quarter of them have words a stretch can say: fewer
    // than a quarter can be found, whatever the recording holds.
    qsizetype sayable = 0;
    for (qsizetype s = 0; s < sentences.size(); ++s)
        sayable += text.firstOf[s + 1] > text.firstOf[s] ? 1 : 0;
    if (sayable * 4 < sentences.size()) {
        result.error = tr("The transcript does not match the recording: only %1 of its %2 sentences are short enough "
                          "to be said in a stretch of the recording.")
                           .arg(sayable)
                           .arg(sentences.size());
        return false;
    }
    QTemporaryFile model(QDir::temp().filePath(QStringLiteral("lenmoss-transcript-XXXXXX.lm")));
    if (!model.open() || !writeLanguageModel(&model, text.words, text.vocabulary, everydayWords()) || !model.flush()
        || !recogniser.setLanguageModel(model.fileName(), text.vocabulary + everydayWords())) {
        result.error = tr("The transcript cannot be prepared for aligning (the temporary folder cannot be "
                          "written).");
        return false;
    }
    return true;
}

bool Aligning::hear()
{
    // What is said, a stretch at a time (cut in the quietest moment near
    // its end), and how loud the recording is, frame by frame.
    SpeechLoudness speechBand;
    int64_t from = 0;
    while (!cancelled) {
        if (!sound.fill(from, from + stretchSamples, cancelled)) {
            result.error = tr("The recording's sound cannot be decoded.");
            return false;
        }
        const int64_t to = std::min(sound.end(), from + stretchSamples);
        const bool atEnd = sound.hasEnded() && to == sound.end();
        const int64_t frames = (to - from) / frameSamples;
        if (frames <= 0)
            break;
        const int16_t* samples = sound.at(from);
        QVector<float> whole;
        whole.reserve(frames);
        for (int64_t f = 0; f < frames; ++f) {
            double sum = 0.0;
            for (int64_t i = f * frameSamples; i < (f + 1) * frameSamples; ++i)
                sum += double(samples[i]) * samples[i];
            whole << static_cast<float>(10.0 * std::log10(sum / frameSamples / (32768.0 * 32768.0) + 1e-12));
        }
        int64_t cutFrames = frames;
        if (!atEnd) {
            // The quietest 10 ms of its last ten seconds.
            int64_t quietest = frames - 1;
            for (int64_t f = std::max<int64_t>(0, frames - 1000); f < frames; ++f) {
                if (whole[f] < whole[quietest])
                    quietest = f;
            }
            cutFrames = std::max<int64_t>(1, quietest + 1);
        }
        const int64_t cutAt = from + cutFrames * frameSamples;
        for (const HeardWord& word : recognising->recognise(samples, cutAt - from, &cancelled)) {
            const int64_t offset = from * 1000000 / rate;
            heard.append({word.word, offset + word.start, offset + word.end});
        }
        whole.resize(cutFrames);
        loudness.whole += whole;
        std::vector<float> floats(static_cast<size_t>(cutAt - from));
        for (size_t i = 0; i < floats.size(); ++i)
            floats[i] = samples[i] / 32768.0f;
        speechBand.add(floats.data(), static_cast<qsizetype>(floats.size()), &loudness.speech);
        from = cutAt;
        sound.keepFrom(from);
        if (sound.durationUs() > 0)
            report(static_cast<int>(std::clamp<int64_t>(from * 1000000 / rate * 70 / sound.durationUs(), 0, 70)));
        if (atEnd && cutAt == to)
            break;
    }
    if (cancelled)
        return false;
    loudness.speech.resize(std::min(loudness.speech.size(), loudness.whole.size()));
    loudness.speechQuiet = SpeechLoudness::threshold(loudness.speech);
    loudness.wholeQuiet = SpeechLoudness::threshold(loudness.whole);
    soundEnd = static_cast<int64_t>(loudness.whole.size()) * frameSamples;
    startUs = sound.startTime();
    return true;
}

bool Aligning::anchor()
{
    // Runs of words heard as the transcript has them.
    QVector<int> heardWords;
    heardWords.reserve(heard.size());
    for (const HeardWord& word : heard)
        heardWords << text.number.value(word.word, -1);
    matched = matchWords(text.words, heardWords);
    anchoredWord = wordsInRuns(matched, 3);
    matchedIn.fill(0, sentences.size());
    anchored.fill(false, sentences.size());
    for (int s = 0; s < sentences.size(); ++s) {
        for (qsizetype w = text.firstOf[s]; w < text.firstOf[s + 1]; ++w) {
            matchedIn[s] += matched[w] >= 0 ? 1 : 0;
            anchored[s] = anchored[s] || anchoredWord[w];
        }
    }
    result.sentences.reserve(sentences.size());
    for (const QString& sentence : sentences)
        result.sentences.append({sentence, false, 0, 0, {}, 0.0, 0.0});
    return true;
}

bool Aligning::place()
{
    // Each anchored sentence forced onto its region, the recording read
    // again from its start.
    SoundStream again;
    if (!again.open(path, &result.error))
        return false;
    int64_t placedUpTo = 0; // the end of the last sentence placed, in samples
    for (int s = 0; s < sentences.size() && !cancelled; ++s) {
        if (!anchored[s])
            continue;
        Region region = regionOf(text.firstOf[s], text.firstOf[s + 1], matched, anchoredWord, heard, loudness);
        // Not over the sentence placed before it (its last words may
        // have been misheard, and so not bound this one).
        region.lowest = std::max(region.lowest, placedUpTo);
        region.from = std::clamp(region.from, region.lowest, std::max(region.lowest, region.to));
        const QStringList words = wordsOf(s);
        again.keepFrom(region.lowest);
        TimedSentence placed = placeOn(again, s, words, region.from, region.to);
        // Its words misheard beyond where the region reaches: all the
        // sound between its neighbours' anchors (a minute at most).
        if (!placed.found)
            placed = placeOn(again, s, words, region.lowest, std::min(region.highest, region.lowest + 60 * int64_t(rate)));
        if (!placed.found)
            continue;
        const int count = static_cast<int>(text.firstOf[s + 1] - text.firstOf[s]);
        placed.confidence = 0.5 + 0.5 * matchedIn[s] / std::max(1, count);
        fits.push_back(placed.fit);
        placedUpTo = sampleOf(placed.end);
        result.sentences[s] = placed;
        report(70 + 20 * s / static_cast<int>(sentences.size()));
    }
    if (cancelled)
        return false;
    judge();
    return true;
}

void Aligning::judge()
{
    usual = usualFit(fits);
    // Where the anchors put a sentence of which few words were heard and
    // whose words fit far worse than the recording's usual (said
    // otherwise, or half drowned), or one that fits worse than a sentence
    // is ever taken by its sound alone, it is doubted. (How well a
    // sentence fits differs from voice to voice, and a sentence most of
    // whose words were heard in order is where they were heard.)
    for (TimedSentence& sentence : result.sentences) {
        if (!sentence.found)
            continue;
        const bool fewHeard = sentence.confidence < 0.75;
        if ((fewHeard && sentence.fit < usual.median - doubtBelow(usual)) || sentence.fit < usual.median - takeBelow(usual))
            sentence.confidence = std::min(sentence.confidence, 0.4);
    }
}

bool Aligning::placeAgain()
{
    // The sentences not placed yet (no anchor holds them: misheard,
    // short, or not said; or their anchors' sound would not take them): each
    // tried on the stretches of speech between the sentences placed on
    // either side, in order, and taken where it fits about as well as the
    // placed ones do. Not where fewer than two are placed: nothing says
    // what fitting well is.
    if (fits.size() < 2)
        return true;
    SoundStream again;
    if (!again.open(path, &result.error))
        return false;
    for (int s = 0; s < sentences.size() && !cancelled;) {
        if (result.sentences[s].found) {
            ++s;
            continue;
        }
        int last = s;
        while (last + 1 < sentences.size() && !result.sentences[last + 1].found)
            ++last;
        const int64_t gapFrom = s > 0 ? sampleOf(result.sentences[s - 1].end) : 0;
        int64_t gapTo = last + 1 < sentences.size() ? sampleOf(result.sentences[last + 1].start) : soundEnd;
        // A long stretch the transcript lacks: its first two minutes.
        gapTo = std::min(gapTo, gapFrom + 120 * int64_t(rate));
        const QVector<Segment> segments = speechSegments(loudness, gapFrom, gapTo);
        again.keepFrom(gapFrom);
        // Before the first sentence placed, the ones not placed are
        // said just before it: what comes earlier (music, a greeting)
        // is more likely speech the transcript lacks.
        int cursor = s == 0 ? std::max(0, static_cast<int>(segments.size()) - 3 * (last - s + 1)) : 0;
        for (int d = s; d <= last && !cancelled; ++d) {
            const QStringList words = wordsOf(d);
            struct Tried {
                TimedSentence sentence;
                int end; // its last stretch of speech
            };
            QVector<Tried> candidates;
            double bestFit = -1e9;
            for (int i = cursor; i < std::min<int>(cursor + 3, static_cast<int>(segments.size())); ++i) {
                for (int j = i; j < std::min<int>(i + 3, static_cast<int>(segments.size())); ++j) {
                    const int64_t a = std::max<int64_t>(gapFrom, segments[i].from - rate / 10);
                    const int64_t b = std::min<int64_t>(gapTo, segments[j].to + rate / 10);
                    const TimedSentence tried = placeOn(again, d, words, a, b);
                    if (tried.found) {
                        candidates.append({tried, j});
                        bestFit = std::max(bestFit, tried.fit);
                    }
                }
            }
            // Of the places that fit about as well as the best, the
            // one that ends first: the sentences come in order, and a
            // sentence said twice (as dictations are read) fits its
            // second saying as well, which the next sentence needs.
            TimedSentence best;
            int bestEnd = -1;
            for (const Tried& tried : candidates) {
                // (And of those ending in the same stretch of speech,
                // the shortest: a range reaching back over other
                // speech stretches it.)
                if (tried.sentence.fit >= bestFit - std::max(2.0, usual.spread)
                    && (!best.found || tried.end < bestEnd
                        || (tried.end == bestEnd && tried.sentence.start > best.start))) {
                    best = tried.sentence;
                    bestEnd = tried.end;
                }
            }
            // The one sentence missing between its placed neighbours
            // and the one stretch of speech there: its place, unless
            // it fits very much worse (its voice said it poorly for
            // the model; it is doubted then).
            const bool onlyPlace = s == last && s > 0 && last + 1 < sentences.size() && segments.size() == 1;
            const double bar = onlyPlace ? 1.5 * takeBelow(usual) : takeBelow(usual);
            if (!best.found || best.fit < usual.median - bar)
                continue;
            // Placed by its sound alone: doubted unless it fits as
            // well as the placed ones do.
            best.confidence = best.fit < usual.median - doubtBelow(usual) ? 0.4 : 0.5;
            result.sentences[d] = best;
            const int64_t ends = sampleOf(best.end);
            cursor = bestEnd + 1;
            while (cursor > 0 && segments[cursor - 1].from >= ends)
                --cursor;
        }
        s = last + 1;
    }
    return !cancelled;
}

void Aligning::settle()
{
    settleEdges(&result.sentences, loudness, startUs);

    // Speech before a sentence, since the one before it, that neither
    // holds (and after the last): the recording says what the transcript
    // does not.
    int64_t previousEnd = 0;
    int lastFound = -1;
    const auto differs = [&](int sentence) {
        result.differences << tr("The transcript and the recording differ near sentence %1: the recording says more "
                                 "there than the transcript.")
                                  .arg(sentence + 1);
    };
    for (int s = 0; s < result.sentences.size(); ++s) {
        const TimedSentence& sentence = result.sentences[s];
        if (!sentence.found)
            continue;
        if (speechIn(loudness, previousEnd + rate / 20, sampleOf(sentence.start) - rate / 20) >= rate * 4 / 10)
            differs(s);
        previousEnd = sampleOf(sentence.end);
        lastFound = s;
    }
    if (lastFound >= 0 && speechIn(loudness, previousEnd + rate / 20, soundEnd) >= rate * 4 / 10)
        differs(lastFound);

    // Fewer than a quarter found: a transcript of something else.
    if (result.error.isEmpty() && result.foundCount() * 4 < result.sentences.size()) {
        result.error = tr("The transcript does not match the recording: only %1 of its %2 sentences were found in "
                          "the speech.")
                           .arg(result.foundCount())
                           .arg(result.sentences.size());
        result.sentences.clear();
        result.differences.clear();
    }
}

} // namespace

int Alignment::foundCount() const
{
    return static_cast<int>(std::count_if(sentences.begin(), sentences.end(),
                                          [](const TimedSentence& sentence) { return sentence.found; }));
}

Alignment alignTranscript(const QString& mediaPath, const QString& transcript, const std::atomic<bool>& cancelled,
                          const std::function<void(int)>& progress)
{
    return Aligning(mediaPath, cancelled, progress).run(transcript);
}

} // namespace align
