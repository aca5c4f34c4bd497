/*
 * Builds synthetic lessons for tests. speak() synthesizes each sentence with espeak-ng or
 * festival, trims it to its sound, and joins the sentences with pauses into `sound`, recording
 * each sentence's span and words in `spoken`. noise() makes background beds, withNoise() mixes one
 * under the speech at a chosen level, and subRip() writes the spans as subtitles. Audio passes
 * through files in the TestMedia folder and is read back by monoSamples(); failures leave a
 * message in `failure`.
 */
#include "spokenlesson.h"

#include "testmedia.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

double power(const float* samples, qsizetype count)
{
    // The mean square of the samples; an empty span gives zero.
    double sum = 0.0;
    for (qsizetype i = 0; i < count; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return count > 0 ? sum / static_cast<double>(count) : 0.0;
}

// A plucked note: its first harmonics, fading over the beat.
void pluck(QVector<float>& into, qsizetype at, qsizetype length, double hz, double amplitude)
{
    constexpr double twoPi = 6.283185307179586;
    for (qsizetype i = 0; i < length && at + i < into.size(); ++i) {
        const double t = static_cast<double>(i) / SpokenLesson::rate;
        // The envelope falls as e^(-3t), to about 0.05 of its start after one second.
        const double fade = std::exp(-3.0 * t);
        // The second and third harmonics add at 0.4 and 0.2 of the fundamental, so a note's peak
        // can reach up to 1.6 times `amplitude`.
        const double tone = std::sin(twoPi * hz * t) + 0.4 * std::sin(twoPi * 2 * hz * t)
                            + 0.2 * std::sin(twoPi * 3 * hz * t);
        into[at + i] += static_cast<float>(amplitude * fade * tone);
    }
}

} // namespace

void SpokenLesson::everydayLesson(int count, unsigned seed, QStringList* texts, QVector<double>* pauses)
{
    static const QStringList sentences{
        QStringLiteral("Good morning everyone, and welcome to the lesson."),
        QStringLiteral("Today we are going to talk about the weather in spring."),
        QStringLiteral("It will rain in the morning, and the sun will come out later."),
        QStringLiteral("Please open your books at page 320."),
        QStringLiteral("The train to the city leaves every half an hour from the second platform."),
        QStringLiteral("She has lived in this town since she was a child."),
        QStringLiteral("Could you tell me the way to the station?"),
        QStringLiteral("We had dinner with our friends on Saturday evening and talked until midnight."),
        QStringLiteral("The museum is closed on Mondays."),
        QStringLiteral("If you listen carefully, you will hear the difference between the two words."),
        QStringLiteral("My brother works at a hospital in the north of the country."),
        QStringLiteral("Learning a language takes time, patience and a lot of practice."),
        QStringLiteral("Mr. Brown bought 3 kilos of apples for his 21st birthday party."),
        QStringLiteral("The meeting was moved to Thursday afternoon at half past two."),
        QStringLiteral("Nobody knew why the old bridge had been closed for so long."),
    };
    // A fixed seed gives the same sentences and pauses on each run; each pass draws a sentence and
    // then a pause, so reordering the draws changes every lesson.
    std::mt19937 random(seed);
    // Pauses are whole milliseconds from 400 to 1200, stored as seconds from 0.4 to 1.2; sentences
    // may repeat.
    std::uniform_int_distribution<int> pause(400, 1200);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sentences.size()) - 1);
    texts->clear();
    pauses->clear();
    for (int i = 0; i < count; ++i) {
        *texts << sentences[pick(random)];
        *pauses << pause(random) / 1000.0;
    }
}

QVector<float> SpokenLesson::monoSamples(TestMedia& media, const QString& file)
{
    // Converts `file` to raw 32-bit float samples, one channel, at `rate`, in a file named after
    // its base name with .f32.
    const QString raw = media.make(QFileInfo(file).completeBaseName() + QStringLiteral(".f32"),
                                   {QStringLiteral("-i"), file},
                                   {QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-ac"),
                                    QStringLiteral("1"), QStringLiteral("-ar"), QString::number(rate)});
    QFile in(raw);
    // An empty path means the conversion gave nothing; that case and an unreadable file both yield
    // no samples.
    if (raw.isEmpty() || !in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    QVector<float> samples(bytes.size() / qsizetype(sizeof(float)));
    std::copy_n(reinterpret_cast<const float*>(bytes.constData()), samples.size(), samples.begin());
    return samples;
}

QString SpokenLesson::writeWav(TestMedia& media, const QString& name, const QVector<float>& samples)
{
    QByteArray bytes;
    const auto u32 = [&](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
    // Two bytes per mono 16-bit sample: 48000 samples give 96000 data bytes and a RIFF size of
    // 96036, which is the 44-byte header less the 8 bytes of the RIFF tag and its size.
    const auto data = static_cast<uint32_t>(samples.size() * 2);
    bytes += "RIFF";
    u32(36 + data);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    bytes += "data";
    u32(data);
    for (const float sample : samples)
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f))));
    return media.write(name, bytes);
}

