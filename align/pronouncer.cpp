/*
 * Produces ARPAbet pronunciations by asking espeak-ng for IPA phonemes and translating them
 * through a lookup table. arpabetFor serializes every use of espeak-ng behind a mutex and
 * initializes it once for US English. It then collects the phonemes of each clause of the word.
 * arpabetFromIpa strips marks that carry no sound and maps each '|'-separated phoneme by greedy
 * longest match. The result is space-separated ARPAbet, or empty when espeak-ng could not start.
 */
#include "pronouncer.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

#include <espeak-ng/speak_lib.h>

namespace align {
namespace {

// espeak-ng's American phonemes, longest first where one begins another.
const QHash<QString, QString>& phoneTable()
{
    // Keys are at most three UTF-16 units ("aɪə", "ɔːɹ"), within the four that mapPhoneme tries
    // first; several keys share one phone, and some entries expand to two phones.
    static const QHash<QString, QString> table{
        // vowels and diphthongs
        {QStringLiteral("ɑː"), QStringLiteral("AA")}, {QStringLiteral("ɑ"), QStringLiteral("AA")},
        {QStringLiteral("ɒ"), QStringLiteral("AA")},  {QStringLiteral("æ"), QStringLiteral("AE")},
        {QStringLiteral("a"), QStringLiteral("AE")},  {QStringLiteral("ʌ"), QStringLiteral("AH")},
        {QStringLiteral("ə"), QStringLiteral("AH")},  {QStringLiteral("ɐ"), QStringLiteral("AH")},
        {QStringLiteral("ɚ"), QStringLiteral("ER")},  {QStringLiteral("ɜː"), QStringLiteral("ER")},
        {QStringLiteral("ɝ"), QStringLiteral("ER")},  {QStringLiteral("ɜ"), QStringLiteral("ER")},
        {QStringLiteral("ɔː"), QStringLiteral("AO")}, {QStringLiteral("ɔ"), QStringLiteral("AO")},
        {QStringLiteral("aʊ"), QStringLiteral("AW")}, {QStringLiteral("aɪ"), QStringLiteral("AY")},
        {QStringLiteral("aɪə"), QStringLiteral("AY ER")}, {QStringLiteral("aɪɚ"), QStringLiteral("AY ER")},
        {QStringLiteral("ɛ"), QStringLiteral("EH")},  {QStringLiteral("e"), QStringLiteral("EH")},
        {QStringLiteral("eɪ"), QStringLiteral("EY")}, {QStringLiteral("ɪ"), QStringLiteral("IH")},
        {QStringLiteral("ᵻ"), QStringLiteral("IH")},  {QStringLiteral("i"), QStringLiteral("IY")},
        {QStringLiteral("iː"), QStringLiteral("IY")}, {QStringLiteral("oʊ"), QStringLiteral("OW")},
        {QStringLiteral("o"), QStringLiteral("OW")},  {QStringLiteral("oː"), QStringLiteral("OW")},
        {QStringLiteral("ɔɪ"), QStringLiteral("OY")}, {QStringLiteral("ʊ"), QStringLiteral("UH")},
        {QStringLiteral("u"), QStringLiteral("UW")},  {QStringLiteral("uː"), QStringLiteral("UW")},
        {QStringLiteral("ɛɹ"), QStringLiteral("EH R")}, {QStringLiteral("ɪɹ"), QStringLiteral("IH R")},
        {QStringLiteral("ʊɹ"), QStringLiteral("UH R")}, {QStringLiteral("ɔːɹ"), QStringLiteral("AO R")},
        {QStringLiteral("ɔɹ"), QStringLiteral("AO R")}, {QStringLiteral("ɑːɹ"), QStringLiteral("AA R")},
        {QStringLiteral("ɑɹ"), QStringLiteral("AA R")}, {QStringLiteral("oːɹ"), QStringLiteral("AO R")},
        {QStringLiteral("əl"), QStringLiteral("AH L")}, {QStringLiteral("l̩"), QStringLiteral("AH L")},
        {QStringLiteral("n̩"), QStringLiteral("AH N")}, {QStringLiteral("m̩"), QStringLiteral("AH M")},
        {QStringLiteral("iə"), QStringLiteral("IY AH")}, {QStringLiteral("eə"), QStringLiteral("EH R")},
        {QStringLiteral("əʊ"), QStringLiteral("OW")},
        // consonants
        {QStringLiteral("b"), QStringLiteral("B")},   {QStringLiteral("tʃ"), QStringLiteral("CH")},
        {QStringLiteral("d"), QStringLiteral("D")},   {QStringLiteral("ð"), QStringLiteral("DH")},
        {QStringLiteral("f"), QStringLiteral("F")},   {QStringLiteral("ɡ"), QStringLiteral("G")},
        {QStringLiteral("g"), QStringLiteral("G")},   {QStringLiteral("h"), QStringLiteral("HH")},
        {QStringLiteral("dʒ"), QStringLiteral("JH")}, {QStringLiteral("k"), QStringLiteral("K")},
        {QStringLiteral("x"), QStringLiteral("K")},   {QStringLiteral("l"), QStringLiteral("L")},
        {QStringLiteral("ɫ"), QStringLiteral("L")},   {QStringLiteral("ɬ"), QStringLiteral("L")},
        {QStringLiteral("m"), QStringLiteral("M")},   {QStringLiteral("n"), QStringLiteral("N")},
        {QStringLiteral("ŋ"), QStringLiteral("NG")},  {QStringLiteral("p"), QStringLiteral("P")},
        {QStringLiteral("ɹ"), QStringLiteral("R")},   {QStringLiteral("r"), QStringLiteral("R")},
        {QStringLiteral("s"), QStringLiteral("S")},   {QStringLiteral("ʃ"), QStringLiteral("SH")},
        {QStringLiteral("t"), QStringLiteral("T")},   {QStringLiteral("ɾ"), QStringLiteral("T")},
        {QStringLiteral("θ"), QStringLiteral("TH")},  {QStringLiteral("v"), QStringLiteral("V")},
        {QStringLiteral("w"), QStringLiteral("W")},   {QStringLiteral("ʍ"), QStringLiteral("W")},
        {QStringLiteral("j"), QStringLiteral("Y")},   {QStringLiteral("z"), QStringLiteral("Z")},
        {QStringLiteral("ʒ"), QStringLiteral("ZH")},  {QStringLiteral("ʔ"), QString()},
    };
    return table;
}

// One phoneme of espeak-ng's (it may hold several of the table's sounds:
// "aɪə"): the longest entry that starts it, again and again.
void mapPhoneme(QString phoneme, QStringList* phones)
{
    const QHash<QString, QString>& table = phoneTable();
    while (!phoneme.isEmpty()) {
        // Tries four characters, then three, two and one, so "aɪə" takes its own entry (AY ER)
        // rather than "a" followed by whatever comes after it.
        qsizetype length = std::min<qsizetype>(phoneme.size(), 4);
        for (; length > 0; --length) {
            const auto found = table.constFind(phoneme.left(length));
            if (found != table.constEnd()) {
                // An entry with an empty value, such as "ʔ", consumes its characters yet adds no
                // phone.
                if (!found->isEmpty())
                    *phones << *found;
                break;
            }
        }
        // When nothing matched, length is 0 here, and the max with 1 makes the string shrink on
        // every pass.
        phoneme.remove(0, std::max<qsizetype>(length, 1)); // a sign the table lacks is passed over
    }
}

} // namespace

QString arpabetFromIpa(const QString& ipa)
{
    QStringList phones;
    QString plain = ipa;
    // Stress and syllable marks, ties and word breaks say no sound.
    for (const QChar c : {QChar(0x02C8), QChar(0x02CC), QChar(u'.'), QChar(0x0361), QChar(u'-')})
        plain.remove(c);
    // Words split on whitespace or underscores, and phonemes within a word on the '|' that
    // arpabetFor asks espeak-ng to insert, so "h|ə|l|oʊ" gives HH AH L OW.
    for (const QString& word : plain.split(QRegularExpression(QStringLiteral("[\\s_]+")), Qt::SkipEmptyParts)) {
        for (const QString& phoneme : word.split(QLatin1Char('|'), Qt::SkipEmptyParts))
            mapPhoneme(phoneme, &phones);
    }
    return phones.join(QLatin1Char(' '));
}

QString arpabetFor(const QString& word)
{
    // espeak-ng keeps one state for the process: one caller at a time.
    static QMutex lock;
    const QMutexLocker locked(&lock);
    // Runs on the first call only, under the lock; if initialization or choosing the voice fails,
    // every later call returns empty without trying again.
    static const bool ready = espeak_Initialize(AUDIO_OUTPUT_RETRIEVAL, 0, nullptr, 0) > 0
                              && espeak_SetVoiceByName("en-us") == EE_OK;
    if (!ready)
        return {};
    const QByteArray utf8 = word.toUtf8();
    // espeak_TextToPhonemes moves this pointer past each clause it converts and sets it to null at
    // the end, which stops the loop; utf8 must stay alive until then.
    const void* text = utf8.constData();
    QString ipa;
    // It says a text clause by clause ("3.5": three point five).
    while (text) {
        const char* phonemes = espeak_TextToPhonemes(&text, espeakCHARS_UTF8, (int('|') << 8) | 0x02);
        // The trailing space keeps the last phoneme of one clause from running into the first of
        // the next when arpabetFromIpa splits words.
        if (phonemes)
            ipa += QString::fromUtf8(phonemes) + QLatin1Char(' ');
    }
    return arpabetFromIpa(ipa);
}

} // namespace align
