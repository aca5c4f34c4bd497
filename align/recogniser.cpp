
#include "recogniser.h"

#include "pronouncer.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>
#include <sphinxbase/fsg_model.h>

#include <algorithm>

namespace align {
namespace {

constexpr int64_t frameUs = 10000; // the model's 100 frames a second

// The word of a segment without its alternative's number: "the(2)" → "the".
QString baseWord(const char* word)
{
    QString w = QString::fromUtf8(word);
    const qsizetype paren = w.indexOf(QLatin1Char('('));
    return paren > 0 ? w.left(paren) : w;
}

// Decodes `samples` as one utterance with `decoder`'s search: false when
// nothing was found or `cancelled` was set.
bool decode(ps_decoder_t* decoder, const int16_t* samples, qsizetype count, const std::atomic<bool>* cancelled)
{
    ps_start_utt(decoder);
    constexpr qsizetype block = 8192;
    for (qsizetype at = 0; at < count; at += block) {
        if (cancelled && *cancelled) {
            ps_end_utt(decoder);
            return false;
        }
        ps_process_raw(decoder, samples + at, static_cast<size_t>(std::min(block, count - at)), FALSE, FALSE);
    }
    ps_end_utt(decoder);
    int32 score = 0;
    return ps_get_hyp(decoder, &score) != nullptr;
}

} // namespace

QString Recogniser::modelFolder()
{
    const QString packaged = QStringLiteral(LENMOSS_POCKETSPHINX_MODELDIR "/en-us");
    if (QFileInfo::exists(packaged + QStringLiteral("/en-us/mdef")))
        return packaged;
    return QStringLiteral("/usr/share/pocketsphinx/model/en-us");
}

Recogniser::Recogniser()
{
    err_set_logfp(nullptr); // its log is for its own developers
    const QByteArray folder = QFile::encodeName(modelFolder());
    const QByteArray hmm = folder + "/en-us";
    const QByteArray dict = folder + "/cmudict-en-us.dict";
    if (!QFileInfo::exists(QString::fromLocal8Bit(hmm + "/mdef")) || !QFileInfo::exists(QString::fromLocal8Bit(dict))) {
        failure = QStringLiteral("The speech model is not installed (pocketsphinx-en-us).");
        return;
    }
    // Measured: silence removal drops frames and so compresses the times;
    // narrow beams lose the path where text and sound differ.
    config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(),
                         "-remove_silence", "no", "-remove_noise", "no", "-beam", "1e-100", "-pbeam", "1e-100",
                         "-wbeam", "1e-100", "-samprate", "16000", nullptr);
    if (config)
        decoder = ps_init(config);
    if (!decoder)
        failure = QStringLiteral("The speech model cannot be loaded.");
}

Recogniser::~Recogniser()
{
    if (listener)
        ps_free(listener);
    if (listenerConfig)
        cmd_ln_free_r(listenerConfig);
    if (decoder)
        ps_free(decoder);
    if (config)
        cmd_ln_free_r(config);
}

