/*
 * Encrypts SQLite database pages with AES-256-CBC, each page under its own key and vector derived
 * from the hashed pass phrase and the 1-based page number. A wrapper VFS forwards every call to
 * the default VFS and, only for a keyed main database file, decrypts whole pages on read and
 * encrypts them on write. setKey reaches the wrapper through SQLITE_FCNTL_FILE_POINTER, and the
 * page size is then learnt from page 1's decrypted header. encryptFile applies the same cipher to
 * a whole plain file offline.
 */
#include "pagecipher.h"

#include <QFile>
#include <QSaveFile>

#include <openssl/evp.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <vector>

namespace pagecipher {

namespace {

const unsigned char padding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                   0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                   0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
const unsigned char salt[4] = {0x73, 0x41, 0x6C, 0x54};

// The output length is the digest's own: 32 bytes for SHA-256, 16 for MD5.
QByteArray digest(const EVP_MD* md, const QByteArray& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.constData(), static_cast<size_t>(data.size()), out, &length, md, nullptr);
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(length));
}

void putLittleEndian(unsigned char* at, uint32_t v)
{
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
    at[2] = static_cast<unsigned char>(v >> 16);
    at[3] = static_cast<unsigned char>(v >> 24);
}

} // namespace

QByteArray deriveKey(const QByteArray& passphrase)
{
    // Example: a 5-byte pass phrase keeps its 5 bytes and takes the first 27 padding bytes. Bytes
    // past 32 are ignored, and an empty pass phrase is all padding.
    QByteArray buffer(32, '\0');
    const int taken = static_cast<int>(std::min<qsizetype>(32, passphrase.size()));
    std::memcpy(buffer.data(), passphrase.constData(), static_cast<size_t>(taken));
    std::memcpy(buffer.data() + taken, padding, static_cast<size_t>(32 - taken));
    QByteArray key = digest(EVP_sha256(), buffer);
    // One hash of the padded buffer plus 4001 rehashes gives 4002 SHA-256 rounds in all, ending in
    // a 32-byte key.
    for (int i = 0; i < 4001; ++i)
        key = digest(EVP_sha256(), key);
    return key;
}

QByteArray pageKey(const QByteArray& key, uint32_t page)
{
    // SHA-256 of 40 bytes: the 32-byte key, the page number little-endian (page 1 gives 01 00 00
    // 00), then the 4 salt bytes.
    QByteArray input = key;
    unsigned char number[4];
    putLittleEndian(number, page);
    input.append(reinterpret_cast<const char*>(number), 4);
    input.append(reinterpret_cast<const char*>(salt), 4);
    return digest(EVP_sha256(), input);
}

QByteArray pageVector(uint32_t page)
{
    // L'Ecuyer's generator, by Schrage's method so that nothing overflows.
    unsigned char seeds[16];
    // Seeded with page + 1, so page 1 starts at 2. Since 40692 * 52774 + 3791 = 2147483399, the
    // modulus, each step can reduce z with products that stay below it.
    int64_t z = static_cast<int64_t>(page) + 1;
    // Four steps give four 32-bit values, stored little-endian as 16 bytes; their MD5 is the
    // 16-byte vector.
    for (int i = 0; i < 4; ++i) {
        const int64_t q = z / 52774;
        z = 40692 * (z - 52774 * q) - 3791 * q;
        if (z < 0)
            z += 2147483399;
        putLittleEndian(seeds + 4 * i, static_cast<uint32_t>(z));
    }
    return digest(EVP_md5(), QByteArray(reinterpret_cast<const char*>(seeds), 16));
}

