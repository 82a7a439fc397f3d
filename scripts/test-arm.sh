#!/usr/bin/env bash
# The real target: 32-bit ARM.
#   1. the emulated platform cross-built for ARMv6 (Debian armel), every test run under qemu-arm;
#   2. the pi platform cross-built for ARMv6 (armel) and ARMv7 (armhf) against the real libbcm2835,
#      and the one-file static ARMv6 program checked and started on the Pi Zero's core.
#   3. with QUASTRON_HOST_BUILD naming a build of the emulated platform for the build machine,
#      the whole game run on both with the same seed and input, compared refresh by refresh.
#   scripts/test-arm.sh [build-root]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-$top/build-arm}
# QUASTRON_JOBS caps the parallel build and test jobs on a shared machine.
jobs=${QUASTRON_JOBS:-$(nproc)}
"$top/scripts/setup-cross.sh" "$root/sysroots"

step() { echo "== [${SECONDS}s] $*"; }
step "emulated platform, armel, tests under qemu-arm on the ARM1176"
cmake -S "$top" -B "$root/emulated-armel" -DQUASTRON_PLATFORM=emulated -DQUASTRON_BENCH=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/armel.cmake" -DQUASTRON_CROSS_SYSROOT="$root/sysroots/armel"
cmake --build "$root/emulated-armel" -j "$jobs"
ctest --test-dir "$root/emulated-armel" --output-on-failure -j "$jobs" --timeout 1200

if [ -n "${QUASTRON_HOST_BUILD:-}" ]; then
  step "the game on the build machine and under qemu-arm, refresh by refresh"
  "$top/tests/arm/compare-game.sh" "$QUASTRON_HOST_BUILD" "$root/emulated-armel" "$root/compare-game"
fi

for arch in armel armhf; do
  step "pi platform, $arch, against the real libbcm2835"
  cmake -S "$top" -B "$root/pi-$arch" -DQUASTRON_PLATFORM=pi \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/$arch.cmake" -DQUASTRON_CROSS_SYSROOT="$root/sysroots/$arch"
  cmake --build "$root/pi-$arch" -j "$jobs"
done

step "pi platform, static ARMv6 program (runs on Raspberry Pi OS and Debian alike)"
cmake -S "$top" -B "$root/pi-static" -DQUASTRON_PLATFORM=pi -DQUASTRON_STATIC=ON \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/armel.cmake" -DQUASTRON_CROSS_SYSROOT="$root/sysroots/armel"
cmake --build "$root/pi-static" -j "$jobs"
"$top/tests/arm/check-static.sh" "$root/pi-static/game/quastron"
"$top/tests/arm/check-static.sh" "$root/pi-static/selftest/quastron-selftest" \
  "FAIL  GPIO and System Timer: the GPIO block could not be mapped: run as root on a Raspberry Pi"

step "pi platform, armel: install into a staging tree"
cache() { sed -n "s/^$1:[A-Z]*=//p" "$root/pi-armel/CMakeCache.txt"; }
prefix=$(cache CMAKE_INSTALL_PREFIX)
datadir=$(cache CMAKE_INSTALL_DATADIR)  # empty in the cache: the data root then
datadir=${datadir:-$(cache CMAKE_INSTALL_DATAROOTDIR)}
cmake -DBUILD_DIR="$root/pi-armel" -DSTAGING="$root/staging" -DBINDIR="$prefix/bin" \
  -DUNITDIR="$prefix/lib/systemd/system" -DSTATEDIR="$(cache QUASTRON_STATE_DIR)" \
  -DDATADIR="$prefix/$datadir" -DFITTED="$top/packaging/settings/default" \
  -P "$top/tests/packaging/install/check_install.cmake"
(cd "$root/staging" && find . -type f -o -type d -empty | sort)
step "done"
