#include "media.h"

#include "audiodecodethread.h"
#include "audiooutput.h"
#include "mediaerrors.h"
#include "medialog.h"
#include "demuxer.h"
#include "sampleconverter.h"
#include "videodecodethread.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTimer>

extern "C" {
#include <libavutil/time.h>
}

#include <mutex>

Q_LOGGING_CATEGORY(lcMedia, "lenmoss.media")

Media::Media(QObject* parent, bool powerOfTwoSizes, int flags, int format, int width, int height)
    : QObject(parent)
    , scaleFlags(flags)
    , pictureWidth(width)
    , pictureHeight(height)
    , pixelFormat(format)
    , powerOfTwo(powerOfTwoSizes)
{
    static std::once_flag quietLibraries;
    std::call_once(quietLibraries, [] { av_log_set_level(AV_LOG_QUIET); });

    const auto logLine = [this](const QString& line) { appendLog(line); };
    demuxer = new Demuxer(segment, seeks, pictureQueue, logLine, this);
    videoThread = new VideoDecodeThread(segment, seeks, pictureQueue, demuxer->videoPackets(), logLine,
                                        [this] { loopBack(); }, this);
    AudioDecodeThread::Events soundEvents;
    soundEvents.roundEnded = [this](bool canReplay) { return roundEnded(canReplay); };
    soundEvents.replayLeft = [this](int64_t at) { replayLeft(at); };
    audioThread = new AudioDecodeThread(segment, seeks, demuxer->audioPackets(), soundClock, logLine,
                                        std::move(soundEvents), this);
    for (QThread* thread : {static_cast<QThread*>(demuxer), static_cast<QThread*>(videoThread),
                            static_cast<QThread*>(audioThread)})
        connect(thread, &QThread::finished, this, &Media::thread_terminated);

    refreshTimer = new QTimer(this);
    refreshTimer->setSingleShot(true);
    refreshTimer->setTimerType(Qt::PreciseTimer); // pictures are timed to the millisecond
    connect(refreshTimer, &QTimer::timeout, this, &Media::video_refresh_timer);

    resetClocks();
}

Media::~Media()
{
    segment.stopped = true;
    segment.abortReads = true;
    demuxer->wait();
    demuxer->flushQueues();
    pictureQueue.wakeAll();
    videoThread->wait();
    audioThread->wait();

    closeFile();

    delete demuxer;
    delete videoThread;
    delete audioThread;
    delete refreshTimer;

    QObject::disconnect(this, nullptr, nullptr, nullptr);

    pictureQueue.release();
}

QString Media::localPath() const
{
    QString path = fileName;
    // A name given percent-encoded is decoded only when the name as given
    // does not exist: a file may well be called "100%41.mp3".
    if (!QFileInfo::exists(path)) {
        const QString decoded =
            QFile::decodeName(QByteArray::fromPercentEncoding(QFile::encodeName(path)));
        if (decoded != path && QFileInfo::exists(decoded))
            path = decoded;
    }
    return path;
}

QByteArray Media::localFileName() const
{
#ifdef Q_OS_WIN
    const QByteArray local = localPath().toUtf8(); // FFmpeg takes UTF-8 names on Windows
#else
    const QByteArray local = QFile::encodeName(localPath());
#endif
    // Always through the file protocol: a name such as "concat:a|b" or
    // "http:x" must not reach another protocol.
    return QByteArrayLiteral("file:") + local;
}

int Media::interruptCallback(void* opaque)
{
    // Asked by FFmpeg during every blocking read: a stop must not wait for
    // a file on a stalled network share.
    return static_cast<const Media*>(opaque)->segment.abortReads.load() ? 1 : 0;
}

mediaerrors::Reason Media::streamProblem(int index) const
{
    const AVStream* stream = formatContext()->streams[index];
    const bool video = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    const QString codec = QString::fromLatin1(avcodec_get_name(stream->codecpar->codec_id));
    using mediaerrors::Kind;
    if (!avcodec_find_decoder(stream->codecpar->codec_id)) {
        return {Kind::NoDecoder, video ? tr("its picture is in a format Lenmoss cannot decode (%1).").arg(codec)
                                       : tr("its sound is in a format Lenmoss cannot decode (%1).").arg(codec)};
    }
    const AVCodecParameters* parameters = stream->codecpar;
    if (!video && !av::SampleConverter::isPlausible(parameters->sample_rate, 1))
        return {Kind::Damaged,
                tr("its sound has a sample rate of %1 Hz, which no recording has.").arg(parameters->sample_rate)};
    if (!video && !av::SampleConverter::isPlausible(parameters->sample_rate, std::max(1, parameters->ch_layout.nb_channels)))
        return {Kind::Damaged,
                tr("its sound has %1 channels, which no recording has.").arg(parameters->ch_layout.nb_channels)};
    return {Kind::Damaged, video ? tr("its picture (%1) is damaged or incomplete.").arg(codec)
                                 : tr("its sound (%1) is damaged or incomplete.").arg(codec)};
}

