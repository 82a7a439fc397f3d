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
. "$(dirname "$0")/../thread-cpu.sh"
command -v tmux > /dev/null || { echo "tmux is not installed" >&2; exit 1; }
work=$(mktemp -d)
socket="quastron-terminal-cpu-$$"
trap 'tmux -L "$socket" kill-server > /dev/null 2>&1 || true; rm -rf "$work"' EXIT
args=$(printf ' %q' "$launcher" --terminal --no-sound --clock 1000000000 --log "$work/log" "$@")
LANG=C.UTF-8 tmux -u -L "$socket" new-session -d -x "${pane%x*}" -y "${pane#*x}" "LANG=C.UTF-8 exec$args"
lpid=$(tmux -L "$socket" list-panes -F '#{pane_pid}')
sleep 3
# The launcher's first thread runs the terminal; its other thread runs the program.
thread_name() { if [ "$1" = "$lpid" ]; then name=terminal; else name=program; fi; }
thread_cpu "$lpid" "$seconds" 0 "$work" "$work/log"
