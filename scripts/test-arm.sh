#!/usr/bin/env bash
# The real target: 32-bit ARM.
#   1. the emulated platform cross-built for ARMv6 (Debian armel), every test run under qemu-arm;
#   2. the pi platform cross-built for ARMv6 (armel) and ARMv7 (armhf) against the real libbcm2835.
#   scripts/test-arm.sh [build-root]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-$top/build-arm}
# QUASTRON_JOBS caps the parallel build and test jobs on a shared machine.
jobs=${QUASTRON_JOBS:-$(nproc)}
"$top/scripts/setup-cross.sh" "$root/sysroots"

echo "== emulated platform, armel, tests under qemu-arm"
cmake -S "$top" -B "$root/emulated-armel" -DQUASTRON_PLATFORM=emulated -DQUASTRON_BENCH=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/armel.cmake" -DQUASTRON_CROSS_SYSROOT="$root/sysroots/armel"
cmake --build "$root/emulated-armel" -j "$jobs"
ctest --test-dir "$root/emulated-armel" --output-on-failure -j "$jobs" --timeout 1200

for arch in armel armhf; do
  echo "== pi platform, $arch, against the real libbcm2835"
  cmake -S "$top" -B "$root/pi-$arch" -DQUASTRON_PLATFORM=pi \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/$arch.cmake" -DQUASTRON_CROSS_SYSROOT="$root/sysroots/$arch"
  cmake --build "$root/pi-$arch" -j "$jobs"
done

echo "== pi platform, armel: install into a staging tree"
if grep -q 'quastron' "$root/pi-armel/install_manifest.txt" 2>/dev/null || [ -f "$root/pi-armel/game/quastron" ]; then
  rm -rf "$root/staging"
  DESTDIR="$root/staging" cmake --install "$root/pi-armel"
  (cd "$root/staging" && find . -type f -o -type d -empty | sort)
else
  echo "(no program built yet)"
fi
