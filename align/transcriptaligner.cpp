#include "transcriptaligner.h"

#include "avhandles.h"
#include "speechloudness.h"
#include "recogniser.h"
#include "sampleconverter.h"
#include "soundinput.h"
#include "transcript.h"

#include <QCoreApplication>

extern "C" {
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cmath>
#include <limits>

namespace align {
namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("align", text);
}

constexpr int rate = Recogniser::rate;
constexpr int64_t stretchSamples = int64_t(150) * rate; // one decoding: two and a half minutes
constexpr int64_t sureBefore = int64_t(15) * rate;      // sentences ending this close to its end are taken again
// More words than the fastest speaker says in a stretch (five a second):
// a "sentence" this long (a transcript without full stops) cannot be
// placed in one, and its grammar alone would take memory and time
// growing with the text, not with the sound.
constexpr qsizetype mostWordsInAStretch = stretchSamples / rate * 5;

// A recording's sound as 16 kHz mono 16-bit samples, decoded as far as
// asked and kept from a place on: a window that moves through the file.
class SoundStream
{
public:
    bool open(const QString& path, QString* error)
    {
        if (!av::openSound(path, &input, error))
            return false;
        converter.setOutput(1, AV_SAMPLE_FMT_S16, rate);
        packet.reset(av_packet_alloc());
        frame.reset(av_frame_alloc());
        duration = input.format->duration > 0 ? input.format->duration : 0;
        return true;
    }

    // Decodes until sample `until` (counted from the first) is in, or the
    // sound has ended. False when it cannot be decoded.
    bool fill(int64_t until, const std::atomic<bool>& cancelled)
    {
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
                    const bool ok = converter.convert(frame.get());
                    if (ok) {
                        const auto* samples = reinterpret_cast<const int16_t*>(converter.data());
                        kept.insert(kept.end(), samples, samples + converter.frames());
                        fillDigitalSilence(kept.size() - static_cast<size_t>(converter.frames()));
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

    // Forgets the samples before `sample`.
    void keepFrom(int64_t sample)
    {
        const int64_t drop = std::clamp<int64_t>(sample - first, 0, static_cast<int64_t>(kept.size()));
        kept.erase(kept.begin(), kept.begin() + drop);
        first += drop;
    }

    const int16_t* at(int64_t sample) const { return kept.data() + (sample - first); }
    int64_t end() const { return first + static_cast<int64_t>(kept.size()); }
    bool hasEnded() const { return ended; }
    // Media time of the first sample, microseconds.
    int64_t startTime() const { return start == INT64_MIN ? 0 : start; }
    int64_t durationUs() const { return duration; }

private:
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

    av::SoundInput input;
    av::SampleConverter converter;
    av::PacketPtr packet;
    av::FramePtr frame;
    std::vector<int16_t> kept;
    int64_t silentRun = 0; // samples of digital silence up to the last one kept
    uint32_t hiss = 1;     // the hiss's random numbers, the same at every run
    int64_t first = 0;
    int64_t start = INT64_MIN;
    int64_t duration = 0;
    bool ended = false;
};

// The sentences of `window` (from sentence `first` of the transcript) the
// words place, each with its times in media time and how well its sound
// fits it.
QVector<TimedSentence> sentencesOf(const QVector<AlignedWord>& words, const QStringList& texts, int first,
                                   const QVector<QStringList>& spoken, int64_t offsetUs)
{
    // A sentence's fit counts the sound between its words too: speech the
    // model could only take for noise there (the sentence stretched over
    // more than it says) fits poorly, a pause well.
    const int count = static_cast<int>(spoken.size());
    QVector<TimedSentence> placed(count);
    QVector<int64_t> counted(count, 0);
    for (const AlignedWord& word : words) {
        TimedSentence& sentence = placed[word.sentence];
        const int64_t start = offsetUs + word.start;
        const int64_t end = offsetUs + word.end;
        if (!sentence.found) {
            sentence.found = true;
            sentence.start = start;
        } else {
            sentence.fit += word.gapScore * static_cast<double>(word.gap);
            counted[word.sentence] += word.gap;
        }
        sentence.end = end;
        sentence.fit += word.score * static_cast<double>(word.end - word.start);
        counted[word.sentence] += word.end - word.start;
        sentence.words.append({spoken[word.sentence][word.word], start, end});
    }
    for (int s = 0; s < count; ++s) {
        TimedSentence& sentence = placed[s];
        sentence.text = texts[first + s];
        if (counted[s] > 0)
            sentence.fit /= static_cast<double>(counted[s]);
    }
    return placed;
}

// Stretches of speech between pauses of 250 ms or more, in samples from
// `levels`' first frame (10 ms each).
struct Segment {
    int64_t from;
    int64_t to;
};

QVector<Segment> speechSegments(const QVector<float>& levels, int firstFrame, int lastFrame, float threshold)
{
    constexpr int frame = rate / 100;
    QVector<Segment> segments;
    int quietRun = 0;
    for (int f = std::max(0, firstFrame); f < std::min<int>(lastFrame, static_cast<int>(levels.size())); ++f) {
        if (levels[f] < threshold) {
            ++quietRun;
            continue;
        }
        if (!segments.isEmpty() && quietRun < 25)
            segments.last().to = int64_t(f + 1) * frame;
        else
            segments.append({int64_t(f) * frame, int64_t(f + 1) * frame});
        quietRun = 0;
    }
    segments.erase(std::remove_if(segments.begin(), segments.end(),
                                  [](const Segment& s) { return s.to - s.from < rate * 15 / 100; }),
                   segments.end());
    return segments;
}

// How far under the recording's usual fit a sentence's may be before its
// place is doubted: said right, sentences fit within about 8 of each other
// (log score a frame; two voices, a name said another way); forced onto
// other speech, 10 to 40 worse.
constexpr double doubtedBelow = 9.0;
// Placed again alone on the speech between sentences placed well, a
// sentence is taken down to this far under: no other sentence's speech
// is there to be forced onto, only speech the transcript lacks, which
// fits 15 to 40 worse.
constexpr double takenAgainBelow = 12.0;
// How well words fit depends on the recording (a clean one fits worse
// than one with a little noise), so whether the transcript is of this
// recording at all is judged on the recording itself: a sentence placed
// where it is said fits its sound far better than its own words in
// reverse order do (said as another text would be); placed on speech that
// says something else, both fit as badly.
constexpr double aboveReversed = 6.0;
constexpr int sentencesJudged = 6;
// The same sentence said by two voices fits within about 4 of itself.
constexpr double aboutAsWell = 4.0;

// How much better `sentence`'s words fit the sound from `samples` (its
// place, `count` samples) in their order than in reverse order. Infinity
// when in reverse order they cannot be placed there at all.
double orderMatters(Recogniser& recogniser, const int16_t* samples, int64_t count, const QStringList& words,
                    double fit, const std::atomic<bool>& cancelled)
{
    QStringList reversed = words;
    std::reverse(reversed.begin(), reversed.end());
    const QVector<AlignedWord> placed = recogniser.align(samples, count, {reversed}, &cancelled);
    if (placed.isEmpty())
        return std::numeric_limits<double>::infinity();
    double score = 0.0;
    int64_t counted = 0;
    for (int w = 0; w < placed.size(); ++w) {
        score += placed[w].score * static_cast<double>(placed[w].end - placed[w].start);
        counted += placed[w].end - placed[w].start;
        if (w > 0) {
            score += placed[w].gapScore * static_cast<double>(placed[w].gap);
            counted += placed[w].gap;
        }
    }
    return counted > 0 ? fit - score / static_cast<double>(counted) : std::numeric_limits<double>::infinity();
}

// The fit of sentences said as written: the median of those not far
// under the median of all (sentences forced onto other speech pull the
// plain median down).
double usualFit(std::vector<double> fits)
{
    if (fits.empty())
        return 0.0;
    const auto median = [](std::vector<double>& values) {
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    const double all = median(fits);
    fits.erase(std::remove_if(fits.begin(), fits.end(), [all](double fit) { return fit < all - doubtedBelow; }),
               fits.end());
    return median(fits);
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
    Alignment result;
    // The sentences as written; their spoken words are worked out for the
    // stretch at hand (a book's worth of sentences kept as words would
    // take memory growing with the text).
    const QStringList sentences = sentenceTexts(transcript);
    if (sentences.isEmpty()) {
        result.error = tr("The transcript holds no sentence.");
        return result;
    }
    Recogniser recogniser;
    if (!recogniser.isValid()) {
        result.error = recogniser.error();
        return result;
    }
    SoundStream sound;
    if (!sound.open(mediaPath, &result.error))
        return result;
    // More sentences than twice what the recording could say at all (a
    // word at least each, eight words a second): fewer than half of them
    // can be found, so it is refused as below, before anything is decoded.
    const double recordingSeconds = static_cast<double>(sound.durationUs()) / 1e6;
    if (recordingSeconds > 0 && static_cast<double>(sentences.size()) > 2.0 * (8.0 * recordingSeconds + 10.0)) {
        const int wholeSeconds = static_cast<int>(std::lround(recordingSeconds));
        const QString length = wholeSeconds < 120 ? tr("%1 s").arg(wholeSeconds) : tr("%1 min").arg(wholeSeconds / 60);
        result.error = tr("The transcript does not match the recording: its %1 sentences are far more than a "
                          "recording of %2 can say.")
                           .arg(sentences.size())
                           .arg(length);
        return result;
    }
    result.sentences.reserve(sentences.size());
    for (const QString& sentence : sentences)
        result.sentences.append({sentence, false, 0, 0, {}, 0.0});

    double secondsPerWord = 0.3; // learnt from what is placed
    bool judged = false;         // whether the transcript is of this recording
    std::vector<double> fits;    // of every sentence placed, for the usual fit
    int next = 0;                // the first sentence not placed yet
    int64_t from = 0;            // where its stretch of sound starts, in samples
    int lastPercent = -1;
    while (next < sentences.size() && !cancelled) {
        if (!sound.fill(from + stretchSamples, cancelled)) {
            result.error = tr("The recording's sound cannot be decoded.");
            break;
        }
        const int64_t to = std::min(sound.end(), from + stretchSamples);
        const bool atEnd = sound.hasEnded() && to == sound.end();
        if (to - from < rate / 10)
            break;
        // As many sentences as the stretch can hold, and more.
        const double seconds = static_cast<double>(to - from) / rate;
        // Never more words than the stretch can say: the decoder's memory
        // and time follow the grammar.
        QVector<QStringList> window;
        double expected = 0.0;
        qsizetype windowWords = 0;
        for (int s = next; s < sentences.size() && (window.size() < 2 || expected < seconds * 1.3 + 10.0); ++s) {
            if (windowWords + spokenWordCount(sentences[s], mostWordsInAStretch) > mostWordsInAStretch)
                break;
            QStringList words = spokenWords(sentences[s]);
            windowWords += words.size();
            expected += secondsPerWord * static_cast<double>(words.size());
            window << std::move(words);
        }
        if (window.isEmpty()) {
            ++next; // longer than any stretch: left unplaced
            continue;
        }
        const QVector<AlignedWord> words = recogniser.align(sound.at(from), to - from, window, &cancelled,
                                                            atEnd ? Recogniser::Ending::AfterASentence
                                                                  : Recogniser::Ending::Anywhere);
        if (cancelled)
            break;
        const int64_t offsetUs = sound.startTime() + from * 1000000 / rate;
        QVector<TimedSentence> placed = sentencesOf(words, sentences, next, window, offsetUs);

        // The loudness of the stretch, for its pauses and its speech.
        QVector<float> levels;
        {
            SpeechLoudness loudness;
            std::vector<float> floats(static_cast<size_t>(to - from));
            const int16_t* samples = sound.at(from);
            for (size_t i = 0; i < floats.size(); ++i)
                floats[i] = samples[i] / 32768.0f;
            loudness.add(floats.data(), static_cast<qsizetype>(floats.size()), &levels);
        }
        const float quietBelow = SpeechLoudness::threshold(levels);
        // And of the whole band, where /s/, /f/ and /sh/ are.
        QVector<float> wholeBand;
        {
            const int16_t* samples = sound.at(from);
            constexpr int frame = rate / 100;
            for (int64_t f = 0; f + frame <= to - from; f += frame) {
                double sum = 0.0;
                for (int64_t i = f; i < f + frame; ++i)
                    sum += double(samples[i]) * samples[i];
                wholeBand << static_cast<float>(10.0 * std::log10(sum / frame / (32768.0 * 32768.0) + 1e-12));
            }
        }
        const float wholeQuietBelow = SpeechLoudness::threshold(wholeBand);

        // The recording's usual fit, from the sentences placed so far.
        for (const TimedSentence& sentence : placed) {
            if (sentence.found)
                fits.push_back(sentence.fit);
        }
        // Once, on the first sentences placed: is the transcript of this
        // recording at all?
        if (!judged && std::count_if(placed.cbegin(), placed.cend(),
                                     [](const TimedSentence& t) { return t.found; }) >= 2) {
            judged = true;
            std::vector<double> margins;
            for (int s = 0; s < placed.size() && static_cast<int>(margins.size()) < sentencesJudged; ++s) {
                if (!placed[s].found)
                    continue;
                const int64_t a = std::max<int64_t>(0, (placed[s].start - offsetUs) * rate / 1000000 - rate / 10);
                const int64_t b = std::min<int64_t>(to - from, (placed[s].end - offsetUs) * rate / 1000000 + rate / 10);
                margins.push_back(orderMatters(recogniser, sound.at(from + a), b - a, window[s], placed[s].fit, cancelled));
            }
            std::nth_element(margins.begin(), margins.begin() + static_cast<std::ptrdiff_t>(margins.size() / 2),
                             margins.end());
            if (cancelled)
                break;
            if (margins[margins.size() / 2] < aboveReversed) {
                result.sentences.clear();
                result.differences.clear();
                result.error = tr("The transcript does not match the recording: its sentences fit the speech no "
                                  "better than the same words in another order.");
                return result;
            }
        }
        const double usual = usualFit(fits);
        const double enough = usual - doubtedBelow;
        const auto doubted = [&](const TimedSentence& sentence) { return !sentence.found || sentence.fit < enough; };
        int doubts = 0;
        for (const TimedSentence& sentence : placed)
            doubts += doubted(sentence) ? 1 : 0;
        QVector<bool> placedAgain(placed.size(), false);

        // Sentences forced onto speech that is not theirs (the transcript
        // lacks some of what is said) are placed again, each alone, on the
        // stretches of speech between the sentences placed well around
        // them, in order; what none of them fits is said to differ. Not
        // where fewer than two sentences are placed well: that is a
        // transcript of something else.
        if (doubts > 0 && placed.size() - doubts >= 2) {
            for (int s = 0; s < placed.size();) {
                if (!doubted(placed[s])) {
                    ++s;
                    continue;
                }
                int last = s;
                while (last + 1 < placed.size() && doubted(placed[last + 1]))
                    ++last;
                // The window's last sentences, after all that was placed
                // well: mostly not in this stretch of sound at all. The
                // next stretch starts before them.
                if (last + 1 == placed.size() && !atEnd)
                    break;
                // The sentences on either side may have been pulled into
                // the speech that is not theirs as well: placed again too.
                s = std::max(0, s - 1);
                last = std::min<int>(static_cast<int>(placed.size()) - 1, last + 1);
                const int64_t gapFrom = s > 0 ? (placed[s - 1].end - offsetUs) * rate / 1000000 : 0;
                const int64_t gapTo = last + 1 < placed.size() ? (placed[last + 1].start - offsetUs) * rate / 1000000
                                                               : to - from;
                const QVector<Segment> segments = speechSegments(levels, static_cast<int>(gapFrom / (rate / 100)),
                                                                 static_cast<int>(gapTo / (rate / 100)), quietBelow);
                int cursor = 0;
                for (int d = s; d <= last; ++d) {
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
                            const QVector<AlignedWord> alone =
                                recogniser.align(sound.at(from + a), b - a, {window[d]}, &cancelled);
                            const TimedSentence tried =
                                sentencesOf(alone, sentences, next + d, {window[d]}, offsetUs + a * 1000000 / rate).first();
                            if (tried.found) {
                                candidates.append({tried, j});
                                bestFit = std::max(bestFit, tried.fit);
                            }
                        }
                    }
                    // Of the places that fit about as well as the best, the
                    // one that ends first: the sentences come in order, and
                    // a sentence said twice (as dictations are read, or by
                    // two speakers) fits its second saying as well, which
                    // the next sentence needs.
                    TimedSentence best;
                    int bestEnd = -1;
                    for (const Tried& tried : candidates) {
                        if (tried.sentence.fit >= bestFit - aboutAsWell && (!best.found || tried.sentence.end < best.end)) {
                            best = tried.sentence;
                            bestEnd = tried.end;
                        }
                    }
                    if (best.found && bestFit >= usual - takenAgainBelow) {
                        placed[d] = best;
                        placedAgain[d] = true;
                        // On from the stretch after the sentence's own end
                        // (a longer range may have held it as well).
                        const int64_t ends = (best.end - offsetUs) * rate / 1000000;
                        cursor = bestEnd + 1;
                        while (cursor > 0 && segments[cursor - 1].from >= ends)
                            --cursor;
                    } else {
                        placed[d] = {sentences[next + d], false, 0, 0, {}, 0.0};
                    }
                }
                s = last + 2; // the one after was placed again already
            }
        }
        // What was placed again stands (its saying that ends first may
        // fit less well than the usual); the rest still doubted is left out.
        for (int s = 0; s < placed.size(); ++s) {
            if (!placedAgain[s] && doubted(placed[s]))
                placed[s] = {placed[s].text, false, 0, 0, {}, 0.0};
        }

        // The model places a sentence's hissed ends (/s/, /f/, a breathy /h/)
        // short of where they sound: each end is moved out over the sound
        // that goes on without a pause, never into a neighbour. And it may
        // stretch a weak first or last sound over the pause beside it (a
        // "the" over a clean recording's silence): a sentence starts and
        // ends where there is sound, and not on a scrap of its neighbour's.
        for (int s = 0; s < placed.size(); ++s) {
            if (!placed[s].found)
                continue;
            constexpr int64_t frameUs = 10000;
            int previous = -1;
            for (int p = s - 1; p >= 0 && previous < 0; --p) {
                if (placed[p].found)
                    previous = static_cast<int>((placed[p].end - offsetUs) / frameUs);
            }
            int following = static_cast<int>(wholeBand.size());
            for (int n = s + 1; n < placed.size() && following == wholeBand.size(); ++n) {
                if (placed[n].found)
                    following = static_cast<int>((placed[n].start - offsetUs) / frameUs);
            }
            const auto frameOf = [offsetUs](int64_t at) { return static_cast<int>((at - offsetUs) / frameUs); };
            const int frames = static_cast<int>(wholeBand.size());
            const auto quiet = [&](int f) { return f < 0 || f >= frames || wholeBand[f] < wholeQuietBelow; };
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
            // Silence well under the pauses' threshold: a soft onset or a
            // breath just under it still belongs to the sentence.
            const auto silent = [&](int f) { return f < 0 || f >= frames || wholeBand[f] < wholeQuietBelow - 6.0f; };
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
            placed[s].start = std::max(placed[s].start, offsetUs + first * frameUs);
            placed[s].end = std::min(placed[s].end, offsetUs + trimmedLast * frameUs);
            for (TimedWord& word : placed[s].words) {
                word.start = std::clamp(word.start, placed[s].start, placed[s].end);
                word.end = std::clamp(word.end, word.start, placed[s].end);
            }
            for (int grown = 0; grown < 30 && first - 1 > previous + 10 && first - 1 < wholeBand.size()
                                && wholeBand[first - 1] >= wholeQuietBelow;
                 ++grown)
                --first;
            int lastFrame = trimmedLast;
            for (int grown = 0; grown < 40 && lastFrame + 1 < following - 10 && wholeBand[lastFrame] >= wholeQuietBelow;
                 ++grown)
                ++lastFrame;
            placed[s].start = std::min(placed[s].start, offsetUs + first * frameUs);
            placed[s].end = std::max(placed[s].end, offsetUs + lastFrame * frameUs);
        }

        // The sentences placed, in order; those ending near the stretch's
        // end (perhaps cut short by it) are placed again with the next.
        int placedUpTo = -1; // of the window
        int64_t placedEnd = from;
        double spokenSeconds = 0.0;
        int spokenWords = 0;
        for (int s = 0; s < placed.size(); ++s) {
            if (!placed[s].found)
                continue;
            const int64_t endSample = from + (placed[s].end - offsetUs) * rate / 1000000;
            if (!atEnd && endSample > to - sureBefore)
                break;
            placedUpTo = s;
            placedEnd = endSample;
            spokenSeconds += static_cast<double>(placed[s].end - placed[s].start) / 1e6;
            spokenWords += static_cast<int>(placed[s].words.size());
        }
        // Speech between two sentences placed (or before the first) that
        // neither holds: the recording says what the transcript does not.
        int64_t previousEnd = placedUpTo >= 0 && next > 0 && result.sentences[next - 1].found
                                  ? std::max<int64_t>(0, (result.sentences[next - 1].end - offsetUs) * rate / 1000000)
                                  : 0;
        for (int s = 0; s <= placedUpTo; ++s) {
            if (!placed[s].found)
                continue;
            const int64_t start = (placed[s].start - offsetUs) * rate / 1000000;
            const QVector<Segment> between = speechSegments(levels, static_cast<int>(previousEnd / (rate / 100)) + 5,
                                                            static_cast<int>(start / (rate / 100)) - 5, quietBelow);
            int64_t speech = 0;
            for (const Segment& segment : between)
                speech += segment.to - segment.from;
            if (speech >= rate * 4 / 10)
                result.differences << tr("The transcript and the recording differ near sentence %1: the recording "
                                         "says more there than the transcript.")
                                          .arg(next + s + 1);
            previousEnd = (placed[s].end - offsetUs) * rate / 1000000;
        }
        if (placedUpTo >= 0) {
            for (int s = 0; s <= placedUpTo; ++s) {
                if (placed[s].found)
                    result.sentences[next + s] = placed[s];
            }
            next += placedUpTo + 1;
            from = placedEnd;
            if (spokenWords > 0)
                secondsPerWord = std::clamp(spokenSeconds / spokenWords, 0.2, 0.8);
        } else if (atEnd) {
            break; // the rest is not in the recording
        } else {
            // Nothing in this stretch can be placed for sure: speech the
            // transcript does not have. Said, and passed over.
            result.differences << tr("The transcript and the recording differ near sentence %1: the recording says "
                                     "more than the transcript there.")
                                      .arg(next + 1);
            from = std::max(from + rate, to - sureBefore);
        }
        sound.keepFrom(from);
        if (progress && sound.durationUs() > 0) {
            const int percent = static_cast<int>(
                std::clamp<int64_t>(from * 1000000 / rate * 100 / sound.durationUs(), 0, 99));
            if (percent != lastPercent)
                progress(lastPercent = percent);
        }
    }
    if (cancelled)
        return {};
    // Most of it not found: a transcript of something else.
    if (result.error.isEmpty() && result.foundCount() * 2 < result.sentences.size()) {
        result.error = tr("The transcript does not match the recording: only %1 of its %2 sentences were found in "
                          "the speech.")
                           .arg(result.foundCount())
                           .arg(result.sentences.size());
        result.sentences.clear();
        result.differences.clear();
    }
    if (progress)
        progress(100);
    return result;
}

} // namespace align
