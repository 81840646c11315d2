#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of
# seconds (default 15) on its seed corpus, as many at once as there are cores.
# Each target's output goes to build-fuzz/fuzz-NAME.log and is shown as one
# block when it ends: its last lines, or the whole log when it failed. A crash
# fails the run.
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

# One target: its corpus copied in, the run logged, the log shown whole-block
# (under a lock, so that blocks of targets ending together do not mix).
run_target() {
  local name=$1 seconds=$2
  local corpus=fuzz/corpus/$name work=build-fuzz/corpus-$name log=build-fuzz/fuzz-$name.log
  mkdir -p "$work"
  if [ -d "$corpus" ]; then cp -n "$corpus"/* "$work"/ 2>/dev/null || true; fi
  local status=0
  "build-fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 "$work" >"$log" 2>&1 || status=$?
  {
    flock 9
    if [ "$status" -eq 0 ]; then
      echo "fuzz: $name for ${seconds}s"
      tail -n 3 "$log"
    else
      echo "fuzz: $name FAILED (status $status, log $log)"
      cat "$log"
    fi
  } 9>>build-fuzz/fuzz-output.lock
  return "$status"
}
export -f run_target

failed=0
for src in fuzz/*.cpp; do basename "$src" .cpp; done |
  xargs -P "$(nproc)" -I{} bash -c 'run_target "$1" "$2" || exit 1' _ {} "$seconds" || failed=1
if [ "$failed" -ne 0 ]; then
  echo "fuzz: a target failed (its log is shown above)"
  exit 1
fi
echo "fuzz: every target ran ${seconds}s without a crash"
