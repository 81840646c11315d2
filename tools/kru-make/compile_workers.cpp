#include "tools/kru-make/compile_workers.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

#include "platform/atomic_file.h"
#include "platform/file_calls.h"

namespace koru::make_step {
namespace {

// What a worker sends before each script's error lines and bytes.
struct Header {
  uint32_t index;
  int32_t status;
  int32_t errors;
  uint32_t messageSize;
  uint32_t temporarySize;
  uint64_t byteSize;
};

// Room for several compiled scripts, so that a worker compiles on while the
// command writes out those before; the system's own size where it refuses.
constexpr int kPipeRoom = 1 << 20;

bool ReadAll(int fd, void* data, std::size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// One script's result as a worker sent it; false at the pipe's end or a short read.
bool ReadResult(int fd, Header& header, CompileResult& into) {
  if (!ReadAll(fd, &header, sizeof header)) return false;
  into.status = header.status;
  into.errors = header.errors;
  into.messages.resize(header.messageSize);
  into.temporary.resize(header.temporarySize);
  into.bytes.resize(header.byteSize);
  return ReadAll(fd, into.messages.data(), into.messages.size()) &&
         ReadAll(fd, into.temporary.data(), into.temporary.size()) && ReadAll(fd, into.bytes.data(), into.bytes.size());
}

// A worker's life: its scripts in turn, each sent whole, until the command
// stops it or stops reading.
[[noreturn]] void Serve(int fd, std::size_t first, std::size_t step, std::size_t count, const CompileOne& compile,
                        const std::atomic<bool>& stop) {
  CompileResult r;
  for (std::size_t index = first; index < count && !stop.load(); index += step) {
    r.Clear();
    compile(index, r, true);
    const Header header{static_cast<uint32_t>(index), r.status, r.errors, static_cast<uint32_t>(r.messages.size()),
                        static_cast<uint32_t>(r.temporary.size()), r.bytes.size()};
    if (!platform::WriteWhole(fd, &header, sizeof header) ||
        !platform::WriteWhole(fd, r.messages.data(), r.messages.size()) ||
        !platform::WriteWhole(fd, r.temporary.data(), r.temporary.size()) ||
        !platform::WriteWhole(fd, r.bytes.data(), r.bytes.size())) {
      if (!r.temporary.empty()) platform::DropTemporary(r.temporary);
      ::_exit(1);
    }
  }
  ::_exit(0);
}

}  // namespace

CompileWorkers::CompileWorkers(std::size_t count, unsigned workers, CompileOne compile)
    : count_(count), compile_(std::move(compile)) {
  // The command compiles a share of its own (slot 0 of every round), so a
  // worker beyond the other scripts would have nothing to do.
  const std::size_t others = count > 0 ? count - 1 : 0;
  const std::size_t wanted = std::min<std::size_t>(workers, others);
  if (wanted == 0) return;
  void* shared = ::mmap(nullptr, sizeof(std::atomic<bool>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return;
  static_assert(std::atomic<bool>::is_always_lock_free, "the flag is shared between processes");
  stop_ = new (shared) std::atomic<bool>(false);
  dealt_ = wanted + 1;
  // What the command has printed so far must not be printed again by a worker.
  std::fflush(nullptr);
  for (std::size_t w = 0; w < wanted; ++w) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) break;
    ::fcntl(ends[1], F_SETPIPE_SZ, kPipeRoom);
    const pid_t pid = ::fork();
    if (pid < 0) {
      ::close(ends[0]);
      ::close(ends[1]);
      break;
    }
    if (pid == 0) {
      ::close(ends[0]);
      for (const Worker& other : workers_) ::close(other.fd);
      Serve(ends[1], w + 1, dealt_, count, compile_, *stop_);
    }
    ::close(ends[1]);
    workers_.push_back({pid, ends[0]});
  }
  // Where fewer could be made, the scripts of those missing are compiled here.
}

CompileWorkers::~CompileWorkers() {
  Stop();
  for (const Worker& w : workers_) {
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (stop_ != nullptr) ::munmap(stop_, sizeof(std::atomic<bool>));
}

bool CompileWorkers::Receive(Worker& worker, std::size_t index, CompileResult& into) {
  Header header{};
  return worker.fd >= 0 && ReadResult(worker.fd, header, into) && header.index == index;
}

void CompileWorkers::Take(std::size_t index, CompileResult& into) {
  if (!workers_.empty() && index < count_) {
    // Slot 0 is the command's own; a worker that was never made, or has
    // ended, leaves its scripts to the command too.
    const std::size_t slot = index % dealt_;
    Worker* worker = slot > 0 && slot - 1 < workers_.size() ? &workers_[slot - 1] : nullptr;
    if (worker != nullptr && Receive(*worker, index, into)) return;
    if (worker != nullptr && worker->fd >= 0) {
      ::close(worker->fd);
      worker->fd = -1;
    }
  }
  into.Clear();
  compile_(index, into, false);
}

void CompileWorkers::Stop() {
  if (stop_ == nullptr) return;
  stop_->store(true);
  // What the workers still send is read to its end, so that no temporary stays.
  CompileResult r;
  for (Worker& w : workers_) {
    Header header{};
    while (w.fd >= 0 && ReadResult(w.fd, header, r)) {
      if (!r.temporary.empty()) platform::DropTemporary(r.temporary);
    }
    if (w.fd >= 0) ::close(w.fd);
    w.fd = -1;
  }
}

}  // namespace koru::make_step
