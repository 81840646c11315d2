// A start on a machine without a sound device, as the program: the engine says so
// once in its own words, and the sound library that SDL asks for a device (ALSA,
// which prints its own errors on standard error) adds nothing of its own.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/program_process.h"
#include "support/scratch_folder.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

TEST(SoundDevice, NoneFoundIsToldOnceInTheEnginesOwnWords) {
  const fs::path sample = fs::path(KORU_BINARY_DIR) / "sample" / "data";
  if (!fs::exists(sample / "kr_scr.kru")) GTEST_SKIP() << "the sample game is not built";
  const fs::path root = test::ScratchFolder() / "no-sound";
  fs::remove_all(root);
  fs::create_directories(root);
  fs::copy(sample, root / "data", fs::copy_options::recursive);
  fs::remove_all(root / "data" / "save");
  // A configuration with no card and no default device: on any machine, whatever
  // cards it has, ALSA finds nothing to open and has its say about it.
  const fs::path config = root / "asound.conf";
  std::ofstream(config) << "# no cards\n";

  const int status = test::RunProgramUntilSignal(
      root, root / "data", SIGTERM,
      {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=alsa", "ALSA_CONFIG_PATH=" + config.string()});
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(root / "out.txt");
  const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(printed, "koru: no sound device was found; the game plays without sound\n");
  fs::remove_all(root);
}

}  // namespace
}  // namespace koru
