#include "openedrecording.h"

#include "sampleconverter.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

OpenedRecording failure(const mediaerrors::Reason& reason, const QString& detail = QString())
{
    OpenedRecording none;
    none.problem = reason;
    none.detail = detail;
    return none;
}

// Why a stream that was found cannot be played, in the learner's words.
mediaerrors::Reason streamProblem(const AVStream* stream)
{
    const bool video = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    const QString codec = QString::fromLatin1(avcodec_get_name(stream->codecpar->codec_id));
    using mediaerrors::Kind;
    if (!avcodec_find_decoder(stream->codecpar->codec_id)) {
        return {Kind::NoDecoder, video ? QCoreApplication::translate("Media", "its picture is in a format Lenmoss cannot decode (%1).").arg(codec)
                                       : QCoreApplication::translate("Media", "its sound is in a format Lenmoss cannot decode (%1).").arg(codec)};
    }
    const AVCodecParameters* parameters = stream->codecpar;
    if (!video && !av::SampleConverter::isPlausible(parameters->sample_rate, 1))
        return {Kind::Damaged,
                QCoreApplication::translate("Media", "its sound has a sample rate of %1 Hz, which no recording has.").arg(parameters->sample_rate)};
    if (!video && !av::SampleConverter::isPlausible(parameters->sample_rate, std::max(1, parameters->ch_layout.nb_channels)))
        return {Kind::Damaged,
                QCoreApplication::translate("Media", "its sound has %1 channels, which no recording has.").arg(parameters->ch_layout.nb_channels)};
    return {Kind::Damaged, video ? QCoreApplication::translate("Media", "its picture (%1) is damaged or incomplete.").arg(codec)
                                 : QCoreApplication::translate("Media", "its sound (%1) is damaged or incomplete.").arg(codec)};
}

// The stream's decoder, opened; none when it cannot be.
av::CodecContextPtr openDecoder(const AVStream* stream)
{
    av::CodecContextPtr codec(avcodec_alloc_context3(nullptr));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0)
        return {};
    codec->pkt_timebase = stream->time_base;
    const bool video = codec->codec_type == AVMEDIA_TYPE_VIDEO;
    // A picture of unknown size cannot be shown (a file cut short before
    // its first picture): such a stream is left out like one that cannot
    // be decoded.
    if (video && (codec->width <= 0 || codec->height <= 0))
        return {};
    const AVCodec* decoder = avcodec_find_decoder(codec->codec_id);
    if (video)
        codec->thread_count = 0; // as many decoding threads as the machine has cores
    if (!decoder || avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return {};
    // A sound at 1 Hz (a damaged or crafted header) would play as silence
    // for days: it is refused like a sound that cannot be decoded.
    if (!video && !av::SampleConverter::isPlausible(codec->sample_rate, std::max(1, codec->ch_layout.nb_channels)))
        return {};
    return codec;
}

} // namespace

OpenedRecording openRecording(const QString& path, const QByteArray& url, const AVIOInterruptCB& interrupt)
{
    using mediaerrors::Kind;
    // Pipes and devices would block or never end; only plain files are media.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return failure({Kind::NotMedia, QCoreApplication::translate("Media", "it is a folder or a device, not a file.")});

    AVFormatContext* opening = avformat_alloc_context();
    if (!opening)
        return failure({Kind::OutOfMemory, mediaerrors::outOfMemory()});
    opening->interrupt_callback = interrupt;
    const int result = avformat_open_input(&opening, url.constData(), nullptr, nullptr);
    if (result < 0) // the context is freed by the failed call
        return failure(mediaerrors::openReason(result, path), mediaerrors::libraryReason(result));
    av::FormatContextPtr format(opening);
    const int found = avformat_find_stream_info(format.get(), nullptr);
    if (found < 0)
        return failure({Kind::Damaged, QCoreApplication::translate("Media", "it is damaged or incomplete: its sound and picture could not be found.")},
                       mediaerrors::libraryReason(found));

    int videoIndex = -1;
    int audioIndex = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        // Cover art of a music file is a one-picture "video" stream: the file
        // still plays as audio.
        if (type == AVMEDIA_TYPE_VIDEO && videoIndex < 0 && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            videoIndex = static_cast<int>(i);
        else if (type == AVMEDIA_TYPE_AUDIO && audioIndex < 0)
            audioIndex = static_cast<int>(i);
    }
    if (videoIndex < 0 && audioIndex < 0)
        return failure({Kind::NotMedia, QCoreApplication::translate("Media", "it holds no sound and no picture.")});

    OpenedRecording opened;
    if (audioIndex >= 0 && (opened.audio = openDecoder(format->streams[audioIndex])))
        opened.audioIndex = audioIndex;
    if (videoIndex >= 0 && (opened.video = openDecoder(format->streams[videoIndex])))
        opened.videoIndex = videoIndex;
    if (opened.audioIndex < 0 && opened.videoIndex < 0)
        return failure(streamProblem(format->streams[audioIndex >= 0 ? audioIndex : videoIndex]));
    // A picture without a usable decoder: the sound plays alone.
    if (videoIndex >= 0 && opened.videoIndex < 0)
        opened.pictureLeftOut = streamProblem(format->streams[videoIndex]).text;
    opened.format = std::move(format);
    return opened;
}
