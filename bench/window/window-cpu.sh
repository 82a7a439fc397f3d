#!/usr/bin/env bash
# The window's CPU cost: the game in a window on a virtual X server (Xvfb), every thread of
# the launcher counted (the program's, the window's, SDL's and the software GL rasteriser's),
# over a span of the game after it has settled.
#   bench/window/window-cpu.sh LAUNCHER [seconds] [screen WxH] [launcher options...]
# Prints one line per thread (its name and share of one core) and the total.
set -euo pipefail
launcher=${1:?launcher binary}
seconds=${2:-10}
screen=${3:-1280x1024}
shift $(( $# < 3 ? $# : 3 ))
. "$(dirname "$0")/../thread-cpu.sh"
work=$(mktemp -d)
trap 'kill "$xpid" "$lpid" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp > /dev/null 2>&1 &
xpid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
"$launcher" --window --no-sound --clock 1000000000 "$@" > "$work/log" 2>&1 &
lpid=$!
sleep 3
# The launcher's first thread runs the window; its other own thread runs the program; the
# rest (SDL's, the rasteriser's) go by their own names.
thread_name() {
  if [ "$1" = "$lpid" ]; then name=window; elif [ "$2" = quastron-play ]; then name=program; else name=${2// /_}; fi
}
thread_cpu "$lpid" "$seconds" 0.5 "$work" "$work/log"