bool Media::open(const QString& file, int64_t markInArg, int64_t markOutArg)
{
    assertWindowThread();
    fileName = file;
    using mediaerrors::Kind;
    const auto fail = [this](const mediaerrors::Reason& reason, const QString& detail = QString()) {
        qCWarning(lcMedia) << "cannot open" << fileName << reason.text << detail;
        emit error(mediaerrors::cannotOpen(fileName, reason.text, detail), reason.kind);
        return false;
    };

    // Pipes and devices would block or never end; only plain files are media.
    const QFileInfo info(localPath());
    if (info.exists() && !info.isFile())
        return fail({Kind::NotMedia, tr("it is a folder or a device, not a file.")});

    AVFormatContext* opened = avformat_alloc_context();
    if (!opened)
        return fail({Kind::OutOfMemory, mediaerrors::outOfMemory()});
    opened->interrupt_callback = {&Media::interruptCallback, this};
    const int result = avformat_open_input(&opened, localFileName().constData(), nullptr, nullptr);
    if (result < 0) // the context is freed by the failed call
        return fail(mediaerrors::openReason(result, localPath()), mediaerrors::libraryReason(result));
    av::FormatContextPtr context(opened);
    const int found = avformat_find_stream_info(context.get(), nullptr);
    if (found < 0) {
        return fail({Kind::Damaged, tr("it is damaged or incomplete: its sound and picture could not be found.")},
                    mediaerrors::libraryReason(found));
    }

    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        // Cover art of a music file is a one-picture "video" stream: the file
        // still plays as audio.
        if (type == AVMEDIA_TYPE_VIDEO && scannedVideoIndex < 0
            && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            scannedVideoIndex = static_cast<int>(i);
        else if (type == AVMEDIA_TYPE_AUDIO && scannedAudioIndex < 0)
            scannedAudioIndex = static_cast<int>(i);
    }
    if (scannedVideoIndex < 0 && scannedAudioIndex < 0)
        return fail({Kind::NotMedia, tr("it holds no sound and no picture.")});
    auto makeCodec = [&context](int index) {
        av::CodecContextPtr codec;
        if (index < 0)
            return codec;
        codec.reset(avcodec_alloc_context3(nullptr));
        const AVStream* stream = context->streams[index];
        if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0)
            return av::CodecContextPtr();
        codec->pkt_timebase = stream->time_base;
        return codec;
    };
    videoCodec = makeCodec(scannedVideoIndex);
    audioCodec = makeCodec(scannedAudioIndex);
    // A picture of unknown size cannot be shown (a file cut short before
    // its first picture): such a stream is left out like one that cannot
    // be decoded.
    if (videoCodec && (videoCodec->width <= 0 || videoCodec->height <= 0))
        videoCodec.reset();

    demuxer->setContext(std::move(context));
    if (scannedAudioIndex >= 0)
        openStreamComponent(scannedAudioIndex);
    if (scannedVideoIndex >= 0)
        openStreamComponent(scannedVideoIndex);

    if (mainStreamIndex < 0 && audioStreamIndex < 0) {
        const mediaerrors::Reason reason = streamProblem(scannedAudioIndex >= 0 ? scannedAudioIndex : scannedVideoIndex);
        closeFile();
        return fail(reason);
    }
    // A video stream without a usable decoder: play the sound alone.
    if (mainStreamIndex != scannedVideoIndex) {
        if (scannedVideoIndex >= 0)
            qCWarning(lcMedia) << fileName << "plays without its picture:" << streamProblem(scannedVideoIndex).text;
        videoCodec.reset();
    }
    if (audioStreamIndex < 0)
        audioCodec.reset();

    if (audioStreamIndex >= 0)
        audioStream = formatContext()->streams[audioStreamIndex];
    if (mainStreamIndex >= 0)
        mainStream = formatContext()->streams[mainStreamIndex];

    av::SwsContextPtr scaler;
    if (videoCodec) {
        if (pictureWidth == 0 || pictureHeight == 0) {
            pictureWidth = videoCodec->width;
            pictureHeight = videoCodec->height;
        }
        if (powerOfTwo) {
            pictureWidth = nearestPowerOfTwo(pictureWidth);
            pictureHeight = nearestPowerOfTwo(pictureHeight);
        }
        if (!pictureQueue.allocate(pictureWidth, pictureHeight, pixelFormat)) {
            closeFile();
            return fail({Kind::OutOfMemory, tr("there was not enough memory for its pictures.")});
        }
        // The conversion is made again for each picture from the format the
        // decoder really gives; a format still unknown here (a damaged
        // header) gets no converter now, since libswscale aborts on it.
        if (videoCodec->pix_fmt != AV_PIX_FMT_NONE) {
            scaler.reset(sws_getContext(videoCodec->width, videoCodec->height, videoCodec->pix_fmt,
                                        pictureWidth, pictureHeight, static_cast<AVPixelFormat>(pixelFormat),
                                        scaleFlags, nullptr, nullptr, nullptr));
            if (!scaler) {
                closeFile();
                return fail({Kind::NoDecoder, tr("its pictures cannot be converted for display.")});
            }
        }
    }
    // From here on the stages own what they work with.
    demuxer->setStreams(mainStreamIndex, audioStreamIndex, videoCodec != nullptr);
    videoThread->setDecoder(std::move(videoCodec), std::move(scaler), mainStream, scaleFlags,
                            audioStreamIndex >= 0);
    audioThread->setDecoder(std::move(audioCodec), audioStream, mainStream->time_base);

    const int64_t start = startPosition();
    const int64_t end = endPosition();
    const int64_t in = markInArg == 0 ? start : std::clamp(markInArg, start, end);
    storeMarks(in, markOutArg == 0 ? end : std::clamp(markOutArg, in, end));

    segment.paused = false;
    emit running(!segment.stopped);
    return true;
}

