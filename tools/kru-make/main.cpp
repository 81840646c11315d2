// kru-make: the scenario writer's make step. Compiles the changed ".S" sources
// of a folder into their ".CMP" files and packs every compiled script, scrambled
// and with its line base, into a script archive.
//
//   kru-make [options] SOURCE_FOLDER
//     -o, --output FOLDER   where the archive goes (default: the source folder)
//     --archive N           1 "kr_scr.kru" (default), 2 "kr_scr2.kru", 3 "kr_scr3.kru"
//     --line-base N         read-line base of the first script (default 0)
//     --config FILE         configuration record whose click-wait and speaker
//                           switches steer the compiler (default: _CONFIG.KRU in
//                           the output folder, when there is one)
//     --all                 compile every source, not only the changed ones
//
// Every compile error is printed as "file:line: message" (line counted from 1).
// Exit status: 0 done, 1 compile errors (the compiled files and the archive are
// written all the same), 2 the command could not do its work. Ended by SIGINT,
// SIGTERM or SIGHUP, it first removes every temporary it made and then ends by
// that signal; a run removes the temporaries an earlier run killed outright
// left behind (see leftovers.h).
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/read_file.h"
#include "platform/sjis.h"
#include "resources/engine_archive.h"
#include "script/compiler.h"
#include "script/compiler_pack.h"
#include "script/container.h"
#include "script/logs.h"
#include "state/config_fields.h"
#include "state/config_record.h"
#include "tools/kru-make/compile_workers.h"
#include "tools/kru-make/interruption.h"
#include "tools/kru-make/leftovers.h"

namespace fs = std::filesystem;
using namespace koru;

namespace {

struct Options {
  std::string sourceFolder;
  std::string outputFolder;
  std::string configPath;
  int archive = 1;
  uint32_t lineBase = 0;
  bool all = false;
};

struct Source {
  std::string name;  // Shift-JIS, as the engine looks it up
  std::string path;  // on disk
};

constexpr char kUsage[] =
    "usage: kru-make [-o FOLDER] [--archive 1|2|3] [--line-base N] [--config FILE] [--all] SOURCE_FOLDER\n";

int Usage(const char* message) {
  if (message) std::fprintf(stderr, "kru-make: %s\n", message);
  std::fputs(kUsage, stderr);
  return 2;
}

bool ParseNumber(const char* text, long long low, long long high, long long& out) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
  out = v;
  return true;
}

bool ReadBytes(const std::string& path, std::vector<uint8_t>& out) { return platform::ReadFileContents(path, out); }

bool HasSourceExtension(const std::string& fileName) {
  return fileName.size() > 2 && fileName[fileName.size() - 2] == '.' &&
         (fileName.back() == 'S' || fileName.back() == 's');
}

// The sources of the folder, sorted by their upper-cased names (the order of
// the archive and of the line bases).
bool ListSources(const std::string& folder, std::vector<Source>& out) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    std::fprintf(stderr, "kru-make: %s: %s\n", folder.c_str(), ec.message().c_str());
    return false;
  }
  bool ok = true;
  for (const fs::directory_entry& entry : it) {
    const std::string fileName = entry.path().filename().string();
    if (!HasSourceExtension(fileName) || !entry.is_regular_file(ec)) continue;
    const std::string stem = fileName.substr(0, fileName.size() - 2);
    const auto sjis = platform::Utf8ToSjis(stem);
    if (!sjis || sjis->empty()) {
      std::fprintf(stderr, "%s: the name cannot be written in Shift-JIS\n", entry.path().c_str());
      ok = false;
      continue;
    }
    out.push_back({*sjis, entry.path().string()});
  }
  std::sort(out.begin(), out.end(), [](const Source& a, const Source& b) {
    return platform::SjisToUpper(a.name) < platform::SjisToUpper(b.name);
  });
  for (std::size_t i = 1; i < out.size(); ++i) {
    if (platform::SjisEqualsNoCase(out[i - 1].name, out[i].name)) {
      std::fprintf(stderr, "%s: same script name as %s\n", out[i].path.c_str(), out[i - 1].path.c_str());
      ok = false;
    }
  }
  return ok;
}

// The record's compiler switches; a missing default record leaves them 0.
bool LoadCompilerSwitches(const std::string& path, bool required) {
  std::vector<uint8_t> record;
  if (!ReadBytes(path, record)) {
    if (!required) {
      state::gConfig.clickWaitMode = 0;
      state::gConfig.speakerBracketMode = 0;
      std::printf("kru-make: no configuration record %s: compiling with clickWaitMode 0 and speakerBracketMode 0 "
                  "(give the game's record with --config)\n",
                  path.c_str());
      return true;
    }
    std::fprintf(stderr, "kru-make: %s: cannot read the configuration record\n", path.c_str());
    return false;
  }
  record.resize(state::kConfigRecordSize, 0);  // a short record reads as zero-filled
  const state::ConfigRecord decoded = state::DecodeConfigRecord(record.data());
  state::gConfig.clickWaitMode = decoded.clickWaitMode;
  state::gConfig.speakerBracketMode = decoded.speakerBracketMode;
  return true;
}

