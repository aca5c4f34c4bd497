/*
 * Checks the word database's page cipher against a separate reimplementation built from OpenSSL's
 * SHA-256, MD5 and AES-256-CBC, then opens files through its SQLite VFS. initTestCase writes a
 * plain database with 1024-byte pages, encrypts it with pagecipher::encryptFile, and adds empty,
 * truncated and garbage files to the same temporary folder. The later tests read those files by
 * name, so they rely on it running first. Key derivation, per-page key and vector, and whole-file
 * encryption are compared byte for byte with the reference functions. Opening is checked for each
 * mix of file and phrase, along with the fact that nothing is written.
 */
#include "pagecipher.h"
#include "testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/evp.h>
#include <sqlite3.h>

namespace {

// The scheme computed again here from OpenSSL's primitives alone.
QByteArray sha256(const QByteArray& data)
{
    // SHA-256 always yields 32 bytes, so the fixed buffer and the fixed length of the result
    // agree.
    unsigned char out[32];
    unsigned int n = 0;
    EVP_Digest(data.constData(), static_cast<size_t>(data.size()), out, &n, EVP_sha256(), nullptr);
    return QByteArray(reinterpret_cast<const char*>(out), 32);
}

// Cuts the phrase to 32 bytes and fills it up to exactly 32 with the first bytes of pad. It hashes
// that, then rehashes the digest 4001 more times. Example: "abc" takes 29 pad bytes, a 32-byte
// phrase takes none, and an empty phrase hashes the 32 pad bytes alone.
QByteArray referenceKey(QByteArray pass)
{
    const QByteArray pad = QByteArray::fromHex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A");
    pass = pass.left(32);
    QByteArray key = sha256(pass + pad.left(32 - pass.size()));
    for (int i = 0; i < 4001; ++i)
        key = sha256(key);
    return key;
}

// Little-endian whatever the host's byte order: le32(1) gives the bytes 01 00 00 00.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>(v >> (8 * i));
    return b;
}

// Starts from page + 1 and steps z four times through the multiply-and-reduce, packing each step
// as four little-endian bytes into 16 seed bytes. Their MD5 digest is 16 bytes, one AES block. For
// page 1 the first step is 40692 × 2 = 81384.
QByteArray referenceVector(quint32 page)
{
    QByteArray seeds;
    qint64 z = page + 1;
    for (int i = 0; i < 4; ++i) {
        z = (40692 * z) % 2147483399; // plain 64-bit arithmetic: no Schrage needed here
        seeds += le32(static_cast<quint32>(z));
    }
    unsigned char out[16];
    unsigned int n = 0;
    EVP_Digest(seeds.constData(), 16, out, &n, EVP_md5(), nullptr);
    return QByteArray(reinterpret_cast<const char*>(out), 16);
}

QByteArray decryptReference(const QByteArray& key, quint32 page, const QByteArray& data)
{
    // The page key mixes the derived key, the page number and four fixed bytes, so every page is
    // decrypted with a key of its own.
    const QByteArray k = sha256(key + le32(page) + QByteArray("\x73\x41\x6C\x54", 4));
    const QByteArray iv = referenceVector(page);
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(c, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(k.constData()),
                       reinterpret_cast<const unsigned char*>(iv.constData()));
    // Padding is off because encrypted pages keep the size of clear ones, whole multiples of the
    // 16-byte block.
    EVP_CIPHER_CTX_set_padding(c, 0);
    // Sixteen spare bytes leave room for what the final call may write; for block-aligned input
    // with padding off, n + m equals the input size.
    QByteArray out(data.size() + 16, '\0');
    int n = 0;
    int m = 0;
    EVP_DecryptUpdate(c, reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(data.constData()), static_cast<int>(data.size()));
    EVP_DecryptFinal_ex(c, reinterpret_cast<unsigned char*>(out.data()) + n, &m);
    EVP_CIPHER_CTX_free(c);
    return out.left(n + m);
}

// A missing or unreadable file reads as empty, so the missing-file row compares empty with empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs `sql` on a database opened through the cipher VFS with `pass`;
// returns the first column of the first row, or "error: …".
QString query(const QString& path, const QByteArray& pass, const char* sql, int flags = SQLITE_OPEN_READONLY)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, pagecipher::vfsName()) != SQLITE_OK) {
        // A failed open can still leave a handle, so it is closed here as well.
        sqlite3_close(db);
        return QStringLiteral("error: open");
    }
    // The key is set before any statement is prepared, since preparing reads the schema from page
    // 1.
    if (!pagecipher::setKey(db, pass)) {
        sqlite3_close(db);
        return QStringLiteral("error: key");
    }
    sqlite3_stmt* statement = nullptr;
    QString result;
    // A wrong key, a plain file read with a key, or a missing table all show up here as the error
    // message. A query that runs but finds no row leaves the result empty.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        result = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    else if (sqlite3_step(statement) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

} // namespace

// All files live in dir for the whole run. plain and encrypted hold their paths once initTestCase
// has made them, and pass is the phrase the encrypted copy uses.
class tst_PageCipher : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void keyDerivation_data();
    void keyDerivation();
    void pageKeyAndVector();
    void encryptedFile();
    void opening_data();
    void opening();

private:
    QTemporaryDir dir;
    QString plain;
    QString encrypted;
    const QByteArray pass = QByteArrayLiteral("a pass phrase of the lessons");
};

