// The interpreter's step: records per second on one core, for scripts compiled from source.
// The counter "items_per_second" is records per second (goal: 10 million or more).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/interpreter.h"
#include "resources/engine_archive.h"
#include "script/compile_buffer.h"
#include "script/compiler.h"
#include "script/container.h"
#include "script/script_loading.h"
#include "script/slots.h"
#include "state/game_state.h"
#include "state/variables.h"

namespace {

using namespace koru;

// Compiles `source` and puts it into slot 0 at offset 0.
bool LoadSource(const std::string& source) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("koru-bench-" + std::to_string(::getpid()) + ".S");
  std::ofstream(path, std::ios::binary) << source;
  script::ResetCompilerRun();
  resources::gSourceScriptNames.Clear();
  resources::gSourceScriptPaths.Clear();
  resources::gSourceScriptNames.Add("BENCH");
  resources::gSourceScriptPaths.Add(path.string());
  const bool compiled = script::CompileScriptSource("BENCH") == 0;
  std::filesystem::remove(path);
  if (!compiled) return false;
  script::CompiledScript s;
  s.code.assign(script::gCompileCode.begin(), script::gCompileCode.begin() + script::gCompileCodeLength);
  s.strings = script::gCompileStrings.items;
  s.labelNames = script::gCompileLabelNames.items;
  for (int i = 0; i < script::gCompileLabelNames.Count(); ++i) {
    s.labelOffsets.push_back(static_cast<uint16_t>(script::gCompileLabelOffsets[i]));
  }
  script::ResetScriptSlots();
  script::ResetInterpreterState();
  script::InstallCompiledScript(std::move(s), 0);
  script::gSlotPosition[0] = 0;
  state::gGameMode = state::kModeScene;
  state::gScriptWait = state::kWaitNone;
  state::gBlockingEffect = 0;
  return true;
}

void RunRecords(benchmark::State& state, const std::string& source) {
  if (!LoadSource(source)) {
    state.SkipWithError("the script did not compile");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(core::StepScript(0));
  state.SetItemsProcessed(state.iterations());
  state::gForcedSteps = 0;
  state::gYieldRequest = 0;
}

// Statements, a condition on a single record and a counted loop.
void BM_StepArithmeticLoop(benchmark::State& state) {
  RunRecords(state,
             "*LOOP\n{\n!V1=V1+1\n!D2=D2+V1*3\n*IF V1>1000 !V1=0\n*IF V1=500\n{\n!V3=V3+1\n}\n}\n");
}
BENCHMARK(BM_StepArithmeticLoop);

// A scene-like mix: comments, label jumps and commands of other subsystems (no-ops here).
void BM_StepCommandMix(benchmark::State& state) {
  RunRecords(state,
             ":top\n;a comment\n*CV voice01\n*SPR a,b,c,1\n*BG room,0\n*SE door\n!V1=V1+1\n"
             "*SYNC 100,T,pic,1,2\n*GO top\n");
}
BENCHMARK(BM_StepCommandMix);

}  // namespace
