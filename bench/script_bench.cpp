// The script runtime's hot paths: evaluating conditions and statements (every IF, LOOP and
// "!" line), compiling condition texts during play, and reading a full-size container.
#include <benchmark/benchmark.h>

#include <string>

#include "script/container.h"
#include "script/expression.h"
#include "script/script_loading.h"
#include "script/slots.h"

namespace {

using namespace koru::script;

// Encodes `text` into code slot 1 and records its length there, which is where both evaluate
// benchmarks point EvaluateExpression.
void LoadStream(const char* text) {
  const std::vector<uint8_t> stream = EncodeExpression(text);
  std::copy(stream.begin(), stream.end(), gSlotCode[1]);
  gSlotCodeLength[1] = static_cast<int32_t>(stream.size());
}

void BM_EvaluateCondition(benchmark::State& state) {
  LoadStream("V1 <> 0 && D5 + 3 * 2 >= 70000 || F12 = 1");
  for (auto _ : state) {
    // Set back to 0 each round so every evaluation reads the same stream from its first operand.
    gOperandCursor = 0;
    benchmark::DoNotOptimize(EvaluateExpression(kConditionMode, 1));
  }
}
BENCHMARK(BM_EvaluateCondition);

void BM_EvaluateStatement(benchmark::State& state) {
  LoadStream("V1[V2] = V3 * 7 + L5 - G3 / 2");
  for (auto _ : state) {
    gOperandCursor = 0;
    benchmark::DoNotOptimize(EvaluateExpression(kStatementMode, 1));
  }
}
BENCHMARK(BM_EvaluateStatement);

void BM_EvaluateConditionText(benchmark::State& state) {
  // The text is handled anew on each call, as a condition text met during play is.
  for (auto _ : state) benchmark::DoNotOptimize(EvaluateConditionText("V10 = 3 && F100 = 0"));
}
BENCHMARK(BM_EvaluateConditionText);

void BM_ParseFullContainer(benchmark::State& state) {
  CompiledScript script;
  // Adds six-byte lines until fewer than eight bytes would stay under kMaxCodeLength, so the
  // container is about as full as allowed; each line holds its number low byte first, the byte 3,
  // a Text op and a string index below 1000.
  for (int line = 0; script.code.size() + 8 < kMaxCodeLength; ++line) {
    script.code.insert(script.code.end(), {static_cast<uint8_t>(line), static_cast<uint8_t>(line >> 8), 3,
                                           LineOp::Text, static_cast<uint8_t>(line % 1000), 0});
  }
  script.code.push_back(0);
  // A thousand strings, so each index `line % 1000` written above names one.
  for (int i = 0; i < 1000; ++i) script.strings.push_back("text line " + std::to_string(i));
  for (int i = 0; i < 256; ++i) script.labelNames.push_back("LABEL" + std::to_string(i));
  script.labelOffsets.assign(256, 0);
  const std::vector<uint8_t> bytes = SerializeCompiledScript(script);
  for (auto _ : state) {
    CompiledScript out;
    benchmark::DoNotOptimize(koru::script::ParseCompiledScriptEntry(bytes, false, out));
  }
  // Iterations times container size, so the report gives the read rate in bytes per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ParseFullContainer);

}  // namespace
