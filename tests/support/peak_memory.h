// The most memory a piece of work makes the process hold, measured in a child
// process of the test program: a child starts with its peak at the size it was
// made with, so what the test program holds does not count, and nothing the
// work leaves behind outlives the measure.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace koru::test {

// The process's peak resident size (VmHWM) in bytes; -1 when the system does not say.
inline int64_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtoll(line.c_str() + 6, nullptr, 10) * 1024;
  }
  return -1;
}

// Runs `work` in a child process and answers how far the child's peak
// resident size rose above its size when it was made; -1 when the child could
// not be made or did not report.
inline int64_t PeakGrowthInChild(const std::function<void()>& work) {
  int channel[2];
  if (::pipe(channel) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    const int64_t start = PeakResidentBytes();
    work();
    const int64_t peak = PeakResidentBytes();
    const int64_t growth = start < 0 || peak < 0 ? -1 : peak - start;
    const bool sent = ::write(channel[1], &growth, sizeof growth) == static_cast<ssize_t>(sizeof growth);
    ::_exit(sent ? 0 : 1);
  }
  ::close(channel[1]);
  int64_t growth = -1;
  if (child < 0 || ::read(channel[0], &growth, sizeof growth) != static_cast<ssize_t>(sizeof growth)) growth = -1;
  ::close(channel[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return growth;
}

}  // namespace koru::test
