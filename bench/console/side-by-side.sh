#!/usr/bin/env bash
# Wall time of two builds' console figures side by side: each workload runs in one build and
# then the other, ROUNDS times over, so both see the same load on a shared machine. Prints the
# median ratio to real time of each and how many times faster the second build is.
#   bench/console/side-by-side.sh BUILD-A BUILD-B [ROUNDS] [WORKLOAD...]
set -euo pipefail
a=${1:?first build dir}; b=${2:?second build dir}; shift 2
rounds=${1:-5}; [ $# -gt 0 ] && shift
workloads=("$@"); [ ${#workloads[@]} -gt 0 ] || workloads=(game replay gpio via)
declare -A seconds=([game]=10 [replay]=4 [gpio]=0.5 [via]=1)
for f in "$a" "$b"; do
  [ -x "$f/bench/console/console_figures" ] || { echo "no $f/bench/console/console_figures" >&2; exit 1; }
done
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf "%-7s %14s %14s %16s %16s %8s\n" workload "A x real time" "B x real time" "A ns host/unit" "B ns host/unit" "B/A"
for w in "${workloads[@]}"; do
  : > "/tmp/side-by-side-$$-a"; : > "/tmp/side-by-side-$$-b"
  for _ in $(seq "$rounds"); do
    for side in a b; do
      dir=$a; [ "$side" = b ] && dir=$b
      # "NAME C s console H s host R x real time T ns host per UNIT, N of them"
      "$dir/bench/console/console_figures" "$w" "${seconds[$w]}" 2> /dev/null |
        awk -v w="$w" '$1 == w { sub(/x$/, "", $8); print $8, $11 }' >> "/tmp/side-by-side-$$-$side"
    done
  done
  ra=$(cut -d' ' -f1 "/tmp/side-by-side-$$-a" | median); rb=$(cut -d' ' -f1 "/tmp/side-by-side-$$-b" | median)
  na=$(cut -d' ' -f2 "/tmp/side-by-side-$$-a" | median); nb=$(cut -d' ' -f2 "/tmp/side-by-side-$$-b" | median)
  awk -v w="$w" -v ra="$ra" -v rb="$rb" -v na="$na" -v nb="$nb" \
    'BEGIN { printf "%-7s %14.1f %14.1f %16.1f %16.1f %7.1fx\n", w, ra, rb, na, nb, na / nb }'
  rm -f "/tmp/side-by-side-$$-a" "/tmp/side-by-side-$$-b"
done
