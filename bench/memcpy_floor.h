// The floor that drawing benchmarks are measured against: how long memcpy takes
// to move a number of bytes, timed in the same run as the draws.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace koru::bench {

// Nanoseconds one memcpy of `bytes` takes, averaged over about `millis` ms.
inline double MemcpyNanos(std::size_t bytes, int millis = 50) {
  using Clock = std::chrono::steady_clock;
  std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
  int reps = 0;
  const auto start = Clock::now();
  auto now = start;
  do {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    ++reps;
    now = Clock::now();
  } while (now - start < std::chrono::milliseconds(millis));
  return std::chrono::duration<double, std::nano>(now - start).count() / reps;
}

}  // namespace koru::bench
