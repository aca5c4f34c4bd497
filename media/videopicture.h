#ifndef VIDEOPICTURE_H
#define VIDEOPICTURE_H

#include "avhandles.h"

// One slot of the PictureQueue: an RGB picture buffer, its size, pixel
// format and time stamp. The video decoding thread fills a slot, the
// refresh timer on the GUI thread shows it; the queue's count decides
// which side may touch which slot, so a slot needs no lock of its own.
class VideoPicture
{
public:
    VideoPicture() = default;
    VideoPicture(const VideoPicture&) = delete;
    VideoPicture& operator=(const VideoPicture&) = delete;

    // (Re)creates the pixel buffer for width x height pixels of pixelFormat,
    // rows packed without padding, all bytes zero.
    bool allocate(int width, int height, int pixelFormat);
    void release();

    AVFrame* frame() const { return picture.get(); }
    const uint8_t* pixels() const { return picture ? picture->data[0] : nullptr; }

    int width = 0;
    int height = 0;
    bool allocated = false;
    double pts = 0.0;           // seconds of playback time
    double streamSeconds = 0.0; // media time, whatever the speed
    int generation = 0;         // of the seek it follows (see Media)
    // The first picture after a seek: its step from the picture before is
    // a jump, not a frame duration, and the schedule restarts with it.
    bool afterSeek = false;
    int pixelFormat = AV_PIX_FMT_NONE;

private:
    av::FramePtr picture;
    av::BufferPtr buffer;
};

#endif // VIDEOPICTURE_H
