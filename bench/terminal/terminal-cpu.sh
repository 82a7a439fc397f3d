#!/usr/bin/env bash
# The terminal front end's CPU cost: the game in Braille inside a detached tmux pane, every
# thread of the launcher counted (the program's and the terminal's), over a span of the game
# after it has settled.
#   bench/terminal/terminal-cpu.sh LAUNCHER [seconds] [pane COLUMNSxROWS] [launcher options...]
# Prints one line per thread (its share of one core) and the total.
set -euo pipefail
launcher=${1:?launcher binary}
seconds=${2:-10}
pane=${3:-160x50}
shift $(( $# < 3 ? $# : 3 ))
command -v tmux > /dev/null || { echo "tmux is not installed" >&2; exit 1; }
work=$(mktemp -d)
socket="quastron-terminal-cpu-$$"
trap 'tmux -L "$socket" kill-server > /dev/null 2>&1 || true; rm -rf "$work"' EXIT
args=$(printf ' %q' "$launcher" --terminal --no-sound --clock 1000000000 --log "$work/log" "$@")
LANG=C.UTF-8 tmux -u -L "$socket" new-session -d -x "${pane%x*}" -y "${pane#*x}" "LANG=C.UTF-8 exec$args"
lpid=$(tmux -L "$socket" list-panes -F '#{pane_pid}')
sleep 3
hz=$(getconf CLK_TCK)
snapshot() {  # tid name ticks, one line per thread
  for t in /proc/"$lpid"/task/*; do
    [ -r "$t/stat" ] || continue
    stat=$(cat "$t/stat")
    rest=${stat##*) }
    set -- $rest
    tid=${t##*/}
    # The launcher's first thread runs the terminal; its other thread runs the program.
    if [ "$tid" = "$lpid" ]; then name=terminal; else name=program; fi
    echo "$tid $name $(( ${12} + ${13} ))"
  done
}
snapshot > "$work/before"
start=$(date +%s.%N)
sleep "$seconds"
snapshot > "$work/after"
end=$(date +%s.%N)
kill -0 "$lpid" 2> /dev/null || { echo "the launcher ended early:"; cat "$work/log"; exit 1; }
awk -v hz="$hz" -v span="$(echo "$end - $start" | bc -l)" '
  NR == FNR { before[$1] = $3; next }
  { used = ($3 - before[$1]) / hz / span * 100; total += used; byName[$2] += used }
  END {
    for (n in byName) printf "  %-16s %5.1f %%\n", n, byName[n]
    printf "total            %5.1f %% of one core\n", total
  }' "$work/before" "$work/after"