bool Recogniser::setLanguageModel(const QString& path, const QStringList& vocabulary)
{
    if (!decoder)
        return false;
    hasLanguageModel = false;
    if (listener)
        ps_free(listener);
    if (listenerConfig)
        cmd_ln_free_r(listenerConfig);
    listener = nullptr;
    listenerConfig = nullptr;
    // Free speech is heard by a decoder of its own, knowing only the
    // model's words (the whole dictionary costs seconds to map to any
    // model): the usual beams, every other frame and one pass. It only has
    // to find the runs of words that anchor the text; the grammars place
    // them to the frame.
    QTemporaryFile dictionary(QDir::temp().filePath(QStringLiteral("lenmoss-words-XXXXXX.dict")));
    if (!dictionary.open())
        return false;
    for (const QString& word : vocabulary) {
        const QString known = dictionaryWord(word);
        if (known.isEmpty())
            continue;
        const QByteArray utf8 = known.toUtf8();
        char* phones = ps_lookup_word(decoder, utf8.constData());
        if (!phones)
            continue;
        dictionary.write(utf8 + ' ' + phones + '\n');
        ckd_free(phones);
    }
    if (!dictionary.flush())
        return false;
    const QByteArray hmm = QFile::encodeName(modelFolder()) + "/en-us";
    const QByteArray dict = QFile::encodeName(dictionary.fileName());
    listenerConfig = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(),
                                 "-remove_silence", "no", "-remove_noise", "no", "-ds", "2", "-fwdflat", "no", "-pl_window", "10", "-maxhmmpf", "3000",
                                 "-bestpath", "no", "-samprate", "16000", nullptr);
    if (listenerConfig)
        listener = ps_init(listenerConfig);
    if (!listener)
        return false;
    const QByteArray file = QFile::encodeName(path);
    hasLanguageModel = ps_set_lm_file(listener, "transcript", file.constData()) >= 0
                       && ps_set_search(listener, "transcript") >= 0;
    return hasLanguageModel;
}

QVector<HeardWord> Recogniser::recognise(const int16_t* samples, qsizetype count, const std::atomic<bool>* cancelled)
{
    if (!listener || !hasLanguageModel || count <= 0)
        return {};
    if (!decode(listener, samples, count, cancelled))
        return {};
    QVector<HeardWord> heard;
    int firstFrame = -1;
    for (ps_seg_t* seg = ps_seg_iter(listener); seg; seg = ps_seg_next(seg)) {
        int from = 0;
        int to = 0;
        ps_seg_frames(seg, &from, &to);
        if (firstFrame < 0)
            firstFrame = from;
        const char* word = ps_seg_word(seg);
        if (!word || word[0] == '<' || word[0] == '[' || word[0] == '+' || word[0] == '(')
            continue;
        heard.append({baseWord(word), (from - firstFrame) * frameUs, (to - firstFrame + 1) * frameUs});
    }
    return heard;
}

QString Recogniser::dictionaryWord(const QString& word)
{
    const auto found = words.constFind(word);
    if (found != words.constEnd())
        return *found;
    QString result;
    const QByteArray utf8 = word.toUtf8();
    if (char* phones = ps_lookup_word(decoder, utf8.constData())) {
        ckd_free(phones);
        result = word;
    } else {
        const QByteArray said = arpabetFor(word).toLatin1();
        if (!said.isEmpty() && ps_add_word(decoder, utf8.constData(), said.constData(), FALSE) >= 0)
            result = word;
    }
    words.insert(word, result);
    return result;
}

