#!/usr/bin/env bash
# Builds the program for the emulated console and starts it.
#   scripts/play.sh [launcher options...]   (scripts/play.sh --help lists them)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup-debian.sh"
build=$top/build
# QUASTRON_JOBS caps the parallel build jobs on a shared machine.
jobs=${QUASTRON_JOBS:-$(nproc)}
cmake -S "$top" -B "$build" -DQUASTRON_PLATFORM=emulated >/dev/null
# Only what is played is built here (the tests are scripts/test.sh's).
if ! cmake --build "$build" -j "$jobs" --target quastron-play; then
  cmake --build "$build" -j "$jobs"
fi
if [ -x "$build/play/quastron-play" ]; then
  exec "$build/play/quastron-play" "$@"
elif [ -x "$build/game/quastron" ]; then
  exec "$build/game/quastron"
else
  exec "$build/viabus/viabus-demo" "$@"
fi
