#!/usr/bin/env bash
# Tempo accuracy of the console's track analysis against `aubio tempo` (aubio-tools) and `bpm`
# (bpm-tools), measured on the same files in the same run:
#  - 60 tracks at known tempi from the demo-pack generator (70-180 BPM in tenths, swing, breaks,
#    half-time drums, every third one after a drone without a beat) and the 72 preset songs
#    (whose names carry their tempo);
#  - a tempo counts when it is within 0.5 BPM of the truth (half or double counts as wrong).
# Goals: ours right on at least 95 % of the files and on more than each peer; the median distance
# of our beat grid to the generated tracks' beats at most 10 ms. Exits 1 when a goal is missed.
# The build folder comes from $BUILD (default: build).
set -euo pipefail
BUILD=${BUILD:-build}
ours="$BUILD/twindeck-analyze"
generator="$BUILD/make-demo-packs"
for f in "$ours" "$generator"; do
  [ -x "$f" ] || { echo "tempo_accuracy: $f is missing; build first" >&2; exit 1; }
done
for tool in aubio bpm ffmpeg; do
  command -v "$tool" >/dev/null || { echo "tempo_accuracy: $tool is not installed (scripts/install-deps)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$generator" --tempo-set 60 --out "$work/set" >/dev/null

# file, true BPM, true first beat (or - where only the tempo is known)
truth="$work/truth.tsv"
tail -n +2 "$work/set/truth.tsv" | awk -v d="$work/set" -F'\t' '{ print d "/" $1 "\t" $2 "\t" $3 }' >"$truth"
for f in "$BUILD"/data/Snd/preset*/*.mp3; do
  name=$(basename "$f" .mp3)
  printf '%s\t%s\t-\n' "$f" "${name##* }" >>"$truth"
done

: >"$work/results.tsv"
while IFS=$'\t' read -r file bpm first; do
  line=$("$ours" --no-cache "$file" </dev/null || true)
  ours_bpm=$(sed -n 's/.*"bpm":\([0-9.]*\).*/\1/p' <<<"$line")
  ours_first=$(sed -n 's/.*"firstBeat":\([0-9.]*\).*/\1/p' <<<"$line")
  aubio_bpm=$(aubio tempo -i "$file" 2>/dev/null </dev/null | awk "{ print \$1 }" || true)
  bpm_bpm=$(ffmpeg -nostdin -v quiet -i "$file" -f f32le -ac 1 -ar 44100 - | bpm || true)
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$file" "$bpm" "$first" "${ours_bpm:-0}" "${ours_first:--}" \
    "${aubio_bpm:-0}" "${bpm_bpm:-0}" >>"$work/results.tsv"
done <"$truth"

awk -F'\t' '
  function right(x, t) { return (x - t <= 0.5 && t - x <= 0.5) }
  function fmod(a, b) { return a - b * int(a / b) }
  {
    n++; o += right($4, $2); a += right($6, $2); b += right($7, $2)
    if (!right($4, $2)) wrong = wrong sprintf("  %s: truth %s, ours %s, aubio %s, bpm %s\n", $1, $2, $4, $6, $7)
    if ($3 != "-" && right($4, $2)) {
      period = 60 / $2; d = fmod($5 - $3 + 100 * period, period); if (d > period / 2) d = period - d
      phase[++m] = d * 1000
    }
  }
  END {
    # median of the phase errors
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (phase[j] < phase[i]) { t = phase[i]; phase[i] = phase[j]; phase[j] = t }
    med = m ? (m % 2 ? phase[(m + 1) / 2] : (phase[m / 2] + phase[m / 2 + 1]) / 2) : 999
    printf "tempo_accuracy: %d files: ours %.1f %% right, aubio tempo %.1f %%, bpm %.1f %%; beat grid median error %.1f ms over %d generated tracks\n", n, 100 * o / n, 100 * a / n, 100 * b / n, med, m
    if (wrong != "") printf "tempo_accuracy: ours wrong on\n%s", wrong
    ok = (o >= 0.95 * n && o > a && o > b && med <= 10)
    printf "tempo_accuracy: goals (ours >= 95 %%, above both peers, median beat error <= 10 ms): %s\n", ok ? "met" : "MISSED"
    exit !ok
  }' "$work/results.tsv"
