#!/usr/bin/env bash
# One deck's chain (pitch 1.37, flanger, echo, distortion, three-band EQ) on the same two minutes
# of audio, by sox and by our engine, in the same run. Prints our speed divided by sox's
# (goal: 3 or more), and against sox with its quick resampler right after the speed change (goal: 2
# or more); medians of five runs pinned to one core ($BENCH_CPU, default 1). Exits 1 when a goal is
# missed. The build folder comes from $BUILD (default: build).
set -euo pipefail
BUILD=${BUILD:-build}
ours="$BUILD/bench/bench_audio_deck_render"
[ -x "$ours" ] || { echo "vs_sox: $ours is missing; build the benchmarks first" >&2; exit 1; }
command -v sox >/dev/null || { echo "vs_sox: sox is not installed (scripts/install-deps)"; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 -b 16 "$work/in.wav" synth 120 sine 220 sine 331 pinknoise vol 0.3

now() { date +%s.%N; }
# Pinned to one core when taskset is there, so both sides get the same quiet core.
pin=()
command -v taskset >/dev/null && pin=(taskset -c "${BENCH_CPU:-1}")
median_of_5() {  # prints the median wall time of five runs of the command
  for _ in 1 2 3 4 5; do
    local t0 t1
    t0=$(now); "${pin[@]}" "$@" >/dev/null 2>&1; t1=$(now)
    echo "$t0 $t1" | awk '{ print $2 - $1 }'
  done | sort -g | sed -n 3p
}

chain=(flanger echo 0.8 0.9 300 0.5 overdrive 10 bass +3.5 equalizer 1000 1.5q -6 treble +1.6)
sox_s=$(median_of_5 sox "$work/in.wav" "$work/sox.wav" speed 1.37 "${chain[@]}")
# sox's own resampler after speed, at its quick setting: a resampling cost closer to ours.
soxq_s=$(median_of_5 sox "$work/in.wav" "$work/soxq.wav" speed 1.37 rate -q 44100 "${chain[@]}")
ours_s=$(median_of_5 "$ours" --in "$work/in.wav" --out "$work/ours.wav")
echo "$sox_s $soxq_s $ours_s" | awk '{
  printf "vs_sox: 120 s of audio, median of 5: sox %.3f s, sox with rate -q %.3f s, ours %.3f s: %.1fx sox (goal 3), %.1fx sox with rate -q (goal 2)\n", $1, $2, $3, $1 / $3, $2 / $3
  exit !($1 / $3 >= 3 && $2 / $3 >= 2) }' || { echo "vs_sox: goal missed"; exit 1; }
