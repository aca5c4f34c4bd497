/*
 * Opens a recording's best sound stream for decoding and marks every other stream to be dropped by
 * the demuxer, reporting each failure as a translated message for the learner; it also builds the
 * cache path for results found in a recording, from a hash of its absolute path, size and
 * modification time.
 */
#include "soundinput.h"

#include "sampleconverter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace av {

bool openSound(const QString& path, SoundInput* input, QString* error)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("av", text); };
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
        *error = tr("The recording cannot be opened.");
        return false;
    }
    // From here the format context stays in `input`, even when a later step fails.
    input->format.reset(raw);
    if (avformat_find_stream_info(input->format.get(), nullptr) < 0) {
        *error = tr("The recording cannot be read.");
        return false;
    }
    const AVCodec* decoder = nullptr;
    // The chosen decoder comes back through `decoder`; a negative index means no sound stream was
    // found.
    input->index = av_find_best_stream(input->format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (input->index < 0 || !decoder) {
        *error = tr("The recording has no sound.");
        return false;
    }
    input->stream = input->format->streams[input->index];
    input->codec.reset(avcodec_alloc_context3(decoder));
    if (!input->codec || avcodec_parameters_to_context(input->codec.get(), input->stream->codecpar) < 0
        || avcodec_open2(input->codec.get(), decoder, nullptr) < 0
        || !SampleConverter::isPlausible(input->codec->sample_rate, std::max(1, input->codec->ch_layout.nb_channels))) {
        *error = tr("The recording's sound cannot be decoded.");
        return false;
    }
    // Discarding every other stream lets the demuxer drop their packets before they reach the
    // reader.
    for (unsigned i = 0; i < input->format->nb_streams; ++i) {
        if (static_cast<int>(i) != input->index)
            input->format->streams[i]->discard = AVDISCARD_ALL;
    }
    return true;
}

QString cacheFileFor(const QString& mediaPath, const QString& kind)
{
    const QFileInfo info(mediaPath);
    // Any change of the size or the modification time gives another name, so a result found before
    // the change is not found under it.
    const QByteArray key = QFile::encodeName(info.absoluteFilePath()) + '\n' + QByteArray::number(info.size()) + '\n'
                           + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
    // The hex digest is 64 characters; only the path is built here, no folder is made.
    const QString name = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex());
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1Char('/') + kind + QLatin1Char('/')
           + name;
}

} // namespace av
