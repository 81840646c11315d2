// The program. koru plays the game of the folder it starts in and takes no
// arguments; an option that only prints answers at once, without taking the
// single-instance lock, so that it answers beside a running game too.
#include <cstdio>
#include <string_view>

#include "core/frame_loop.h"

namespace {

constexpr char kUsage[] =
    "usage: koru\n"
    "Plays the game whose data folder is the current folder (or its folder ハルシオン/):\n"
    "the configuration record _CONFIG.KRU, the archives, and the saves in save/.\n"
    "A game runs once at a time: a second start of it ends with status 1, naming the\n"
    "lock file that the running game holds (save/MNCG_RFLA.lock in its data folder).\n"
    "KORU_BACKEND=headless plays with no window, sound or input.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return koru::core::RunProgram();
  const std::string_view option = argv[1];
  if (argc == 2 && (option == "--help" || option == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::fprintf(stderr, "koru: takes no arguments, not %s (koru --help says how to start a game)\n", argv[1]);
  return 2;
}
