#!/usr/bin/env bash
# MP3 decoding against other decoders in the same run, parallel folder decoding, and decoded size:
#  - a 5-minute 320 kbps MP3 decoded into a clip by our program, by ffmpeg into a 16-bit WAV and by
#    mpg123 into a WAV (both written to /dev/null): whole processes on the same file, median of 5
#    runs of each taken in turns, each run pinned to one core (bench/timing.bash). Goals: ours no
#    slower than ffmpeg's (speed ratio >= 1.0), and at least 0.9 of mpg123's, the library we decode
#    with (the overhead of our decoder around it). Ours timed inside its own process is printed too.
#  - six 1-minute MP3 files as one folder load on two workers against one (goal >= 1.7)
#  - a 10-minute MP3 decoded: memory against its 16-bit PCM size (goal <= 1.15)
# Exits 1 when a goal is missed. The build folder comes from $BUILD (default: build).
set -euo pipefail
BUILD=${BUILD:-build}
ours="$BUILD/bench/bench_decode_files"
[ -x "$ours" ] || { echo "decode_mp3: $ours is missing; build the benchmarks first" >&2; exit 1; }
for tool in sox lame mpg123 ffmpeg; do
  command -v "$tool" >/dev/null || { echo "decode_mp3: $tool is not installed (scripts/install-deps)"; exit 1; }
done
source "$(dirname "$0")/timing.bash"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
missed=0
synth() {  # seconds, base frequency, output mp3, bitrate
  sox -n -r 44100 -c 2 -b 16 "$work/tmp.wav" synth "$1" sine "$2" sine "$(($2 * 3 / 2))" pinknoise vol 0.3
  lame --quiet -q 9 -b "$4" "$work/tmp.wav" "$3"
}
synth 300 220 "$work/five.mp3" 320

for _ in 1 2 3 4 5; do
  time_run "$work/ffmpeg.times" ffmpeg -nostdin -hide_banner -loglevel error -i "$work/five.mp3" -f wav -c:a pcm_s16le -y /dev/null
  time_run "$work/mpg123.times" mpg123 -q -w /dev/null "$work/five.mp3"
  time_run "$work/ours.times" "$ours" "$work/five.mp3"
done
ffmpeg_s=$(median "$work/ffmpeg.times") mpg123_s=$(median "$work/mpg123.times") ours_s=$(median "$work/ours.times")
inside_s=$("${pin[@]}" "$ours" --repeat 5 "$work/five.mp3")
awk -v f="$ffmpeg_s" -v m="$mpg123_s" -v o="$ours_s" -v i="$inside_s" -v cpu="${bench_cpu:-any}" 'BEGIN {
  printf "decode_mp3: 5-minute 320 kbps MP3, whole processes, median of 5 on core %s: ffmpeg %.3f s, mpg123 %.3f s, ours %.3f s (%.3f s inside its process): %.2fx ffmpeg (goal 1.0), %.2fx mpg123 (goal 0.9)\n", cpu, f, m, o, i, f / o, m / o
  exit !(f / o >= 1.0 && m / o >= 0.9) }' || { echo "decode_mp3: decoding speed goal missed"; missed=1; }

files=()
for i in 0 1 2 3 4 5; do
  synth 60 $((180 + 40 * i)) "$work/song$i.mp3" 192
  files+=("$work/song$i.mp3")
done
one=$("$ours" --workers 1 "${files[@]}")
two=$("$ours" --workers 2 "${files[@]}")
awk -v a="$one" -v b="$two" 'BEGIN {
  printf "decode_mp3: six 1-minute files: %.3f s on one worker, %.3f s on two: %.2fx faster (goal 1.7)\n", a, b, a / b
  exit !(a / b >= 1.7) }' || { echo "decode_mp3: folder goal missed"; missed=1; }

synth 600 250 "$work/ten.mp3" 128
"$ours" --memory "$work/ten.mp3" | sed 's/^/decode_mp3: /' || { echo "decode_mp3: memory goal missed"; missed=1; }
[ "$missed" -eq 0 ] || { echo "decode_mp3: goal missed"; exit 1; }