bool SpokenLesson::speak(TestMedia& media, const QStringList& texts, const QStringList& voices,
                         const QVector<double>& pauses, double lead)
{
    sound.clear();
    spoken.clear();
    // espeak-ng must be present even when every voice given is a festival one.
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    if (espeak.isEmpty()) {
        failure = QStringLiteral("espeak-ng is not installed");
        return false;
    }
    const auto silence = [&](double seconds) { sound.append(QVector<float>(std::lround(seconds * rate), 0.0f)); };
    silence(lead);
    struct Said {
        QVector<float> sound;
        QVector<Word> words; // seconds from its first sound
    };
    // Entries are keyed by voice and text, so the same sentence in another voice is synthesized
    // separately, while a repeat reuses the trimmed samples and word times.
    QHash<QString, Said> said; // a sentence said again is spoken once
    for (int i = 0; i < texts.size(); ++i) {
        // Voices cycle by index: with two voices, sentences 0, 2 and 4 take the first; when none
        // are given, en-gb is used.
        const QString voice = voices.isEmpty() ? QStringLiteral("en-gb") : voices[i % voices.size()];
        Said& sentence = said[voice + QLatin1Char('\n') + texts[i]];
        if (sentence.sound.isEmpty()) {
            // said[] has just inserted this entry, so its size gives each new sentence's file a
            // number apart from those before.
            const QString wav = media.path(QStringLiteral("spoken%1.wav").arg(said.size()));
            QVector<Word> words; // seconds from the file's start
            if (voice.startsWith(QLatin1String("festival:"))) {
                if (!festival(media, voice.mid(9), texts[i], wav, &words))
                    return false;
            } else if (QProcess::execute(espeak, {QStringLiteral("-v"), voice, QStringLiteral("-w"), wav, texts[i]}) != 0) {
                failure = QStringLiteral("espeak-ng failed on \"%1\"").arg(texts[i]);
                return false;
            }
            const QVector<float> all = monoSamples(media, wav);
            // The synthesizers pad each sentence with silence of their
            // own: the sound alone, so that the pauses are the ones asked
            // for.
            const auto loud = [](float s) { return std::abs(s) >= 0.003f; };
            const auto first = std::find_if(all.cbegin(), all.cend(), loud);
            const auto last = std::find_if(all.crbegin(), all.crend(), loud).base();
            // An empty or silent file leaves first at the end and last at the beginning, so this
            // check catches both.
            if (first >= last) {
                failure = QStringLiteral("the synthesizer said nothing for \"%1\"").arg(texts[i]);
                return false;
            }
            sentence.sound = QVector<float>(first, last);
            // Word times were measured from the file's start; subtracting the trimmed lead and
            // clamping to the kept length moves them onto the trimmed sound.
            const double trimmed = static_cast<double>(first - all.cbegin()) / rate;
            const double length = static_cast<double>(sentence.sound.size()) / rate;
            for (Word word : words) {
                word.from = std::clamp(word.from - trimmed, 0.0, length);
                word.to = std::clamp(word.to - trimmed, 0.0, length);
                sentence.words << word;
            }
        }
        // The sentence begins where the sound built so far ends: after a 1.0 s lead, a first
        // sentence of 2.5 s and a 0.8 s pause, the second begins at 4.3 s.
        const double from = static_cast<double>(sound.size()) / rate;
        sound.append(sentence.sound);
        spoken.append({texts[i], from, static_cast<double>(sound.size()) / rate, {}});
        for (Word word : sentence.words) {
            word.from += from;
            word.to += from;
            spoken.last().words << word;
        }
        // Pauses go only between sentences. A shorter pause list repeats its last entry, an empty
        // one gives 0.8 s, and extra entries go unused.
        if (i + 1 < texts.size())
            silence(pauses.isEmpty() ? 0.8 : pauses[std::min<qsizetype>(i, pauses.size() - 1)]);
    }
    silence(lead);
    return true;
}

