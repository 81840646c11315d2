#!/usr/bin/env bash
# Installs what is missing, builds the engine and the sample game, and plays it.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target koru
data=build/sample/data
if [ ! -f "$data/_CONFIG.KRU" ]; then
  # No sample game yet: a bare configuration record (640 x 480) is all the engine needs to open its window.
  mkdir -p "$data"
  head -c 4096 /dev/zero > "$data/_CONFIG.KRU"
fi
cd "$data"
exec ../../koru
