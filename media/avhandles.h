/*
 * Wraps each FFmpeg handle type in a std::unique_ptr whose deleter calls the library's matching
 * free function, so the handle is released when its owner is destroyed or reset.
 */
#ifndef AVHANDLES_H
#define AVHANDLES_H

// Every FFmpeg handle is owned once, by one of these; nothing else frees them.

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace av {

// Takes the address of its own copy because avformat_close_input closes the input and nulls the
// pointer it is given.
struct FormatContextDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
// sws_freeContext takes the handle itself, unlike the free functions that null a pointer through
// its address.
struct SwsContextDeleter {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};
struct SwrContextDeleter {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
// For buffers from av_malloc; av_free takes void*, so one deleter serves any element type.
struct BufferDeleter {
    void operator()(void* p) const { av_free(p); }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;
using SwrContextPtr = std::unique_ptr<SwrContext, SwrContextDeleter>;
using BufferPtr = std::unique_ptr<uint8_t, BufferDeleter>;

} // namespace av

#endif // AVHANDLES_H
