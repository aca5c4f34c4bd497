#ifndef PULSEAUDIOOUTPUT_H
#define PULSEAUDIOOUTPUT_H

#include "audiooutput.h"

#include <QByteArray>
#include <QMutex>

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;

// The output through PulseAudio's own API (a PipeWire desktop answers it
// too): one playback stream on a threaded main loop of its own. Unlike Qt's
// sink it can drop what it holds without closing the stream, so that after a
// jump the old sound stops within what the server is already playing, and
// the device's clock runs on through it.
//
// The stream asks for a short target latency (the server plays at most that
// much ahead) and starts playing after a little sound has come.
class PulseAudioOutput : public AudioOutput
{
public:
    PulseAudioOutput();
    ~PulseAudioOutput() override;

    bool open(const QAudioDevice& device, int sampleRate, int sampleSize, int channels) override;
    void close() override;
    int write(char* data, int len) override;
    void suspend() override;
    void resume() override;
    void flush() override;
    int64_t framesWritten() const override;
    int64_t framesPlayed() const override;
    QAudioFormat format() const override;
    bool isOpen() const override;

    // The target latency asked of the server, in milliseconds: enough for
    // the audio thread to wait its turn on a busy machine (at 150 ms the
    // loop under four busy processes ran dry for 120 ms now and then). A
    // flush drops it whole, so a jump does not wait for it.
    static constexpr int targetLatencyMs = 300;
    // What must be queued before the stream plays, in milliseconds.
    static constexpr int startAfterMs = 20;

private:
    bool connectLocked(const QByteArray& sink, int sampleRate, int channels);
    void closeLocked();
    bool streamReady() const;
    // Waits for a server operation to end (under the main loop's lock);
    // false when it failed or the connection was lost.
    bool finish(pa_operation* operation);
    bool cork(bool corked);
    // suspend() and resume(): corks the stream, or lets it play, unless it is so already.
    void setCorked(bool corking);

    static void contextStateChanged(pa_context* context, void* self);
    static void streamStateChanged(pa_stream* stream, void* self);
    static void operationDone(pa_stream* stream, int success, void* self);

    QAudioFormat currentFormat;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    int64_t written = 0; // frames along the stream since open()
    bool corked = false;
    mutable int64_t lastPlayed = 0;
    // Locks: `mutex` first, then the main loop's own lock for every call
    // into the library.
    mutable QMutex mutex;
};

#endif // PULSEAUDIOOUTPUT_H
