// Builds the word database dict/words.db: the words of Debian's British
// word list, their British pronunciations from espeak-ng (voice
// en-gb-x-rp) written in the notation of the lookup, and explanations
// from WordNet's glosses; written plain, then encrypted page by page.
//
// usage: lenmoss_makewords words.txt wordnet-folder out.db

#include "pagecipher.h"
#include "phoneticnotation.h"
#include "worddatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <espeak-ng/speak_lib.h>
#include <sqlite3.h>

namespace {

// espeak-ng's IPA in the units of the lookup's notation.
QString toUnits(QString ipa)
{
    // Multi-character units come before their single-character parts, so that a diphthong is
    // rewritten whole. For example, "ɜː" becomes "əː" before the lone "ɜ" rule can turn it into
    // "ə", and "ɪə" becomes "iə" before "ɪ" becomes "i". Pairs are applied in this order, each to
    // the whole string.
    static const std::pair<const char16_t*, const char16_t*> replacements[] = {
        {u"eɪ", u"ei"}, {u"əʊ", u"əu"}, {u"oʊ", u"əu"}, {u"ɔɪ", u"ɔi"}, {u"aɪ", u"ai"}, {u"aʊ", u"au"},
        {u"eə", u"ɛə"}, {u"ɛə", u"ɛə"}, {u"ɪə", u"iə"}, {u"ʊə", u"uə"}, {u"ɜː", u"əː"}, {u"ɜ", u"ə"},
        {u"ɒ", u"ɔ"},   {u"ʊ", u"u"},   {u"ɪ", u"i"},   {u"ᵻ", u"i"},   {u"ɐ", u"ə"},   {u"ɹ", u"r"},
        {u"ɾ", u"t"},   {u"ɛ", u"e"},   {u"x", u"k"},   {u"ʔ", u""},    {u"ɬ", u"l"},   {u"a", u"æ"},
    };
    for (const auto& [from, to] : replacements) {
        // "a" alone is æ, but not inside the diphthongs made above.
        if (QString::fromUtf16(from) == QLatin1String("a")) {
            QString out;
            for (qsizetype i = 0; i < ipa.size(); ++i) {
                const QChar c = ipa.at(i);
                const bool diphthong = c == QLatin1Char('a') && i + 1 < ipa.size()
                                       && (ipa.at(i + 1) == QLatin1Char('i') || ipa.at(i + 1) == QLatin1Char('u'));
                out += c == QLatin1Char('a') && !diphthong ? QStringLiteral("æ") : QString(c);
            }
            ipa = out;
        } else {
            ipa.replace(QString::fromUtf16(from), QString::fromUtf16(to));
        }
    }
    return ipa;
}

// Of the words with an apostrophe, the contractions (they're, I'll,
// can't, it's), which learners write for the words said like them; not
// the possessives (Tom's, the dog's), which are the plural's sound.
bool isContraction(const QString& word)
{
    static const QSet<QString> withIs{
        QStringLiteral("it's"),    QStringLiteral("he's"),   QStringLiteral("she's"),  QStringLiteral("that's"),
        QStringLiteral("there's"), QStringLiteral("here's"), QStringLiteral("what's"), QStringLiteral("who's"),
        QStringLiteral("where's"), QStringLiteral("let's"),  QStringLiteral("how's"),  QStringLiteral("when's"),
        QStringLiteral("why's")};
    // A word ending in 's counts only if it is in the list, compared in lower case, so "It's"
    // matches but "Tom's" does not.
    if (word.endsWith(QLatin1String("'s")))
        return withIs.contains(word.toLower());
    return word.front().isLower() || word.startsWith(QLatin1String("I'"));
}

// Where espeak-ng says a contraction as nobody does: they're is said as
// their and there are.
QString spokenAs(const QString& word)
{
    // Only the pronunciation uses this; the stored caption stays "they're".
    return word == QLatin1String("they're") ? QStringLiteral("their") : word;
}

struct Glosses {
    // Holds up to three glosses per part of speech, each prefixed with its label, e.g. "n. a
    // domestic animal".
    QHash<QString, QStringList> byLemma; // lemma → "n. gloss" …
};

// WordNet: index.<pos> gives each lemma's synsets, data.<pos> their glosses.
void readWordNet(const QString& folder, Glosses& out)
{
    // The four parts are read in this order, so a lemma's noun senses come before its verb,
    // adjective and adverb senses.
    const std::pair<const char*, const char*> parts[] = {{"noun", "n."}, {"verb", "v."}, {"adj", "adj."}, {"adv", "adv."}};
    for (const auto& [pos, label] : parts) {
        QFile data(folder + QStringLiteral("/data.") + QLatin1String(pos));
        QFile index(folder + QStringLiteral("/index.") + QLatin1String(pos));
        // A part whose files are missing is skipped silently, leaving its senses out.
        if (!data.open(QIODevice::ReadOnly) || !index.open(QIODevice::ReadOnly))
            continue;
        // The data file is held whole because the index gives byte offsets into it.
        const QByteArray all = data.readAll();
        while (!index.atEnd()) {
            const QByteArray line = index.readLine();
            if (line.startsWith(' '))
                continue; // the licence
            const QList<QByteArray> f = line.trimmed().split(' ');
            if (f.size() < 6)
                continue;
            // WordNet joins multi-word lemmas with underscores; spaces make them match word-list
            // entries such as "ice cream".
            const QString lemma = QString::fromUtf8(f[0]).replace(QLatin1Char('_'), QLatin1Char(' '));
            // Index fields are: lemma, part, synset count, pointer count, the pointer symbols, two
            // counts, then synset offsets.
            const int pointers = f[3].toInt();
            const int senses = f[2].toInt();
            QStringList& list = out.byLemma[lemma];
            for (int s = 0; s < senses && s < 3; ++s) {
                // The first offset therefore sits at 4 + pointers + 2. With 2 pointers, senses are
                // read from fields 8, 9 and 10.
                const int at = 4 + pointers + 2 + s;
                if (at >= f.size())
                    break;
                const qsizetype offset = f[at].toLongLong();
                const qsizetype end = all.indexOf('\n', offset);
                const QByteArray synset = all.mid(offset, end - offset);
                // In a data line the gloss follows " | ".
                const qsizetype bar = synset.indexOf(" | ");
                if (bar < 0)
                    continue;
                QString gloss = QString::fromUtf8(synset.mid(bar + 3)).trimmed();
                // Explanations are joined with "<br/>" markup, so a literal '<' in a gloss is
                // escaped to stay text.
                gloss.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
                list.append(QLatin1String(label) + QLatin1Char(' ') + gloss);
            }
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 4) {
        err << "usage: lenmoss_makewords words.txt wordnet-folder out.db\n";
        // 2 for wrong usage, 1 for any failure after that.
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    QFile list(QString::fromLocal8Bit(argv[1]));
    if (!list.open(QIODevice::ReadOnly)) {
        err << "cannot read " << argv[1] << '\n';
        return 1;
    }
    QStringList words;
    QSet<QString> seen;
    // Duplicates are dropped by exact, case-sensitive match, keeping the first occurrence's
    // position.
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QString w = QString::fromUtf8(line).trimmed();
        if (w.isEmpty() || seen.contains(w) || (w.contains(QLatin1Char('\'')) && !isContraction(w)))
            continue;
        seen.insert(w);
        words.append(w);
    }
    Glosses glosses;
    readWordNet(QString::fromLocal8Bit(argv[2]), glosses);

    // AUDIO_OUTPUT_RETRIEVAL makes espeak-ng play nothing. It returns a negative value on failure,
    // and the RP voice must be present.
    if (espeak_Initialize(AUDIO_OUTPUT_RETRIEVAL, 0, nullptr, 0) < 0
        || espeak_SetVoiceByName("en-gb-x-rp") != EE_OK) {
        err << "espeak-ng is not available\n";
        return 1;
    }

    // The plain database lives only in this temporary folder, which is removed when main returns;
    // only the encrypted copy is kept.
    QTemporaryDir work;
    const QString plain = work.filePath(QStringLiteral("plain.db"));
    sqlite3* db = nullptr;
    if (sqlite3_open(plain.toUtf8().constData(), &db) != SQLITE_OK)
        return 1;
    // The page size is set before the table exists so that it applies. All inserts run in one
    // transaction with no journal, committed at the end.
    sqlite3_exec(db,
                 "PRAGMA page_size=4096; PRAGMA journal_mode=OFF; BEGIN;"
                 "CREATE TABLE dict_word(w_id INTEGER PRIMARY KEY, w_caption TEXT, w_phonetic TEXT, w_explain TEXT);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO dict_word(w_caption, w_phonetic, w_explain) VALUES(?1, ?2, ?3)", -1, &insert,
                       nullptr);
    int explained = 0;
    for (const QString& word : words) {
        const QByteArray utf8 = word.toUtf8();
        // espeak-ng is given the respelled word, but the original word is stored as the caption.
        const QByteArray said = spokenAs(word).toUtf8();
        const void* text = said.constData();
        // espeak_TextToPhonemes advances the text pointer as it reads. A null result is stored as
        // an empty pronunciation.
        const char* phonemes = espeak_TextToPhonemes(&text, espeakCHARS_UTF8, 0x02);
        const QByteArray stored = phonetic::storedForm(toUnits(QString::fromUtf8(phonemes ? phonemes : "")));
        // WordNet lemmas are lower case, so "London" and "london" find the same glosses. A word
        // with no glosses gets an empty explanation.
        QStringList senses = glosses.byLemma.value(word.toLower());
        const QByteArray explanation = senses.join(QStringLiteral("<br/>")).toUtf8();
        explained += !senses.isEmpty();
        // SQLITE_TRANSIENT makes SQLite copy each value, since the QByteArrays die at the end of
        // the iteration.
        sqlite3_bind_text(insert, 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, stored.constData(), static_cast<int>(stored.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, explanation.constData(), static_cast<int>(explanation.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // Resetting lets the one prepared statement serve every word; the results of step are not
        // checked.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // VACUUM must run after COMMIT, outside the transaction, and compacts the file before it is
    // encrypted.
    sqlite3_exec(db, "COMMIT; VACUUM;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    espeak_Terminate();
    // The plain file must be closed before encryption reads it.
    if (!pagecipher::encryptFile(plain, QString::fromLocal8Bit(argv[3]), QByteArray(WordDatabase::passPhrase))) {
        err << "cannot write " << argv[3] << '\n';
        return 1;
    }
    QTextStream(stdout) << "dict/words.db: " << words.size() << " words, " << explained << " with explanations, "
                        << timer.elapsed() << " ms\n";
    return 0;
}