bool cryptPage(const QByteArray& key, uint32_t page, unsigned char* data, int size, bool encrypt)
{
    // Only whole AES blocks and a 32-byte key are accepted; anything else is refused before
    // OpenSSL is called.
    if (size <= 0 || size % 16 != 0 || key.size() != 32)
        return false;
    const QByteArray k = pageKey(key, page);
    const QByteArray iv = pageVector(page);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!context
        || EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr,
                             reinterpret_cast<const unsigned char*>(k.constData()),
                             reinterpret_cast<const unsigned char*>(iv.constData()), encrypt ? 1 : 0)
               != 1)
        return false;
    // With padding off, a page maps to exactly its own size, and the written count must equal
    // size.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    // The spare block gives OpenSSL room in its output. The page is copied back only after every
    // step succeeds, so on failure data is left as it was.
    std::vector<unsigned char> out(static_cast<size_t>(size) + 16);
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(context.get(), out.data(), &written, data, size) != 1
        || EVP_CipherFinal_ex(context.get(), out.data() + written, &last) != 1 || written + last != size)
        return false;
    std::memcpy(data, out.data(), static_cast<size_t>(size));
    return true;
}

// ---------------------------------------------------------------- the VFS

namespace {

// SQLite hands over szOsFile uninitialized bytes per open file. This struct comes first and the
// default VFS's file follows it, and the QByteArray is constructed and destroyed by hand in xOpen
// and xClose.
struct CipherFile {
    sqlite3_file base; // first: SQLite sees a sqlite3_file
    sqlite3_file* real = nullptr; // the default VFS's file, allocated behind this struct
    bool mainDb = false;
    QByteArray key; // empty: plain
    int pageSize = 0; // found from page 1 once keyed
};

sqlite3_vfs* defaultVfs = nullptr;
sqlite3_vfs cipherVfs;
sqlite3_io_methods cipherMethods;

CipherFile* asCipher(sqlite3_file* f)
{
    return reinterpret_cast<CipherFile*>(f);
}

// The page size of an encrypted file: the header of page 1, decrypted.
// CBC needs only the first two blocks for the bytes 0 to 31.
int findPageSize(CipherFile* f)
{
    unsigned char head[32];
    if (f->real->pMethods->xRead(f->real, head, 32, 0) != SQLITE_OK)
        return 0;
    // Decrypting 32 bytes as if they were a page of 32 gives the same
    // first two blocks as decrypting the whole page.
    if (!cryptPage(f->key, 1, head, 32, false))
        return 0;
    if (std::memcmp(head, "SQLite format 3", 16) != 0)
        return 0;
    // Big-endian at offset 16: 0x10 0x00 gives 4096, and 1 stands for 65536.
    const int size = head[16] << 8 | head[17];
    const int pageSize = size == 1 ? 65536 : size;
    // The size must be a power of two from 512 to 65536; anything else returns 0.
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return 0;
    return pageSize;
}

int xClose(sqlite3_file* file)
{
    CipherFile* f = asCipher(file);
    // The key's destructor balances the placement new in xOpen.
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    f->key.~QByteArray();
    return rc;
}

int xRead(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset)
{
    CipherFile* f = asCipher(file);
    // Files other than the main database, and unkeyed main files, pass straight through.
    if (!f->mainDb || f->key.isEmpty())
        return f->real->pMethods->xRead(f->real, out, amount, offset);
    // Learnt on the first keyed read. A result of 0 is not kept, so the next read tries again.
    if (f->pageSize == 0)
        f->pageSize = findPageSize(f);
    if (f->pageSize == 0) {
        // Wrong key, or not an encrypted database: SQLite sees noise and
        // refuses it as not a database.
        std::memset(out, 0, static_cast<size_t>(amount));
        return SQLITE_OK;
    }
    const sqlite3_int64 size = f->pageSize;
    // Maps the byte range onto pages. With 4096-byte pages, offset 4000 and amount 200 cover pages
    // 0 and 1, taking 96 bytes from the first and 104 from the second.
    const sqlite3_int64 first = offset / size;
    const sqlite3_int64 last = (offset + amount - 1) / size;
    std::vector<unsigned char> page(static_cast<size_t>(size));
    int result = SQLITE_OK;
    for (sqlite3_int64 p = first; p <= last; ++p) {
        const int rc = f->real->pMethods->xRead(f->real, page.data(), static_cast<int>(size), p * size);
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
            return rc;
        // A short page is copied as read, without decrypting, and the short-read code is returned
        // after the loop. File page p is cipher page p + 1.
        if (rc == SQLITE_IOERR_SHORT_READ)
            result = rc;
        else
            cryptPage(f->key, static_cast<uint32_t>(p + 1), page.data(), static_cast<int>(size), false);
        const sqlite3_int64 from = std::max(offset, p * size);
        const sqlite3_int64 to = std::min(offset + amount, (p + 1) * size);
        std::memcpy(static_cast<unsigned char*>(out) + (from - offset), page.data() + (from - p * size),
                    static_cast<size_t>(to - from));
    }
    return result;
}

int xWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    CipherFile* f = asCipher(file);
    if (!f->mainDb || f->key.isEmpty())
        return f->real->pMethods->xWrite(f->real, data, amount, offset);
    // SQLite writes the main file in whole pages.
    if (amount % 16 != 0 || offset % amount != 0)
        return SQLITE_IOERR_WRITE;
    // Each whole-page write restates the page size, so later reads need no header lookup.
    f->pageSize = amount;
    std::vector<unsigned char> page(static_cast<const unsigned char*>(data),
                                    static_cast<const unsigned char*>(data) + amount);
    // Offset 8192 with 4096-byte pages is cipher page 3. A copy is encrypted, so the caller's
    // buffer stays plain.
    if (!cryptPage(f->key, static_cast<uint32_t>(offset / amount + 1), page.data(), amount, true))
        return SQLITE_IOERR_WRITE;
    return f->real->pMethods->xWrite(f->real, page.data(), amount, offset);
}

