/*
 * Gives a picture slot a zeroed pixel buffer and a frame whose plane pointers and line sizes point
 * into that buffer; the frame and the buffer are held separately, and release drops both and
 * clears the allocated flag.
 */
#include "videopicture.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <cstring>

bool VideoPicture::allocate(int w, int h, int format)
{
    release();
    width = w;
    height = h;
    pixelFormat = format;

    const auto pixFmt = static_cast<AVPixelFormat>(format);
    const int size = av_image_get_buffer_size(pixFmt, w, h, 1);
    if (size <= 0)
        return false;
    // Some scalers write a few bytes past the last row.
    buffer.reset(static_cast<uint8_t*>(av_mallocz(static_cast<size_t>(size) + 16)));
    if (!buffer)
        return false;
    picture.reset(av_frame_alloc());
    if (!picture) {
        buffer.reset();
        return false;
    }
    // Alignment 1 makes each line size exactly the row's bytes, which matches the buffer size
    // computed above with the same alignment.
    if (av_image_fill_arrays(picture->data, picture->linesize, buffer.get(), pixFmt, w, h, 1) < 0) {
        release();
        return false;
    }
    picture->width = w;
    picture->height = h;
    picture->format = format;
    allocated = true;
    return true;
}

void VideoPicture::release()
{
    picture.reset();
    buffer.reset();
    allocated = false;
}
