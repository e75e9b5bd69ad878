#!/usr/bin/env bash
# Saving a 30-minute stereo recording: our WAV writer against sox doing the same job, measured in
# the same run on the same raw 32-bit float input (read from the page cache by both).
#   ours: `bench_save_wav --raw in.raw --out ours.wav`, one whole process: the engine starts
#     headless, the input is mapped as a recording in memory, and the writer saves it over frames
#     as the app does (a ".part" file, converted to 16 bits by truncation, synced to disk, renamed
#     into place, its folder synced).
#   sox: `sox -D -r 44100 -c 2 -t f32 in.raw -b 16 sox.wav`, then `sync sox.wav <folder>`: the same
#     conversion without dither (our writer does not dither), and its file and folder synced to
#     disk, as ours are. Also printed, without a goal: sox's default, which dithers.
# Both sides are whole processes pinned to one of the script's own cores (bench/timing.bash),
# taking turns run by run, median of five. Goals: at least twice sox's speed, and no frame of
# the save longer than 50 ms.
set -euo pipefail
BUILD=${BUILD:-build}
MINUTES=${MINUTES:-30}
RUNS=${RUNS:-5}
bench="$BUILD/bench/bench_save_wav"
[ -x "$bench" ] || { echo "save_wav_vs_sox: $bench is not built"; exit 1; }
command -v sox >/dev/null || { echo "save_wav_vs_sox: sox is not installed (scripts/install-deps)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/twindeck-save-vs-sox-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bench" --make-raw "$work/in.raw" $((MINUTES * 60))
source "$(dirname "$0")/timing.bash"

# Both sides run as `bash -c <side>`, so each pays the same shell start.
ours() { "$bench" --raw "$work/in.raw" --out "$work/ours.wav"; }
sox_synced() { sox -D -r 44100 -c 2 -t f32 "$work/in.raw" -b 16 "$work/sox.wav" && sync "$work/sox.wav" "$work"; }
sox_dithered() { sox -r 44100 -c 2 -t f32 "$work/in.raw" -b 16 "$work/dither.wav"; }
# Every run starts with no output file, as a save does. Removing one is not timed, nor is the
# journal commit that frees its blocks (with the "discard" mount option, the commit that the next
# sync forces would otherwise also wait for the last run's blocks to be discarded).
fresh() { rm -f "$work/ours.wav" "$work/sox.wav" "$work/dither.wav" && sync -f "$work"; }
export -f ours sox_synced sox_dithered
export bench work

# The input is on disk before any run: its writeback would otherwise compete with the runs' syncs.
sync "$work/in.raw"
cat "$work/in.raw" >/dev/null
: >"$work/ours.t" && : >"$work/sox.t" && : >"$work/dither.t"
for _ in $(seq "$RUNS"); do
  fresh && time_run "$work/ours.t" bash -c ours
  fresh && time_run "$work/sox.t" bash -c sox_synced
  fresh && time_run "$work/dither.t" bash -c sox_dithered
done
ours_s=$(median "$work/ours.t")
sox_s=$(median "$work/sox.t")
dither_s=$(median "$work/dither.t")
# Once more for the figures inside the process.
fresh && "${pin[@]}" bash -c sox_synced
report=$("${pin[@]}" bash -c ours)
inside_s=$(echo "$report" | sed -n 's/.*seconds=\([0-9.]*\).*/\1/p')
max_frame=$(echo "$report" | sed -n 's/.*max_frame_ms=\([0-9.]*\).*/\1/p')

ratio=$(awk -v s="$sox_s" -v o="$ours_s" 'BEGIN { print s / o }')
printf 'save_wav_vs_sox: %d min stereo, whole processes, median of %d: ours %.3f s (%.3f s of it saving), sox -D and sync %.3f s, speed ratio %.2f (goal >= 2); sox with its dither %.3f s (%.2f x, no goal); longest frame %.1f ms (goal <= 50)\n' \
  "$MINUTES" "$RUNS" "$ours_s" "$inside_s" "$sox_s" "$ratio" "$dither_s" \
  "$(awk -v s="$dither_s" -v o="$ours_s" 'BEGIN { print s / o }')" "$max_frame"
runs() { sort -g "$1" | awk '{ printf "%s%.3f", (NR > 1 ? " " : ""), $1 }'; }
echo "  runs: ours $(runs "$work/ours.t"); sox -D and sync $(runs "$work/sox.t"); sox with its dither $(runs "$work/dither.t")"
soxi "$work/ours.wav" | grep -E "Channels|Sample Rate|Precision|Duration" | sed 's/^/  /'
[ "$(stat -c %s "$work/ours.wav")" = "$(stat -c %s "$work/sox.wav")" ] || echo "  (file sizes differ: sox may add chunks)"
awk -v r="$ratio" -v m="$max_frame" 'BEGIN { exit !(r >= 2 && m <= 50) }' || {
  echo "save_wav_vs_sox: goal missed"
  exit 1
}
