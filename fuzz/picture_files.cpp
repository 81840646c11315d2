// Picture files through the engine's loaders: PNG, JPEG and BMP by the kit's
// loader, and the packed format both from memory and from a stream, all under
// the one picture budget. Whatever the bytes, a loader answers a picture
// inside the budget or -1, and no single allocation on the way passes the
// limit this target sets (-malloc_limit_mb): the budget's 256 MiB of pixels
// with room for a packed picture's middle stage, far below the gigabytes a
// tiny file could once ask for.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "platform/kit_graph.h"
#include "platform/kit_picture_load.h"
#include "platform/kit_soft_image.h"
#include "resources/packed_picture.h"

using namespace koru;

namespace {

void Check(int image) {
  if (image == -1) return;
  const platform::SoftImage* soft = platform::GetSoftImage(image);
  if (!soft || !platform::ShownPictureFitsBudget(soft->width, soft->height) ||
      soft->pixels.size() != static_cast<std::size_t>(soft->width) * soft->height * 4) {
    __builtin_trap();
  }
  platform::KitDeleteSoftImage(image);
}

// The same picture decoded straight into a graph, as a picture sequence's frame is.
void CheckGraph(int graph) {
  if (graph == -1) return;
  const platform::Graph* g = platform::GetGraph(graph);
  if (!g || !platform::PictureFitsBudget(g->width, g->height) ||
      g->pixels.size() != static_cast<std::size_t>(g->width) * g->height) {
    __builtin_trap();
  }
  platform::KitDeleteGraph(graph);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp((*argv)[i], "-malloc_limit_mb=", 17) == 0) return 0;
  }
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  static char limit[] = "-malloc_limit_mb=800";
  args.insert(args.begin() + 1, limit);
  args.push_back(nullptr);
  *argc += 1;
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  Check(platform::KitLoadSoftImageFromMemory(bytes));
  CheckGraph(platform::KitLoadGraphFromMemory(bytes));
  Check(resources::DecodePackedPictureBytes(bytes));
  if (std::FILE* stream = ::fmemopen(const_cast<uint8_t*>(data), size, "rb")) {
    Check(resources::DecodePackedPicture(stream));
    std::fclose(stream);
  }
  if (platform::LiveSoftImageCount() != 0 || platform::LiveGraphCount() != 0) __builtin_trap();
  return 0;
}
