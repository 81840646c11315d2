#include "tools/kru-make/compile_workers.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/atomic_file.h"
#include "platform/file_calls.h"
#include "tools/kru-make/interruption.h"

namespace koru::make_step {

// The temporary a worker is making and has not yet handed over, by name.
struct Noted {
  std::atomic<uint32_t> size{0};  // 0: none
  char name[PATH_MAX];

  void Note(const std::string& temporary) {
    size.store(0, std::memory_order_relaxed);
    if (temporary.size() >= sizeof name) return;  // no file can be made under it
    std::memcpy(name, temporary.data(), temporary.size());
    size.store(static_cast<uint32_t>(temporary.size()), std::memory_order_release);
  }
  void Clear() { size.store(0, std::memory_order_release); }
};

// What the command and its workers share: the order to stop, then each
// worker's noted temporary.
struct CompileWorkers::Shared {
  std::atomic<bool> stop{false};

  Noted& NotedBy(std::size_t worker) {
    return reinterpret_cast<Noted*>(reinterpret_cast<char*>(this) + NotedAt())[worker];
  }
  static constexpr std::size_t NotedAt() { return (sizeof(Shared) + alignof(Noted) - 1) / alignof(Noted) * alignof(Noted); }
  static constexpr std::size_t SizeFor(std::size_t workers) { return NotedAt() + workers * sizeof(Noted); }
};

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
// stops it, a signal comes to it, or the command stops reading.
[[noreturn]] void Serve(int fd, std::size_t first, std::size_t step, std::size_t count, const CompileOne& compile,
                        const std::atomic<bool>& stop, Noted& noted) {
  // A pipe whose reader has gone fails the write, and the temporary is removed,
  // instead of the signal ending the worker with it.
  ::signal(SIGPIPE, SIG_IGN);
  CompileResult r;
  for (std::size_t index = first; index < count && !stop.load() && Interruption() == 0; index += step) {
    r.Clear();
    compile(index, r);
    if (r.status == 0) {
      const std::string_view data(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
      r.temporary = platform::WriteTemporaryBeside(r.target, data, 0644, platform::Durability::Unsynced,
                                                   [&noted](const std::string& name) { noted.Note(name); });
      if (r.temporary.empty()) noted.Clear();
    }
    const Header header{static_cast<uint32_t>(index), r.status, r.errors, static_cast<uint32_t>(r.messages.size()),
                        static_cast<uint32_t>(r.temporary.size()), r.bytes.size()};
    if (!platform::WriteWhole(fd, &header, sizeof header) ||
        !platform::WriteWhole(fd, r.messages.data(), r.messages.size()) ||
        !platform::WriteWhole(fd, r.temporary.data(), r.temporary.size()) ||
        !platform::WriteWhole(fd, r.bytes.data(), r.bytes.size())) {
      if (!r.temporary.empty()) platform::DropTemporary(r.temporary);
      noted.Clear();
      ::_exit(1);
    }
    // The command has its name now.
    noted.Clear();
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
  sharedSize_ = Shared::SizeFor(wanted);
  void* shared = ::mmap(nullptr, sharedSize_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return;
  static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free,
                "shared between processes");
  shared_ = new (shared) Shared;
  for (std::size_t w = 0; w < wanted; ++w) new (&shared_->NotedBy(w)) Noted;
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
      Serve(ends[1], w + 1, dealt_, count, compile_, shared_->stop, shared_->NotedBy(w));
    }
    ::close(ends[1]);
    workers_.push_back({pid, ends[0]});
  }
  // Where fewer could be made, the scripts of those missing are compiled here.
}

CompileWorkers::~CompileWorkers() {
  Stop();
  if (shared_ != nullptr) ::munmap(shared_, sharedSize_);
}

void CompileWorkers::Bury(std::size_t w) {
  Worker& worker = workers_[w];
  // A worker still alive finds its pipe closed at its next script and ends.
  if (worker.fd >= 0) ::close(worker.fd);
  worker.fd = -1;
  if (worker.pid > 0) {
    int status = 0;
    while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    worker.pid = -1;
  }
  Noted& noted = shared_->NotedBy(w);
  const uint32_t size = noted.size.load(std::memory_order_acquire);
  if (size > 0) platform::DropTemporary(std::string(noted.name, size));
  noted.Clear();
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
    if (worker != nullptr) Bury(slot - 1);
  }
  into.Clear();
  compile_(index, into);
}

void CompileWorkers::Stop() {
  if (shared_ == nullptr) return;
  shared_->stop.store(true);
  // What the workers still send is read to its end, so that no temporary stays.
  CompileResult r;
  for (std::size_t w = 0; w < workers_.size(); ++w) {
    Header header{};
    while (workers_[w].fd >= 0 && ReadResult(workers_[w].fd, header, r)) {
      if (!r.temporary.empty()) platform::DropTemporary(r.temporary);
    }
    Bury(w);
  }
}

}  // namespace koru::make_step