// A compiled file whose source had errors gets the source's time, so that the
// next run counts it as changed and reports the errors again.
void KeepMarkedAsChanged(const std::string& sourcePath) {
  struct stat st {};
  if (::stat(sourcePath.c_str(), &st) != 0) return;
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ::utimensat(AT_FDCWD, script::CompiledScriptPath(sourcePath).c_str(), times, 0);
}

// A worker for each processor the command may run on beside its own, up to
// four: each further one costs the start more (its copy of the command's
// pages) than it saves on a scenario of a few hundred thousand lines, the
// command's own writing of the files in order being the rest of the step.
unsigned WorkerCount() {
  constexpr int kMostWorkers = 4;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  return static_cast<unsigned>(std::clamp(CPU_COUNT(&set) - 1, 0, kMostWorkers));
}

int Make(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        Usage((std::string(what) + " needs a value").c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    long long n = 0;
    if (arg == "-o" || arg == "--output") {
      options.outputFolder = value("--output");
    } else if (arg == "--archive") {
      if (!ParseNumber(value("--archive"), 1, 3, n)) return Usage("--archive takes 1, 2 or 3");
      options.archive = static_cast<int>(n);
    } else if (arg == "--line-base") {
      if (!ParseNumber(value("--line-base"), 0, 0xFFFFFFFFLL, n)) return Usage("--line-base takes a number");
      options.lineBase = static_cast<uint32_t>(n);
    } else if (arg == "--config") {
      options.configPath = value("--config");
    } else if (arg == "--all") {
      options.all = true;
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage(("unknown option " + arg).c_str());
    } else if (options.sourceFolder.empty()) {
      options.sourceFolder = arg;
    } else {
      return Usage("one source folder only");
    }
  }
  if (options.sourceFolder.empty()) return Usage("no source folder");
  if (options.outputFolder.empty()) options.outputFolder = options.sourceFolder;

  const bool configGiven = !options.configPath.empty();
  const std::string configPath =
      configGiven ? options.configPath : (fs::path(options.outputFolder) / "_CONFIG.KRU").string();
  if (!LoadCompilerSwitches(configPath, configGiven)) return 2;

  std::vector<Source> sources;
  if (!ListSources(options.sourceFolder, sources)) return 2;
  resources::gSourceScriptNames.Clear();
  resources::gSourceScriptPaths.Clear();
  for (const Source& s : sources) {
    // Every source must open before anything is compiled; the compiler reads it.
    const int fd = ::open(s.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "%s: cannot read the source\n", s.path.c_str());
      return 2;
    }
    ::close(fd);
    resources::gSourceScriptNames.Add(s.name);
    resources::gSourceScriptPaths.Add(s.path);
  }
  std::vector<std::string> compiledNames;
  for (const Source& s : sources) compiledNames.push_back(fs::path(script::CompiledScriptPath(s.path)).filename());
  make_step::ClaimFolders(options.sourceFolder, compiledNames, options.outputFolder,
                          script::ScriptArchiveFileName(options.archive));
  if (make_step::Interruption() != 0) return 2;

  // The engine's error entry keeps nothing; the command shows every compile
  // error, gathered script by script and printed in source order.
  int errorCount = 0;
  const Source* compiling = nullptr;
  make_step::CompileResult* gathering = nullptr;
  state::gScriptErrorSink = [&](int, std::string_view text) {
    const int line = std::min(script::gCompileLine + 1, std::max(script::gCompileSourceLineCount, 1));
    char place[32];
    std::snprintf(place, sizeof place, ":%d: ", line);
    const std::string shown = (compiling ? compiling->path : std::string("?")) + place + platform::SjisForTerminal(text) + "\n";
    if (gathering == nullptr) {
      std::fputs(shown.c_str(), stderr);
      ++errorCount;
      return;
    }
    gathering->messages += shown;
    ++gathering->errors;
  };
  auto compileOne = [&](std::size_t i, make_step::CompileResult& into) {
    compiling = &sources[i];
    gathering = &into;
    into.status = script::MakeCompiledScriptBytes(sources[i].name, options.all ? 2 : 1, &into.bytes, &into.target);
    gathering = nullptr;
  };
  auto show = [&](const make_step::CompileResult& r) {
    std::fputs(r.messages.c_str(), stderr);
    errorCount += r.errors;
  };

  int compiled = 0;
  const std::string archivePath = (fs::path(options.outputFolder) / script::ScriptArchiveFileName(options.archive)).string();
  // What this run compiled, kept for the archive instead of read back where
  // the archive is not written as the scripts come. The scripts compile side
  // by side in the workers and are taken here in source order. A compiled file
  // that cannot be written ends the step (no script after it is written).
  // When every source compiles, the archive is written as they come.
  std::vector<std::vector<uint8_t>> made(sources.size());
  // The workers are made before anything is written.
  make_step::CompileWorkers workers(sources.size(), WorkerCount(), compileOne);
  script::ScriptArchiveStream stream;
  if (options.all) {
    std::vector<std::string> names;
    for (const Source& s : sources) names.push_back(s.name);
    stream.Open(archivePath, std::move(names), options.lineBase, 0644);
  }
  make_step::CompileResult result;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    // The workers and the stream, ended on the way out, remove their temporaries.
    if (make_step::Interruption() != 0) return 2;
    const Source& s = sources[i];
    workers.Take(i, result);
    show(result);
    if (result.status != 0) {
      if (result.errors > 0) KeepMarkedAsChanged(s.path);
      continue;
    }
    ++compiled;
    // Only the archive is synced, once at the end: a compiled file is made again from its source.
    const std::string compiledPath = script::CompiledScriptPath(s.path);
    const std::string_view data(reinterpret_cast<const char*>(result.bytes.data()), result.bytes.size());
    const bool written =
        result.temporary.empty()
            ? platform::WriteFileAtomically(compiledPath, data, 0644, platform::Durability::Unsynced)
            : platform::CommitTemporary(result.temporary, compiledPath, platform::Durability::Unsynced);
    if (!written) {
      workers.Stop();
      std::fprintf(stderr, "%s: cannot write the compiled file\n", compiledPath.c_str());
      return 2;
    }
    if (result.errors > 0) KeepMarkedAsChanged(s.path);
    // A source that did not compile leaves a gap the stream cannot fill.
    if (stream.IsOpen() && (i != stream.Count() || !stream.Add(result.bytes))) stream.Abandon();
    if (!stream.IsOpen()) made[i].swap(result.bytes);
  }
  auto done = [&] {
    if (make_step::Interruption() != 0) return 2;
    std::printf("kru-make: %d of %zu scripts compiled, %zu packed into %s\n", compiled, sources.size(), sources.size(),
                archivePath.c_str());
    if (errorCount > 0) {
      std::fprintf(stderr, "kru-make: %d compile error%s\n", errorCount, errorCount == 1 ? "" : "s");
      return 1;
    }
    return 0;
  };
  if (stream.Complete()) {
    compiling = nullptr;
    state::gScriptErrorSink = nullptr;
    if (!stream.Commit()) {
      std::fprintf(stderr, "%s: cannot write the archive\n", archivePath.c_str());
      return 2;
    }
    return done();
  }
  stream.Abandon();

  // Pack every compiled script, in name order, each with the lines of those before it as its base.
  // A compiled file that does not read back whole (one a crash cut short before the
  // system wrote it out) is compiled again from its source.
  auto readCompiled = [&](bool checked, std::vector<script::CompiledScriptFile>& files) {
    files.clear();
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (make_step::Interruption() != 0) return false;
      const Source& s = sources[i];
      const std::string compiledPath = script::CompiledScriptPath(s.path);
      std::vector<uint8_t> bytes = std::move(made[i]);
      if ((bytes.empty() && !ReadBytes(compiledPath, bytes)) ||
          (checked && !script::CompiledScriptLineCount(bytes))) {
        make_step::CompileResult r;
        compiling = &s;
        gathering = &r;
        if (script::MakeCompiledScript(s.name, 2, platform::Durability::Unsynced) == 0) ++compiled;
        gathering = nullptr;
        show(r);
        if (r.errors > 0) KeepMarkedAsChanged(s.path);
        if (!ReadBytes(compiledPath, bytes)) {
          std::fprintf(stderr, "%s: cannot read the compiled file\n", compiledPath.c_str());
          return false;
        }
      }
      files.push_back({s.name, std::move(bytes)});
    }
    return true;
  };
  std::vector<script::CompiledScriptFile> files;
  if (!readCompiled(false, files)) return 2;
  std::string error;
  auto archive = script::PackCompiledScriptPieces(std::move(files), options.lineBase, &error);
  if (!archive) {
    // Every compiled file that does not read back is made again, and the packing tried once more.
    if (!readCompiled(true, files)) return 2;
    archive = script::PackCompiledScriptPieces(std::move(files), options.lineBase, &error);
  }
  compiling = nullptr;
  state::gScriptErrorSink = nullptr;
  if (!archive) {
    std::fprintf(stderr, "kru-make: %s\n", platform::SjisForTerminal(error).c_str());
    return 2;
  }
  // Written from the compiled files' own bytes, behind the index: never copied whole.
  const std::vector<std::string_view> pieces = archive->Pieces();
  if (!platform::WriteFileAtomically(archivePath, pieces, 0644)) {
    std::fprintf(stderr, "%s: cannot write the archive\n", archivePath.c_str());
    return 2;
  }
  return done();
}

}  // namespace

// A signal ends the work at the next script; what the work had under way is
// undone on its way out, and the command then ends by the signal.
int main(int argc, char** argv) {
  make_step::NoteInterruptions();
  const int status = Make(argc, argv);
  make_step::EndIfInterrupted();
  return status;
}
