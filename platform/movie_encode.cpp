/*
 * Makes a movie file in memory from a MovieSource's drawn frames and optional sound, in two
 * formats. Each frame is drawn over opaque black, turned from BGRA words into planar 4:2:0 by one
 * reused scaler, and then fed to an encoder. The Theora path writes Ogg pages for a video stream
 * and a Vorbis stream, keeps the header pages apart, and sorts the data pages by time before
 * joining them. The MPEG path muxes MPEG-1 video and MP2 sound through FFmpeg into a growing
 * memory buffer: all the video first, then the sound. SealOggPages rewrites page checksums in
 * bytes already made.
 */
#include "platform/movie_encode.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace koru::platform {

namespace {

// Planar YUV 4:2:0 of one frame.
struct Yuv420 {
  int width = 0, height = 0;
  std::vector<uint8_t> planes[3];
  int strides[3] = {};
};

// Converts the BGRA words of a frame into `out` (sizes already set).
class RgbToYuv {
 public:
  // The context is kept from frame to frame and freed only here.
  ~RgbToYuv() { sws_freeContext(context_); }
  bool Convert(const std::vector<uint32_t>& pixels, int width, int height, Yuv420& out) {
    // sws_getCachedContext keeps the existing context while the sizes and formats stay the same,
    // so every frame of a movie reuses one setup.
    context_ = sws_getCachedContext(context_, width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P,
                                    SWS_BILINEAR | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (context_ == nullptr) return false;
    const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(pixels.data())};
    const int sourceStride[1] = {width * 4};
    uint8_t* target[3] = {out.planes[0].data(), out.planes[1].data(), out.planes[2].data()};
    // Succeeds only when every row of the picture was converted.
    return sws_scale(context_, source, sourceStride, 0, height, target, out.strides) == height;
  }

 private:
  SwsContext* context_ = nullptr;
};

// The chroma planes are half as wide and half as high. Usable asks for even sizes, so the halves
// are exact. The planes start at video black: luma 16 and neutral chroma 128.
Yuv420 MakeYuv(int width, int height) {
  Yuv420 y;
  y.width = width;
  y.height = height;
  y.strides[0] = width;
  y.strides[1] = y.strides[2] = width / 2;
  y.planes[0].assign(static_cast<std::size_t>(width) * height, 16);
  y.planes[1].assign(static_cast<std::size_t>(width / 2) * (height / 2), 128);
  y.planes[2].assign(static_cast<std::size_t>(width / 2) * (height / 2), 128);
  return y;
}

bool Usable(const MovieSource& s) {
  // The sizes must be even for 4:2:0 chroma. The sound's channels and rate are checked only when
  // there are samples.
  return s.width > 0 && s.height > 0 && s.width % 2 == 0 && s.height % 2 == 0 && s.fps > 0 && s.frames > 0 &&
         s.draw && (s.sound.samples.empty() || ((s.sound.channels == 1 || s.sound.channels == 2) && s.sound.rate > 0));
}

// --- Theora in Ogg ---------------------------------------------------------------------

struct Page {
  double time = 0;  // end time of the page's last packet, seconds
  int order = 0;    // position among all pages, to keep equal times stable
  std::vector<uint8_t> bytes;
};

void AppendPage(const ogg_page& page, std::vector<uint8_t>& out) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// With flush, every packet so far goes out onto pages, even a page that is not full. Without it,
// only full pages come out. Each page gets the same time, and its index in `pages` as its order.
void CollectPages(ogg_stream_state& stream, bool flush, double time, std::vector<Page>& pages) {
  ogg_page page;
  while ((flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) > 0) {
    Page p;
    p.time = time;
    p.order = static_cast<int>(pages.size());
    AppendPage(page, p.bytes);
    pages.push_back(std::move(p));
  }
}

}  // namespace

