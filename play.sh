#!/usr/bin/env bash
# Installs what is missing, builds the engine and the sample game, and plays it.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target koru sample_game
cd build/sample/data
exec ../../koru