void tst_PageCipher::initTestCase()
{
    QVERIFY(dir.isValid());
    plain = dir.filePath(QStringLiteral("plain.db"));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(plain.toUtf8().constData(), &db), SQLITE_OK);
    // page_size=1024 is set before the table exists so it takes effect, and encryptedFile cuts the
    // file at that size. The 500 numbered rows spread the table over several pages, and 'thought'
    // is the row that opening looks up.
    QCOMPARE(sqlite3_exec(db,
                          "PRAGMA page_size=1024; CREATE TABLE words(word TEXT, phonetic TEXT);"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<500) "
                          "INSERT INTO words SELECT 'word' || i, 'wəːd' FROM n;"
                          "INSERT INTO words VALUES('thought', 'θˈɔːt');",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);
    encrypted = dir.filePath(QStringLiteral("words.db"));
    QVERIFY(pagecipher::encryptFile(plain, encrypted, pass));
    const auto write = [this](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    QVERIFY(write("empty.db", QByteArray()));
    // 1500 bytes: one whole page and part of the second.
    QVERIFY(write("truncated.db", readAll(encrypted).left(1500)));
    // Four pages' worth of one repeated byte, with no valid header.
    QVERIFY(write("garbage.db", QByteArray(4096, '\x5a')));
}

void tst_PageCipher::keyDerivation_data()
{
    QTest::addColumn<QByteArray>("phrase");
    // The rows are a phrase shorter than 32 bytes, one of exactly 32, an empty one, and a UTF-8
    // one whose length counts in bytes rather than characters.
    QTest::newRow("short") << QByteArray("abc");
    QTest::newRow("32 bytes") << QByteArray(32, 'k');
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("UTF-8") << QByteArray("听写 dictation");
}

void tst_PageCipher::keyDerivation()
{
    QFETCH(QByteArray, phrase);
    QCOMPARE(pagecipher::deriveKey(phrase).toHex(), referenceKey(phrase).toHex());
    // Only the first 32 bytes count.
    QCOMPARE(pagecipher::deriveKey(QByteArray(32, 'k') + "more"), pagecipher::deriveKey(QByteArray(32, 'k')));
}

void tst_PageCipher::pageKeyAndVector()
{
    const QByteArray key = referenceKey(pass);
    // Page numbers run from the first up to one near 2^31; there, page + 1 and each product still
    // fit the 64-bit arithmetic.
    for (quint32 page : {1u, 2u, 77u, 52774u, 2147483000u}) {
        QCOMPARE(pagecipher::pageVector(page).toHex(), referenceVector(page).toHex());
        QCOMPARE(pagecipher::pageKey(key, page).toHex(),
                 sha256(key + le32(page) + QByteArray("\x73\x41\x6C\x54", 4)).toHex());
    }
}

void tst_PageCipher::encryptedFile()
{
    const QByteArray clear = readAll(plain);
    const QByteArray secret = readAll(encrypted);
    // Equal sizes: the cipher adds no header and no per-page bytes.
    QCOMPARE(secret.size(), clear.size());
    QVERIFY(!secret.startsWith("SQLite format 3")); // page 1 is encrypted whole
    const QByteArray key = referenceKey(pass);
    // Page numbers start at 1 while offsets start at 0, so index 0 is page 1, bytes 0–1023.
    for (int page = 0; page < clear.size() / 1024; ++page)
        QCOMPARE(decryptReference(key, static_cast<quint32>(page + 1), secret.mid(page * 1024, 1024)),
                 clear.mid(page * 1024, 1024));
    // The same pages give the same bytes again.
    const QString again = dir.filePath(QStringLiteral("again.db"));
    // Key and vector depend only on the phrase and the page number, so a second encryption must
    // match byte for byte.
    QVERIFY(pagecipher::encryptFile(plain, again, pass));
    QCOMPARE(readAll(again), secret);
}

void tst_PageCipher::opening_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("phrase");
    QTest::addColumn<QString>("answer"); // a prefix
    // The clear file opens only with no phrase. A wrong or missing phrase on the encrypted file,
    // or any phrase on the plain one, leaves pages SQLite cannot read. An empty file opens as an
    // empty database without the table, and the truncated file is checked only for the "error"
    // prefix.
    QTest::newRow("encrypted, right phrase") << "words.db" << pass << "θˈɔːt";
    QTest::newRow("encrypted, wrong phrase") << "words.db" << QByteArray("wrong") << "error: file is not a database";
    QTest::newRow("encrypted, no phrase") << "words.db" << QByteArray() << "error: file is not a database";
    QTest::newRow("plain, no phrase") << "plain.db" << QByteArray() << "θˈɔːt";
    QTest::newRow("plain, a phrase") << "plain.db" << pass << "error: file is not a database";
    QTest::newRow("missing") << "nowhere.db" << pass << "error: open";
    QTest::newRow("empty file") << "empty.db" << pass << "error: no such table";
    QTest::newRow("truncated") << "truncated.db" << pass << "error";
    QTest::newRow("garbage") << "garbage.db" << pass << "error: file is not a database";
}

void tst_PageCipher::opening()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, phrase);
    QFETCH(QString, answer);
    const QString path = dir.filePath(file);
    const QByteArray before = readAll(path);
    // query opens read-only by default, and both checks below rely on that.
    const QString got = query(path, phrase, "SELECT phonetic FROM words WHERE word = 'thought'");
    QVERIFY2(got.startsWith(answer), qPrintable(got));
    QCOMPARE(readAll(path), before); // nothing written
    // Without SQLITE_OPEN_CREATE, opening a missing file fails instead of making it.
    QVERIFY(file != QLatin1String("nowhere.db") || !QFile::exists(path)); // a missing file is not created
}

LENMOSS_TEST_APPLESS_MAIN(tst_PageCipher)
#include "tst_pagecipher.moc"
