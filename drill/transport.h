#ifndef TRANSPORT_H
#define TRANSPORT_H

#include <cstdint>

class Media;

namespace drill {

// What the drill asks of whoever plays the recording: the drill decides
// what is played (between which marks, looping or not, from where), the
// player plays it. Times in microseconds of file time.
class Transport
{
public:
    virtual ~Transport() = default;
    // The segment played; the marks move in an order that never puts the
    // mark in after the mark out.
    virtual void setMarks(int64_t in, int64_t out) = 0;
    virtual void setLoop(bool loop) = 0;
    // The place played jumps to `at`; a stopped recording starts there.
    virtual void jumpTo(int64_t at) = 0;
    // Played from `at`: jumped to, and out of any pause.
    virtual void playFrom(int64_t at) = 0;
    // On from a pause where it is.
    virtual void resume() = 0;
};

// The moves made on the engine itself (the ordering of the marks
// included): a drill with no lesson around it, and what the lesson's
// controller ends in.
class MediaTransport : public Transport
{
public:
    void attach(Media* played) { media = played; }
    void setMarks(int64_t in, int64_t out) override;
    void setLoop(bool loop) override;
    void jumpTo(int64_t at) override;
    void playFrom(int64_t at) override;
    void resume() override;

private:
    Media* media = nullptr;
};

} // namespace drill

#endif // TRANSPORT_H
