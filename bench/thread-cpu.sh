# shellcheck shell=bash
# Sourced by the front ends' CPU benchmarks: every thread of a running launcher counted from
# /proc over a span, as its share of one core, summed by the name the caller gives it.
#   thread_cpu PID SECONDS MIN-SHARE WORK-DIR LOG
# The caller defines thread_name TID COMM, which sets `name` for a thread (no spaces). A
# trailing -N (a worker's number) is dropped from names, so a pool shows as one line; names
# below MIN-SHARE per cent are left out of the list, never out of the total. LOG is shown if
# the launcher ended before the span was over.
thread_cpu_snapshot() {  # PID: tid name ticks, one line per thread
  local t stat comm rest tid
  for t in /proc/"$1"/task/*; do
    [ -r "$t/stat" ] || continue
    stat=$(cat "$t/stat")
    comm=$(cat "$t/comm")
    rest=${stat##*) }
    tid=${t##*/}
    thread_name "$tid" "$comm"
    # shellcheck disable=SC2086
    set -- $rest
    echo "$tid $name $(( ${12} + ${13} ))"
  done
}

thread_cpu() {
  local pid=$1 seconds=$2 min=$3 work=$4 log=$5 hz start end
  hz=$(getconf CLK_TCK)
  thread_cpu_snapshot "$pid" > "$work/before"
  start=$(date +%s.%N)
  sleep "$seconds"
  thread_cpu_snapshot "$pid" > "$work/after"
  end=$(date +%s.%N)
  kill -0 "$pid" 2> /dev/null || { echo "the launcher ended early:"; cat "$log"; exit 1; }
  awk -v hz="$hz" -v min="$min" -v span="$(echo "$end - $start" | bc -l)" '
    NR == FNR { before[$1] = $3; next }
    { used = ($3 - before[$1]) / hz / span * 100; total += used; n = $2; sub(/-[0-9]+$/, "", n); byName[n] += used }
    END {
      for (n in byName) if (byName[n] >= min) printf "  %-16s %5.1f %%\n", n, byName[n]
      printf "total            %5.1f %% of one core\n", total
    }' "$work/before" "$work/after"
}
