// The engine as a fresh process finds it: the one reset that the program's start
// and every test run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/compositor.h"
#include "core/dispatcher.h"
#include "core/engine_reset.h"
#include "platform/fresh_state.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/backend.h"
#include "platform/kit_window.h"
#include "presentation/effects.h"
#include "resources/picture_sets.h"
#include "screens/save_files.h"
#include "script/slots.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/variables.h"
#include "support/library_symbols.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

// What one run leaves behind on every floor is gone after the reset, and the kit
// numbers its objects as a new kit does.
TEST(EngineReset, PutsEveryFloorBackAsAFreshProcessHasIt) {
  const int firstGraph = platform::KitCreateGraph(4, 4, 1);
  const int firstSoft = platform::KitCreateSoftImage(4, 4);
  core::ResetEngineState();

  platform::KitCreateGraph(8, 8, 1);
  platform::KitCreateSoftImage(8, 8);
  core::gClickWaitFrame = 5;
  core::gClickWaitTicks = 77;
  resources::gBgSetList.Add("A");
  state::gVarBankS[100] = 9;
  state::gGameMode = state::kModeGallery;
  state::gConfig.clickWaitX = 123;
  script::gSlotScriptName[0] = "OLD";
  presentation::gEffectSlotNames[2] = "SPARK";
  screens::gSaveFolder = "/elsewhere";
  core::Ops().runFrame = [] {};

  core::ResetEngineState();

  EXPECT_EQ(platform::LiveGraphCount(), 0u);
  EXPECT_EQ(platform::LiveSoftImageCount(), 0u);
  EXPECT_EQ(platform::KitCreateGraph(4, 4, 1), firstGraph);
  EXPECT_EQ(platform::KitCreateSoftImage(4, 4), firstSoft);
  EXPECT_EQ(core::gClickWaitFrame, 0);
  EXPECT_EQ(core::gClickWaitTicks, 0);
  EXPECT_EQ(resources::gBgSetList.Count(), 0);
  EXPECT_EQ(state::gVarBankS[100], 0);
  EXPECT_EQ(state::gGameMode, state::kModeStopped);
  EXPECT_EQ(state::gConfig.clickWaitX, state::ConfigRecord{}.clickWaitX);
  EXPECT_TRUE(script::gSlotScriptName[0].empty());
  EXPECT_TRUE(presentation::gEffectSlotNames[2].empty());
  EXPECT_TRUE(screens::gSaveFolder.empty());
  EXPECT_EQ(core::Ops().runFrame, &core::RunFrame) << "the frame's own owner, not the stand-in";
  // Globals that start other than zero come back to that value.
  state::gRefreshRate = 75;
  core::ResetEngineState();
  EXPECT_EQ(state::gRefreshRate, 60);
}