std::vector<uint8_t> EncodeTheoraMovie(const MovieSource& source) {
  if (!Usable(source)) return {};
  const bool withSound = !source.sound.samples.empty();
  th_info info;
  th_info_init(&info);
  // The coded frame is rounded up to a multiple of 16, so 100 becomes 112. The picture sizes mark
  // the visible part, placed at the frame's corner.
  info.frame_width = static_cast<ogg_uint32_t>((source.width + 15) & ~15);
  info.frame_height = static_cast<ogg_uint32_t>((source.height + 15) & ~15);
  info.pic_width = static_cast<ogg_uint32_t>(source.width);
  info.pic_height = static_cast<ogg_uint32_t>(source.height);
  info.pic_x = info.pic_y = 0;
  // A whole frame rate, written as fps over 1.
  info.fps_numerator = static_cast<ogg_uint32_t>(source.fps);
  info.fps_denominator = 1;
  info.aspect_numerator = info.aspect_denominator = 1;
  info.colorspace = TH_CS_UNSPECIFIED;
  info.pixel_fmt = TH_PF_420;
  info.target_bitrate = 0;
  info.quality = 48;
  info.keyframe_granule_shift = 6;
  // A null encoder ends the call with empty bytes before any stream is set up.
  th_enc_ctx* encoder = th_encode_alloc(&info);
  th_info_clear(&info);
  if (encoder == nullptr) return {};

  std::vector<uint8_t> out;
  std::vector<Page> headers, data;
  ogg_stream_state video, sound;
  // Serial numbers 1 and 2 tell the two streams' pages apart in the file.
  ogg_stream_init(&video, 1);
  ogg_stream_init(&sound, 2);
  th_comment comment;
  th_comment_init(&comment);
  ogg_packet op;
  // The first header of each stream alone on its page, those pages first.
  bool first = true;
  while (th_encode_flushheader(encoder, &comment, &op) > 0) {
    ogg_stream_packetin(&video, &op);
    if (first) {
      CollectPages(video, true, 0, headers);
      first = false;
    }
  }
  th_comment_clear(&comment);

  vorbis_info vi;
  vorbis_comment vc;
  vorbis_dsp_state vd;
  vorbis_block vb;
  if (withSound) {
    vorbis_info_init(&vi);
    vorbis_comment_init(&vc);
    vorbis_encode_init_vbr(&vi, source.sound.channels, source.sound.rate, 0.3f);
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_packet id, com, code;
    // The three Vorbis headers are identification, comment and codebook. Only the first is flushed
    // here alone, so the other two follow every stream's first page.
    vorbis_analysis_headerout(&vd, &vc, &id, &com, &code);
    ogg_stream_packetin(&sound, &id);
    CollectPages(sound, true, 0, headers);
    ogg_stream_packetin(&sound, &com);
    ogg_stream_packetin(&sound, &code);
  }
  // The remaining headers complete before any data page.
  CollectPages(video, true, 0, headers);
  if (withSound) CollectPages(sound, true, 0, headers);

  // Pictures.
  RgbToYuv toYuv;
  Yuv420 yuv = MakeYuv(source.width, source.height);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(source.width) * source.height);
  bool ok = true;
  for (int n = 0; ok && n < source.frames; ++n) {
    // Cleared to opaque black before each draw, so pixels that a draw leaves untouched show black
    // rather than the last frame.
    std::fill(pixels.begin(), pixels.end(), 0xFF000000u);
    source.draw(n, pixels.data());
    // A failed conversion clears ok, which skips this frame's encoding and ends the loop.
    ok = toYuv.Convert(pixels, source.width, source.height, yuv);
    th_ycbcr_buffer buffer;
    for (int p = 0; p < 3; ++p) {
      buffer[p].width = p == 0 ? source.width : source.width / 2;
      buffer[p].height = p == 0 ? source.height : source.height / 2;
      buffer[p].stride = yuv.strides[p];
      buffer[p].data = yuv.planes[p].data();
    }
    // The encoder reads the whole coded frame: the picture is padded to it.
    std::vector<uint8_t> padded[3];
    // The same rounding as frame_width. Each plane is filled out to the coded size by repeating
    // its last column and last row.
    const int fw = (source.width + 15) & ~15, fh = (source.height + 15) & ~15;
    for (int p = 0; p < 3; ++p) {
      const int pw = p == 0 ? fw : fw / 2, ph = p == 0 ? fh : fh / 2;
      const int w = buffer[p].width, h = buffer[p].height;
      padded[p].assign(static_cast<std::size_t>(pw) * ph, p == 0 ? 16 : 128);
      for (int y = 0; y < ph; ++y) {
        // For example, a width of 100 coded as 112: luma columns 100 to 111 copy column 99, and
        // chroma columns 50 to 55 copy column 49.
        const uint8_t* row = yuv.planes[p].data() + static_cast<std::size_t>(std::min(y, h - 1)) * yuv.strides[p];
        for (int x = 0; x < pw; ++x) padded[p][static_cast<std::size_t>(y) * pw + x] = row[std::min(x, w - 1)];
      }
      buffer[p].width = pw;
      buffer[p].height = ph;
      buffer[p].stride = pw;
      buffer[p].data = padded[p].data();
    }
    ok = ok && th_encode_ycbcr_in(encoder, buffer) == 0;
    // The last frame tells the encoder to finish, so its final packets come out in this loop.
    const bool last = n + 1 == source.frames;
    while (ok && th_encode_packetout(encoder, last ? 1 : 0, &op) > 0) {
      ogg_stream_packetin(&video, &op);
      // Each full page takes the end time of the packet that completed it.
      CollectPages(video, false, th_granule_time(encoder, op.granulepos), data);
    }
  }
  // The pages left over are flushed at the video's length: 50 frames at 25 fps give 2.0 s.
  CollectPages(video, true, static_cast<double>(source.frames) / source.fps, data);
  th_encode_free(encoder);

  // Sound.
  if (withSound) {
    const int channels = source.sound.channels;
    const int64_t frames = source.sound.Frames();
    constexpr int kChunk = 1024;
    // Takes every finished block through analysis and bitrate management, then puts each packet
    // into the sound stream and collects the full pages.
    auto drain = [&] {
      while (vorbis_analysis_blockout(&vd, &vb) == 1) {
        vorbis_analysis(&vb, nullptr);
        vorbis_bitrate_addblock(&vb);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
          ogg_stream_packetin(&sound, &packet);
          CollectPages(sound, false, vorbis_granule_time(&vd, packet.granulepos), data);
        }
      }
    };
    for (int64_t at = 0; at < frames; at += kChunk) {
      const int n = static_cast<int>(std::min<int64_t>(kChunk, frames - at));
      float** buffer = vorbis_analysis_buffer(&vd, n);
      for (int i = 0; i < n; ++i) {
        for (int c = 0; c < channels; ++c) {
          // Vorbis takes planar floats: 16-bit samples are scaled so that -32768 becomes -1.0, and
          // each channel gets its own array.
          buffer[c][i] = source.sound.samples[static_cast<std::size_t>((at + i) * channels + c)] / 32768.0f;
        }
      }
      vorbis_analysis_wrote(&vd, n);
      drain();
    }
    vorbis_analysis_wrote(&vd, 0);  // the end of the sound
    drain();
    // The last sound pages are stamped with the track's length: 44100 frames at 22050 Hz give 2.0
    // s.
    CollectPages(sound, true, static_cast<double>(frames) / source.sound.rate, data);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
  }
  ogg_stream_clear(&video);
  ogg_stream_clear(&sound);
  if (!ok) return {};

  // Data pages of both streams in time order, so a player reading ahead finds both.
  std::stable_sort(data.begin(), data.end(), [](const Page& a, const Page& b) { return a.time < b.time; });
  for (const Page& p : headers) out.insert(out.end(), p.bytes.begin(), p.bytes.end());
  for (const Page& p : data) out.insert(out.end(), p.bytes.begin(), p.bytes.end());
  return out;
}

