#ifndef TIMEDRECORDER_H
#define TIMEDRECORDER_H

#include <QByteArray>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

// Records what the PulseAudio null sink "null" plays, as interleaved stereo
// signed 16-bit samples (48 kHz unless told), and notes when each piece arrived, so that
// the moment a sample was played can be told on the steady clock, the one
// nowMicroseconds() reads. (SoundRecorder keeps no times.)
class TimedRecorder
{
public:
    TimedRecorder() = default;
    ~TimedRecorder();
    TimedRecorder(const TimedRecorder&) = delete;
    TimedRecorder& operator=(const TimedRecorder&) = delete;

    static int64_t nowMicroseconds();

    // Starts recording and returns once samples flow. At the sink's own
    // rate the samples are exactly what it played.
    bool start(int sampleRate = 48000);
    int rate() const { return sampleRate; }
    void stop();
    QByteArray samples();

    // When frame `frame` of the recording was played: the earliest a
    // piece holding it could have been played, taken over every piece
    // that arrived after it (a piece arrives after its last sample played).
    int64_t playedAt(int64_t frame) const;

private:
    struct Arrival {
        int64_t frames; // recorded up to here
        int64_t at;     // when they had arrived
    };

    void readLoop(int fd);

    QByteArray recorded;
    QVector<Arrival> arrivals;
    std::thread reader;
    std::atomic<bool> running{false};
    std::atomic<int64_t> received{0};
    int pid = -1;
    int sampleRate = 48000;
    std::mutex mutex;
};

#endif // TIMEDRECORDER_H