// Statics made on first use, where naming them beside their definition would
// make them at start-up instead: constants and what the process finds on the
// machine (its processor, libraries and fonts), made once and kept; the names
// of temporary files, which stay unique for the whole process; the file layer,
// which its own reset empties; the drawing's view of the back buffer, made
// again whenever the buffer moved. Each by its whole name: a variable of the
// same name in another function or namespace is none of them.
bool MadeOnFirstUse(const std::string& demangled) {
  const std::string string = "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
  const std::string anonymous = R"(\(anonymous namespace\))";
  static const std::vector<std::regex> madeOnFirstUse = {
      std::regex(R"(koru::platform::)" + anonymous + R"(::SjisTable\(\)::(table|once))"),
      std::regex(R"(koru::platform::)" + anonymous +
                 R"(::DecodeMp3\(std::vector<unsigned char, std::allocator<unsigned char> > const&\)::initialised)"),
      std::regex(R"(koru::platform::)" + anonymous + R"(::Load\(\)::ffmpeg)"),
      std::regex(R"(koru::platform::LoadFfmpeg\(\)::loaded)"),
      std::regex(R"(koru::platform::ProcessorHasAvx2\(\)::has)"),
      std::regex(R"(koru::platform::)" + anonymous + R"(::RasterizerFor\(int\)::rasterizers)"),
      std::regex(R"(koru::presentation::)" + anonymous + R"(::RendererForCurrentFont\(\)::shared)"),
      std::regex(R"(koru::presentation::)" + anonymous + R"(::AtlasCodes\(\)::codes)"),
      std::regex(R"(koru::presentation::)" + anonymous + R"(::MeiryoName\(\)::name)"),
      std::regex(R"(koru::platform::StringList::At\[abi:cxx11\]\(int\) const::empty)"),
      std::regex(R"(koru::screens::)" + anonymous + R"(::Listed\(std::array<std::array<)" + string +
                 R"(, 30ul>, 40ul> const&, int, int, int\)::none)"),
      std::regex(R"(koru::sound::)" + anonymous + R"(::MasterSetting\(\)::none)"),
      // One counter for each maker of temporaries the template is used with.
      std::regex(R"(koru::platform::)" + anonymous + R"(::MakeTemporary<.*>\()" + string + R"( const&, )" + string +
                 R"(\*, .*\)::counter)"),
      std::regex(R"(koru::resources::)" + anonymous + R"(::TheLayer\(\)::layer)"),
      std::regex(R"(koru::platform::)" + anonymous + R"(::Screen\(\)::(image|data|width|height))"),
  };
  // Only a function's own statics are made on first use.
  if (demangled.find(")::") == std::string::npos && demangled.find(") const::") == std::string::npos) return false;
  return std::any_of(madeOnFirstUse.begin(), madeOnFirstUse.end(),
                     [&](const std::regex& r) { return std::regex_match(demangled, r); });
}

// The engine's source file of that name, as the source tree has it (every
// one there is of that name, in its folder).
std::string EngineSourceFile(const std::string& name) {
  std::string found;
  std::error_code ec;
  for (const char* floor : {"platform", "resources", "state", "script", "sound", "presentation", "screens", "core"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KORU_SOURCE_DIR) / floor, ec)) {
      if (entry.path().filename() != name) continue;
      found += (found.empty() ? "" : " or ") + fs::relative(entry.path(), KORU_SOURCE_DIR, ec).string();
    }
  }
  return found.empty() ? name : found;
}

// Whether `name` is one of the callback tables the Vorbis file header defines.
bool VorbisCallbackTable(const std::string& name) {
  static const std::set<std::string> tables = {"OV_CALLBACKS_DEFAULT", "OV_CALLBACKS_NOCLOSE",
                                               "OV_CALLBACKS_STREAMONLY", "OV_CALLBACKS_STREAMONLY_NOCLOSE"};
  return tables.count(name) != 0;
}

