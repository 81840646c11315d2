// MPEG-1 and MPEG-2 movies (program or plain video streams) through FFmpeg,
// read from memory. Only the MPEG demuxers and codecs are let in, whatever
// else the library could open. The sound track is decoded whole at open by a
// demuxer of its own; the pictures are decoded forward as the clock asks.
#include "platform/movie_decode.h"

#include <algorithm>
#include <cstring>

#include "platform/ffmpeg_library.h"
#include "platform/fresh_state.h"
#include "platform/movie_picture.h"

namespace koru::platform {

namespace {

constexpr int kIoBufferSize = 32768;

// The libraries, taken by OpenMpegMovie before the first decoder is made and
// kept for every decoder after it.
const Ffmpeg* gAv = nullptr;
KORU_PROCESS_WIDE(MpegLibraries, "the libraries are loaded once for the process", gAv);
const Ffmpeg& Av() { return *gAv; }

// The file's bytes as an FFmpeg stream.
struct MemoryFile {
  const std::vector<uint8_t>* bytes = nullptr;
  int64_t position = 0;
};

int ReadPacket(void* opaque, uint8_t* buffer, int size) {
  auto* f = static_cast<MemoryFile*>(opaque);
  const int64_t left = static_cast<int64_t>(f->bytes->size()) - f->position;
  if (left <= 0) return AVERROR_EOF;
  const int n = static_cast<int>(std::min<int64_t>(left, size));
  std::memcpy(buffer, f->bytes->data() + f->position, static_cast<std::size_t>(n));
  f->position += n;
  return n;
}

int64_t SeekTo(void* opaque, int64_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(opaque);
  const auto size = static_cast<int64_t>(f->bytes->size());
  if ((whence & AVSEEK_SIZE) != 0) return size;
  int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = f->position;
      break;
    case SEEK_END:
      base = size;
      break;
    default:
      return -1;
  }
  if (offset > size - base || offset < -base) return -1;
  f->position = base + offset;
  return f->position;
}

bool VideoCodecAllowed(AVCodecID id) { return id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO; }
bool SoundCodecAllowed(AVCodecID id) {
  return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3 || id == AV_CODEC_ID_AC3;
}

// One demuxer over the file, with the decoder of one of its streams.
class Demuxer {
 public:
  ~Demuxer() {
    Av().avcodec_free_context(&codec_);
    Av().avformat_close_input(&format_);
    if (io_ != nullptr) Av().av_freep(&io_->buffer);
    Av().avio_context_free(&io_);
  }

  bool Open(const std::vector<uint8_t>* bytes, bool programStream) {
    file_.bytes = bytes;
    auto* buffer = static_cast<uint8_t*>(Av().av_malloc(kIoBufferSize));
    if (buffer == nullptr) return false;
    io_ = Av().avio_alloc_context(buffer, kIoBufferSize, 0, &file_, ReadPacket, nullptr, SeekTo);
    if (io_ == nullptr) {
      Av().av_free(buffer);
      return false;
    }
    format_ = Av().avformat_alloc_context();
    if (format_ == nullptr) return false;
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    const AVInputFormat* input = Av().av_find_input_format(programStream ? "mpeg" : "mpegvideo");
    if (input == nullptr || Av().avformat_open_input(&format_, nullptr, input, nullptr) < 0) {
      format_ = nullptr;  // freed by the failed open
      return false;
    }
    return Av().avformat_find_stream_info(format_, nullptr) >= 0;
  }

  // Opens the decoder of the best stream of `type`; false when there is none
  // or its codec is not let in.
  bool OpenDecoder(AVMediaType type) {
    stream_ = Av().av_find_best_stream(format_, type, -1, -1, nullptr, 0);
    if (stream_ < 0) return false;
    const AVCodecParameters* parameters = format_->streams[stream_]->codecpar;
    const bool allowed = type == AVMEDIA_TYPE_VIDEO ? VideoCodecAllowed(parameters->codec_id) : SoundCodecAllowed(parameters->codec_id);
    const AVCodec* codec = allowed ? Av().avcodec_find_decoder(parameters->codec_id) : nullptr;
    if (codec == nullptr) return false;
    codec_ = Av().avcodec_alloc_context3(codec);
    if (codec_ == nullptr || Av().avcodec_parameters_to_context(codec_, parameters) < 0) return false;
    codec_->thread_count = 1;
    codec_->flags |= AV_CODEC_FLAG_BITEXACT;
    return Av().avcodec_open2(codec_, codec, nullptr) >= 0;
  }

