/*
 * Builds and drives one playback engine: the constructor makes the demuxer and the video and audio
 * decode threads over the shared segment, seek request and picture queue, and wires their log
 * lines and end events back into this object. open() opens the recording, prepares the picture
 * slots and the scaler, hands the format context and the decoders to the stages, and only then
 * stores the marks. Positions come from the position stream's start time and duration and are
 * turned into microseconds. The destructor raises the stop flags, waits for the threads, and frees
 * the stages only after they have finished.
 */
#include "media.h"

#include "audiodecodethread.h"
#include "audiooutput.h"
#include "mediaerrors.h"
#include "openedrecording.h"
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

Media::Media(QObject* parent, bool powerOfTwoSizes)
    : QObject(parent)
    // Pictures scaled to a power of two are smoothed (they are drawn at
    // another size); others are copied as they are, the display scales.
    , scaleFlags(powerOfTwoSizes ? SWS_FAST_BILINEAR : SWS_POINT)
    , pixelFormat(AV_PIX_FMT_RGB24)
    , powerOfTwo(powerOfTwoSizes)
{
    // The FFmpeg log level is global, so it is set once per process even when several Media
    // objects exist.
    static std::once_flag quietLibraries;
    std::call_once(quietLibraries, [] { av_log_set_level(AV_LOG_QUIET); });

    // The stages call these callbacks from their own threads; appendLog takes logMutex.
    const auto logLine = [this](const QString& line) { appendLog(line); };
    // The demuxer is made first, since both decode threads are given references to its packet
    // queues.
    demuxer = new Demuxer(segment, seeks, pictureQueue, logLine, this);
    videoThread = new VideoDecodeThread(segment, seeks, pictureQueue, demuxer->videoPackets(), logLine,
                                        [this](int learnerSeen) { loopBack(learnerSeen); }, this);
    AudioDecodeThread::Events soundEvents;
    soundEvents.roundEnded = [this](bool canReplay, int learnerSeen) { return roundEnded(canReplay, learnerSeen); };
    soundEvents.replayLeft = [this](int64_t at) { replayLeft(at); };
    audioThread = new AudioDecodeThread(segment, seeks, demuxer->audioPackets(), soundClock, logLine,
                                        std::move(soundEvents), this);
    // Each of the three threads' finished signal reaches thread_terminated on this object's
    // thread.
    for (QThread* thread : {static_cast<QThread*>(demuxer), static_cast<QThread*>(videoThread),
                            static_cast<QThread*>(audioThread)})
        connect(thread, &QThread::finished, this, &Media::thread_terminated);

    refreshTimer = new QTimer(this);
    refreshTimer->setSingleShot(true);
    refreshTimer->setTimerType(Qt::PreciseTimer); // pictures are timed to the millisecond
    connect(refreshTimer, &QTimer::timeout, this, &Media::video_refresh_timer);

    // This has to run after the audio thread exists, because resetClocks calls into it.
    resetClocks();
}

