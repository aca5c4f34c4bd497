/*
 * Plays 16-bit PCM through a PulseAudio threaded main loop. open() keeps a ready stream of the
 * same format; otherwise it tears everything down and connects a new context and playback stream,
 * falling back to the server's default sink when a named sink fails. Public methods take the
 * object's mutex first and then, where they touch the stream, the loop's lock, always in that
 * order. The callbacks only signal the loop so that waiting calls wake and reread states.
 * `written` counts frames handed over and is pulled back on flush; framesPlayed() comes from the
 * stream's clock and is capped at it.
 */
#include "pulseaudiooutput.h"

#include <QMutexLocker>

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace {

// Holds the main loop's lock for a scope.
class LoopLocker
{
public:
    explicit LoopLocker(pa_threaded_mainloop* mainLoop)
        : loop(mainLoop)
    {
        pa_threaded_mainloop_lock(loop);
    }
    ~LoopLocker() { pa_threaded_mainloop_unlock(loop); }
    LoopLocker(const LoopLocker&) = delete;
    LoopLocker& operator=(const LoopLocker&) = delete;

private:
    pa_threaded_mainloop* loop;
};

} // namespace

// Until a stream opens, format() reports the format built for 48000 Hz and 2 channels.
PulseAudioOutput::PulseAudioOutput()
    : currentFormat(pcmFormat(48000, 2))
{
}

PulseAudioOutput::~PulseAudioOutput()
{
    QMutexLocker locker(&mutex);
    closeLocked();
}

// Runs on the loop's thread with the loop's lock held. The signal wakes a
// pa_threaded_mainloop_wait() in connectLocked() or finish(), which then rereads the state.
void PulseAudioOutput::contextStateChanged(pa_context*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<PulseAudioOutput*>(self)->loop, 0);
}

void PulseAudioOutput::streamStateChanged(pa_stream*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<PulseAudioOutput*>(self)->loop, 0);
}

void PulseAudioOutput::operationDone(pa_stream*, int, void* self)
{
    pa_threaded_mainloop_signal(static_cast<PulseAudioOutput*>(self)->loop, 0);
}

bool PulseAudioOutput::open(const QAudioDevice& audioDevice, int sampleRate, int sampleSize, int channels)
{
    QMutexLocker locker(&mutex);
    // A ready stream with the same rate, channel count and 16-bit samples is kept, so opening a
    // recording of the same format does not reconnect.
    if (loop && sampleRate == currentFormat.sampleRate() && channels == currentFormat.channelCount()
        && sampleSize == 16) {
        LoopLocker locked(loop);
        if (streamReady())
            return true;
    }
    // The stream is always signed 16-bit little endian, so other sample sizes fail. Rates and
    // channel counts outside PulseAudio's limits also fail, and because this check comes before
    // closeLocked() the open stream is left as it was.
    if (audioDevice.isNull() || sampleSize != 16 || sampleRate <= 0 || sampleRate > int(PA_RATE_MAX)
        || channels <= 0 || channels > int(PA_CHANNELS_MAX))
        return false;
    closeLocked();
    // The default device is left to the server, which then follows the
    // desktop's choice; a named one is its sink.
    const QByteArray sink = audioDevice.isDefault() ? QByteArray() : audioDevice.id();
    if (connectLocked(sink, sampleRate, channels))
        return true;
    // A failed connect leaves partly made objects behind; they are freed before the retry makes
    // new ones.
    closeLocked();
    if (!sink.isEmpty() && connectLocked(QByteArray(), sampleRate, channels))
        return true;
    closeLocked();
    return false;
}

