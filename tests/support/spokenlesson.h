#ifndef SPOKENLESSON_H
#define SPOKENLESSON_H

#include <QString>
#include <QStringList>
#include <QVector>

class TestMedia;

// Real speech for tests and benchmarks: sentences spoken by espeak-ng,
// voice after voice, joined with pauses of known lengths, mono at 16 kHz,
// with where each sentence's sound begins and ends; and the noises real
// rooms and recordings put under speech.
class SpokenLesson
{
public:
    static constexpr int rate = 16000;

    struct Word {
        QString text;      // lower case, as the synthesizer says it ("three" for 3)
        double from = 0.0; // seconds
        double to = 0.0;
    };
    struct Sentence {
        QString text;
        double from = 0.0; // seconds: its first and last sound
        double to = 0.0;
        QVector<Word> words; // where the synthesizer tells them (festival)
    };

    // Speaks `texts` in turn with `voices` (espeak-ng's names, or
    // "festival:" and a festival voice: "festival:kal_diphone"), `pauses[i]`
    // seconds of silence after sentence i (the last again where there are
    // fewer), `lead` seconds before the first and after the last. False
    // with error() when espeak-ng or ffmpeg fails.
    bool speak(TestMedia& media, const QStringList& texts, const QStringList& voices, const QVector<double>& pauses,
               double lead = 0.5);

    const QVector<float>& samples() const { return sound; }
    const QVector<Sentence>& sentences() const { return spoken; }
    QString error() const { return failure; }

    enum class Noise {
        Rumble, // air conditioning, traffic: brown noise under 150 Hz
        Hum,    // mains hum at 50 Hz with its harmonics
        Hiss,   // tape or preamplifier: white noise
        Babble, // a room of other talkers
        Music,  // a quiet bed of chords under the voice
    };
    // `count` samples of `kind`, at no particular level; empty with
    // error() when a tool fails.
    QVector<float> noise(TestMedia& media, Noise kind, qsizetype count);
    // The speech with `noise` under it (again from its start where it is
    // shorter), `belowDb` under the speech's level (the power of the
    // sentences' sound, not of the pauses).
    QVector<float> withNoise(const QVector<float>& noise, double belowDb) const;

    // A lesson of `count` sentences picked at random from fifteen everyday
    // ones (so that some come twice in a row, as dictations are read),
    // with pauses of 0.4-1.2 s after them: the same for the same seed.
    static void everydayLesson(int count, unsigned seed, QStringList* texts, QVector<double>* pauses);

    // A 16-bit WAV file of `samples` at `rate`; its path, or empty.
    static QString writeWav(TestMedia& media, const QString& name, const QVector<float>& samples);
    // The sound of `file` as mono floats at `rate`, through ffmpeg.
    static QVector<float> monoSamples(TestMedia& media, const QString& file);
    // `sentences` as SubRip subtitles, a cue for each from its first sound
    // to its last.
    static QByteArray subRip(const QVector<Sentence>& sentences);

private:
    bool festival(TestMedia& media, const QString& voice, const QString& text, const QString& wav, QVector<Word>* words);

    QVector<float> sound;
    QVector<Sentence> spoken;
    QString failure;
};

#endif // SPOKENLESSON_H