Media::~Media()
{
    // abortReads makes interruptCallback return 1, so a demuxer blocked in a read returns. Once it
    // has stopped, emptying the packet queues and waking the picture queue lets decoders that are
    // waiting there see the stop and finish.
    segment.stopped = true;
    segment.abortReads = true;
    demuxer->wait();
    demuxer->flushQueues();
    pictureQueue.wakeAll();
    videoThread->wait();
    audioThread->wait();

    // The decoders and the context are handed back only after all three threads have returned from
    // wait().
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
        // For example, "my%20song.mp3" becomes "my song.mp3", but only when that decoded file
        // exists.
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

// A nonzero return makes FFmpeg abandon the blocking call with an error.
int Media::interruptCallback(void* opaque)
{
    // Asked by FFmpeg during every blocking read: a stop must not wait for
    // a file on a stalled network share.
    return static_cast<const Media*>(opaque)->segment.abortReads.load() ? 1 : 0;
}

// Must run on the window's thread. Each failure goes through fail, which logs, emits error with
// the reason's kind and returns false, before the stages have been given anything.
bool Media::open(const QString& file, int64_t markInArg, int64_t markOutArg)
{
    assertWindowThread();
    fileName = file;
    const auto fail = [this](const mediaerrors::Reason& reason, const QString& detail = QString()) {
        qCWarning(lcMedia) << "cannot open" << fileName << reason.text << detail;
        emit error(mediaerrors::cannotOpen(fileName, reason.text, detail), reason.kind);
        return false;
    };
    // The interrupt callback is already in place while the file is opened and probed, so a stop
    // can abort a stalled open as well.
    OpenedRecording opened = openRecording(localPath(), localFileName(), {&Media::interruptCallback, this});
    if (!opened)
        return fail(opened.problem, opened.detail);
    if (!opened.pictureLeftOut.isEmpty())
        qCWarning(lcMedia) << fileName << "plays without its picture:" << opened.pictureLeftOut;

    av::SwsContextPtr scaler;
    if (opened.video) {
        const std::optional<mediaerrors::Reason> problem = preparePictures(*opened.video, &scaler);
        if (problem)
            return fail(*problem);
    }
    audioStreamIndex = opened.audioIndex;
    mainStreamIndex = opened.mainIndex();
    audioStream = audioStreamIndex >= 0 ? opened.format->streams[audioStreamIndex] : nullptr;
    mainStream = opened.format->streams[mainStreamIndex];
    pictureSchedule.reset(av_gettime());
    const bool pictures = opened.video != nullptr;

    // From here on the stages own what they work with.
    demuxer->setContext(std::move(opened.format));
    demuxer->setStreams(mainStreamIndex, audioStreamIndex, pictures);
    videoThread->setDecoder(std::move(opened.video), std::move(scaler), mainStream, scaleFlags, audioStreamIndex >= 0);
    audioThread->setDecoder(std::move(opened.audio), audioStream, mainStream->time_base);
    audioThread->setTitle(QFileInfo(fileName).fileName());

    // A mark of 0 means the matching end of the recording; other marks are clamped. With start 0
    // and end 60000000, a mark in of 70000000 becomes 60000000, and a mark out below the mark in
    // is raised to it.
    const int64_t start = startPosition();
    const int64_t end = endPosition();
    const int64_t in = markInArg == 0 ? start : std::clamp(markInArg, start, end);
    storeMarks(in, markOutArg == 0 ? end : std::clamp(markOutArg, in, end));

    // Opening does not start playback; running reports whatever the stopped flag already holds.
    segment.paused = false;
    emit running(!segment.stopped);
    return true;
}

std::optional<mediaerrors::Reason> Media::preparePictures(const AVCodecContext& decoder, av::SwsContextPtr* scaler)
{
    // The picture slots at the picture's own size (rounded up where the
    // display takes only powers of two).
    pictureWidth = powerOfTwo ? nearestPowerOfTwo(decoder.width) : decoder.width;
    pictureHeight = powerOfTwo ? nearestPowerOfTwo(decoder.height) : decoder.height;
    if (!pictureQueue.allocate(pictureWidth, pictureHeight, pixelFormat))
        return mediaerrors::Reason{mediaerrors::Kind::OutOfMemory, tr("there was not enough memory for its pictures.")};
    // The conversion is made again for each picture from the format the
    // decoder really gives; a format still unknown here (a damaged
    // header) gets no converter now, since libswscale aborts on it.
    if (decoder.pix_fmt != AV_PIX_FMT_NONE) {
        // The scaler maps the decoder's size and format to the slot size, in RGB24, with the same
        // flags chosen in the constructor.
        scaler->reset(sws_getContext(decoder.width, decoder.height, decoder.pix_fmt, pictureWidth, pictureHeight,
                                     static_cast<AVPixelFormat>(pixelFormat), scaleFlags, nullptr, nullptr, nullptr));
        if (!*scaler)
            return mediaerrors::Reason{mediaerrors::Kind::NoDecoder, tr("its pictures cannot be converted for display.")};
    }
    return std::nullopt;
}

void Media::closeFile()
{
    // The decoders drop their stream pointers before the format context that owns those streams is
    // released.
    videoThread->setDecoder(nullptr, nullptr, nullptr, 0, false);
    audioThread->setDecoder(nullptr, nullptr, AVRational{1, 1});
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
    // A stream with no known start time counts from 0.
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
    // The fallback converts the container's duration, given in AV_TIME_BASE microseconds, into
    // stream units: 90000000 is 90 s, which at a time base of 1/90000 gives 8100000 units. When
    // neither duration is known the result is 0, and a zero numerator is guarded against division.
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

// The highest set bit picks the lower power, and the bit just below it decides whether to round
// up: 720 gives 512, while 768 gives 1024. The cap at 2^30 keeps the shift from overflowing an
// int, and n <= 1 gives 1.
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

// Clears the sound clock, the pictures, the wall-clock schedule, the last shown second and any
// pending seek, so that no stale time or request carries over.
void Media::resetClocks()
{
    audioThread->resetClock();
    pictureQueue.reset();
    pictureSchedule.reset(av_gettime());
    shownFileSeconds = 0.0;
    seeks.clear();
}

// Called from any stage's thread through the callback wired in the constructor.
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
