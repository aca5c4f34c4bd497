/*
 * Turns a text file's bytes into UTF-8 without NULs. unicodeEncoding() names a Unicode encoding by
 * byte order mark or, without one, by the NUL pattern utf16WithoutMark() finds. plainText()
 * decodes such a text whole; anything else it reads line by line, keeping valid UTF-8 lines and
 * reading the rest as Windows-1252.
 */
#include "textfile.h"

#include <QStringDecoder>

#include <algorithm>

namespace storage {
namespace {

// UTF-16 written without a byte order mark: in a text's first kilobytes
// (numbers, spaces, mostly one script) the NULs stand on one side of the
// pairs only.
std::optional<QStringConverter::Encoding> utf16WithoutMark(const QByteArray& bytes)
{
    // At most 2048 pairs from the first 4 KB; an odd last byte is not counted.
    const qsizetype pairs = std::min<qsizetype>(bytes.size(), 4096) / 2;
    qsizetype evenNuls = 0;
    qsizetype oddNuls = 0;
    for (qsizetype i = 0; i < pairs; ++i) {
        evenNuls += bytes[2 * i] == '\0';
        oddNuls += bytes[2 * i + 1] == '\0';
    }
    // Under 16 bytes the counts say too little.
    if (pairs < 8)
        return std::nullopt;
    // Little-endian Latin text has its NUL in each pair's second byte: of 100 pairs, 30 or more
    // odd NULs and fewer than 5 even ones mean UTF-16LE.
    if (oddNuls * 10 >= pairs * 3 && evenNuls * 20 < pairs)
        return QStringConverter::Utf16LE;
    if (evenNuls * 10 >= pairs * 3 && oddNuls * 20 < pairs)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

} // namespace

std::optional<QStringConverter::Encoding> unicodeEncoding(const QByteArray& bytes)
{
    auto encoding = QStringConverter::encodingForData(bytes);
    if (!encoding)
        encoding = utf16WithoutMark(bytes);
    return encoding;
}

QByteArray plainText(const QByteArray& bytes, bool* lossy)
{
    *lossy = false;
    // Windows-1252's 0x80-0x9F; its five undefined bytes stand for the
    // control characters of the same number, as browsers read them.
    static const char16_t windows1252[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    const auto fromWindows1252 = [](QByteArrayView line) {
        QString text;
        text.reserve(line.size());
        for (const char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            // Bytes outside 0x80-0x9F keep their Latin-1 value, which is their Unicode value.
            text += byte >= 0x80 && byte < 0xA0 ? QChar(windows1252[byte - 0x80]) : QChar(char16_t(byte));
        }
        return text;
    };
    const auto encoding = unicodeEncoding(bytes);
    // A text marked as UTF-8 goes the line-by-line way too, which drops the mark.
    if (encoding && *encoding != QStringConverter::Utf8) {
        QStringDecoder decode(*encoding);
        QString text = decode(bytes);
        *lossy = decode.hasError();
        text.remove(QChar(u'\0'));
        return text.toUtf8();
    }
    QByteArray clean;
    clean.reserve(bytes.size());
    qsizetype from = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (from < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', from);
        // Each line keeps its newline, so the lines joined give the text back.
        end = end < 0 ? bytes.size() : end + 1;
        QByteArray line = bytes.mid(from, end - from);
        from = end;
        if (line.contains('\0')) {
            line.replace('\0', QByteArray());
            *lossy = true;
        }
        // A new decoder for each line: one line's bad bytes do not change how the next is read.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(line);
        if (utf8.hasError()) {
            clean += fromWindows1252(line).toUtf8();
            *lossy = true;
        } else {
            clean += line;
        }
    }
    return clean;
}

} // namespace storage
