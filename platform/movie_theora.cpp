// Theora video and Vorbis sound from an Ogg file in memory. The file is split
// into the packets of its logical streams once; the sound track is decoded
// whole at open, the pictures one packet per frame as the clock asks for them.
#include "platform/movie_decode.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/movie_picture.h"

namespace koru::platform {

namespace {

// Logical streams looked at in one file; more are passed over.
constexpr std::size_t kMaxStreams = 16;

struct Packet {
  std::vector<uint8_t> bytes;
  int64_t granule = -1;
  bool bos = false;
  bool eos = false;
  int64_t number = 0;
};

using StreamPackets = std::map<int, std::vector<Packet>>;

ogg_packet AsOgg(const Packet& p) {
  ogg_packet op{};
  op.packet = const_cast<unsigned char*>(p.bytes.data());
  op.bytes = static_cast<long>(p.bytes.size());
  op.b_o_s = p.bos ? 1 : 0;
  op.e_o_s = p.eos ? 1 : 0;
  op.granulepos = p.granule;
  op.packetno = p.number;
  return op;
}

// The file goes through the page reader a piece at a time, so that its bytes
// are not held a second time beside the packets taken out of them.
StreamPackets Demux(const std::vector<uint8_t>& bytes) {
  constexpr std::size_t kPiece = 65536;
  StreamPackets packets;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  std::map<int, ogg_stream_state> streams;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = std::min(kPiece, bytes.size() - at);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(n));
    if (buffer == nullptr) break;
    std::memcpy(buffer, bytes.data() + at, n);
    ogg_sync_wrote(&sync, static_cast<long>(n));
    at += n;
    ogg_page page;
    for (int r; (r = ogg_sync_pageout(&sync, &page)) != 0;) {
      if (r < 0) continue;  // bytes skipped up to the next page
      const int serial = ogg_page_serialno(&page);
      auto it = streams.find(serial);
      if (it == streams.end()) {
        if (streams.size() >= kMaxStreams) continue;
        it = streams.emplace(serial, ogg_stream_state{}).first;
        ogg_stream_init(&it->second, serial);
      }
      if (ogg_stream_pagein(&it->second, &page) != 0) continue;
      ogg_packet op;
      for (int got; (got = ogg_stream_packetout(&it->second, &op)) != 0;) {
        if (got < 0) continue;  // a gap: the packets after it still count
        Packet p;
        p.bytes.assign(op.packet, op.packet + op.bytes);
        p.granule = op.granulepos;
        p.bos = op.b_o_s != 0;
        p.eos = op.e_o_s != 0;
        p.number = op.packetno;
        packets[serial].push_back(std::move(p));
      }
    }
  }
  for (auto& [serial, stream] : streams) ogg_stream_clear(&stream);
  ogg_sync_clear(&sync);
  return packets;
}

bool StartsWith(const std::vector<Packet>& stream, uint8_t type, const char* name) {
  if (stream.empty()) return false;
  const auto& b = stream.front().bytes;
  const std::size_t n = std::strlen(name);
  return b.size() > n && b[0] == type && std::memcmp(b.data() + 1, name, n) == 0;
}

