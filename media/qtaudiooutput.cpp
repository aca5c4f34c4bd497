#include "qtaudiooutput.h"

#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>

void QtAudioOutput::retire(std::unique_ptr<QAudioSink> sink)
{
    // Qt's PulseAudio sink leaves its stream's underrun callback pointing at
    // itself: one already on its way when the sink is deleted (a stream run
    // dry on a busy machine, then closed) crashed the program on the sound
    // server's thread. A closed sink is deleted a while later, by the
    // window's thread, once no callback of its stream can still come.
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return; // no event loop to delete it later: ends with the process
    QAudioSink* closed = sink.release();
    QMetaObject::invokeMethod(
        application, [application, closed] { QTimer::singleShot(retireMs, application, [closed] { delete closed; }); },
        Qt::QueuedConnection);
}

QtAudioOutput::QtAudioOutput()
    : currentFormat(pcmFormat(48000, 2))
{
}

QtAudioOutput::~QtAudioOutput()
{
    QMutexLocker locker(&mutex);
    closeLocked();
}

bool QtAudioOutput::open(const QAudioDevice& audioDevice, int sampleRate, int sampleSize, int channels)
{
    QMutexLocker locker(&mutex);
    if (output && sampleRate == currentFormat.sampleRate() && channels == currentFormat.channelCount()
        && sampleSize == currentFormat.bytesPerSample() * 8)
        return true;
    if (audioDevice.isNull() || sampleRate <= 0 || channels <= 0)
        return false;

    QAudioFormat format = pcmFormat(sampleRate, channels);
    if (!audioDevice.isFormatSupported(format)) {
        const QAudioFormat preferred = audioDevice.preferredFormat();
        format = pcmFormat(preferred.sampleRate(), preferred.channelCount());
        if (!audioDevice.isFormatSupported(format))
            return false;
    }

    closeLocked();
    currentFormat = format;
    output = std::make_unique<QAudioSink>(audioDevice, format);
    device = output->start();
    if (!device) {
        output.reset();
        return false;
    }
    return true;
}

void QtAudioOutput::close()
{
    QMutexLocker locker(&mutex);
    closeLocked();
}

void QtAudioOutput::closeLocked()
{
    if (!output)
        return;
    output->stop();
    retire(std::move(output));
    device = nullptr;
    written = 0;
    playedBefore = 0;
}

int QtAudioOutput::write(char* data, int len)
{
    QMutexLocker locker(&mutex);
    if (!output || !device || len <= 0)
        return 0;
    const QAudio::State state = output->state();
    if (state == QAudio::SuspendedState || state == QAudio::StoppedState)
        return 0;
    const int n = static_cast<int>(qMin<qsizetype>(len, output->bytesFree()));
    if (n <= 0)
        return 0;
    applyVolume(data, n, currentFormat, leftGain(), rightGain());
    const qint64 taken = device->write(data, n);
    if (taken <= 0)
        return 0;
    written += taken / currentFormat.bytesPerFrame();
    return static_cast<int>(taken);
}

void QtAudioOutput::suspend()
{
    QMutexLocker locker(&mutex);
    if (output && output->state() != QAudio::SuspendedState && output->state() != QAudio::StoppedState)
        output->suspend();
}

void QtAudioOutput::resume()
{
    QMutexLocker locker(&mutex);
    if (output && output->state() == QAudio::SuspendedState)
        output->resume();
}

void QtAudioOutput::flush()
{
    QMutexLocker locker(&mutex);
    if (!output)
        return;
    // What was played stays counted; what was not is dropped with the sink's
    // buffer, and the next write continues from there.
    const bool wasSuspended = output->state() == QAudio::SuspendedState;
    const int64_t played = framesPlayedLocked();
    output->reset();
    device = output->start();
    playedBefore = played;
    written = played;
    if (device && wasSuspended)
        output->suspend();
}

int64_t QtAudioOutput::framesWritten() const
{
    QMutexLocker locker(&mutex);
    return written;
}

int64_t QtAudioOutput::framesPlayed() const
{
    QMutexLocker locker(&mutex);
    return framesPlayedLocked();
}

int64_t QtAudioOutput::framesPlayedLocked() const
{
    if (!output)
        return 0;
    // The device's played time, in microseconds since start(); it can run
    // a little ahead of what was written at an underrun.
    const int64_t played = playedBefore + output->processedUSecs() * currentFormat.sampleRate() / 1000000;
    return std::min(played, written);
}

QAudioFormat QtAudioOutput::format() const
{
    QMutexLocker locker(&mutex);
    return currentFormat;
}

bool QtAudioOutput::isOpen() const
{
    QMutexLocker locker(&mutex);
    return output != nullptr && device != nullptr;
}
