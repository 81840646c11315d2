// Shared by the interpreter tests: scripts compiled from source and packed into a script
// archive in a scratch data folder, run through the real dispatcher on the headless kit,
// with what the interpreter hands to other subsystems recorded.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/dispatcher.h"
#include "core/input.h"
#include "core/interpreter.h"
#include "platform/kit_window.h"
#include "platform/sjis.h"
#include "presentation/choices.h"
#include "presentation/message_window.h"
#include "presentation/transitions.h"
#include "resources/engine_archive.h"
#include "script/compiler.h"
#include "script/compiler_pack.h"
#include "script/read_marks.h"
#include "script/slots.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/headless.h"
#include "support/scratch_folder.h"
#include "support/script_errors.h"

namespace koru::test {

// What the interpreter handed out.
struct InterpreterRecord {
  std::vector<std::string> texts;
  std::vector<int32_t> colours;
  std::vector<std::string> speakers;
  std::vector<std::string> staffRoll;
  std::vector<std::string> clickMaps;
  int choices = 0;
  int replayReturns = 0;
  int hovers = 0;
  bool effectWaits = false;
  bool voicePlaying = false;
};
inline InterpreterRecord gRecord;
inline platform::HeadlessBackend* gClockForSteps = nullptr;
inline int gStepsOnTheClock = 0;

// The virtual clock moves on a little with the records, so that a script that never
// yields still ends its frame at the time slice.
inline bool StepScriptOnTheClock(int slot) {
  if (++gStepsOnTheClock % 16 == 0) gClockForSteps->AdvanceClock(1);
  return core::StepScript(slot);
}

inline void ClearVariableBanks() {
  using namespace script;
  std::memset(state::gVarBankV, 0, sizeof state::gVarBankV);
  std::memset(state::gVarBankB, 0, sizeof state::gVarBankB);
  std::memset(state::gVarBankF, 0, sizeof state::gVarBankF);
  std::memset(state::gVarBankE, 0, sizeof state::gVarBankE);
  std::memset(state::gVarBankD, 0, sizeof state::gVarBankD);
  std::memset(state::gVarBankR, 0, sizeof state::gVarBankR);
  std::memset(state::gVarBankS, 0, sizeof state::gVarBankS);
  std::memset(state::gVarBankL, 0, sizeof state::gVarBankL);
  std::memset(state::gVarBankG, 0, sizeof state::gVarBankG);
  std::memset(state::gReadLineFlags, 0, sizeof state::gReadLineFlags);
}

// The engine's game state as a fresh scene finds it.
inline void ResetSceneState() {
  using namespace core;
  state::gGameMode = state::kModeScene;
  state::gSubScreen = state::gPreviousSubScreen = state::kSubNone;
  state::gScriptWait = state::kWaitNone;
  state::gBlockingEffect = state::gConfirmKind = state::gSleepMilliseconds = state::gForcedSteps = state::gYieldRequest = 0;
  state::gSkipActive = state::gSkipRequested = state::gCtrlSkipActive = 0;
  state::gAutoLevel = state::gAutoWaitFrames = state::gTextState = state::gRollMayStep = state::gLagFrames = state::gLoadJustFinished = 0;
  presentation::gChoiceCancelTarget = 0;
  script::gLastLineReadState = 0;
  // No transition left from an earlier test: its handles belong to a kit that is gone
  // and could name pictures of the new one.
  presentation::gTransition = presentation::Transition{};
  presentation::gTransitionOldScreen = presentation::gMaskGraph = presentation::gMaskSoftImage = -1;
  presentation::gWindowFade = presentation::WindowFade{};  // a running fade holds the script
}

inline core::InterpreterOps RecordingInterpreterOps() {
  core::InterpreterOps ops = core::DefaultInterpreterOps();
  ops.layoutText = [](const std::string& text, int32_t colour) {
    gRecord.texts.push_back(text);
    gRecord.colours.push_back(colour);
  };
  ops.setSpeakerName = [](const std::string& name, int32_t colour) {
    gRecord.speakers.push_back(name);
    gRecord.colours.push_back(colour);
  };
  ops.effectObjectWaits = [] { return gRecord.effectWaits; };
  // The choice code puts the game in its choice modes until a target is taken.
  ops.startChoiceSelect = [] {
    ++gRecord.choices;
    state::gGameMode = state::kModeChoice;
  };
  ops.startClickMap = [](const std::string& name) {
    gRecord.clickMaps.push_back(name);
    state::gGameMode = state::kModeClickMap;
  };
  ops.endReplay = [] { ++gRecord.replayReturns; };
  ops.addStaffRollLine = [](const std::string& text) { gRecord.staffRoll.push_back(text); };
  return ops;
}

class InterpreterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &FreshHeadlessKit();
    core::Ops().trackQuickButtonHover = [] { ++gRecord.hovers; };
    core::Ops().isVoicePlaying = [] { return gRecord.voicePlaying; };
    core::Ops().isSoundEffectPlaying = [] { return false; };
    core::Ops().stepScript = StepScriptOnTheClock;
    gClockForSteps = backend_;
    gStepsOnTheClock = 0;
    folder_ = ScratchFolder() / "interp";
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    script::ResetCompilerRun();
    resources::gSourceScriptNames.Clear();
    resources::gSourceScriptPaths.Clear();
    state::gConfig.clickWaitMode = 0;
    state::gConfig.speakerBracketMode = 0;
    script::ResetScriptSlots();
    script::ResetInterpreterState();
    ClearVariableBanks();
    ResetSceneState();
    gRecord = {};
    core::InterpOps() = RecordingInterpreterOps();
    state::gFrameStartTime = static_cast<int32_t>(backend_->Milliseconds());
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // A fresh kit with a screen the size of a game's, keeping the interpreter test's
  // frame operations and stepping clock.
  void UseGameSizedKit() {
    const core::FrameOps ops = core::Ops();
    backend_ = &FreshHeadlessKit(640, 480);
    core::Ops() = ops;
    gClockForSteps = backend_;
    core::ResetInputState();
  }

