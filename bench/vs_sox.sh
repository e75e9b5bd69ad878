#!/usr/bin/env bash
# Our deck against sox, in the same run:
#  - speed: one deck's chain (pitch 1.37, flanger, echo, distortion, three-band EQ) on the same two
#    minutes of audio, by sox and by our engine. Prints our speed divided by sox's (goal: 3 or
#    more), and against sox with its quick resampler right after the speed change (goal: 2 or
#    more); medians of five runs of each, taken in turns, each run pinned to one core
#    (bench/timing.bash).
#  - resampler rejection: a pure tone played at the scratch rates through the voice resampler, by
#    `sox speed R` and by `sox speed R rate -q`; the strongest image or alias in the audible band
#    against the tone, in dB. The goal for each case is our figure of 2026-12-25, plus less than
#    1 dB (the next whole dB above it): the images and aliases must not grow.
# Exits 1 when a goal is missed. The build folder comes from $BUILD (default: build).
set -euo pipefail
BUILD=${BUILD:-build}
ours="$BUILD/bench/bench_audio_deck_render"
rejection="$BUILD/bench/bench_resampler_rejection"
for f in "$ours" "$rejection"; do
  [ -x "$f" ] || { echo "vs_sox: $f is missing; build the benchmarks first" >&2; exit 1; }
done
command -v sox >/dev/null || { echo "vs_sox: sox is not installed (scripts/install-deps)"; exit 1; }
source "$(dirname "$0")/timing.bash"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
missed=0

sox -n -r 44100 -c 2 -b 16 "$work/in.wav" synth 120 sine 220 sine 331 pinknoise vol 0.3
chain=(flanger echo 0.8 0.9 300 0.5 overdrive 10 bass +3.5 equalizer 1000 1.5q -6 treble +1.6)
for _ in 1 2 3 4 5; do
  time_run "$work/sox.times" sox "$work/in.wav" "$work/sox.wav" speed 1.37 "${chain[@]}"
  # sox's own resampler after speed, at its quick setting: a resampling cost closer to ours.
  time_run "$work/soxq.times" sox "$work/in.wav" "$work/soxq.wav" speed 1.37 rate -q 44100 "${chain[@]}"
  time_run "$work/ours.times" "$ours" --in "$work/in.wav" --out "$work/ours.wav"
done
sox_s=$(median "$work/sox.times") soxq_s=$(median "$work/soxq.times") ours_s=$(median "$work/ours.times")
echo "$sox_s $soxq_s $ours_s" | awk '{
  printf "vs_sox: 120 s of audio, median of 5 on core '"${bench_cpu:-any}"': sox %.3f s, sox with rate -q %.3f s, ours %.3f s: %.1fx sox (goal 3), %.1fx sox with rate -q (goal 2)\n", $1, $2, $3, $1 / $3, $2 / $3
  exit !($1 / $3 >= 3 && $2 / $3 >= 2) }' || { echo "vs_sox: speed goal missed"; missed=1; }

# Each case: rate, kind, tone in Hz, our limit in dB. Tones are chosen so that what goes wrong falls
# inside the audible band: below rate 1 the interpolation's first images, at R x (44100 -/+ f)
# folded back (0.25: 9.5 and 12.5 kHz; 0.5: 19.05 kHz; 0.8: 13.6 and 7.2 kHz); above 1 the images
# of a 5 kHz tone (1.37: 9.5 kHz; 1.9: 13.9 and 5.1 kHz; 2.5: 9.6 kHz), and an alias: a tone that lands above the output's
# Nyquist frequency (f x R between 24.1 and 44 kHz) and folds back to 44100 - f x R (18.1, 15.6
# and 14.1 kHz) unless the low-pass before the interpolation takes it out.
cases=(
  "0.25 image 6000 -68"
  "0.5 image 6000 -102"
  "0.8 image 6000 -41"
  "1.37 image 5000 -46"
  "1.37 alias 19000 -38"
  "1.9 image 5000 -46"
  "1.9 alias 15000 -25"
  "2.5 image 5000 -50"
  "2.5 alias 12000 -21"
)
echo "vs_sox: resampler rejection on a tone at amplitude 0.5: strongest unwanted component in 20 Hz-20 kHz, dB against the tone (lower is better)"
printf 'vs_sox:   %-5s %-6s %6s  %-18s %-18s %-18s %s\n' rate kind tone ours "sox speed" "sox speed rate -q" "ours' limit"
for c in "${cases[@]}"; do
  read -r rate kind tone limit <<<"$c"
  sox -n -r 44100 -c 1 -e floating-point -b 32 "$work/tone.wav" synth 8 sine "$tone" vol 0.5
  sox "$work/tone.wav" "$work/tone_sox.wav" speed "$rate"
  sox "$work/tone.wav" "$work/tone_soxq.wav" speed "$rate" rate -q 44100
  read -r o_db o_hz s_db s_hz q_db q_hz <<<"$("$rejection" --rate "$rate" --in "$work/tone.wav" "$work/tone_sox.wav" "$work/tone_soxq.wav")"
  verdict=""
  awk -v o="$o_db" -v l="$limit" 'BEGIN { exit !(o <= l) }' || { verdict="  missed"; missed=1; }
  printf 'vs_sox:   %-5s %-6s %6s  %6.1f at %5d Hz  %6.1f at %5d Hz  %6.1f at %5d Hz  %4d%s\n' \
    "$rate" "$kind" "$tone" "$o_db" "$o_hz" "$s_db" "$s_hz" "$q_db" "$q_hz" "$limit" "$verdict"
done
[ "$missed" -eq 0 ] || { echo "vs_sox: goal missed"; exit 1; }
