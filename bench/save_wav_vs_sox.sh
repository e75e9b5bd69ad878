#!/usr/bin/env bash
# Saving a 30-minute stereo recording: our WAV writer (conversion and writing over frames)
# against sox converting the same raw float samples to 16-bit WAV, measured in the same run.
# Both sides are timed the same way: whole processes on the same input file (start-up, reading,
# converting and writing; ours also syncs the file to disk and renames it into place), pinned to
# one of the script's own cores with taskset, the median of three runs each. Also printed: ours
# timed inside its own process once the input is loaded.
# Goals: at least 0.5 times sox's speed, and no frame of the save longer than 50 ms.
set -euo pipefail
BUILD=${BUILD:-build}
MINUTES=${MINUTES:-30}
bench="$BUILD/bench/bench_save_wav"
[ -x "$bench" ] || { echo "save_wav_vs_sox: $bench is not built"; exit 1; }
command -v sox >/dev/null || { echo "save_wav_vs_sox: sox is not installed (scripts/install-deps)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/twindeck-save-vs-sox-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bench" --make-raw "$work/in.raw" $((MINUTES * 60))

# The core: the first one this script may run on (bench/timing.bash), so an outer taskset holds.
source "$(dirname "$0")/timing.bash"
# The median of three wall times of a command.
median3() {
  local runs=()
  for _ in 1 2 3; do
    local t0 t1
    t0=$(now)
    "$@" >"$work/last.out"
    t1=$(now)
    runs+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')")
  done
  printf '%s\n' "${runs[@]}" | sort -g | sed -n 2p
}
# Both read their input from the page cache: warm it first.
cat "$work/in.raw" >/dev/null
sox_s=$(median3 "${pin[@]}" sox -r 44100 -c 2 -t f32 "$work/in.raw" -b 16 "$work/sox.wav")
ours_s=$(median3 "${pin[@]}" "$bench" --raw "$work/in.raw" --out "$work/ours.wav")
ours=$(cat "$work/last.out")
inside_s=$(echo "$ours" | sed -n 's/.*seconds=\([0-9.]*\).*/\1/p')
max_frame=$(echo "$ours" | sed -n 's/.*max_frame_ms=\([0-9.]*\).*/\1/p')

ratio=$(awk -v s="$sox_s" -v o="$ours_s" 'BEGIN { print s / o }')
printf 'save_wav_vs_sox: %d min stereo, whole processes, median of 3: sox %.2f s, ours %.2f s (%.2f s inside once loaded), speed ratio %.2f (goal >= 0.5), longest frame %.1f ms (goal <= 50)\n' \
  "$MINUTES" "$sox_s" "$ours_s" "$inside_s" "$ratio" "$max_frame"
soxi "$work/ours.wav" | grep -E "Channels|Sample Rate|Precision|Duration" | sed 's/^/  /'
[ "$(stat -c %s "$work/ours.wav")" = "$(stat -c %s "$work/sox.wav")" ] || echo "  (file sizes differ: sox may add chunks)"
awk -v r="$ratio" -v m="$max_frame" 'BEGIN { exit !(r >= 0.5 && m <= 50) }' || {
  echo "save_wav_vs_sox: goal missed"
  exit 1
}