  static std::string Sjis(std::string_view utf8) { return platform::Utf8ToSjis(utf8).value_or(std::string(utf8)); }

  // Compiles the sources (UTF-8, named as the scripts) and packs them, in order, into
  // "kr_scr.kru" of the scratch folder; then reads the archive indexes.
  void Scripts(const std::vector<std::pair<std::string, std::string>>& sources) {
    std::vector<script::CompiledScriptFile> files;
    for (const auto& [name, text] : sources) {
      const std::filesystem::path path = folder_ / (name + ".S");
      std::ofstream(path, std::ios::binary) << Sjis(text);
      resources::gSourceScriptNames.Add(platform::SjisToUpper(name));
      resources::gSourceScriptPaths.Add(path.string());
      ASSERT_EQ(script::MakeCompiledScript(name, 2), 0) << name;
      std::ifstream in(folder_ / (name + ".CMP"), std::ios::binary);
      files.push_back({name, std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())});
    }
    std::string error;
    const auto archive = script::PackCompiledScripts(files, 0, &error);
    ASSERT_TRUE(archive) << error;
    std::ofstream(folder_ / "kr_scr.kru", std::ios::binary)
        .write(reinterpret_cast<const char*>(archive->data()), static_cast<std::streamsize>(archive->size()));
    ASSERT_FALSE(resources::LoadArchiveIndexes());
    errors_.Clear();  // compile reports are the compiler tests' business
  }

  // One script "_start" of the source, loaded into slot 0.
  void Run1(const std::string& source) {
    Scripts({{"_start", source}});
    Start();
  }
  void Start(const std::string& name = "_start") { ASSERT_EQ(script::LoadScriptIntoSlot(name, 0), 0); }

  // One frame through the dispatcher, its clock started now.
  void Frame() {
    state::gFrameStartTime = static_cast<int32_t>(backend_->Milliseconds());
    core::RunFrame();
  }
  // A frame as the program runs it: the kit's messages, the frame, the present.
  void PresentedFrame() {
    platform::KitPumpMessages();
    Frame();
    platform::KitPresentScreen();
  }

  // Presented frames until no transition runs (a click would only cut it short).
  void Settle() {
    for (int f = 0; f < 200 && presentation::gTransition.type != 0; ++f) PresentedFrame();
    ASSERT_EQ(presentation::gTransition.type, 0);
  }
  // Moves the pointer there and clicks, then lets the release and any transition pass.
  void Click(int x, int y, int button = platform::kMouseLeft) {
    const uint32_t at = backend_->PresentCount();
    backend_->Queue({at, platform::ScriptedEvent::Kind::MouseMove, x, y});
    backend_->Queue({at, platform::ScriptedEvent::Kind::ButtonDown, button, 0});
    backend_->Queue({at + 1, platform::ScriptedEvent::Kind::ButtonUp, button, 0});
    PresentedFrame();
    PresentedFrame();
    Settle();
  }
  void Move(int x, int y) {
    backend_->Queue({backend_->PresentCount(), platform::ScriptedEvent::Kind::MouseMove, x, y});
    PresentedFrame();
  }

  // Frames as a player who clicks every wait away, until the scenario leaves scene mode
  // (a choice, the END of the last script) or `frames` have passed.
  void Play(int frames = 200) {
    for (int f = 0; f < frames && state::gGameMode == state::kModeScene; ++f) {
      Frame();
      state::gScriptWait = state::kWaitNone;
    }
  }

  static int32_t V(int n) { return state::gVarBankV[n]; }

  platform::HeadlessBackend* backend_ = nullptr;
  std::filesystem::path folder_, old_;
  ScriptErrorCapture errors_;
};

}  // namespace koru::test