bool SpokenLesson::festival(TestMedia& media, const QString& voice, const QString& text, const QString& wav,
                            QVector<Word>* words)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("festival"));
    if (program.isEmpty()) {
        failure = QStringLiteral("festival is not installed");
        return false;
    }
    // Its words' times from its own segments: the first sound of a word's
    // first syllable to the word's end.
    QString quoted = text;
    // Backslashes and double quotes would escape or end the Scheme string the text goes into, so
    // they become spaces.
    quoted.replace(QLatin1Char('\\'), QStringLiteral(" ")).replace(QLatin1Char('"'), QStringLiteral(" "));
    // The script picks the voice, synthesizes the text and saves the wave as RIFF. It then prints
    // one word line for each word, with the start of its first segment, the word's end and its
    // name.
    const QString script = media.write(QStringLiteral("say.scm"),
        QStringLiteral("(voice_%1)\n(set! utt (utt.synth (Utterance Text \"%2\")))\n(utt.save.wave utt \"%3\" 'riff)\n"
                       "(mapcar (lambda (w) (format t \"word %s %s %s\\n\" (car w) (cadr w) (caddr w))) "
                       "(utt.features utt 'Word '(R:SylStructure.daughter1.daughter1.segment_start word_end name)))\n")
            .arg(voice, quoted, wav).toUtf8());
    QProcess run;
    run.start(program, {QStringLiteral("--batch"), script});
    // A minute is allowed, and a missing wave file counts as failure even when festival exits with
    // 0.
    if (!run.waitForFinished(60000) || run.exitCode() != 0 || !QFileInfo::exists(wav)) {
        failure = QStringLiteral("festival (%1) failed on \"%2\"").arg(voice, text);
        return false;
    }
    for (const QString& line : QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        // Only lines of exactly four space-separated parts that start with word are taken, as
        // lower-cased name, start and end; all other lines are ignored.
        if (parts.size() == 4 && parts[0] == QLatin1String("word"))
            words->append({parts[3].toLower(), parts[1].toDouble(), parts[2].toDouble()});
    }
    return true;
}

