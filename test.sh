#!/usr/bin/env bash
# Installs what is missing, builds the engine, its tools and the sample game, and
# runs the tests: once as built for play (each test in a process of its own, then
# all of them shuffled in one process, then the tests that need a real window
# under an X server and a window manager started for them), once under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a
# bounded time.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# Once more in one process, in an order of its own, so that no test leans on another.
seed=${KORU_TEST_SEED:-$(( $(date +%s) % 100000 + 1 ))}
echo "tests in one process, shuffled with seed $seed (KORU_TEST_SEED=$seed ./test.sh replays the order)"
(cd build && ./tests/koru_tests --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1)
# In a real window: skipped, saying why, only where no X server can start.
bash scripts/window-tests.sh build/tests/koru_window_tests --gtest_brief=1

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORU_SANITIZE=ON -DKORU_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

bash scripts/fuzz.sh "${KORU_FUZZ_SECONDS:-15}"
