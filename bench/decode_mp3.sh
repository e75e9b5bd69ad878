#!/usr/bin/env bash
# MP3 decoding against mpg123 in the same run, parallel folder decoding, and decoded size:
#  - a 5-minute 320 kbps MP3 decoded into a clip: our speed / mpg123's (goal >= 0.9)
#  - six 1-minute MP3 files as one folder load on two workers against one (goal >= 1.7)
#  - a 10-minute MP3 decoded: memory against its 16-bit PCM size (goal <= 1.15)
# The build folder comes from $BUILD (default: build).
set -euo pipefail
BUILD=${BUILD:-build}
ours="$BUILD/bench/bench_decode_files"
[ -x "$ours" ] || { echo "decode_mp3: $ours is missing; build the benchmarks first" >&2; exit 1; }
for tool in sox lame mpg123; do
  command -v "$tool" >/dev/null || { echo "decode_mp3: $tool is not installed (scripts/install-deps)"; exit 0; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
synth() {  # seconds, base frequency, output mp3, bitrate
  sox -n -r 44100 -c 2 -b 16 "$work/tmp.wav" synth "$1" sine "$2" sine "$(($2 * 3 / 2))" pinknoise vol 0.3
  lame --quiet -q 9 -b "$4" "$work/tmp.wav" "$3"
}
synth 300 220 "$work/five.mp3" 320

now() { date +%s.%N; }
best=""
for _ in 1 2 3 4 5; do
  t0=$(now); mpg123 -q -w /dev/null "$work/five.mp3"; t1=$(now)
  best=$(echo "$t0 $t1 $best" | awk '{d = $2 - $1; if ($3 == "" || d < $3) print d; else print $3}')
done
mine=$("$ours" --repeat 5 "$work/five.mp3")
echo "$best $mine" | awk '{printf "decode_mp3: 5-minute 320 kbps MP3: mpg123 %.3f s, ours %.3f s: speed ratio %.2f (goal 0.9)\n", $1, $2, $1 / $2}'

files=()
for i in 0 1 2 3 4 5; do
  synth 60 $((180 + 40 * i)) "$work/song$i.mp3" 192
  files+=("$work/song$i.mp3")
done
one=$("$ours" --workers 1 "${files[@]}")
two=$("$ours" --workers 2 "${files[@]}")
echo "$one $two" | awk '{printf "decode_mp3: six 1-minute files: %.3f s on one worker, %.3f s on two: %.2fx faster (goal 1.7)\n", $1, $2, $1 / $2}'

synth 600 250 "$work/ten.mp3" 128
"$ours" --memory "$work/ten.mp3" | sed 's/^/decode_mp3: /'
