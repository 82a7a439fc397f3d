#!/usr/bin/env bash
# Host instructions per second of console time for each workload of console_figures, counted
# by callgrind (stable on a shared machine, unlike wall time):
#   bench/console/instructions.sh BUILD-DIR [WORKLOAD...]
set -euo pipefail
build=${1:?build dir}; shift
figures="$build/bench/console/console_figures"
[ -x "$figures" ] || { echo "no $figures: build the benchmarks first" >&2; exit 1; }
command -v valgrind > /dev/null || { echo "valgrind is not installed" >&2; exit 1; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
workloads=("$@"); [ ${#workloads[@]} -gt 0 ] || workloads=(game replay gpio via)
declare -A seconds=([game]=${QUASTRON_GAME_SECONDS:-8} [replay]=2 [gpio]=0.05 [via]=0.2)
declare -A fn=([game]=measureGame [replay]=replayLoop [gpio]=measureGpio [via]=measureVia)
for w in "${workloads[@]}"; do
  valgrind --tool=callgrind --callgrind-out-file="$work/$w.out" --toggle-collect="*${fn[$w]}*" \
    "$figures" "$w" "${seconds[$w]}" > "$work/$w.txt" 2> "$work/$w.err" || { cat "$work/$w.err" >&2; exit 1; }
  ir=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/$w.err")
  # The figures line: "NAME C s console H s host R x real time T ns host per UNIT, N of them".
  read -r console units unit < <(awk -v w="$w" '$1 == w { u = $(NF-3); sub(/,$/, "", u); print $2, $(NF-2), u }' "$work/$w.txt")
  awk -v w="$w" -v ir="$ir" -v c="$console" -v n="$units" -v unit="$unit" 'BEGIN {
    printf "%-7s %12.1f million instructions per console second  %10.0f instructions per %s\n", w, ir / c / 1e6, ir / n, unit }'
done
