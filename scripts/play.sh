#!/usr/bin/env bash
# Installs what is missing, builds the game, and plays it. Extra arguments go to the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARFLOE_TESTS=OFF >/dev/null
cmake --build "$root/build" --target starfloe -j"$(nproc)"
exec "$root/build/starfloe" "$@"
