// kru-wady: makes WADY music from a WAV file, and the small tones (WAV, Ogg,
// WADY) that tests and the sample game use in place of recorded sound.
//
//   kru-wady encode IN.wav OUT.{wady,wav,ogg} [--loop-ms MS | --loop-frame N] [--scale S]
//   kru-wady tone OUT.{wady,wav,ogg} [--seconds S] [--rate R] [--channels C] [--hz F] [--loop-ms MS]
//
// The output's extension chooses its format. The loop point (WADY only)
// defaults to the start of the piece; the decoder values at the loop point are
// found by decoding up to it.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/sound_decode.h"
#include "sound/wady.h"

namespace {

using koru::platform::Pcm;

// Printed to stdout for --help or -h, and to stderr when no verb is given.
constexpr char kUsage[] =
    "usage: kru-wady encode IN.wav OUT.{wady,wav,ogg} [--loop-ms MS | --loop-frame N] [--scale S]\n"
    "       kru-wady tone OUT.{wady,wav,ogg} [--seconds S] [--rate R] [--channels C] [--hz F] [--loop-ms MS]\n";

// Returns 1 so callers can hand the result straight back as the exit status.
int Fail(const std::string& text) {
  std::fprintf(stderr, "kru-wady: %s\n", text.c_str());
  return 1;
}

// Only the fields each verb reads matter. The defaults make a two-second, 22050 Hz stereo 440 Hz
// tone. A scale of 0 leaves the choice to the encoder. If both loopMs and loopFrame are set,
// loopMs wins in WriteWady.
struct Options {
  std::vector<std::string> positional;
  std::optional<double> loopMs;
  std::optional<long long> loopFrame;
  int scale = 0;
  double seconds = 2.0;
  int rate = 22050;
  int channels = 2;
  double hz = 440.0;
};

// Accepts a value only if strtod consumes the whole text and the result is finite. "1e3" gives
// 1000, while "12abc", "" and "inf" give nullopt.
std::optional<double> Number(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Scanning starts at argv[2], past the verb. Every argument beginning with "--" takes the next
// argument as its value, and that value is checked as a number before the option name is. So
// "--bogus x" reports "not a number" rather than "unknown option".
std::optional<Options> Parse(int argc, char** argv, std::string* error) {
  Options o;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // This is a prefix test. A single-dash argument such as "-x" is kept as positional.
    if (a.rfind("--", 0) != 0) {
      o.positional.push_back(a);
      continue;
    }
    if (i + 1 >= argc) {
      *error = a + " needs a value";
      return std::nullopt;
    }
    // The pre-increment consumes the value, so the loop resumes after it.
    const auto v = Number(argv[++i]);
    if (!v) {
      *error = a + ": not a number: " + argv[i];
      return std::nullopt;
    }
    // The integer options truncate, so --rate 22050.9 becomes 22050.
    if (a == "--loop-ms") o.loopMs = *v;
    else if (a == "--loop-frame") o.loopFrame = static_cast<long long>(*v);
    else if (a == "--scale") o.scale = static_cast<int>(*v);
    else if (a == "--seconds") o.seconds = *v;
    else if (a == "--rate") o.rate = static_cast<int>(*v);
    else if (a == "--channels") o.channels = static_cast<int>(*v);
    else if (a == "--hz") o.hz = *v;
    else {
      *error = "unknown option " + a;
      return std::nullopt;
    }
  }
  return o;
}

// A tone with a third partial and a slow swell, so that every stretch differs.
Pcm Tone(const Options& o) {
  Pcm pcm;
  pcm.rate = o.rate;
  pcm.channels = o.channels;
  // The frame count truncates: 2 s at 22050 Hz gives 44100 frames, stored interleaved as 88200
  // samples in stereo.
  const auto frames = static_cast<long long>(o.seconds * o.rate);
  pcm.samples.resize(static_cast<std::size_t>(frames * o.channels));
  for (long long i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / o.rate;
    // The swell moves between 0.2 and 1.0, with a period of about 2.7 s.
    const double swell = 0.6 + 0.4 * std::sin(2 * M_PI * 0.37 * t);
    for (int c = 0; c < o.channels; ++c) {
      // The second channel sounds a fifth higher, so 440 Hz becomes 660 Hz.
      const double f = o.hz * (c == 0 ? 1.0 : 1.5);
      // The peak is 12000 × 1.0 × (0.8 + 0.2) = 12000, which stays within int16_t.
      const double v = 12000.0 * swell * (0.8 * std::sin(2 * M_PI * f * t) + 0.2 * std::sin(2 * M_PI * 3 * f * t));
      pcm.samples[static_cast<std::size_t>(i * o.channels + c)] = static_cast<int16_t>(std::lround(v));
    }
  }
  return pcm;
}

// The output's extension, lower-cased ("" when it has none).
std::string Extension(const std::string& path) {
  // The returned extension keeps its dot. A dot that falls before the last slash belongs to a
  // directory, so "a.b/c" yields "".
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

bool Writable(const std::string& out) {
  const std::string ext = Extension(out);
  return ext == ".wady" || ext == ".wav" || ext == ".ogg";
}

int RefuseName(const std::string& out) { return Fail(out + ": name it .wady, .wav or .ogg"); }

int WriteWady(const Pcm& pcm, const Options& o, const std::string& out) {
  long long loopFrame = 0;
  if (o.loopFrame) loopFrame = *o.loopFrame;
  // For example, 500 ms at 22050 Hz gives frame 11025.
  if (o.loopMs) loopFrame = static_cast<long long>(*o.loopMs * pcm.rate / 1000.0);
  if (pcm.channels < 1 || pcm.channels > 2) return Fail("WADY holds one or two channels, not " + std::to_string(pcm.channels));
  if (pcm.rate * pcm.channels > koru::sound::kWadyMaxBytesPerSecondOfCode) {
    return Fail("rate x channels above 88200 (" + std::to_string(pcm.rate) + " Hz x " + std::to_string(pcm.channels) + ")");
  }
  // The loop frame must lie in [0, Frames()), so a piece with no frames can never be written as
  // WADY.
  if (loopFrame < 0 || loopFrame >= pcm.Frames()) return Fail("the loop point lies outside the piece");
  // The check is done here because the value arrives as a truncated double from Parse.
  if (o.scale < 0 || o.scale > 255) return Fail("the scale must be 1-255 (0 chooses)");
  const auto bytes = koru::sound::EncodeWady(pcm, loopFrame, o.scale);
  if (bytes.empty()) return Fail("cannot encode this piece");
  if (!koru::platform::WriteFileAtomically(out, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0644)) {
    return Fail(out + ": cannot write");
  }
  return 0;
}

// Writes the piece in the format its name asks for; a name this tool cannot
// write is refused before anything is written.
int WriteByExtension(const Pcm& pcm, const Options& o, const std::string& out) {
  // The tone verb reaches this point without any earlier name check, so the refusal here is the
  // one that covers it.
  if (!Writable(out)) return RefuseName(out);
  const std::string ext = Extension(out);
  if (ext == ".wady") return WriteWady(pcm, o, out);
  // Any writable name that is not .wady or .wav is .ogg.
  const std::vector<uint8_t> bytes =
      ext == ".wav" ? koru::platform::EncodeWav(pcm) : koru::platform::EncodeOggVorbis(pcm);
  if (bytes.empty()) return Fail(out + ": cannot encode");
  if (!koru::platform::WriteFileAtomically(out, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0644)) {
    return Fail(out + ": cannot write");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Help is honoured anywhere on the line, before the verb or options are parsed.
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  std::string error;
  const auto options = Parse(argc, argv, &error);
  // Option errors are reported before the verb is checked, so an unknown verb with a bad option
  // reports the option.
  if (!options) return Fail(error);
  const std::string verb = argv[1];
  if (verb == "encode") {
    if (options->positional.size() != 2) return Fail("encode takes IN.wav and OUT.{wady,wav,ogg}");
    // The name is refused before the input is read or decoded.
    if (!Writable(options->positional[1])) return RefuseName(options->positional[1]);
    const std::string& in = options->positional[0];
    std::ifstream file(in, std::ios::binary);
    if (!file) return Fail(in + ": cannot read");
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const auto pcm = koru::platform::DecodeSound(bytes);
    // A sound that decodes to zero frames is refused as unreadable.
    if (!pcm || pcm->Frames() == 0) return Fail(in + ": not a sound file this tool reads");
    return WriteByExtension(*pcm, *options, options->positional[1]);
  }
  if (verb == "tone") {
    if (options->positional.size() != 1) return Fail("tone takes OUT");
    const Options& o = *options;
    // The seconds test is written as !(seconds > 0), so zero and negatives fail. Each bound is
    // inclusive: 1000 and 192000 Hz, and 600 s, are accepted.
    if (o.rate < 1000 || o.rate > 192000 || o.channels < 1 || o.channels > 2 || !(o.seconds > 0) || o.seconds > 600) {
      return Fail("tone: rate 1000-192000, one or two channels, 0-600 seconds");
    }
    const std::string& out = o.positional[0];
    return WriteByExtension(Tone(o), o, out);
  }
  return Fail("unknown verb " + verb);
}