// The remaining file methods pass to the inner file unchanged.
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return asCipher(f)->real->pMethods->xTruncate(asCipher(f)->real, size); }
int xSync(sqlite3_file* f, int flags) { return asCipher(f)->real->pMethods->xSync(asCipher(f)->real, flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return asCipher(f)->real->pMethods->xFileSize(asCipher(f)->real, size); }
int xLock(sqlite3_file* f, int lock) { return asCipher(f)->real->pMethods->xLock(asCipher(f)->real, lock); }
int xUnlock(sqlite3_file* f, int lock) { return asCipher(f)->real->pMethods->xUnlock(asCipher(f)->real, lock); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return asCipher(f)->real->pMethods->xCheckReservedLock(asCipher(f)->real, out); }
int xSectorSize(sqlite3_file* f) { return asCipher(f)->real->pMethods->xSectorSize(asCipher(f)->real); }
int xDeviceCharacteristics(sqlite3_file* f)
{
    return asCipher(f)->real->pMethods->xDeviceCharacteristics(asCipher(f)->real);
}

int xFileControl(sqlite3_file* file, int op, void* arg)
{
    CipherFile* f = asCipher(file);
    // Answering with the wrapper rather than the inner file is what lets setKey reach the
    // CipherFile; every other control goes to the inner file.
    if (op == SQLITE_FCNTL_FILE_POINTER) {
        *static_cast<sqlite3_file**>(arg) = file; // our own object: the key goes here
        return SQLITE_OK;
    }
    return f->real->pMethods->xFileControl(f->real, op, arg);
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    CipherFile* f = asCipher(file);
    new (&f->key) QByteArray();
    // The inner file sits in the bytes right after this struct, inside the block sized by
    // szOsFile.
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(CipherFile));
    f->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    f->pageSize = 0;
    // Left null until the inner open succeeds, so SQLite does not call xClose after a failed open;
    // that path destroys the key itself.
    f->base.pMethods = nullptr;
    const int rc = defaultVfs->xOpen(defaultVfs, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        f->key.~QByteArray();
        return rc;
    }
    f->base.pMethods = &cipherMethods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) { return defaultVfs->xDelete(defaultVfs, name, syncDir); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return defaultVfs->xAccess(defaultVfs, name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return defaultVfs->xFullPathname(defaultVfs, name, n, out); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return defaultVfs->xRandomness(defaultVfs, n, out); }
int xSleep(sqlite3_vfs*, int us) { return defaultVfs->xSleep(defaultVfs, us); }
int xCurrentTime(sqlite3_vfs*, double* out) { return defaultVfs->xCurrentTime(defaultVfs, out); }
int xGetLastError(sqlite3_vfs*, int n, char* out) { return defaultVfs->xGetLastError ? defaultVfs->xGetLastError(defaultVfs, n, out) : 0; }

} // namespace

