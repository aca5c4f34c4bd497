#ifndef WORDDATABASE_H
#define WORDDATABASE_H

#include <QByteArray>
#include <QStringList>

#include <functional>

struct sqlite3;

// Read-only access to the encrypted word list ./dict/words.db: searches by
// spelling or by sound, and the details of one word. The typed text goes
// into the queries as a bound parameter, never as SQL. A missing or
// unreadable database gives empty results; nothing is ever written.
class WordDatabase
{
public:
    WordDatabase();
    ~WordDatabase();
    WordDatabase(const WordDatabase&) = delete;
    WordDatabase& operator=(const WordDatabase&) = delete;

    static const char passPhrase[];

    bool initDB();
    // `unlimited` false: at most 100 rows (as-you-type); true: all rows.
    void searchByCaption(const QByteArray& text, bool unlimited);
    void searchByPhonetic(const QString& text, bool unlimited);
    // Caption, "[pronunciation]" and explanation of each row with the key
    // that `caption` has in the last result.
    const QStringList& lookupDetails(const QByteArray& caption);
    const QStringList& captions() const { return resultCaptions; }
    // Every word with its pronunciation as stored, in one pass.
    void forEachPronunciation(const std::function<void(const QString& caption, const QString& stored)>& each);
    bool opened() const { return isOpen; }

private:
    // Runs a statement with one bound text; `row` gets the columns of each row.
    // Runs `sql` with `parameters` bound as ?1, ?2, …, handing each row's
    // first `columns` values to `row`.
    void run(const char* sql, const QList<QByteArray>& parameters, int columns,
             const std::function<void(const QStringList&)>& row);

    sqlite3* db = nullptr;
    bool isOpen = false;
    QStringList resultIds;
    QStringList resultCaptions;
    QStringList details;
};

#endif // WORDDATABASE_H
