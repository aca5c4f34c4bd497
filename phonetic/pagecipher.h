#ifndef PAGECIPHER_H
#define PAGECIPHER_H

#include <QByteArray>
#include <QString>

#include <cstdint>

struct sqlite3;

// The page cipher of the word database: every page, page 1 included,
// AES-256-CBC with a key and vector of its own derived from the pass
// phrase and the page number (the first layout of wxSQLite3's AES-256
// codec). Debian's SQLite has no codec interface, so the cipher sits in a
// VFS of ours that wraps the default one: pages are decrypted as they are
// read (and encrypted as they are written); the key reaches the open file
// through SQLITE_FCNTL_FILE_POINTER before the first statement reads it.
namespace pagecipher {

// The 32-byte key of a pass phrase.
QByteArray deriveKey(const QByteArray& passphrase);
QByteArray pageKey(const QByteArray& key, uint32_t page);
QByteArray pageVector(uint32_t page);
// En- or decrypts one whole page in place; size is a multiple of 16.
bool cryptPage(const QByteArray& key, uint32_t page, unsigned char* data, int size, bool encrypt);

// Name of the VFS, registered once by the first call.
const char* vfsName();
// Gives an open connection's main database file the key of `passphrase`
// (an empty one: the file is plain). False when the connection does not
// use the cipher VFS.
bool setKey(sqlite3* db, const QByteArray& passphrase);
// Writes an encrypted copy of a plain database file.
bool encryptFile(const QString& plainPath, const QString& encryptedPath, const QByteArray& passphrase);

} // namespace pagecipher

#endif // PAGECIPHER_H
