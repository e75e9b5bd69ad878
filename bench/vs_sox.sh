#!/usr/bin/env bash
# One deck's chain (pitch 1.37, flanger, echo, distortion, three-band EQ) on the same two minutes
# of audio, by sox and by our engine, in the same run. Prints our speed divided by sox's
# (goal: 3 or more). The build folder comes from $BUILD (default: build).
set -euo pipefail
BUILD=${BUILD:-build}
ours="$BUILD/bench/bench_audio_deck_render"
[ -x "$ours" ] || { echo "vs_sox: $ours is missing; build the benchmarks first" >&2; exit 1; }
command -v sox >/dev/null || { echo "vs_sox: sox is not installed (scripts/install-deps)"; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 -b 16 "$work/in.wav" synth 120 sine 220 sine 331 pinknoise vol 0.3

now() { date +%s.%N; }
best_of_3() {  # prints the shortest wall time of three runs of the command
  local best=""
  for _ in 1 2 3; do
    local t0 t1
    t0=$(now); "$@" >/dev/null 2>&1; t1=$(now)
    best=$(echo "$t0 $t1 $best" | awk '{d = $2 - $1; if ($3 == "" || d < $3) print d; else print $3}')
  done
  echo "$best"
}

sox_s=$(best_of_3 sox "$work/in.wav" "$work/sox.wav" speed 1.37 flanger echo 0.8 0.9 300 0.5 overdrive 10 \
  bass +3.5 equalizer 1000 1.5q -6 treble +1.6)
ours_s=$(best_of_3 "$ours" --in "$work/in.wav" --out "$work/ours.wav")
echo "$sox_s $ours_s" | awk '{printf "vs_sox: sox %.3f s, ours %.3f s for 120 s of audio: ours is %.1fx faster than sox (goal 3)\n", $1, $2, $1 / $2}'
