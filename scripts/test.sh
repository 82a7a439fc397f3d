#!/usr/bin/env bash
# Builds everything for the emulated console and runs every test.
#   scripts/test.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup-debian.sh"
build=${1:-$top/build}
shift || true
# QUASTRON_JOBS caps the parallel build and test jobs on a shared machine.
jobs=${QUASTRON_JOBS:-$(nproc)}
cmake -S "$top" -B "$build" -DQUASTRON_PLATFORM=emulated "$@"
cmake --build "$build" -j "$jobs"
# QUASTRON_CTEST_ARGS passes extra arguments to ctest (for example -LE real-time).
# shellcheck disable=SC2086
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 ${QUASTRON_CTEST_ARGS:-}
