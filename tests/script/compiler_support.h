// Shared by the compiler tests: sources written to a scratch folder and put in
// the source table, records built by hand for comparison.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "resources/engine_archive.h"
#include "script/compile_buffer.h"
#include "script/compiler.h"
#include "state/config_record.h"
#include "support/scratch_folder.h"
#include "support/script_errors.h"

namespace koru::test {

using Bytes = std::vector<uint8_t>;

// One record: source line, length, then the opcode and operands given.
inline Bytes Rec(uint16_t line, std::initializer_list<int> body) {
  Bytes out{static_cast<uint8_t>(line), static_cast<uint8_t>(line >> 8), static_cast<uint8_t>(body.size())};
  for (int b : body) out.push_back(static_cast<uint8_t>(b));
  return out;
}

// Records one after the other, then the final 0x00.
inline Bytes Code(std::initializer_list<Bytes> records) {
  Bytes out;
  for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
  out.push_back(0);
  return out;
}

inline std::filesystem::path MakeScratchFolder(const char* tag) {
  std::string pattern = (ScratchFolder() / (std::string(tag) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("compiler");
    ASSERT_FALSE(folder_.empty());
    script::ResetCompilerRun();
    resources::gSourceScriptNames.Clear();
    resources::gSourceScriptPaths.Clear();
    state::gConfig.clickWaitMode = 0;
    state::gConfig.speakerBracketMode = 0;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Writes NAME.S and puts it in the source table (replacing an earlier entry).
  std::filesystem::path AddSource(const std::string& name, std::string_view text) {
    const std::filesystem::path path = folder_ / (name + ".S");
    WriteFile(path, text);
    if (resources::gSourceScriptNames.IndexOf(name) < 0) {
      resources::gSourceScriptNames.Add(name);
      resources::gSourceScriptPaths.Add(path.string());
    }
    return path;
  }

  // Compiles a source and answers its code bytes.
  Bytes Compile(std::string_view text, const std::string& name = "T") {
    AddSource(name, text);
    EXPECT_EQ(script::CompileScriptSource(name), 0);
    return Bytes(script::gCompileCode.begin(), script::gCompileCode.begin() + script::gCompileCodeLength);
  }

  const std::vector<std::string>& Strings() const { return script::gCompileStrings.items; }

  std::filesystem::path folder_;
  ScriptErrorCapture errors_;
};

}  // namespace koru::test
