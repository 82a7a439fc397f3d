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
hz=$(getconf CLK_TCK)
snapshot() {  # tid name ticks, one line per thread
  for t in /proc/"$lpid"/task/*; do
    [ -r "$t/stat" ] || continue
    stat=$(cat "$t/stat")
    name=$(cat "$t/comm")
    rest=${stat##*) }
    set -- $rest
    tid=${t##*/}
    # The launcher's first thread runs the window; its other own thread runs the program.
    if [ "$tid" = "$lpid" ]; then name=window; elif [ "$name" = quastron-play ]; then name=program; fi
    echo "$tid ${name// /_} $(( ${12} + ${13} ))"
  done
}
snapshot > "$work/before"
start=$(date +%s.%N)
sleep "$seconds"
snapshot > "$work/after"
end=$(date +%s.%N)
kill -0 "$lpid" 2>/dev/null || { echo "the launcher ended early:"; cat "$work/log"; exit 1; }
awk -v hz="$hz" -v span="$(echo "$end - $start" | bc -l)" '
  NR == FNR { before[$1] = $3; next }
  { used = ($3 - before[$1]) / hz / span * 100; total += used; n = $2; sub(/-[0-9]+$/, "", n); byName[n] += used }
  END {
    for (n in byName) if (byName[n] >= 0.5) printf "  %-16s %5.1f %%\n", n, byName[n]
    printf "total            %5.1f %% of one core\n", total
  }' "$work/before" "$work/after"
