// Effect objects on any input: either the lines of a definition section (as the
// "_object" entry's string table gives them, one a line) compiled into a slot,
// or any bytes taken as a slot's compiled code; then ticks of effect time with
// their draws, a click's run to the end, and the stop with its chain. An
// "_object" entry with a few sections exists for the chains, and pictures "A"
// (16 x 12), "SHEET" (32 x 24) and "BIG" (1024 x 768, 3 MiB) for the picture
// lines, so hostile frames, turns, zooms, distances and clones reach the kit's
// turned and four-corner draws. A line naming BIG 255 times would hold 1.5 GiB
// if each name loaded its own copy: run with -rss_limit_mb=256 and
// -malloc_limit_mb=256, the budget of what one input may make the engine hold.
//
// The first byte: bit 0 code bytes instead of lines, bits 1-3 the slot (mod 5),
// bit 4 run at once, bit 5 skipping, bits 6-7 the lag; the second byte the ticks.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_lines.h"
#include "platform/backend.h"
#include "platform/kit_file.h"
#include "platform/kit_picture_load.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "presentation/effects.h"
#include "resources/engine_archive.h"
#include "resources/file_layer.h"
#include "resources/kit_archive_writer.h"
#include "resources/picture_lookup.h"
#include "script/compiler.h"
#include "script/compiler_pack.h"
#include "state/config_record.h"
#include "state/game_state.h"

using namespace koru;

namespace {

constexpr char kObject[] =
    "#RULE_ETC\n"
    ":C\nGRA:A,A\nX+3,RY+40,P1,P2,E\n"
    ":D\nTYPE:DEVOTE,ABS\nGRA_S:SHEET,2,2\n[3,P1,P2,P3,P4,],H\n"
    ":LOOP\nTYPE:CONT\nCHAIN:LOOP\nE\n";

std::vector<uint8_t> Png(int w, int h, uint8_t shade) {
  std::vector<uint8_t> bgra(static_cast<std::size_t>(w) * h * 4, shade);
  for (std::size_t i = 3; i < bgra.size(); i += 8) bgra[i] = 128;  // some see-through pixels
  return platform::EncodePngBytes(bgra, w, h);
}

// A scratch data folder with the pictures and the "_object" entry, made once.
bool Prepare() {
  namespace fs = std::filesystem;
  const fs::path home = fs::current_path();
  const fs::path folder = fs::temp_directory_path() / ("koru-fuzz-effects-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::current_path(folder);
  std::string error;
  const auto pictures = resources::BuildKitArchive(
      {{"A.png", Png(16, 12, 90)}, {"SHEET.png", Png(32, 24, 200)}, {"BIG.png", Png(1024, 768, 60)}}, {}, &error);
  if (!pictures) std::abort();
  std::ofstream("kr_pg.kru", std::ios::binary)
      .write(reinterpret_cast<const char*>(pictures->data()), static_cast<std::streamsize>(pictures->size()));
  std::ofstream("_object.S", std::ios::binary) << kObject;
  resources::gSourceScriptNames.Add("_OBJECT");
  resources::gSourceScriptPaths.Add((folder / "_object.S").string());
  if (script::MakeCompiledScript("_object", 2) != 0) std::abort();
  std::ifstream compiled(folder / "_object.CMP", std::ios::binary);
  std::vector<script::CompiledScriptFile> files{
      {"_object", std::vector<uint8_t>(std::istreambuf_iterator<char>(compiled), {})}};
  const auto scripts = script::PackCompiledScripts(files, 0, &error);
  if (!scripts) std::abort();
  std::ofstream("kr_scr.kru", std::ios::binary)
      .write(reinterpret_cast<const char*>(scripts->data()), static_cast<std::streamsize>(scripts->size()));

  platform::UseHeadlessBackend();
  platform::KitSetDisplayMode(64, 48, 32, 60);
  platform::KitInitialize();
  platform::KitSetArchiveExtension("KRU");
  resources::UseFileLayerForKitLoads();
  if (resources::LoadArchiveIndexes()) std::abort();
  // The archives stay open once used: the folder can go.
  platform::KitDeleteSoftImage(resources::LoadPicture("A"));
  presentation::StartEffect("C", 0, 0);
  presentation::ResetAllEffectSlots();
  fs::current_path(home);
  fs::remove_all(folder);
  state::gScreenWidth = 64;
  state::gScreenHeight = 48;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = Prepare();
  (void)ready;
  using namespace presentation;
  if (size < 2) return 0;
  const bool code = (data[0] & 1) != 0;
  const int slot = ((data[0] >> 1) & 7) % kEffectSlots;
  const int runNow = (data[0] >> 4) & 1;
  state::gSkipActive = (data[0] >> 5) & 1;
  state::gLagFrames = data[0] >> 6;
  const int ticks = data[1] % 64 + 1;
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);

  if (code) {
    // The bytes as the slot's code, with two pictures to show.
    CompileEffect(platform::StringList{{":F", "GRA:A,SHEET"}}, "F", slot, 0);
    const std::size_t length = std::min<std::size_t>(rest.size(), kEffectCodeSize);
    std::memcpy(gEffectCode[slot], rest.data(), length);
    gEffectCodeLengths[slot] = static_cast<int32_t>(length);
    gEffectPcs[slot] = 0;
    gEffectWaitMode = runNow != 0 ? kEffectWaitClick : kEffectWaitNone;
  } else {
    platform::StringList lines;
    lines.Add(":F");
    fuzz::AddLines(rest, lines);
    gEffectSlotNames[slot] = "F";
    CompileEffect(lines, "F", slot, runNow);
  }

  for (int t = 0; t < ticks; ++t) {
    StepEffects();
    DrawEffectLayer(0);
    DrawEffectLayer(1);
    if (t == ticks / 2 && gEffectWaitMode == kEffectWaitClick) RunEffectsUntilIdle();
  }
  BuildEffectGraphs(-1);
  StopEffect(slot);
  DrawEffectLayer(1);
  ResetAllEffectSlots();
  state::gSkipActive = 0;
  state::gLagFrames = 0;
  state::gYieldRequest = 0;
  return 0;
}
