// Any bytes as the journal of a quick or automatic save's rotation, which the
// start-up's recovery of the save folder reads, beside a slot file, two
// temporaries of slot files, a temporary of the global data and a link named
// like a temporary. Whatever the journal says, nothing outside the save folder
// changes, a slot only ever takes a temporary made for it, a link is never
// moved, and afterwards neither the journal nor a temporary is left.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "fuzz/scratch_folder.h"
#include "screens/save_files.h"
#include "screens/slot_files.h"
#include "state/config_record.h"

using namespace koru;
namespace fs = std::filesystem;

namespace {

std::string Text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const fs::path root = fuzz::ScratchPath();
  const fs::path save = root / "save";
  std::error_code ignored;
  fs::remove_all(save, ignored);
  fs::create_directories(save);
  Write(root / "outside", "outside");
  Write(save / "save01.sav", "slot 1");
  Write(save / "save02.sav.0123456789abcdef.tmp", "for slot 2");
  Write(save / "save03.sav.00000000000000ff.tmp", "for slot 3");
  Write(save / "save00.sav.0000000000000001.tmp", "global data cut short");
  fs::create_symlink(root / "outside", save / "save04.sav.0123456789abcdef.tmp");
  std::ofstream(save / "rotation.journal", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  screens::gSaveFolder = save.string();
  state::gConfig.quickSavePage = 1;  // slots 1 to 10 rotate, as a game's quick saves do
  screens::RecoverSaveFolder();

  // What each name may hold afterwards.
  const std::map<std::string, std::string> allowed = {
      {"save01.sav", "slot 1"}, {"save02.sav", "for slot 2"}, {"save03.sav", "for slot 3"}};
  for (const auto& entry : fs::directory_iterator(save)) {
    const std::string name = entry.path().filename().string();
    if (name == "save04.sav.0123456789abcdef.tmp") {
      if (!fs::is_symlink(entry.symlink_status())) __builtin_trap();
      continue;
    }
    const auto it = allowed.find(name);
    if (it == allowed.end() || Text(entry.path()) != it->second) __builtin_trap();
  }
  if (Text(save / "save01.sav") != "slot 1" || Text(root / "outside") != "outside") __builtin_trap();
  return 0;
}
