#include "mediaerrors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <cerrno>

namespace mediaerrors {

namespace {

QString tr(const char* text)
{
    // The context lupdate gives these texts: this namespace.
    return QCoreApplication::translate("mediaerrors", text);
}

// The file as the learner knows it: its name, or the whole path where
// the name says nothing.
QString shownName(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    return name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ? fileName : name;
}

QString withDetail(QString message, const QString& detail)
{
    if (!detail.isEmpty())
        message += QLatin1Char('\n') + tr("Details: %1").arg(detail);
    return message;
}

} // namespace

QString cannotOpen(const QString& fileName, const QString& reason, const QString& detail)
{
    return withDetail(tr("Lenmoss could not play \u201c%1\u201d.\n\nThis file could not be opened: %2")
                          .arg(shownName(fileName), reason),
                      detail);
}

QString cannotRead(const QString& fileName, const QString& detail)
{
    return withDetail(tr("Lenmoss stopped playing \u201c%1\u201d.\n\nThe file could not be read any further: it may be "
                         "damaged, or it lies on a drive or network folder that went away. Press play to "
                         "try again from where it stopped.")
                          .arg(shownName(fileName)),
                      detail);
}

QString outOfMemory()
{
    return tr("there was not enough memory. Close other programs and try again.");
}

QString libraryReason(int result)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(result, text, sizeof text);
    return QString::fromUtf8(text);
}

QString looksLike(const QByteArray& head)
{
    if (head.isEmpty())
        return {};
    const auto startsWith = [&head](const char* magic) { return head.startsWith(QByteArray(magic)); };
    if (startsWith("\x89PNG") || startsWith("\xFF\xD8\xFF") || startsWith("GIF8") || startsWith("BM"))
        return tr("a picture");
    if (startsWith("%PDF"))
        return tr("a PDF document");
    if (startsWith("PK\x03\x04"))
        return tr("a zip archive or an office document");
    // Text: no control characters other than line ends and tabs, and valid
    // UTF-8 (an 8-bit text is no media either).
    int controls = 0;
    for (const char c : head) {
        const auto u = static_cast<unsigned char>(c);
        controls += u < 0x20 && u != '\n' && u != '\r' && u != '\t';
    }
    return controls == 0 ? tr("text") : QString();
}

Reason openReason(int result, const QString& path)
{
    const QFileInfo info(path);
    if (result == AVERROR(ENOENT) || !info.exists())
        return {Kind::NotFound,
                tr("it does not exist. It may have been moved or deleted, or lie on a drive that is not connected.")};
    if (result == AVERROR(EACCES) || !info.isReadable())
        return {Kind::NoAccess, tr("you have no permission to read it.")};
    if (info.size() == 0)
        return {Kind::Damaged, tr("it is empty.")};
    if (result == AVERROR(ENOMEM))
        return {Kind::OutOfMemory, outOfMemory()};
    if (result == AVERROR(EIO))
        return {Kind::ReadFailed, tr("it could not be read. It may be damaged, or lie on a drive that went away.")};
    QFile file(path);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
    const QString kind = looksLike(head.left(512));
    if (!kind.isEmpty())
        return {Kind::NotMedia, tr("it is not a video or audio file Lenmoss can play (it looks like %1).").arg(kind)};
    // A format the library knows by its first bytes is a media file it could
    // not read on: damaged or incomplete; so is a music file's tag with
    // nothing after it. Nothing known: no media at all.
    QByteArray probed = head;
    probed.append(QByteArray(AVPROBE_PADDING_SIZE, '\0'));
    AVProbeData probe{};
    probe.buf = reinterpret_cast<unsigned char*>(probed.data());
    probe.buf_size = static_cast<int>(head.size());
    probe.filename = "";
    int score = 0;
    const bool known = head.startsWith("ID3")
                       || (!head.isEmpty() && av_probe_input_format2(&probe, 1, &score) != nullptr
                           && score > AVPROBE_SCORE_RETRY);
    return {known ? Kind::Damaged : Kind::NotMedia,
            tr("it is not a video or audio file Lenmoss can play, or it is damaged or incomplete.")};
}

} // namespace mediaerrors