const char* vfsName()
{
    // A function-local static: the lambda runs once, on the first call, and its result is kept
    // even when registration failed.
    static const bool registered = [] {
        defaultVfs = sqlite3_vfs_find(nullptr);
        if (!defaultVfs)
            return false;
        cipherMethods = {};
        cipherMethods.iVersion = 1;
        cipherMethods.xClose = xClose;
        cipherMethods.xRead = xRead;
        cipherMethods.xWrite = xWrite;
        cipherMethods.xTruncate = xTruncate;
        cipherMethods.xSync = xSync;
        cipherMethods.xFileSize = xFileSize;
        cipherMethods.xLock = xLock;
        cipherMethods.xUnlock = xUnlock;
        cipherMethods.xCheckReservedLock = xCheckReservedLock;
        cipherMethods.xFileControl = xFileControl;
        cipherMethods.xSectorSize = xSectorSize;
        cipherMethods.xDeviceCharacteristics = xDeviceCharacteristics;
        cipherVfs = {};
        cipherVfs.iVersion = 1;
        // Room for the wrapper struct plus the default VFS's own file object.
        cipherVfs.szOsFile = static_cast<int>(sizeof(CipherFile)) + defaultVfs->szOsFile;
        cipherVfs.mxPathname = defaultVfs->mxPathname;
        cipherVfs.zName = "lenmoss-cipher";
        cipherVfs.xOpen = xOpen;
        cipherVfs.xDelete = xDelete;
        cipherVfs.xAccess = xAccess;
        cipherVfs.xFullPathname = xFullPathname;
        cipherVfs.xDlOpen = nullptr;
        cipherVfs.xRandomness = xRandomness;
        cipherVfs.xSleep = xSleep;
        cipherVfs.xCurrentTime = xCurrentTime;
        cipherVfs.xGetLastError = xGetLastError;
        // Registered without becoming the default VFS, so a connection must name it when it opens.
        return sqlite3_vfs_register(&cipherVfs, 0) == SQLITE_OK;
    }();
    return registered ? "lenmoss-cipher" : nullptr;
}

bool setKey(sqlite3* db, const QByteArray& passphrase)
{
    sqlite3_file* file = nullptr;
    // Only a file whose methods table is this VFS's is a CipherFile; a connection opened through
    // another VFS gets false.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || file->pMethods != &cipherMethods)
        return false;
    CipherFile* f = asCipher(file);
    // An empty key puts reads and writes back to plain pass-through. The page size is cleared so
    // that the next read learns it under the new key.
    f->key = passphrase.isEmpty() ? QByteArray() : deriveKey(passphrase);
    f->pageSize = 0;
    return true;
}

bool encryptFile(const QString& plainPath, const QString& encryptedPath, const QByteArray& passphrase)
{
    QFile plain(plainPath);
    if (!plain.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = plain.readAll();
    // 100 bytes is the SQLite header's size, and the 16-byte comparison includes the string's
    // terminating zero.
    if (bytes.size() < 100 || !bytes.startsWith(QByteArray("SQLite format 3", 16)))
        return false;
    const int field = static_cast<unsigned char>(bytes[16]) << 8 | static_cast<unsigned char>(bytes[17]);
    const int pageSize = field == 1 ? 65536 : field;
    if (pageSize < 512 || bytes.size() % pageSize != 0)
        return false;
    const QByteArray key = deriveKey(passphrase);
    for (qsizetype at = 0; at < bytes.size(); at += pageSize) {
        if (!cryptPage(key, static_cast<uint32_t>(at / pageSize + 1),
                       reinterpret_cast<unsigned char*>(bytes.data() + at), pageSize, true))
            return false;
    }
    // QSaveFile replaces the target only on commit, so a failure leaves any existing file
    // untouched.
    QSaveFile out(encryptedPath);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

} // namespace pagecipher
