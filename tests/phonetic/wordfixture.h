#ifndef WORDFIXTURE_H
#define WORDFIXTURE_H

// A small word database for the tests: `sql` run on a new plain database,
// which is then encrypted as the shipped one is, into `encryptedPath`.

#include "pagecipher.h"
#include "worddatabase.h"

#include <QString>

#include <sqlite3.h>

inline bool makeWordDatabase(const QString& plainPath, const QString& encryptedPath, const char* sql)
{
    sqlite3* db = nullptr;
    const bool made = sqlite3_open(plainPath.toUtf8().constData(), &db) == SQLITE_OK
                      && sqlite3_exec(db,
                                      "CREATE TABLE dict_word(w_id INTEGER PRIMARY KEY, w_caption TEXT, "
                                      "w_phonetic TEXT, w_explain TEXT);",
                                      nullptr, nullptr, nullptr)
                             == SQLITE_OK
                      && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return made && pagecipher::encryptFile(plainPath, encryptedPath, QByteArray(WordDatabase::passPhrase));
}

#endif // WORDFIXTURE_H
