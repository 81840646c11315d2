#!/usr/bin/env bash
# Installs what is missing, builds the engine and the sample game (with the duel), and
# plays it: `./play.sh` opens the sample's title, `./play.sh duel` the duel.
set -euo pipefail
cd "$(dirname "$0")"
game=sample/data
case "${1:-}" in
  "") ;;
  duel) game=sample/duel/data ;;
  *) echo "usage: $0 [duel]" >&2; exit 2 ;;
esac
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target koru sample_game
koru="$PWD/build/koru"
cd "build/$game"
exec "$koru"