QVector<float> SpokenLesson::noise(TestMedia& media, Noise kind, qsizetype count)
{
    // A tenth of a second more than needed is generated and then cut to `count`, so a slightly
    // short output still fills it.
    const double seconds = static_cast<double>(count) / rate + 0.1;
    const auto generated = [&](const QString& name, const QString& source, const QString& filters) {
        const QString file = media.make(name,
                                        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                         source.arg(rate).arg(seconds)},
                                        filters.isEmpty() ? QStringList() : QStringList{QStringLiteral("-af"), filters});
        if (file.isEmpty()) {
            failure = media.lastError();
            return QVector<float>();
        }
        QVector<float> samples = monoSamples(media, file);
        samples.resize(std::min(samples.size(), count));
        return samples;
    };
    switch (kind) {
    case Noise::Rumble:
        // Brown noise with a fixed seed is passed twice through a 120 Hz low-pass for a steeper
        // cut.
        return generated(QStringLiteral("rumble.wav"), QStringLiteral("anoisesrc=c=brown:a=0.5:r=%1:d=%2:s=7"),
                         QStringLiteral("lowpass=f=120,lowpass=f=120"));
    case Noise::Hum:
        // A 50 Hz tone with harmonics up to 250 Hz, each weaker than the one below it.
        return generated(QStringLiteral("hum.wav"),
                         QStringLiteral("aevalsrc=0.5*sin(2*PI*50*t)+0.3*sin(2*PI*100*t)+0.2*sin(2*PI*150*t)"
                                        "+0.1*sin(2*PI*200*t)+0.05*sin(2*PI*250*t):s=%1:d=%2"),
                         {});
    case Noise::Hiss:
        return generated(QStringLiteral("hiss.wav"), QStringLiteral("anoisesrc=c=white:a=0.5:r=%1:d=%2:s=11"), {});
    case Noise::Babble: {
        // Six talkers of the room, each reading on at their own pace and
        // pitch from a place of their own in the same text.
        const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
        const QString text = QStringLiteral(
            "So I told him that the meeting had moved to Thursday, but he had already booked the room, and "
            "then the others came in and we had to start again from the beginning, which took most of the "
            "afternoon. Anyway, the coffee was good and the new place round the corner is open until late.");
        const QStringList voices{QStringLiteral("en-gb"), QStringLiteral("en-us+f3"), QStringLiteral("en-gb-scotland"),
                                 QStringLiteral("en-029+f2"), QStringLiteral("en-gb-x-rp+m4"),
                                 QStringLiteral("en-us+m2")};
        QVector<float> room(count, 0.0f);
        std::mt19937 random(5);
        for (int talker = 0; talker < voices.size(); ++talker) {
            const QString wav = media.path(QStringLiteral("talker%1.wav").arg(talker));
            if (espeak.isEmpty()
                || QProcess::execute(espeak, {QStringLiteral("-v"), voices[talker], QStringLiteral("-s"),
                                              QString::number(150 + 12 * talker), QStringLiteral("-w"), wav, text})
                       != 0) {
                failure = QStringLiteral("espeak-ng failed for the babble");
                return {};
            }
            const QVector<float> said = monoSamples(media, wav);
            if (said.isEmpty())
                return {};
            // Each talker starts at a random sample from the fixed seed and wraps around its own
            // recording, so the room is filled even when a recording is shorter than `count`.
            qsizetype at = std::uniform_int_distribution<qsizetype>(0, said.size() - 1)(random);
            for (float& sample : room) {
                sample += said[at];
                at = (at + 1) % said.size();
            }
        }
        return room;
    }
    case Noise::Music: {
        // Four chords of plucked notes over a bass, one beat each half
        // second: a bed that moves, as music does.
        QVector<float> bed(count, 0.0f);
        const double chords[4][4] = {
            {130.8, 261.6, 329.6, 392.0}, {110.0, 220.0, 261.6, 329.6}, {87.3, 174.6, 220.0, 261.6},
            {98.0, 196.0, 246.9, 293.7}};
        // A beat is half a second of samples. With n counting beats, each chord holds for four
        // beats (two seconds), and the four chords repeat every eight seconds.
        const qsizetype beat = rate / 2;
        for (qsizetype at = 0, n = 0; at < count; at += beat, ++n) {
            const double* chord = chords[(n / 4) % 4];
            // The bass rings for two beats at 0.3, so it overlaps the next bass note; the upper
            // note, one beat at 0.2, steps through the chord's other three notes by n % 3.
            pluck(bed, at, 2 * beat, chord[0], 0.3);
            pluck(bed, at, beat, chord[1 + n % 3], 0.2);
        }
        return bed;
    }
    }
    return {};
}

QVector<float> SpokenLesson::withNoise(const QVector<float>& noise, double belowDb) const
{
    double speech = 0.0;
    qsizetype speaking = 0;
    // Speech power is measured only over the sentences' spans, weighted by their lengths, so the
    // leads and pauses do not dilute it.
    for (const Sentence& sentence : spoken) {
        const auto from = static_cast<qsizetype>(sentence.from * rate);
        const auto to = std::min(sound.size(), static_cast<qsizetype>(sentence.to * rate));
        speech += power(sound.constData() + from, to - from) * static_cast<double>(to - from);
        speaking += to - from;
    }
    speech /= std::max<qsizetype>(1, speaking);
    const double noisePower = power(noise.constData(), noise.size());
    // The scaled noise power is the speech power times 10^(-belowDb/10): a tenth of the speech at
    // 10 dB, a hundredth at 20 dB. Silent noise gets a gain of 0.
    const double gain = noisePower > 0.0 ? std::sqrt(speech / noisePower * std::pow(10.0, -belowDb / 10.0)) : 0.0;
    QVector<float> mixed = sound;
    // Noise shorter than the speech repeats from its start; empty noise leaves a plain copy of the
    // sound.
    for (qsizetype i = 0; !noise.isEmpty() && i < mixed.size(); ++i)
        mixed[i] += static_cast<float>(gain * noise[i % noise.size()]);
    return mixed;
}

QByteArray SpokenLesson::subRip(const QVector<Sentence>& sentences)
{
    const auto time = [](double seconds) {
        // 3725.5 s is 3725500 ms, written as 01:02:05,500.
        const int ms = static_cast<int>(std::lround(seconds * 1000.0));
        return QStringLiteral("%1:%2:%3,%4")
            .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
            .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    };
    QByteArray srt;
    // Cues are numbered from 1, and each is followed by a blank line.
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        srt += QStringLiteral("%1\n%2 --> %3\n%4\n\n")
                   .arg(i + 1)
                   .arg(time(sentences[i].from), time(sentences[i].to), sentences[i].text)
                   .toUtf8();
    }
    return srt;
}
