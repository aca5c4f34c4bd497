#include "worddatabase.h"

#include "pagecipher.h"
#include "phoneticnotation.h"

#include <QDebug>
#include <QFileInfo>

#include <sqlite3.h>

const char WordDatabase::passPhrase[] = "amber_harbor_sounding_words";

namespace {

// The order of a search's results: rows whose `value` equals `wanted`, then
// those that start with it, then the rest, each group by caption.
QByteArray bestFirst(const QByteArray& value, const QByteArray& wanted, bool unlimited)
{
    return " ORDER BY CASE WHEN " + value + " = " + wanted + " THEN 0 WHEN substr(" + value + ", 1, length("
           + wanted + ")) = " + wanted + " THEN 1 ELSE 2 END, w_caption" + (unlimited ? ";" : " LIMIT 100;");
}

} // namespace

WordDatabase::WordDatabase()
{
    if (!initDB())
        qDebug("initDB(): Error");
}

WordDatabase::~WordDatabase()
{
    if (db)
        sqlite3_close(db);
}

bool WordDatabase::initDB()
{
    // Read-only: a missing database is not created, and nothing is changed.
    // Only a regular file: a pipe or a device of that name would block.
    const char* vfs = pagecipher::vfsName();
    if (vfs && QFileInfo(QStringLiteral("./dict/words.db")).isFile() && sqlite3_open_v2("./dict/words.db", &db, SQLITE_OPEN_READONLY, vfs) == SQLITE_OK
        && pagecipher::setKey(db, QByteArray(passPhrase))) {
        // Room for the whole word list: after the first search the pages
        // stay decrypted in SQLite's cache.
        sqlite3_exec(db, "PRAGMA cache_size = -65536;", nullptr, nullptr, nullptr);
        isOpen = true;
        return true;
    }
    sqlite3_close(db);
    db = nullptr;
    isOpen = false;
    return false;
}

void WordDatabase::run(const char* sql, const QList<QByteArray>& parameters, int columns,
                       const std::function<void(const QStringList&)>& row)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return;
    }
    for (int i = 0; i < parameters.size(); ++i) {
        const QByteArray& parameter = parameters.at(i);
        sqlite3_bind_text(statement, i + 1, parameter.constData(), static_cast<int>(parameter.size()), SQLITE_TRANSIENT);
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList values;
        for (int c = 0; c < columns; ++c)
            values.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c))));
        row(values);
    }
    sqlite3_finalize(statement);
}

void WordDatabase::searchByCaption(const QByteArray& text, bool unlimited)
{
    resultIds.clear();
    resultCaptions.clear();
    if (!isOpen || text.isEmpty())
        return;
    // "%" and "_" typed stay wildcards; a quote is just a character.
    // The best matches first, each group in alphabetical order: the word
    // itself, then words that start with it, then the rest.
    const QByteArray sql = "SELECT w_id, w_caption FROM dict_word WHERE w_caption LIKE ?1"
                           + bestFirst("lower(w_caption)", "lower(?2)", unlimited);
    // "%" around every character of the UTF-8 text (for ASCII, around every
    // byte): letters outside Latin-1 keep their bytes together.
    const QString typed = QString::fromUtf8(text);
    QByteArray pattern("%");
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const qsizetype n = typed.at(i).isHighSurrogate() && i + 1 < typed.size() ? 2 : 1;
        pattern += typed.mid(i, n).toUtf8() + '%';
        i += n - 1;
    }
    run(sql.constData(), {pattern, text}, 2, [this](const QStringList& row) {
        resultIds.append(row[0]);
        resultCaptions.append(row[1]);
    });
}

void WordDatabase::searchByPhonetic(const QString& text, bool unlimited)
{
    resultIds.clear();
    resultCaptions.clear();
    if (!isOpen || !phonetic::validatePhonetic(text))
        return;
    // The best matches first, each group in alphabetical order: the same
    // pronunciation (stress aside), then those that start with it, then the rest.
    const QByteArray sql = "SELECT w_id, w_caption FROM dict_word WHERE w_phonetic LIKE ?1"
                           + bestFirst("replace(replace(w_phonetic, '&#712;', ''), '&#716;', '')", "?2", unlimited);
    QByteArray unstressed = phonetic::storedForm(text);
    unstressed.replace("&#712;", QByteArray()).replace("&#716;", QByteArray());
    run(sql.constData(), {phonetic::phoneticPattern(text), unstressed}, 2, [this](const QStringList& row) {
        resultIds.append(row[0]);
        resultCaptions.append(row[1]);
    });
}

void WordDatabase::forEachPronunciation(const std::function<void(const QString&, const QString&)>& each)
{
    if (!isOpen)
        return;
    run("SELECT w_caption, w_phonetic FROM dict_word", {}, 2,
        [&each](const QStringList& row) { each(row[0], row[1]); });
}

const QStringList& WordDatabase::lookupDetails(const QByteArray& caption)
{
    const auto at = resultCaptions.indexOf(QString::fromUtf8(caption));
    const QString key = at >= 0 ? resultIds.at(at) : QString();
    details.clear();
    if (!isOpen || key.isEmpty())
        return details;
    run("SELECT w_caption, w_phonetic, w_explain FROM dict_word WHERE w_id=?1", {key.toUtf8()}, 3,
        [this](const QStringList& row) {
            details.append(row[0]);
            details.append(QLatin1Char('[') + phonetic::decodeEntities(row[1]) + QLatin1Char(']'));
            QString explanation = row[2];
            details.append(explanation.replace(QLatin1String("<br/>"), QLatin1String("\n")));
        });
    return details;
}
