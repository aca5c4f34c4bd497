#include "mediaerrors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

extern "C" {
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

QString openReason(int result, const QString& path)
{
    const QFileInfo info(path);
    if (result == AVERROR(ENOENT) || !info.exists())
        return tr("it does not exist. It may have been moved or deleted, or lie on a drive that is not connected.");
    if (result == AVERROR(EACCES) || !info.isReadable())
        return tr("you have no permission to read it.");
    if (info.size() == 0)
        return tr("it is empty.");
    if (result == AVERROR(ENOMEM))
        return outOfMemory();
    if (result == AVERROR(EIO))
        return tr("it could not be read. It may be damaged, or lie on a drive that went away.");
    QFile file(path);
    const QString kind = file.open(QIODevice::ReadOnly) ? looksLike(file.read(512)) : QString();
    if (!kind.isEmpty())
        return tr("it is not a video or audio file Lenmoss can play (it looks like %1).").arg(kind);
    return tr("it is not a video or audio file Lenmoss can play, or it is damaged or incomplete.");
}

} // namespace mediaerrors
