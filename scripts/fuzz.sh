#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of
# seconds (default 15) on its seed corpus. A crash fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
if ! ls fuzz/*.cpp >/dev/null 2>&1; then
  echo "fuzz: no targets"
  exit 0
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORU_FUZZ=ON -DKORU_TESTS=OFF -DKORU_BENCH=OFF -DKORU_SAMPLE=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)"
for src in fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  corpus=fuzz/corpus/$name
  work=build-fuzz/corpus-$name
  mkdir -p "$work"
  [ -d "$corpus" ] && cp -n "$corpus"/* "$work"/ 2>/dev/null || true
  echo "fuzz: $name for ${seconds}s"
  "build-fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 "$work" 2>&1 | tail -n 3
done