void SealOggPages(std::vector<uint8_t>& bytes) {
  // The fixed part of an Ogg page header ends with the segment count at offset 26.
  constexpr std::size_t kHeader = 27;  // up to the segment count
  for (std::size_t at = 0; at + kHeader <= bytes.size();) {
    // Looks for a page's capture pattern one byte at a time, skipping anything between pages.
    if (std::memcmp(bytes.data() + at, "OggS", 4) != 0) {
      ++at;
      continue;
    }
    const std::size_t segments = bytes[at + 26];
    const std::size_t headerLength = kHeader + segments;
    // A page cut short by the end of the bytes stops the scan. The pages before it keep their new
    // checksums.
    if (at + headerLength > bytes.size()) break;
    std::size_t bodyLength = 0;
    // The body's length is the sum of the segment table's lacing values.
    for (std::size_t i = 0; i < segments; ++i) bodyLength += bytes[at + kHeader + i];
    if (at + headerLength + bodyLength > bytes.size()) break;
    ogg_page page;
    page.header = bytes.data() + at;
    page.header_len = static_cast<long>(headerLength);
    page.body = bytes.data() + at + headerLength;
    page.body_len = static_cast<long>(bodyLength);
    // The ogg_page points into `bytes`, so the checksum is written into the file's own header in
    // place.
    ogg_page_checksum_set(&page);
    at += headerLength + bodyLength;
  }
}

