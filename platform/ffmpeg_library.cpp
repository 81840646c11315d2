#include "platform/ffmpeg_library.h"

#include <dlfcn.h>

#include <string>
#include <vector>

#include "platform/fresh_state.h"
#include "platform/kit_log.h"
#include "platform/movie_decode.h"

namespace koru::platform {

namespace {

bool gMissingForTests = false;
KORU_FRESH_STATE(FfmpegLibraryLocals, gMissingForTests);

// By soname, so that a library of another major version (another interface)
// is never taken. libavformat brings libavcodec and libavutil with it.
std::vector<std::string> LibraryNames() {
  return {"libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR),
          "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR),
          "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR),
          "libswresample.so." + std::to_string(LIBSWRESAMPLE_VERSION_MAJOR),
          "libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR)};
}

// A function from the first of the libraries that has it.
template <typename Pointer>
bool Find(const std::vector<void*>& libraries, const char* name, Pointer* out) {
  for (void* library : libraries) {
    if (void* symbol = ::dlsym(library, name)) {
      *out = reinterpret_cast<Pointer>(symbol);
      return true;
    }
  }
  KitWriteLog(std::string("FFmpeg has no ") + name + "\r\n");
  return false;
}

const Ffmpeg* Load() {
  std::vector<void*> libraries;
  for (const std::string& name : LibraryNames()) {
    void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      KitWriteLog("cannot load " + name + "\r\n");
      return nullptr;
    }
    libraries.push_back(library);  // kept for the rest of the run
  }
  static Ffmpeg ffmpeg;
  bool found = true;
#define KORU_FFMPEG_FIND(name) found = Find(libraries, #name, &ffmpeg.name) && found;
  KORU_FFMPEG_FUNCTIONS(KORU_FFMPEG_FIND)
#undef KORU_FFMPEG_FIND
  if (!found) return nullptr;
  ffmpeg.av_log_set_level(AV_LOG_QUIET);
  // Before a movie's size is known the demuxer decodes a picture or two at
  // whatever size the file claims; no block may pass a quarter of the budget
  // (a plane of 8192 x 8192), so a claim far past the largest movie fails there.
  ffmpeg.av_max_alloc(static_cast<std::size_t>(kMovieByteBudget / 4));
  return &ffmpeg;
}

}  // namespace

const Ffmpeg* LoadFfmpeg() {
  if (gMissingForTests) return nullptr;
  static const Ffmpeg* const loaded = Load();
  return loaded;
}

void SetFfmpegMissingForTests(bool missing) { gMissingForTests = missing; }

}  // namespace koru::platform
