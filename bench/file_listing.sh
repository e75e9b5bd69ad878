#!/usr/bin/env bash
# Listing a folder of 10,000 files and 200 sub-folders in the file browser (scan, filter and one
# entry per folder and accepted file) against `ls -l` on the same folder, measured in the same run,
# both as whole processes.
# Goal: at most 2 times the time of `ls -l`. Also printed: the first frame that shows the list,
# a frame while it is shown, and the frame that clears it again.
# Then the browser's drawn frame while scrolling 100, 10,000 and 100,000 files (goal: within
# 0.25 ms of each other and at most 1 ms) and the longest frame while opening the 100,000-file
# folder (goal: at most 10 ms).
# Every run is pinned to one core (bench/timing.bash).
set -euo pipefail
. "$(dirname "$0")/timing.bash"
BUILD=${BUILD:-build}
bench="$BUILD/bench/bench_file_listing"
[ -x "$bench" ] || { echo "file_listing: $bench is not built"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/twindeck-file-listing-XXXXXX")
trap 'rm -rf "$work"' EXIT
FILES=10000 FOLDERS=200 "$bench" --make-folder "$work/big"

# Both sides timed the same way: whole processes, taken in turns, the median of five each, with
# the folder's metadata in the cache for both.
"${pin[@]}" ls -l "$work/big" >/dev/null
for _ in 1 2 3 4 5; do
  time_run "$work/ls" ls -l "$work/big"
  time_run "$work/ours" "$bench" --list "$work/big"
done
ls_s=$(median "$work/ls")
ours_s=$(median "$work/ours")
ours=$("${pin[@]}" "$bench" --list "$work/big")
inside_s=$(echo "$ours" | sed -n 's/.*seconds=\([0-9.]*\).*/\1/p')
field() { echo "$ours" | sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

ratio=$(awk -v l="$ls_s" -v o="$ours_s" 'BEGIN { print o / l }')
printf 'file_listing: 10000 files + 200 folders, whole processes, median of 5: ls -l %.1f ms, browser listing %.1f ms (%.1f ms inside the process), ratio %.2f (goal <= 2)\n' \
  "$(awk -v s="$ls_s" 'BEGIN { print s * 1000 }')" "$(awk -v s="$ours_s" 'BEGIN { print s * 1000 }')" \
  "$(awk -v s="$inside_s" 'BEGIN { print s * 1000 }')" "$ratio"
printf '  first frame %s ms, frame while shown %s ms, leaving the folder %s ms + frame %s ms\n' \
  "$(field first_frame_ms)" "$(field steady_frame_ms)" "$(field leave_ms)" "$(field leave_frame_ms)"
missed=0
awk -v r="$ratio" 'BEGIN { exit !(r <= 2) }' || {
  echo "file_listing: goal missed"
  missed=1
}
"${pin[@]}" "$bench" --frames "$work/frames" || missed=1
exit $missed
