# Sourced by the benchmark scripts that time whole processes against peer tools.
# Every timed run is pinned to one core: $BENCH_CPU, else the first CPU this shell may run on, so
# `taskset -c 10-13 make bench` keeps the figures on those cores.

# own_cpus N: the first N CPUs this shell may run on (its own affinity), comma-separated; fewer
# when it may use fewer.
own_cpus() {
  taskset -pc $$ 2>/dev/null | sed 's/.*: //' | tr ',' '\n' |
    awk -F- -v n="$1" '{ last = $2 == "" ? $1 : $2; for (c = $1; c <= last && k < n; ++c) { printf "%s%d", k ? "," : "", c; ++k } }'
}
bench_cpu=${BENCH_CPU:-$(own_cpus 1)}
pin=()
[ -n "$bench_cpu" ] && command -v taskset >/dev/null && pin=(taskset -c "$bench_cpu")

now() { date +%s.%N; }

# time_run TIMES COMMAND...: one pinned run of the command, its output discarded, its wall time in
# seconds appended to the file TIMES. A failing run fails the call and shows the command's errors.
# Callers alternate the sides run by run, so a change in the machine's load reaches them all.
time_run() {
  local times=$1 t0 t1 err
  shift
  err=$(mktemp)
  t0=$(now)
  "${pin[@]}" "$@" >/dev/null 2>"$err" || {
    echo "failed: $*" >&2
    cat "$err" >&2
    rm -f "$err"
    return 1
  }
  t1=$(now)
  rm -f "$err"
  awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }' >>"$times"
}

# median TIMES: the median of the times in the file.
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