bool PulseAudioOutput::connectLocked(const QByteArray& sink, int sampleRate, int channels)
{
    // Called with the object's mutex held and everything closed. On failure it returns at once and
    // the caller frees whatever was made.
    loop = pa_threaded_mainloop_new();
    if (!loop)
        return false;
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Lenmoss");
    if (!context)
        return false;
    pa_context_set_state_callback(context, contextStateChanged, this);
    // No server is started for us: without one the program plays silently.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    LoopLocker locked(loop);
    // The lock is taken before the loop's thread starts, so no state callback can signal before
    // this thread waits; the wait releases the lock while blocked.
    if (pa_threaded_mainloop_start(loop) < 0)
        return false;
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY)
            break;
        // A failed or terminated context ends the wait, since no further state change would come.
        if (!PA_CONTEXT_IS_GOOD(state))
            return false;
        pa_threaded_mainloop_wait(loop);
    }

    pa_sample_spec sampleFormat;
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.rate = static_cast<uint32_t>(sampleRate);
    sampleFormat.channels = static_cast<uint8_t>(channels);
    // The mixer shows the recording's name beside the program's.
    pa_proplist* named = pa_proplist_new();
    const QByteArray title = (streamTitle.isEmpty() ? QStringLiteral("Lenmoss") : streamTitle).toUtf8();
    pa_proplist_sets(named, PA_PROP_MEDIA_NAME, title.constData());
    pa_proplist_sets(named, PA_PROP_MEDIA_ICON_NAME, "org.lenmoss.Lenmoss");
    stream = pa_stream_new_with_proplist(context, title.constData(), &sampleFormat, nullptr, named);
    pa_proplist_free(named);
    if (!stream)
        return false;
    pa_stream_set_state_callback(stream, streamStateChanged, this);
    pa_buffer_attr buffer;
    buffer.maxlength = static_cast<uint32_t>(-1);
    // tlength and prebuf are byte counts for the stream's format. Were targetLatencyMs 100,
    // tlength would be 19200 bytes at 48000 Hz stereo, which has 4-byte frames. The fields set to
    // -1 are left to the server.
    buffer.tlength = static_cast<uint32_t>(pa_usec_to_bytes(targetLatencyMs * PA_USEC_PER_MSEC, &sampleFormat));
    buffer.prebuf = static_cast<uint32_t>(pa_usec_to_bytes(startAfterMs * PA_USEC_PER_MSEC, &sampleFormat));
    buffer.minreq = static_cast<uint32_t>(-1);
    buffer.fragsize = static_cast<uint32_t>(-1);
    // ADJUST_LATENCY has the server size its buffering to tlength, and the timing flags let
    // pa_stream_get_time() interpolate between updates, which framesPlayed() uses.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE
                                                      | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream, sink.isEmpty() ? nullptr : sink.constData(), &buffer, flags, nullptr,
                                   nullptr)
        < 0)
        return false;
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY)
            break;
        if (!PA_STREAM_IS_GOOD(state))
            return false;
        pa_threaded_mainloop_wait(loop);
    }
    // Only a ready stream records its format and resets the counters, so both counts start from
    // this stream's beginning.
    currentFormat = pcmFormat(sampleRate, channels);
    written = 0;
    lastPlayed = 0;
    corked = false;
    return true;
}

void PulseAudioOutput::close()
{
    QMutexLocker locker(&mutex);
    closeLocked();
}

void PulseAudioOutput::closeLocked()
{
    // The loop's thread ends first; then nothing else touches the stream.
    if (loop)
        pa_threaded_mainloop_stop(loop);
    if (stream) {
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }
    if (loop) {
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
    }
    // The counters restart, so a later stream is not measured against this one's frames.
    written = 0;
    lastPlayed = 0;
    corked = false;
}

bool PulseAudioOutput::streamReady() const
{
    // Under the loop's lock, or before its thread runs.
    return stream && pa_stream_get_state(stream) == PA_STREAM_READY;
}