QVector<AlignedWord> Recogniser::align(const int16_t* samples, qsizetype count, const QVector<QStringList>& sentences,
                                       const std::atomic<bool>* cancelled)
{
    if (!decoder || count <= 0 || sentences.isEmpty())
        return {};
    // The words the dictionary can say, each with its place in the text.
    struct Spoken {
        int sentence;
        int word;
        QString text;
    };
    QVector<QVector<Spoken>> said(sentences.size());
    int total = 0;
    for (int s = 0; s < sentences.size(); ++s) {
        for (int w = 0; w < sentences[s].size(); ++w) {
            const QString known = dictionaryWord(sentences[s][w]);
            if (!known.isEmpty())
                said[s].append({s, w, known});
        }
        total += static_cast<int>(said[s].size());
    }
    if (total == 0)
        return {};

    // One state before each word and one at the end. A sentence may be
    // passed over (it is not in the sound) at a tiny probability; the
    // sound may end after any sentence.
    logmath_t* math = ps_get_logmath(decoder);
    const QByteArray name = "align" + QByteArray::number(++grammars);
    fsg_model_t* grammar = fsg_model_init(name.constData(), math, 1.0f, total + 1);
    grammar->start_state = 0;
    grammar->final_state = total;
    int state = 0;
    for (const QVector<Spoken>& sentence : said) {
        const int first = state;
        for (const Spoken& word : sentence) {
            const int id = fsg_model_word_add(grammar, word.text.toUtf8().constData());
            fsg_model_trans_add(grammar, state, state + 1, logmath_log(math, 1.0), id);
            ++state;
        }
        if (state > first) {
            fsg_model_null_trans_add(grammar, first, state, logmath_log(math, 1e-10));
            if (state < total)
                fsg_model_null_trans_add(grammar, state, total, logmath_log(math, 1.0));
        }
    }
    // The search follows one null transition at a time: passing over two
    // sentences, or one and then ending, needs their closure.
    glist_t closure = fsg_model_null_trans_closure(grammar, nullptr);
    glist_free(closure);
    const bool given = ps_set_fsg(decoder, name.constData(), grammar) >= 0;
    fsg_model_free(grammar); // the decoder holds its own reference
    if (!given)
        return {};
    // The decoder keeps every search it is given: this one goes when its
    // words are read (kept, a long recording's thousand grammars held
    // hundreds of megabytes).
    const auto forget = qScopeGuard([this, &name] { ps_unset_search(decoder, name.constData()); });
    if (ps_set_search(decoder, name.constData()) < 0)
        return {};

    if (!decode(decoder, samples, count, cancelled))
        return {}; // the path was lost: nothing is sure

    struct Heard {
        QString word;
        int64_t start;
        int64_t end;
        double score;
        int64_t gap;
        double gapScore;
        int phones;
    };
    QVector<Heard> heard;
    // The silences and noises since the last word: their frames and score.
    int gapFrames = 0;
    double gapTotal = 0.0;
    // Its frames count on from utterance to utterance: the first segment
    // (a word or a silence) starts this one.
    int firstFrame = -1;
    for (ps_seg_t* seg = ps_seg_iter(decoder); seg; seg = ps_seg_next(seg)) {
        const char* word = ps_seg_word(seg);
        if (firstFrame < 0) {
            int to = 0;
            ps_seg_frames(seg, &firstFrame, &to);
        }
        int from = 0;
        int to = 0;
        ps_seg_frames(seg, &from, &to);
        int32 acoustic = 0;
        int32 language = 0;
        int32 backoff = 0;
        ps_seg_prob(seg, &acoustic, &language, &backoff);
        if (!word || word[0] == '<' || word[0] == '[' || word[0] == '+' || word[0] == '(') {
            // Silence, noise, breath, a sentence passed over.
            if (to >= from) {
                gapFrames += to - from + 1;
                gapTotal += static_cast<double>(acoustic);
            }
            continue;
        }
        from -= firstFrame;
        to -= firstFrame;
        int phones = 0;
        if (char* pronounced = ps_lookup_word(decoder, word)) {
            phones = static_cast<int>(QByteArray(pronounced).simplified().count(' ')) + 1;
            ckd_free(pronounced);
        }
        heard.append({baseWord(word), from * frameUs, (to + 1) * frameUs,
                      static_cast<double>(acoustic) / std::max(1, to - from + 1), gapFrames * frameUs,
                      gapFrames > 0 ? gapTotal / gapFrames : 0.0, phones});
        gapFrames = 0;
        gapTotal = 0.0;
    }
    // The grammar passes over whole sentences only: each sentence is
    // either there word for word, next, or not at all.
    QVector<AlignedWord> placed;
    qsizetype at = 0;
    for (const QVector<Spoken>& sentence : said) {
        if (sentence.isEmpty() || at + sentence.size() > heard.size())
            continue;
        bool there = true;
        for (qsizetype i = 0; i < sentence.size() && there; ++i)
            there = heard[at + i].word == sentence[i].text;
        if (!there)
            continue;
        for (const Spoken& word : sentence) {
            placed.append({word.sentence, word.word, heard[at].start, heard[at].end, heard[at].score, heard[at].gap,
                           heard[at].gapScore, heard[at].phones});
            ++at;
        }
    }
    return at == heard.size() ? placed : QVector<AlignedWord>();
}

} // namespace align
