// FFmpeg's libraries for the movie players, loaded when the first movie needs
// them. Linked at start they brought well over a hundred libraries into every
// game, movies or not: tens of milliseconds before the first frame and tens of
// megabytes resident.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace koru::platform {

// Every FFmpeg function the players call.
#define KORU_FFMPEG_FUNCTIONS(X)                                                                                 \
  X(av_channel_layout_compare)                                                                                   \
  X(av_channel_layout_copy)                                                                                      \
  X(av_channel_layout_uninit)                                                                                    \
  X(av_find_best_stream)                                                                                         \
  X(av_find_input_format)                                                                                        \
  X(av_frame_alloc)                                                                                              \
  X(av_frame_free)                                                                                               \
  X(av_frame_move_ref)                                                                                           \
  X(av_frame_unref)                                                                                              \
  X(av_free)                                                                                                     \
  X(av_freep)                                                                                                    \
  X(av_log_set_level)                                                                                            \
  X(av_malloc)                                                                                                   \
  X(av_max_alloc)                                                                                                \
  X(av_packet_alloc)                                                                                             \
  X(av_packet_free)                                                                                              \
  X(av_packet_unref)                                                                                             \
  X(av_read_frame)                                                                                               \
  X(av_rescale)                                                                                                  \
  X(av_rescale_q)                                                                                                \
  X(avcodec_alloc_context3)                                                                                      \
  X(avcodec_find_decoder)                                                                                        \
  X(avcodec_free_context)                                                                                        \
  X(avcodec_open2)                                                                                               \
  X(avcodec_parameters_to_context)                                                                               \
  X(avcodec_receive_frame)                                                                                       \
  X(avcodec_send_packet)                                                                                         \
  X(avformat_alloc_context)                                                                                      \
  X(avformat_close_input)                                                                                        \
  X(avformat_find_stream_info)                                                                                   \
  X(avformat_open_input)                                                                                         \
  X(avio_alloc_context)                                                                                          \
  X(avio_context_free)                                                                                           \
  X(swr_alloc_set_opts2)                                                                                         \
  X(swr_convert)                                                                                                 \
  X(swr_free)                                                                                                    \
  X(swr_get_out_samples)                                                                                         \
  X(swr_init)                                                                                                    \
  X(sws_freeContext)                                                                                             \
  X(sws_getCachedContext)                                                                                        \
  X(sws_isSupportedInput)                                                                                        \
  X(sws_scale)

struct Ffmpeg {
#define KORU_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
  KORU_FFMPEG_FUNCTIONS(KORU_FFMPEG_POINTER)
#undef KORU_FFMPEG_POINTER
};

// The functions, from the libraries of the major versions the engine was built
// against. Loaded on the first call (later calls answer at once); nullptr when
// a library or a function is missing, which leaves the movies unplayable.
const Ffmpeg* LoadFfmpeg();

// Tests: while set, LoadFfmpeg answers nullptr as on a machine without the
// libraries (decoders made before keep the libraries they have).
void SetFfmpegMissingForTests(bool missing);

}  // namespace koru::platform