// The Vorbis stream as 16-bit samples (its first two channels), as far as
// `room` lets it; empty when its headers are broken or its rate is out of range.
Pcm DecodeVorbis(const std::vector<Packet>& packets, MovieSoundRoom room) {
  Pcm pcm;
  vorbis_info info;
  vorbis_comment comment;
  vorbis_info_init(&info);
  vorbis_comment_init(&comment);
  bool ok = packets.size() >= 3;
  for (std::size_t i = 0; ok && i < 3; ++i) {
    ogg_packet op = AsOgg(packets[i]);
    ok = vorbis_synthesis_headerin(&info, &comment, &op) == 0;
  }
  ok = ok && info.channels > 0 && info.rate > 0 && info.rate <= 192000;
  vorbis_dsp_state dsp;
  vorbis_block block;
  if (ok && vorbis_synthesis_init(&dsp, &info) == 0) {
    vorbis_block_init(&dsp, &block);
    const int channels = std::min(info.channels, 2);
    pcm.rate = static_cast<int>(info.rate);
    pcm.channels = channels;
    // The last granule position is the track's length in frames.
    int64_t frames = 0;
    for (const Packet& p : packets) frames = std::max(frames, p.granule);
    room.Expect(pcm.samples, static_cast<uint64_t>(frames) * static_cast<uint64_t>(channels));
    bool full = false;
    for (std::size_t i = 3; !full && i < packets.size(); ++i) {
      ogg_packet op = AsOgg(packets[i]);
      if (vorbis_synthesis(&block, &op) != 0 || vorbis_synthesis_blockin(&dsp, &block) != 0) continue;
      float** out = nullptr;
      for (int n; !full && (n = vorbis_synthesis_pcmout(&dsp, &out)) > 0;) {
        const std::size_t wanted = static_cast<std::size_t>(n) * static_cast<std::size_t>(channels);
        const int take = static_cast<int>(room.Take(pcm.samples, wanted) / static_cast<std::size_t>(channels));
        full = take < n;
        for (int s = 0; s < take; ++s) {
          for (int c = 0; c < channels; ++c) {
            const float v = std::clamp(out[c][s], -1.0f, 1.0f);
            pcm.samples.push_back(static_cast<int16_t>(std::lround(v * 32767.0f)));
          }
        }
        vorbis_synthesis_read(&dsp, n);
      }
    }
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
  }
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  if (pcm.Frames() == 0) return Pcm{};
  return pcm;
}

class TheoraDecoder final : public MovieDecoder {
 public:
  ~TheoraDecoder() override {
    if (decoder_ != nullptr) th_decode_free(decoder_);
  }

  // False when the headers are broken, the sizes out of range or the file and
  // the pictures beyond `budget`.
  bool Open(std::vector<Packet> packets, int64_t fileBytes, int64_t budget) {
    th_info info;
    th_comment comment;
    th_info_init(&info);
    th_comment_init(&comment);
    th_setup_info* setup = nullptr;
    std::size_t first = 0;
    bool ok = false;
    for (; first < packets.size(); ++first) {
      ogg_packet op = AsOgg(packets[first]);
      const int r = th_decode_headerin(&info, &comment, &setup, &op);
      if (r == 0) {
        ok = true;  // the first frame: every header has been read
        break;
      }
      if (r < 0) break;
    }
    ok = ok && setup != nullptr && info.pic_width > 0 && info.pic_height > 0 &&
         info.pic_width <= static_cast<uint32_t>(kMaxMovieSide) && info.pic_height <= static_cast<uint32_t>(kMaxMovieSide) &&
         info.frame_width <= static_cast<uint32_t>(kMaxMovieSide) + 16 &&
         info.frame_height <= static_cast<uint32_t>(kMaxMovieSide) + 16 && info.fps_numerator > 0 &&
         info.fps_denominator > 0 && info.pixel_fmt != TH_PF_RSVD;
    if (ok) {
      // libtheora's frames with their borders and tables, by what it was measured to take.
      const int bytesPerPixel = info.pixel_fmt == TH_PF_444 ? 17 : (info.pixel_fmt == TH_PF_422 ? 12 : 9);
      heldBytes_ = fileBytes + MoviePictureBytes(static_cast<int>(info.pic_width), static_cast<int>(info.pic_height),
                                                 static_cast<int>(info.frame_width), static_cast<int>(info.frame_height),
                                                 bytesPerPixel);
      ok = MoviePicturesFit(fileBytes, heldBytes_ - fileBytes, static_cast<int>(info.pic_width),
                            static_cast<int>(info.pic_height), budget);
    }
    if (ok) decoder_ = th_decode_alloc(&info, setup);
    th_setup_free(setup);
    th_comment_clear(&comment);
    if (decoder_ == nullptr) {
      th_info_clear(&info);
      return false;
    }
    width_ = static_cast<int>(info.pic_width);
    height_ = static_cast<int>(info.pic_height);
    picX_ = static_cast<int>(info.pic_x);
    picY_ = static_cast<int>(info.pic_y);
    format_ = info.pixel_fmt;
    KeepFrameRate(info.fps_numerator, info.fps_denominator);
    th_info_clear(&info);
    packets.erase(packets.begin(), packets.begin() + static_cast<std::ptrdiff_t>(first));
    frames_ = std::move(packets);
    return !frames_.empty();
  }

