#!/usr/bin/env bash
# Sets everything up on Debian 12, builds the game with its data and plays it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target morvisk gamedata
cd build/game
exec ./morvisk
