#!/usr/bin/env bash
# Saving a 30-minute stereo recording: our WAV writer (conversion and writing over frames)
# against sox converting the same raw float samples to 16-bit WAV, measured in the same run.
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

now() { date +%s.%N; }
# Both read their input from the page cache: warm it first.
cat "$work/in.raw" >/dev/null
t0=$(now)
sox -r 44100 -c 2 -t f32 "$work/in.raw" -b 16 "$work/sox.wav"
t1=$(now)
sox_s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')

ours=$("$bench" --raw "$work/in.raw" --out "$work/ours.wav")
ours_s=$(echo "$ours" | sed -n 's/.*seconds=\([0-9.]*\).*/\1/p')
max_frame=$(echo "$ours" | sed -n 's/.*max_frame_ms=\([0-9.]*\).*/\1/p')

ratio=$(awk -v s="$sox_s" -v o="$ours_s" 'BEGIN { print s / o }')
printf 'save_wav_vs_sox: %d min stereo: sox %.2f s, ours %.2f s, speed ratio %.2f (goal >= 0.5), longest frame %.1f ms (goal <= 50)\n' \
  "$MINUTES" "$sox_s" "$ours_s" "$ratio" "$max_frame"
soxi "$work/ours.wav" | grep -E "Channels|Sample Rate|Precision|Duration" | sed 's/^/  /'
[ "$(stat -c %s "$work/ours.wav")" = "$(stat -c %s "$work/sox.wav")" ] || echo "  (file sizes differ: sox may add chunks)"
awk -v r="$ratio" -v m="$max_frame" 'BEGIN { exit !(r >= 0.5 && m <= 50) }' || {
  echo "save_wav_vs_sox: goal missed"
  exit 1
}