  void ShowFrameAt(int64_t ms, uint32_t* pixels) override {
    const int64_t target = std::min<int64_t>(FrameAt(ms), static_cast<int64_t>(frames_.size()) - 1);
    if (target <= shown_) return;
    for (; next_ <= target; ++next_) {
      ogg_packet op = AsOgg(frames_[static_cast<std::size_t>(next_)]);
      // A damaged frame leaves the last one standing.
      if (th_decode_packetin(decoder_, &op, nullptr) == 0) decodedAny_ = true;
    }
    shown_ = target;
    // Until a frame has decoded, libtheora has no picture to give out.
    th_ycbcr_buffer planes;
    if (!decodedAny_ || th_decode_ycbcr_out(decoder_, planes) != 0) return;
    YcbcrPlanes picture;
    for (int p = 0; p < 3; ++p) {
      picture.data[p] = planes[p].data;
      picture.strides[p] = planes[p].stride;
    }
    picture.xShift = format_ == TH_PF_444 ? 0 : 1;
    picture.yShift = format_ == TH_PF_420 ? 1 : 0;
    ConvertYcbcr(picture, picX_, picY_, width_, height_, pixels);
  }

  bool EndedAt(int64_t ms) const override { return FrameAt(ms) >= static_cast<int64_t>(frames_.size()); }

  void SetSound(Pcm pcm) { sound_ = std::move(pcm); }

 private:
  // A frame lasts denominator / numerator seconds, kept to the frame times
  // every movie has.
  void KeepFrameRate(uint32_t numerator, uint32_t denominator) {
    fpsNumerator_ = numerator;
    fpsDenominator_ = denominator;
    if (uint64_t{denominator} * 1000 > uint64_t{numerator} * kMaxMovieFrameMs) {
      fpsNumerator_ = 1000;
      fpsDenominator_ = kMaxMovieFrameMs;
    } else if (uint64_t{denominator} * 1000 < uint64_t{numerator} * kMinMovieFrameMs) {
      fpsNumerator_ = 1000;
      fpsDenominator_ = kMinMovieFrameMs;
    }
  }

  // The frame index due at `ms`: frame n starts at n x denominator / numerator seconds.
  int64_t FrameAt(int64_t ms) const {
    if (ms < 0) return -1;
    const __int128 n = static_cast<__int128>(ms) * fpsNumerator_ / (static_cast<__int128>(fpsDenominator_) * 1000);
    return n > INT64_MAX ? INT64_MAX : static_cast<int64_t>(n);
  }

  th_dec_ctx* decoder_ = nullptr;
  std::vector<Packet> frames_;
  int64_t next_ = 0;
  int64_t shown_ = -1;
  bool decodedAny_ = false;
  int picX_ = 0;
  int picY_ = 0;
  th_pixel_fmt format_ = TH_PF_420;
  uint32_t fpsNumerator_ = 1;
  uint32_t fpsDenominator_ = 1;
};

}  // namespace

std::unique_ptr<MovieDecoder> OpenTheoraMovie(std::vector<uint8_t> bytes, int64_t budget) {
  const auto fileBytes = static_cast<int64_t>(bytes.size());
  StreamPackets streams = Demux(bytes);
  std::vector<uint8_t>().swap(bytes);  // the packets hold what is needed of it
  std::vector<Packet>* video = nullptr;
  std::vector<Packet>* sound = nullptr;
  for (auto& [serial, packets] : streams) {
    if (video == nullptr && StartsWith(packets, 0x80, "theora")) video = &packets;
    if (sound == nullptr && StartsWith(packets, 0x01, "vorbis")) sound = &packets;
  }
  if (video == nullptr) return nullptr;
  auto decoder = std::make_unique<TheoraDecoder>();
  if (!decoder->Open(std::move(*video), fileBytes, budget)) return nullptr;
  if (sound != nullptr) decoder->SetSound(DecodeVorbis(*sound, MovieSoundRoom(decoder->HeldBytes(), budget)));
  return decoder;
}

}  // namespace koru::platform
