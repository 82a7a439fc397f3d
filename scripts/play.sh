#!/usr/bin/env bash
# Builds the program for the emulated console and starts it.
#   scripts/play.sh [launcher options...]   (scripts/play.sh --help lists them)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup-debian.sh"
build=$top/build
cmake -S "$top" -B "$build" -DQUASTRON_PLATFORM=emulated >/dev/null
cmake --build "$build" -j "$(nproc)"
if [ -x "$build/play/quastron-play" ]; then
  exec "$build/play/quastron-play" "$@"
elif [ -x "$build/game/quastron" ]; then
  exec "$build/game/quastron"
else
  exec "$build/viabus/viabus-demo" "$@"
fi