int Media::openStreamComponent(int index)
{
    if (!isOpen() || index < 0 || index >= static_cast<int>(formatContext()->nb_streams))
        return -1;
    AVCodecContext* codec = index == scannedVideoIndex ? videoCodec.get()
                          : index == scannedAudioIndex ? audioCodec.get()
                                                       : nullptr;
    if (!codec)
        return -1;
    const AVCodec* decoder = avcodec_find_decoder(codec->codec_id);
    if (codec->codec_type == AVMEDIA_TYPE_VIDEO)
        codec->thread_count = 0; // as many decoding threads as the machine has cores
    if (!decoder || avcodec_open2(codec, decoder, nullptr) < 0)
        return -1;
    // A sound at 1 Hz (a damaged or crafted header) would play as silence
    // for days: it is refused like a sound that cannot be decoded.
    if (codec->codec_type == AVMEDIA_TYPE_AUDIO
        && !av::SampleConverter::isPlausible(codec->sample_rate, std::max(1, codec->ch_layout.nb_channels)))
        return -1;

    switch (codec->codec_type) {
    case AVMEDIA_TYPE_AUDIO:
        audioStreamIndex = index;
        [[fallthrough]]; // the audio stream is the main stream until a video stream opens
    case AVMEDIA_TYPE_VIDEO:
        mainStreamIndex = index;
        mainStream = formatContext()->streams[index];
        pictureSchedule.reset(av_gettime());
        break;
    default:
        break;
    }
    return 0;
}

void Media::closeFile()
{
    videoThread->setDecoder(nullptr, nullptr, nullptr, 0, false);
    audioThread->setDecoder(nullptr, nullptr, AVRational{1, 1});
    videoCodec.reset();
    audioCodec.reset();
    demuxer->setContext(nullptr);
}

AVFormatContext* Media::formatContext() const
{
    return demuxer->context();
}

bool Media::hasPictures() const
{
    return videoThread->codec() != nullptr;
}

AVStream* Media::positionStream() const
{
    return hasPictures() ? mainStream : audioStream;
}

int64_t Media::startPosition() const
{
    return microsecondsFromStreamUnits(startUnits());
}

int64_t Media::duration() const
{
    return microsecondsFromStreamUnits(durationUnits());
}

int64_t Media::endPosition() const
{
    return microsecondsFromStreamUnits(endUnits());
}

int64_t Media::startUnits() const
{
    const AVStream* stream = positionStream();
    if (!stream || stream->start_time == AV_NOPTS_VALUE)
        return 0;
    return stream->start_time;
}

int64_t Media::durationUnits() const
{
    const AVStream* stream = positionStream();
    if (!stream || !isOpen())
        return 0;
    if (stream->duration != AV_NOPTS_VALUE)
        return stream->duration;
    if (formatContext()->duration == AV_NOPTS_VALUE || stream->time_base.num == 0)
        return 0;
    const double seconds = static_cast<double>(formatContext()->duration) / AV_TIME_BASE;
    return static_cast<int64_t>(seconds * stream->time_base.den / stream->time_base.num);
}

int Media::audioSampleRate()
{
    const AVCodecContext* codec = audioThread->codec();
    return codec ? codec->sample_rate : 0;
}

int Media::audioChannels()
{
    const AVCodecContext* codec = audioThread->codec();
    return codec ? codec->ch_layout.nb_channels : 0;
}

VideoPicture* Media::picture(int id)
{
    return pictureQueue.slot(id);
}

int Media::nearestPowerOfTwo(int n)
{
    if (n <= 1)
        return 1;
    int high = 0;
    while ((n >> (high + 1)) != 0)
        ++high;
    if (high >= 30)
        return 1 << 30;
    const bool roundUp = (n >> (high - 1)) & 1;
    return 1 << (roundUp ? high + 1 : high);
}

void Media::resetClocks()
{
    audioThread->resetClock();
    pictureQueue.reset();
    pictureSchedule.reset(av_gettime());
    shownFileSeconds = 0.0;
    seeks.clear();
}

void Media::appendLog(const QString& line)
{
    QMutexLocker locker(&logMutex);
    log += line;
}

QString Media::logText() const
{
    QMutexLocker locker(&logMutex);
    return log;
}
