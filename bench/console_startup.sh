#!/usr/bin/env bash
# Start-up of the real program on two cores: from launch to the first drawn frame of the console
# with preset 1 decoded (opened directly with --scene, past the launch countdown that stands
# before it in a person's run; headless, fixed clock, two frames), the median
# of RUNS runs against the 1.5 s goal. Then the peak resident size of a five-second run with a
# deck playing, against 1.3 x preset 1's 16-bit PCM size (frames x channels x 2 bytes over its
# songs) + 80 MB.
set -euo pipefail
BUILD=${BUILD:-build}
RUNS=${RUNS:-7}
CORES=${CORES:-0,1}
app="$BUILD/twindeck"
bench="$BUILD/bench/bench_console_preset_switch"
for f in "$app" "$bench"; do [ -x "$f" ] || { echo "console_startup: $f is not built"; exit 1; }; done
[ -d "$BUILD/data/Snd/preset4" ] || { echo "console_startup: no demo packs in $BUILD/data (build demo_packs)"; exit 1; }
command -v taskset >/dev/null || { echo "console_startup: taskset is not installed (util-linux)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/twindeck-startup-XXXXXX")
trap 'rm -rf "$work"' EXIT
now() { date +%s.%N; }

run() {  # run NAME ARGS...: one launch with a fresh persistent folder; peak RSS (KB) into $work/NAME.rss
  local name=$1
  shift
  mkdir -p "$work/$name"
  /usr/bin/time -f "%M" -o "$work/$name.rss" taskset -c "$CORES" "$app" --data "$BUILD/data" \
    --persistent "$work/$name" --headless --fixed-dt --scene Console "$@" >/dev/null 2>&1
  if grep -q "preset folder" "$work/$name/twindeck.log"; then
    echo "console_startup: the console found no songs"
    exit 1
  fi
}

times=()
for i in $(seq "$RUNS"); do
  t0=$(now)
  run "start$i" --frames 2
  t1=$(now)
  times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
worst=$(printf '%s\n' "${times[@]}" | sort -n | tail -1)

printf 'at 0.5 tap PlayBtn\n' >"$work/play.txt"
run memory --seconds 5 --script "$work/play.txt"
rss_mb=$(awk '{ printf "%.1f", $1 * 1024 / 1e6 }' "$work/memory.rss")
pcm_bytes=$("$bench" --pcm-bytes)
pcm_mb=$(awk -v b="$pcm_bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
goal_mb=$(awk -v p="$pcm_mb" 'BEGIN { printf "%.1f", 1.3 * p + 80 }')

printf 'console_startup: on cores %s, launch to the first console frame: median %.2f s of %d runs, worst %.2f s (goal <= 1.5 s)\n' \
  "$CORES" "$median" "$RUNS" "$worst"
printf 'console_startup: peak RSS with preset 1 playing %s MB (goal <= 1.3 x %s MB PCM + 80 = %s MB)\n' \
  "$rss_mb" "$pcm_mb" "$goal_mb"
awk -v t="$median" -v r="$rss_mb" -v g="$goal_mb" 'BEGIN { exit !(t <= 1.5 && r <= g) }' || {
  echo "console_startup: goal missed"
  exit 1
}
