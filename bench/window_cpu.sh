#!/usr/bin/env bash
# CPU of the real window, read from /proc: idle (nothing playing) and with both decks playing,
# under a virtual display with SDL's software renderer and the dummy audio driver. RUNS (default 3)
# runs of each, taken in turns, each pinned to one core (bench/timing.bash); the figures are the
# medians. Goals: idle at most 5 % of a core, both decks playing at most 40 %. Exits 1 when one is
# missed. SECONDS_PER_RUN (default 30) sets the measured span; RENDER=opengl measures under a GL
# software rasteriser instead. The build folder comes from $BUILD (default: build).
set -euo pipefail
BUILD=${BUILD:-build}
app="$BUILD/twindeck"
span=${SECONDS_PER_RUN:-30}
runs=${RUNS:-3}
[ -x "$app" ] || { echo "window_cpu: $app is not built"; exit 1; }
command -v xvfb-run >/dev/null || { echo "window_cpu: xvfb-run is not installed (scripts/install-deps)"; exit 1; }
source "$(dirname "$0")/timing.bash"

work=$(mktemp -d "${TMPDIR:-/tmp}/twindeck-window-cpu-XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'at 0.3 tap "UI Root/RightDeck/RightTransport/PlayBtn"\nat 0.5 tap "UI Root/LeftDeck/LeftTransport/PlayBtn"\n' \
  >"$work/play.txt"
cat >"$work/measure.sh" <<'INNER'
#!/usr/bin/env bash
# measure.sh APP SPAN PERSISTENT [SCRIPT]: percent of one core used over SPAN seconds after
# start-up; the app runs under the command in $PIN (may be empty).
app=$1 span=$2 persistent=$3 script=${4:-}
args=(--persistent "$persistent" --scene Console)
[ -n "$script" ] && args+=(--script "$script")
SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=${RENDER:-software} $PIN "$app" "${args[@]}" >/dev/null 2>&1 &
pid=$!
sleep 5
a=$(awk '{print $14 + $15}' /proc/$pid/stat)
sleep "$span"
b=$(awk '{print $14 + $15}' /proc/$pid/stat)
kill $pid; wait $pid 2>/dev/null
awk -v a="$a" -v b="$b" -v s="$span" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f\n", (b - a) * 100 / (s * hz) }'
INNER
export PIN="${pin[*]}"
xvfb=(xvfb-run -a -s "-screen 0 1280x720x24")
for ((i = 0; i < runs; ++i)); do
  "${xvfb[@]}" bash "$work/measure.sh" "$app" "$span" "$work/idle$i" >>"$work/idle"
  "${xvfb[@]}" bash "$work/measure.sh" "$app" "$span" "$work/playing$i" "$work/play.txt" >>"$work/playing"
done
idle=$(median "$work/idle")
playing=$(median "$work/playing")
echo "window_cpu: ${RENDER:-software} renderer, median of $runs runs of ${span} s: idle ${idle} % of a core" \
  "(goal <= 5; runs: $(tr '\n' ' ' <"$work/idle")), both decks playing ${playing} % (goal <= 40; runs:" \
  "$(tr '\n' ' ' <"$work/playing"))"
awk -v i="$idle" -v p="$playing" 'BEGIN { exit !(i <= 5 && p <= 40) }' || { echo "window_cpu: goal missed"; exit 1; }
