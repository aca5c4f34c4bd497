#ifndef RECOGNISER_H
#define RECOGNISER_H

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <cstdint>

struct ps_decoder_s;
struct cmd_ln_s;

namespace align {

// A word of the transcript where it was heard.
struct AlignedWord {
    int sentence = 0; // of the sentences given
    int word = 0;     // of that sentence's words
    int64_t start = 0; // microseconds from the first sample
    int64_t end = 0;
    double score = 0.0; // the acoustic model's log score a frame: how well the sound fits the word
    // The sound between the word before and this one (silence, a breath,
    // noise), and how well it fits what the model took it for: speech
    // passed over as noise fits poorly.
    int64_t gap = 0;       // microseconds
    double gapScore = 0.0; // log score a frame
    int phones = 0;        // how many the dictionary says it with
};

// A word recognised in free speech, with its place.
struct HeardWord {
    QString word;      // the dictionary's word: "mr", "320"
    int64_t start = 0; // microseconds from the first sample
    int64_t end = 0;
};

// pocketsphinx with Debian's American model, aligning known words to the
// speech that says them: a grammar of the sentences in their order, each
// of which may be missing from the sound, is decoded over the sound.
class Recogniser
{
public:
    static constexpr int rate = 16000; // mono, 16-bit

    Recogniser();
    ~Recogniser();
    Recogniser(const Recogniser&) = delete;
    Recogniser& operator=(const Recogniser&) = delete;

    bool isValid() const { return decoder != nullptr; }
    QString error() const { return failure; }
    // Where the model is looked for (the pocketsphinx-en-us package's).
    static QString modelFolder();

    // The words of `sentences` found in `samples`, in order: the first
    // sentence from the start (or not at all), any of them missing, the
    // sound ending after any of them. Empty when none could be placed or
    // `cancelled` was set.
    QVector<AlignedWord> align(const int16_t* samples, qsizetype count, const QVector<QStringList>& sentences,
                               const std::atomic<bool>* cancelled = nullptr);

    // Recognition of free speech with the n-gram model in the ARPA file
    // `path`, whose words are `vocabulary`; false when it cannot be read.
    bool setLanguageModel(const QString& path, const QStringList& vocabulary);
    // The words heard in `samples` with that model, in order; empty when
    // none (or `cancelled` was set).
    QVector<HeardWord> recognise(const int16_t* samples, qsizetype count, const std::atomic<bool>* cancelled = nullptr);

    // The dictionary's word for `word`, added with espeak-ng's sounds when
    // the dictionary lacks it; empty when it cannot be said.
    QString dictionaryWord(const QString& word);

private:
    ps_decoder_s* decoder = nullptr;
    cmd_ln_s* config = nullptr;
    QHash<QString, QString> words; // asked → the dictionary's word ("" when none)
    ps_decoder_s* listener = nullptr; // hearing free speech
    cmd_ln_s* listenerConfig = nullptr;
    int grammars = 0;
    bool hasLanguageModel = false;
    QString failure;
};

} // namespace align

#endif // RECOGNISER_H