// --- MPEG-1 program stream ---------------------------------------------------------------

namespace {

struct Muxer {
  // Frees whatever was made, whether the encoding finished or stopped part way. A memory buffer
  // that is still open is closed and its bytes freed here.
  ~Muxer() {
    avcodec_free_context(&video);
    avcodec_free_context(&sound);
    if (format != nullptr) {
      if (format->pb != nullptr) {
        uint8_t* buffer = nullptr;
        avio_close_dyn_buf(format->pb, &buffer);
        av_free(buffer);
      }
      avformat_free_context(format);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
  }

  // Sends one frame (null: the end) through `codec` into the stream.
  bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* f) {
    // A null frame starts draining. Afterwards the loop writes every packet that is ready: EAGAIN
    // (more input needed) and EOF (fully drained) both count as success.
    if (avcodec_send_frame(codec, f) < 0) return false;
    for (;;) {
      const int got = avcodec_receive_packet(codec, packet);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
      if (got < 0) return false;
      // Packets carry the codec's time base and are rescaled to the stream's, which the muxer may
      // have changed when the header was written.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
  }

  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* sound = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* soundStream = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
};

// One thread and bit-exact coding keep the bytes the same from run to run. setUp fills in the
// codec's fields before the open; when the open fails, the context is freed and null comes back.
AVCodecContext* OpenEncoder(AVCodecID id, const std::function<void(AVCodecContext*)>& setUp) {
  const AVCodec* codec = avcodec_find_encoder(id);
  if (codec == nullptr) return nullptr;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (c == nullptr) return nullptr;
  c->thread_count = 1;
  c->flags |= AV_CODEC_FLAG_BITEXACT;
  setUp(c);
  if (avcodec_open2(c, codec, nullptr) < 0) avcodec_free_context(&c);
  return c;
}

}  // namespace

std::vector<uint8_t> EncodeMpegMovie(const MovieSource& source) {
  if (!Usable(source)) return {};
  // Silences FFmpeg's log for the whole process.
  av_log_set_level(AV_LOG_QUIET);
  const bool withSound = !source.sound.samples.empty();
  Muxer m;
  if (m.frame == nullptr || m.packet == nullptr) return {};
  // The "mpeg" muxer writes an MPEG program stream.
  if (avformat_alloc_output_context2(&m.format, nullptr, "mpeg", nullptr) < 0 || m.format == nullptr) return {};
  m.format->flags |= AVFMT_FLAG_BITEXACT;
  // The muxer writes into a growing memory buffer instead of a file.
  if (avio_open_dyn_buf(&m.format->pb) < 0) return {};

  m.video = OpenEncoder(AV_CODEC_ID_MPEG1VIDEO, [&](AVCodecContext* c) {
    c->width = source.width;
    c->height = source.height;
    // With a time base of 1 / fps, a frame's pts is simply its number.
    c->time_base = AVRational{1, source.fps};
    c->framerate = AVRational{source.fps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = 12;
    c->max_b_frames = 0;
    c->bit_rate = 4000000;
    c->dct_algo = FF_DCT_INT;
    c->idct_algo = FF_IDCT_SIMPLE;
    if (m.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  });
  if (m.video == nullptr) return {};
  m.videoStream = avformat_new_stream(m.format, nullptr);
  if (m.videoStream == nullptr || avcodec_parameters_from_context(m.videoStream->codecpar, m.video) < 0) return {};
  // A starting time base for the stream; Encode rescales each packet to whatever the stream ends
  // up with.
  m.videoStream->time_base = m.video->time_base;

  if (withSound) {
    m.sound = OpenEncoder(AV_CODEC_ID_MP2, [&](AVCodecContext* c) {
      c->sample_fmt = AV_SAMPLE_FMT_S16;
      c->sample_rate = source.sound.rate;
      av_channel_layout_default(&c->ch_layout, source.sound.channels);
      c->bit_rate = 64000 * source.sound.channels;  // allowed at every MPEG-1 and MPEG-2 rate
      // With a time base of 1 / rate, a chunk's pts is its first sample frame.
      c->time_base = AVRational{1, source.sound.rate};
    });
    if (m.sound == nullptr) return {};
    m.soundStream = avformat_new_stream(m.format, nullptr);
    if (m.soundStream == nullptr || avcodec_parameters_from_context(m.soundStream->codecpar, m.sound) < 0) return {};
    m.soundStream->time_base = m.sound->time_base;
  }
  if (avformat_write_header(m.format, nullptr) < 0) return {};

  RgbToYuv toYuv;
  Yuv420 yuv = MakeYuv(source.width, source.height);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(source.width) * source.height);
  for (int n = 0; n < source.frames; ++n) {
    std::fill(pixels.begin(), pixels.end(), 0xFF000000u);
    source.draw(n, pixels.data());
    if (!toYuv.Convert(pixels, source.width, source.height, yuv)) return {};
    // Drops the previous frame's buffers, which the encoder may still be using, so that
    // av_frame_get_buffer allocates new ones.
    av_frame_unref(m.frame);
    m.frame->format = AV_PIX_FMT_YUV420P;
    m.frame->width = source.width;
    m.frame->height = source.height;
    if (av_frame_get_buffer(m.frame, 0) < 0) return {};
    for (int p = 0; p < 3; ++p) {
      const int h = p == 0 ? source.height : source.height / 2;
      const int w = p == 0 ? source.width : source.width / 2;
      for (int y = 0; y < h; ++y) {
        // The copy goes row by row, because the frame's linesize may be wider than the picture.
        std::memcpy(m.frame->data[p] + static_cast<std::ptrdiff_t>(y) * m.frame->linesize[p],
                    yuv.planes[p].data() + static_cast<std::size_t>(y) * yuv.strides[p], static_cast<std::size_t>(w));
      }
    }
    m.frame->pts = n;
    if (!m.Encode(m.video, m.videoStream, m.frame)) return {};
  }
  // The video is drained and written completely before the first sound frame is sent.
  if (!m.Encode(m.video, m.videoStream, nullptr)) return {};

  if (withSound) {
    const int channels = source.sound.channels;
    // The encoder's fixed frame size, with 1152 as the fallback.
    const int chunk = m.sound->frame_size > 0 ? m.sound->frame_size : 1152;
    const int64_t frames = source.sound.Frames();
    for (int64_t at = 0; at < frames; at += chunk) {
      av_frame_unref(m.frame);
      m.frame->format = AV_SAMPLE_FMT_S16;
      m.frame->sample_rate = source.sound.rate;
      m.frame->nb_samples = chunk;  // the last one is padded with silence
      if (av_channel_layout_copy(&m.frame->ch_layout, &m.sound->ch_layout) < 0 || av_frame_get_buffer(m.frame, 0) < 0) {
        return {};
      }
      auto* samples = reinterpret_cast<int16_t*>(m.frame->data[0]);
      // For example, 3000 frames in chunks of 1152 start at 0, 1152 and 2304. The last chunk
      // copies 696 frames and leaves 456 of silence.
      std::fill(samples, samples + static_cast<std::ptrdiff_t>(chunk) * channels, int16_t{0});
      const int64_t n = std::min<int64_t>(chunk, frames - at);
      std::copy_n(source.sound.samples.begin() + at * channels, n * channels, samples);
      m.frame->pts = at;
      if (!m.Encode(m.sound, m.soundStream, m.frame)) return {};
    }
    if (!m.Encode(m.sound, m.soundStream, nullptr)) return {};
  }
  if (av_write_trailer(m.format) < 0) return {};
  uint8_t* buffer = nullptr;
  // Closing hands over the buffer and its size. The pb is cleared so the destructor does not close
  // it a second time.
  const int size = avio_close_dyn_buf(m.format->pb, &buffer);
  m.format->pb = nullptr;
  std::vector<uint8_t> out;
  if (buffer != nullptr && size > 0) out.assign(buffer, buffer + size);
  av_free(buffer);
  return out;
}

}  // namespace koru::platform
