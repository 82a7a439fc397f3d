#!/usr/bin/env bash
# The whole game on the emulated console, built for the build machine and for ARMv6 (run
# under qemu-arm on the ARM1176, the Pi Zero's core), with the same seed (the launcher's fixed calendar clock) and the same
# controller input: every refresh's figures (lines, dots, bus accesses, VIA cycles) and the
# tube snapshots must be the same. Signedness, widths or layouts that differ on the 32-bit
# target show up here as soon as they change a single line anywhere in the game, the svgalib
# layer, the engine or the console.
#   tests/arm/compare-game.sh HOST-BUILD ARM-BUILD WORK-DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
host=$(cd "${1:?host build}" && pwd); arm=$(cd "${2:?arm build}" && pwd); work=${3:?work dir}
mkdir -p "$work" && work=$(cd "$work" && pwd)
seconds=${QUASTRON_COMPARE_SECONDS:-30}
rm -rf "$work" && mkdir -p "$work/host" "$work/arm"
args=(--record rec --seconds "$seconds" --every 100 --clock 1766400000 --input "$here/controller-input.txt")
run() { (cd "$work/$1" && shift && "$@" "${args[@]}" > out.txt 2>&1) || { tail -n 20 "$work/$1/out.txt"; exit 1; }; }
run host "$host/play/quastron-play"
run arm qemu-arm -cpu arm1176 -L /usr/arm-linux-gnueabi "$arm/play/quastron-play"
if ! cmp -s "$work/host/rec/summary.txt" "$work/arm/rec/summary.txt"; then
  echo "the game runs differently on ARM: first differing refreshes (host < > arm)"
  diff "$work/host/rec/summary.txt" "$work/arm/rec/summary.txt" | head -n 12
  exit 1
fi
for png in "$work/host/rec/"*.png; do
  if ! cmp -s "$png" "$work/arm/rec/$(basename "$png")"; then
    echo "the tube differs on ARM in $(basename "$png")"
    exit 1
  fi
done
echo "same on both: $(($(wc -l < "$work/host/rec/summary.txt") - 1)) refreshes, $(ls "$work/host/rec/"*.png | wc -l) snapshots"