// The writable variables of `library` that no list covers, where this program
// (its symbols `program`, loaded `bias` further on) holds them.
std::set<std::string> Unlisted(const std::vector<WritableSymbol>& library, const std::vector<WritableSymbol>& program,
                               uintptr_t bias, const std::vector<platform::fresh_state::Named>& lists) {
  std::multimap<std::string, const WritableSymbol*> byName;
  for (const WritableSymbol& s : program) byName.emplace(s.name, &s);
  std::map<uintptr_t, uintptr_t> named;  // start -> end
  for (const platform::fresh_state::Named& n : lists) {
    const auto start = reinterpret_cast<uintptr_t>(n.address);
    named[start] = std::max(named[start], start + n.size);
  }
  auto covered = [&](uintptr_t from, uintptr_t to) {
    for (const auto& [start, end] : named) {
      if (start > from) break;
      if (end > from) from = end;
    }
    return from >= to;
  };
  std::set<std::string> missing;
  for (const WritableSymbol& s : library) {
    // A function-local static's guard belongs to the static itself; the standard
    // streams' initialiser and the references of exception handling belong to the
    // compiler's runtime.
    if (s.name.rfind("_ZGV", 0) == 0 || s.name.rfind("DW.ref.", 0) == 0 || s.name == "_ZStL8__ioinit") continue;
    const std::string demangled = Demangled(s.name);
    // The Vorbis file header defines its four callback tables as writable
    // statics in every file that includes it; nothing writes them, and an
    // unoptimised build keeps them. No other name is theirs.
    if (s.local && VorbisCallbackTable(demangled)) continue;
    if (MadeOnFirstUse(demangled)) continue;
    auto what = [&] { return demangled + ", defined in " + EngineSourceFile(s.source); };
    std::vector<const WritableSymbol*> here;
    for (auto [it, end] = byName.equal_range(s.name); it != end; ++it) {
      if (it->second->local == s.local && (!s.local || it->second->source == s.source)) here.push_back(it->second);
    }
    if (s.thread) {
      missing.insert(what() + ": one per thread, which no reset reaches");
    } else if (here.size() != 1) {
      missing.insert(what() + ": found " + std::to_string(here.size()) + " times in the test program");
    } else if (!covered(bias + here[0]->value, bias + here[0]->value + here[0]->size)) {
      missing.insert(what());
    }
  }
  return missing;
}

// The check's failure message: what it misses, and what to do.
std::string UnlistedReport(const std::set<std::string>& missing) {
  std::string list;
  for (const std::string& m : missing) list += "\n  " + m;
  return std::to_string(missing.size()) +
         " writable variables are in no reset list. Name each beside its definition: in "
         "KORU_FRESH_STATE(tag, ...) when a run may change it (every run and test then starts from its first "
         "value), or in KORU_PROCESS_WIDE(tag, \"reason\", ...) with the reason it must outlive a run:" +
         list;
}

