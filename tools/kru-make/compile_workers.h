// The make step's compiling, spread over worker processes. The compiler keeps
// its state in plain globals, so each worker is a copy of the command made by
// fork. With n - 1 workers, the command compiles scripts 0, n, 2n... itself
// and worker w scripts w, w + n, w + 2n..., each in turn, sending each
// compiled file's bytes and error lines back through its own pipe, so the
// command reads the scripts in source order, each from the pipe that holds it
// next, as if it had compiled them itself. A worker writes each compiled file
// beside its place under a temporary name, which the command gives the file's
// name in turn (or removes, once the step has ended), so that the disk's work
// is spread too and no file after one that could not be written takes its
// name. A script no worker gives back is compiled in the command.
//
// Nothing a worker writes is left behind: before it makes a temporary, a
// worker notes its name where the command can read it, and clears it once the
// name has gone through the pipe; a worker that dies (killed, or cut off from
// a command that stopped reading) has its noted temporary removed by the
// command, which waits for it first. Workers end after the script they are
// compiling when the command stops them or a signal comes to them.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace koru::make_step {

// One script's compile, as the command would have seen it.
struct CompileResult {
  int status = 1;              // MakeCompiledScriptBytes's result: 0 compiled, 1 nothing to write
  int errors = 0;              // compile errors reported
  std::string messages;        // the error lines, as printed
  std::vector<uint8_t> bytes;  // the compiled file, when compiled
  std::string target;          // where the compiled file goes, when compiled
  std::string temporary;       // where a worker wrote it, or "" (then not written)

  // Nothing compiled yet; the room is kept for the next script.
  void Clear() {
    status = 1;
    errors = 0;
    messages.clear();
    bytes.clear();
    target.clear();
    temporary.clear();
  }
};

// Compiles script `index` in this process, its errors going into `into`.
using CompileOne = std::function<void(std::size_t index, CompileResult& into)>;

class CompileWorkers {
 public:
  // Starts up to `workers` processes over `count` scripts beside the command;
  // none where fork is refused (every script is then compiled in the command).
  // Made before the command starts any thread of its own.
  CompileWorkers(std::size_t count, unsigned workers, CompileOne compile);
  ~CompileWorkers();
  CompileWorkers(const CompileWorkers&) = delete;
  CompileWorkers& operator=(const CompileWorkers&) = delete;

  // The result of script `index` into `into` (its room used again); taken in
  // rising order.
  void Take(std::size_t index, CompileResult& into);
  // No script after those taken is wanted: the workers end after the one
  // they are compiling, and every temporary they wrote is removed.
  void Stop();
  std::size_t Processes() const { return workers_.size(); }

  struct Shared;

 private:
  struct Worker {
    pid_t pid = -1;
    int fd = -1;  // read end of its pipe; -1 once it has ended or failed
  };
  bool Receive(Worker& worker, std::size_t index, CompileResult& into);
  // Once its pipe has ended: waits for the worker and removes the temporary
  // it was making, if any.
  void Bury(std::size_t w);

  std::size_t count_;
  std::size_t dealt_ = 0;       // how many compilers the scripts were dealt to
  Shared* shared_ = nullptr;    // shared with the workers
  std::size_t sharedSize_ = 0;
  CompileOne compile_;
  std::vector<Worker> workers_;
};

}  // namespace koru::make_step
