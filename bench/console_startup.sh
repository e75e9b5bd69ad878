#!/usr/bin/env bash
# Start-up of the real program on two cores (the first two this script may run on, or $CORES):
# from launch to the first drawn frame of the console in a window (a virtual display started once
# beforehand, SDL's dummy audio driver, the renderer a plain start picks, a fresh persistent
# folder), with preset 1 decoded (opened directly with --scene, past the launch countdown that
# stands before it in a person's run). The frame is the one the program logs as its first drawn;
# a run that logs none, or finds no songs, fails. The median of RUNS runs against the 0.4 s goal.
# Then the peak resident size of a five-second run with a deck playing, against 1.3 x preset 1's
# 16-bit PCM size (frames x channels x 2 bytes over its songs) + 80 MB.
set -euo pipefail
BUILD=${BUILD:-build}
RUNS=${RUNS:-7}
app="$BUILD/twindeck"
bench="$BUILD/bench/bench_console_preset_switch"
for f in "$app" "$bench"; do [ -x "$f" ] || { echo "console_startup: $f is not built"; exit 1; }; done
[ -d "$BUILD/data/Snd/preset4" ] || { echo "console_startup: no demo packs in $BUILD/data (build demo_packs)"; exit 1; }
command -v taskset >/dev/null || { echo "console_startup: taskset is not installed (util-linux)"; exit 1; }
command -v xvfb-run >/dev/null || { echo "console_startup: xvfb-run is not installed (scripts/install-deps)"; exit 1; }
# The virtual display starts once, outside the measured runs.
[ -n "${CONSOLE_STARTUP_DISPLAY:-}" ] ||
  exec env CONSOLE_STARTUP_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x720x24" bash "$0" "$@"
source "$(dirname "$0")/timing.bash"
CORES=${CORES:-$(own_cpus 2)}

work=$(mktemp -d "${TMPDIR:-/tmp}/twindeck-startup-XXXXXX")
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy

no_songs() {  # no_songs LOG: the console found no songs
  if grep -q "preset folder" "$1"; then
    echo "console_startup: the console found no songs"
    exit 1
  fi
}

# One launch until its first drawn frame, in seconds, appended to $work/times.
first_frame() {
  local persistent="$work/start$1" t0 t1 pid
  mkdir -p "$persistent"
  t0=$(now)
  taskset -c "$CORES" "$app" --data "$BUILD/data" --persistent "$persistent" --scene Console --seconds 20 \
    >/dev/null 2>&1 &
  pid=$!
  until grep -qs "First frame drawn" "$persistent/twindeck.log"; do
    kill -0 $pid 2>/dev/null || { echo "console_startup: the program ended before it drew a frame"; exit 1; }
    sleep 0.002
  done
  t1=$(now)
  kill $pid
  wait $pid 2>/dev/null || true
  no_songs "$persistent/twindeck.log"
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", b - a }' >>"$work/times"
}

for i in $(seq "$RUNS"); do first_frame "$i"; done
median=$(median "$work/times")
worst=$(sort -g "$work/times" | tail -1)

printf 'at 0.5 tap PlayBtn\n' >"$work/play.txt"
mkdir -p "$work/memory"
/usr/bin/time -f "%M" -o "$work/memory.rss" taskset -c "$CORES" "$app" --data "$BUILD/data" \
  --persistent "$work/memory" --headless --fixed-dt --scene Console --seconds 5 --script "$work/play.txt" \
  >/dev/null 2>&1
no_songs "$work/memory/twindeck.log"
rss_mb=$(awk '{ printf "%.1f", $1 * 1024 / 1e6 }' "$work/memory.rss")
pcm_bytes=$("$bench" --pcm-bytes)
pcm_mb=$(awk -v b="$pcm_bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
goal_mb=$(awk -v p="$pcm_mb" 'BEGIN { printf "%.1f", 1.3 * p + 80 }')

printf 'console_startup: on cores %s, launch to the first drawn console frame in a window: median %.2f s of %d runs, worst %.2f s (goal <= 0.4 s; runs: %s)\n' \
  "$CORES" "$median" "$RUNS" "$worst" "$(tr '\n' ' ' <"$work/times")"
printf 'console_startup: peak RSS with preset 1 playing %s MB (goal <= 1.3 x %s MB PCM + 80 = %s MB)\n' \
  "$rss_mb" "$pcm_mb" "$goal_mb"
awk -v t="$median" -v r="$rss_mb" -v g="$goal_mb" 'BEGIN { exit !(t <= 0.4 && r <= g) }' || {
  echo "console_startup: goal missed"
  exit 1
}