// A global the reset does not know would carry one run's state into the next:
// every piece of writable state the engine library holds, whatever shape its
// source gives it (a static member, a function-local static, the second name of a
// declaration, a pointer to const text, a callable), is in a KORU_FRESH_STATE list
// or named process-wide beside its definition. The library itself tells what it
// holds; the lists tell, as this process registered them, what they cover.
TEST(EngineReset, EveryMutableGlobalIsListed) {
  std::string error;
  const std::vector<WritableSymbol> library = WritableSymbolsOfLibrary(KORU_ENGINE_LIBRARY, error);
  ASSERT_TRUE(error.empty()) << error;
  uintptr_t bias = 0;
  const std::vector<WritableSymbol> program = WritableSymbolsOfThisProgram(bias, error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_FALSE(library.empty());
  const std::set<std::string> missing = Unlisted(library, program, bias, platform::fresh_state::NamedGlobals());
  EXPECT_TRUE(missing.empty()) << UnlistedReport(missing);
}

// The check's own guards: a static that only shares its name with one made on
// first use (the same function and variable in another namespace) is no
// exception, and what the check misses it names with the engine file that
// defines it and what to do about it.
TEST(EngineReset, TheCheckNamesWhatItMissesWhereAndWhatToDo) {
  WritableSymbol planted;  // koru::plant::(anonymous namespace)::Screen()::data
  planted.name = "_ZZN4koru5plant12_GLOBAL__N_16ScreenEvE4data";
  planted.source = "frame_loop.cpp";
  planted.local = true;
  planted.size = 8;
  WritableSymbol global;  // koru::core::gPlant
  global.name = "_ZN4koru4core6gPlantE";
  global.source = "startup.cpp";
  global.size = 4;
  EXPECT_TRUE(MadeOnFirstUse("koru::platform::(anonymous namespace)::Screen()::data"));
  const std::set<std::string> missing = Unlisted({planted, global}, {}, 0, {});
  const std::string report = UnlistedReport(missing);
  ASSERT_EQ(missing.size(), 2u) << report;
  for (const char* expected : {"koru::plant::(anonymous namespace)::Screen()::data", "core/frame_loop.cpp",
                               "koru::core::gPlant", "core/startup.cpp", "KORU_FRESH_STATE", "KORU_PROCESS_WIDE"}) {
    EXPECT_NE(report.find(expected), std::string::npos) << expected << " in:\n" << report;
  }
}

// The Vorbis file header defines its four callback tables as statics of each
// file that includes it; only those are let through, not a global of another
// name that merely starts as theirs do, nor one of the engine's own that takes
// one of their names.
TEST(EngineReset, TheCheckLetsThroughTheVorbisHeadersOwnTablesOnly) {
  struct Case {
    const char* name;
    bool local;
    bool reported;
  };
  const Case cases[] = {
      {"OV_CALLBACKS_DEFAULT", true, false},     {"OV_CALLBACKS_NOCLOSE", true, false},
      {"OV_CALLBACKS_STREAMONLY", true, false},  {"OV_CALLBACKS_STREAMONLY_NOCLOSE", true, false},
      {"OV_CALLBACKS_EXTRA", false, true},       {"OV_CALLBACKS_EXTRA", true, true},
      {"OV_CALLBACKS_DEFAULT", false, true},     {"OV_CALLBACKS_", true, true},
  };
  for (const Case& c : cases) {
    WritableSymbol symbol;
    symbol.name = c.name;
    symbol.source = "sound_decode.cpp";
    symbol.local = c.local;
    symbol.size = 32;
    EXPECT_EQ(Unlisted({symbol}, {}, 0, {}).size(), c.reported ? 1u : 0u)
        << c.name << (c.local ? ", a static" : ", a global");
  }
}

// A reason that says nothing (no text, or blanks only) is no reason for a
// global to outlive a run; the macro refuses it as it is compiled.
TEST(EngineReset, AProcessWideReasonMustSayWhy) {
  const std::pair<std::string_view, bool> reasons[] = {
      {"", false},        {" ", false},        {"   ", false},         {"\t\n \r\v\f", false},
      {"\u3000", false},  {" \u3000 ", false}, {"why", true},         {"  why  ", true},
      {"\u3000x", true},  {".", true},
  };
  for (const auto& [reason, says] : reasons) {
    EXPECT_EQ(platform::fresh_state::SaysWhy(reason), says) << '"' << reason << '"';
  }
}

// The program started twice in one process plays the same frames both times:
// the first run leaves nothing the second one sees.
class ProgramTwice : public SampleChapterTest {};

TEST_F(ProgramTwice, TheSecondRunShowsTheFramesOfTheFirst) {
  auto play = [this] {
    closed_ = false;
    std::map<uint32_t, std::size_t> frames;
    Run([&](uint32_t presents) {
      if (presents % 25 == 0) frames[presents] = std::hash<std::string_view>{}(std::string_view(
          reinterpret_cast<const char*>(platform::BackBuffer().pixels.data()), platform::BackBuffer().pixels.size() * 4));
      AnswerPageWaits(presents);
      if (presents >= 600) Close(presents);
    });
    return frames;
  };
  const std::map<uint32_t, std::size_t> first = play();
  // The same folder as the first run found it: no saves, settings or atlas.
  fs::current_path(root_);
  fs::remove_all(root_ / "data");
  fs::remove_all(root_ / "settings");
  fs::copy(fs::path(KORU_BINARY_DIR) / data_, root_ / "data", fs::copy_options::recursive);
  fs::remove_all(root_ / "data" / "save");
  fs::current_path(root_ / "data");
  backend_ = &platform::UseHeadlessBackend();  // its clock and present count start again
  const std::map<uint32_t, std::size_t> second = play();
  ASSERT_EQ(first.size(), 24u);
  EXPECT_EQ(first, second);
  EXPECT_FALSE(stuck_);
}

}  // namespace
}  // namespace koru::test