// Waits under the loop's lock and returns true only when the operation completed. Operations that
// failed, or were still running when the stream left READY, are cancelled and reported as
// failures.
bool PulseAudioOutput::finish(pa_operation* operation)
{
    if (!operation)
        return false;
    // Every change of the connection wakes the wait too: a lost server
    // cancels the operation rather than leaving it running.
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING && streamReady())
        pa_threaded_mainloop_wait(loop);
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    if (!done)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return done;
}

bool PulseAudioOutput::cork(bool corking)
{
    if (!finish(pa_stream_cork(stream, corking ? 1 : 0, operationDone, this)))
        return false;
    // corked changes only once the server has confirmed, so after a failed cork write() and
    // setCorked() go by the old state.
    corked = corking;
    return true;
}

int PulseAudioOutput::write(char* data, int len)
{
    QMutexLocker locker(&mutex);
    if (!loop || len <= 0)
        return 0;
    LoopLocker locked(loop);
    // While corked, nothing is written and 0 is returned, so no frames are counted.
    if (!streamReady() || corked)
        return 0;
    const size_t writable = pa_stream_writable_size(stream);
    if (writable == static_cast<size_t>(-1))
        return 0;
    const int frameBytes = currentFormat.bytesPerFrame();
    // Rounds down to whole frames: with 4-byte frames, len 1000 and writable 998 give n 996.
    const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(len), writable)) / frameBytes * frameBytes;
    if (n <= 0)
        return 0;
    // Gain is applied only to the n bytes that are sent.
    applyVolume(data, n, currentFormat, leftGain(), rightGain());
    if (pa_stream_write(stream, data, static_cast<size_t>(n), nullptr, 0, PA_SEEK_RELATIVE) < 0)
        return 0;
    // written counts frames, not bytes.
    written += n / frameBytes;
    return n;
}

void PulseAudioOutput::suspend()
{
    setCorked(true);
}

void PulseAudioOutput::resume()
{
    setCorked(false);
}

void PulseAudioOutput::setCorked(bool corking)
{
    QMutexLocker locker(&mutex);
    if (!loop)
        return;
    LoopLocker locked(loop);
    // Nothing is sent when the stream is already in the wanted state.
    if (streamReady() && corked != corking)
        cork(corking);
}

void PulseAudioOutput::flush()
{
    QMutexLocker locker(&mutex);
    if (!loop)
        return;
    LoopLocker locked(loop);
    if (!streamReady())
        return;
    // Corked, the server stops reading the stream while its queue is
    // dropped: what it read last is where the next sound goes.
    const bool wasCorked = corked;
    if (!wasCorked)
        cork(true);
    finish(pa_stream_flush(stream, operationDone, this));
    // Fresh timing info gives the read index after the flush. written is pulled back to it, so
    // frames dropped from the server's queue no longer count as written.
    finish(pa_stream_update_timing_info(stream, operationDone, this));
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    // A corrupt or negative read index leaves written as it was.
    if (timing && !timing->read_index_corrupt && timing->read_index >= 0)
        written = std::min<int64_t>(written, timing->read_index / currentFormat.bytesPerFrame());
    if (!wasCorked)
        cork(false);
}

int64_t PulseAudioOutput::framesWritten() const
{
    QMutexLocker locker(&mutex);
    return written;
}

int64_t PulseAudioOutput::framesPlayed() const
{
    QMutexLocker locker(&mutex);
    if (!loop)
        return 0;
    LoopLocker locked(loop);
    pa_usec_t usec = 0;
    if (streamReady() && pa_stream_get_time(stream, &usec) == 0)
        lastPlayed = static_cast<int64_t>(usec) * currentFormat.sampleRate() / 1000000;
    // The result never exceeds the frames written to this stream.
    return std::min(lastPlayed, written);
}

QAudioFormat PulseAudioOutput::format() const
{
    QMutexLocker locker(&mutex);
    return currentFormat;
}

bool PulseAudioOutput::isOpen() const
{
    QMutexLocker locker(&mutex);
    if (!loop)
        return false;
    LoopLocker locked(loop);
    return streamReady();
}