  // The next decoded frame of the stream; false at the end.
  bool NextFrame(AVFrame* frame) {
    for (;;) {
      const int got = Av().avcodec_receive_frame(codec_, frame);
      if (got == 0) return true;
      if (got != AVERROR(EAGAIN) || drained_) return false;
      AVPacket* packet = Av().av_packet_alloc();
      if (packet == nullptr) return false;
      int read = 0;
      while ((read = Av().av_read_frame(format_, packet)) >= 0 && packet->stream_index != stream_) Av().av_packet_unref(packet);
      if (read < 0) {
        drained_ = true;
        Av().avcodec_send_packet(codec_, nullptr);
      } else if (Av().avcodec_send_packet(codec_, packet) < 0 && ++refused_ > kMaxRefusedPackets) {
        drained_ = true;  // a stream of nothing but damage ends rather than spins
        Av().avcodec_send_packet(codec_, nullptr);
      }
      Av().av_packet_free(&packet);
    }
  }

  AVStream* Stream() const { return format_->streams[stream_]; }
  AVCodecContext* Codec() const { return codec_; }

 private:
  static constexpr int kMaxRefusedPackets = 4096;

  MemoryFile file_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  int stream_ = -1;
  bool drained_ = false;
  int refused_ = 0;
};

// The sound track as 16-bit stereo at its own rate, as far as `room` lets it;
// empty when there is none. The first frame with samples fixes the layout,
// format and rate the resampler converts; a later frame that differs would be
// read wrongly and is left out.
Pcm DecodeMpegSound(const std::vector<uint8_t>* bytes, bool programStream, MovieSoundRoom room) {
  Pcm pcm;
  Demuxer demuxer;
  if (!demuxer.Open(bytes, programStream) || !demuxer.OpenDecoder(AVMEDIA_TYPE_AUDIO)) return pcm;
  SwrContext* resampler = nullptr;
  AVChannelLayout layout{};
  int format = -1;
  AVFrame* frame = Av().av_frame_alloc();
  while (frame != nullptr && demuxer.NextFrame(frame)) {
    if (frame->nb_samples > 0 && resampler == nullptr && frame->sample_rate > 0 && frame->sample_rate <= 192000 &&
        frame->ch_layout.nb_channels > 0) {
      AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      if (Av().av_channel_layout_copy(&layout, &frame->ch_layout) < 0 ||
          Av().swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, frame->sample_rate, &layout,
                              static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
          Av().swr_init(resampler) < 0) {
        Av().swr_free(&resampler);
        break;
      }
      format = frame->format;
      pcm.rate = frame->sample_rate;
      pcm.channels = 2;
    }
    if (resampler != nullptr && frame->nb_samples > 0 && Av().av_channel_layout_compare(&frame->ch_layout, &layout) == 0 &&
        frame->format == format && frame->sample_rate == pcm.rate) {
      const int wanted = Av().swr_get_out_samples(resampler, frame->nb_samples);
      const std::size_t fit = wanted > 0 ? room.Take(pcm.samples, static_cast<std::size_t>(wanted) * 2) / 2 : 0;
      const int out = static_cast<int>(fit);
      if (out > 0) {
        const std::size_t at = pcm.samples.size();
        pcm.samples.resize(at + static_cast<std::size_t>(out) * 2);
        auto* target = reinterpret_cast<uint8_t*>(pcm.samples.data() + at);
        const int made = Av().swr_convert(resampler, &target, out, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        pcm.samples.resize(at + static_cast<std::size_t>(std::max(made, 0)) * 2);
      }
      if (wanted > 0 && out < wanted) {
        Av().av_frame_unref(frame);
        break;  // the room is full
      }
    }
    Av().av_frame_unref(frame);
  }
  Av().av_frame_free(&frame);
  Av().swr_free(&resampler);
  Av().av_channel_layout_uninit(&layout);
  if (pcm.Frames() == 0) return Pcm{};
  return pcm;
}

class MpegDecoder final : public MovieDecoder {
 public:
  ~MpegDecoder() override {
    Av().av_frame_free(&pending_);
    Av().av_frame_free(&due_);
  }

  // False when the file holds no MPEG video that plays, or when the file and
  // the pictures would pass `budget`.
  bool Open(std::vector<uint8_t> bytes, bool programStream, int64_t budget) {
    bytes_ = std::move(bytes);
    if (!demuxer_.Open(&bytes_, programStream) || !demuxer_.OpenDecoder(AVMEDIA_TYPE_VIDEO)) return false;
    AVCodecContext* codec = demuxer_.Codec();
    if (codec->width <= 0 || codec->height <= 0 || codec->width > kMaxMovieSide || codec->height > kMaxMovieSide) return false;
    width_ = codec->width;
    height_ = codec->height;
    // The decoder's pictures (those it refers to, the one it makes and the two
    // kept here) with their borders, by what they were measured to take.
    const int bytesPerPixel = codec->pix_fmt == AV_PIX_FMT_YUV444P ? 19 : (codec->pix_fmt == AV_PIX_FMT_YUV422P ? 13 : 10);
    const auto fileBytes = static_cast<int64_t>(bytes_.size());
    const int frameWidth = (width_ + 15) & ~15;
    const int frameHeight = (height_ + 15) & ~15;
    heldBytes_ = fileBytes + MoviePictureBytes(width_, height_, frameWidth, frameHeight, bytesPerPixel);
    if (!MoviePicturesFit(fileBytes, heldBytes_ - fileBytes, width_, height_, budget)) return false;
    // A later sequence header may not make the pictures larger than the budget
    // was reckoned for. The decoder checks its scratch rows (a few hundred of
    // the frame's width, aligned) against the same bound.
    codec->max_pixels = int64_t{frameWidth + 128} * std::max(frameHeight + 128, 512);
    const AVStream* stream = demuxer_.Stream();
    timeBase_ = stream->time_base;
    start_ = stream->start_time;
    AVRational rate = stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
      frameMs_ = std::clamp<int64_t>(Av().av_rescale(1000, rate.den, rate.num), kMinMovieFrameMs, kMaxMovieFrameMs);
    }
    pending_ = Av().av_frame_alloc();
    due_ = Av().av_frame_alloc();
    if (pending_ == nullptr || due_ == nullptr) return false;
    sound_ = DecodeMpegSound(&bytes_, programStream, MovieSoundRoom(heldBytes_, budget));
    return TakePending();
  }

  void ShowFrameAt(int64_t ms, uint32_t* pixels) override {
    bool changed = false;
    while (havePending_ && pendingMs_ <= ms) {
      Av().av_frame_unref(due_);
      Av().av_frame_move_ref(due_, pending_);
      lastMs_ = pendingMs_;
      changed = true;
      TakePending();
    }
    if (!changed || due_->width != width_ || due_->height != height_) return;
    converter_.Convert(due_->data, due_->linesize, width_, height_, due_->format, pixels);
  }

  bool EndedAt(int64_t ms) const override { return !havePending_ && ms >= lastMs_ + frameMs_; }

 private:
  // Decodes the next frame into pending_ with its time; false at the end.
  bool TakePending() {
    havePending_ = demuxer_.NextFrame(pending_);
    if (!havePending_) return false;
    const int64_t pts = pending_->best_effort_timestamp;
    int64_t ms = pts == AV_NOPTS_VALUE ? -1 : Av().av_rescale_q(pts - (start_ == AV_NOPTS_VALUE ? 0 : start_), timeBase_, AVRational{1, 1000});
    // Frames without a time, or out of order, follow the one before at the frame rate.
    if (ms < 0 || (decoded_ > 0 && ms <= pendingMs_)) ms = decoded_ == 0 ? 0 : pendingMs_ + frameMs_;
    pendingMs_ = ms;
    ++decoded_;
    return true;
  }

  std::vector<uint8_t> bytes_;
  Demuxer demuxer_;
  AVRational timeBase_{1, 90000};
  int64_t start_ = AV_NOPTS_VALUE;
  int64_t frameMs_ = 40;
  AVFrame* pending_ = nullptr;
  AVFrame* due_ = nullptr;
  bool havePending_ = false;
  int64_t pendingMs_ = 0;
  int64_t lastMs_ = -1;
  int64_t decoded_ = 0;
  YuvConverter converter_;
};

}  // namespace

std::unique_ptr<MovieDecoder> OpenMpegMovie(std::vector<uint8_t> bytes, int64_t budget) {
  if (bytes.size() < 4) return nullptr;
  const bool programStream = bytes[3] == 0xBA;
  const Ffmpeg* av = LoadFfmpeg();
  if (av == nullptr) return nullptr;
  gAv = av;
  auto decoder = std::make_unique<MpegDecoder>();
  if (!decoder->Open(std::move(bytes), programStream, budget)) return nullptr;
  return decoder;
}

}  // namespace koru::platform
