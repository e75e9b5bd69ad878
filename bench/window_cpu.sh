#!/usr/bin/env bash
# CPU of the real window, read from /proc, under a virtual display with the dummy audio driver:
# idle (nothing playing) and with both decks playing, for the renderer a plain start picks (no
# --renderer, no SDL_RENDER_DRIVER: what a user gets) and for --renderer software; RENDERERS adds
# others ("auto software opengl"). RUNS (default 3) runs of each, taken in turns, each pinned to
# one core (bench/timing.bash); the figures are the medians. A run counts only when the program is
# still alive at the end of it and, for "playing", both decks publish that they play
# ("playingStateR", "playingStateL" in its settings store) while it is measured.
# Goals: idle at most 3 % of a core and both decks playing at most 6 %, for every renderer that
# auto or software gives on this machine; with Mixxx installed, both decks playing at most 0.1 x
# Mixxx playing two decks, measured the same way in the same run (skipped with a message when
# Mixxx, xdotool or sox is missing). Exits 1 when a goal is missed or a run is not valid.
# SECONDS_PER_RUN (default 30) sets the measured span. The build folder comes from $BUILD.
set -euo pipefail
BUILD=${BUILD:-build}
app="$BUILD/twindeck"
settings="$BUILD/twindeck-settings"
span=${SECONDS_PER_RUN:-30}
runs=${RUNS:-3}
renderers=${RENDERERS:-auto software}
for f in "$app" "$settings"; do [ -x "$f" ] || { echo "window_cpu: $f is not built"; exit 1; }; done
command -v xvfb-run >/dev/null || { echo "window_cpu: xvfb-run is not installed (scripts/install-deps)"; exit 1; }
source "$(dirname "$0")/timing.bash"

work=$(mktemp -d "${TMPDIR:-/tmp}/twindeck-window-cpu-XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'at 0.3 tap "UI Root/RightDeck/RightTransport/PlayBtn"\nat 0.5 tap "UI Root/LeftDeck/LeftTransport/PlayBtn"\n' \
  >"$work/play.txt"

cat >"$work/measure.sh" <<'INNER'
#!/usr/bin/env bash
# measure.sh SPAN CHECK COMMAND...: percent of one core used by COMMAND over SPAN seconds after
# five seconds of start-up (and the command $START, if set), or "dead" / "silent" when the run
# does not count. CHECK is a command run just before the end of the span; it must succeed for the
# run to count.
span=$1 check=$2
shift 2
"$@" >/dev/null 2>&1 &
pid=$!
sleep 5
[ -n "${START:-}" ] && bash -c "$START" >/dev/null 2>&1
a=$(awk '{print $14 + $15}' /proc/$pid/stat 2>/dev/null) || { echo dead; exit 0; }
sleep "$span"
b=$(awk '{print $14 + $15}' /proc/$pid/stat 2>/dev/null) || { echo dead; exit 0; }
verdict=ok
bash -c "$check" >/dev/null 2>&1 || verdict=silent
kill -0 $pid 2>/dev/null || verdict=dead
kill $pid 2>/dev/null
wait $pid 2>/dev/null
[ "$verdict" = ok ] || { echo "$verdict"; exit 0; }
awk -v a="$a" -v b="$b" -v s="$span" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f\n", (b - a) * 100 / (s * hz) }'
INNER
xvfb=(xvfb-run -a -s "-screen 0 1280x720x24")

# twindeck_run NAME RENDERER [SCRIPT]: one measured run of our window into $work/NAME.
twindeck_run() {
  local name=$1 renderer=$2 script=${3:-} persistent="$work/persistent-$1-$RANDOM"
  local args=(--persistent "$persistent" --scene Console) check=true key
  [ "$renderer" = auto ] || args+=(--renderer "$renderer")
  if [ -n "$script" ]; then
    args+=(--script "$script")
    for key in playingStateR playingStateL; do
      check+=" && [ \"\$('$settings' --file '$persistent/settings.db' get $key)\" = 1 ]"
    done
  fi
  env -u SDL_RENDER_DRIVER SDL_AUDIODRIVER=dummy "${xvfb[@]}" bash "$work/measure.sh" "$span" "$check" \
    "${pin[@]}" "$app" "${args[@]}" >>"$work/$name"
  grep -m1 ", renderer " "$persistent/twindeck.log" | sed 's/.*, renderer /renderer /' >"$work/$name.renderer" || true
}

for ((i = 0; i < runs; ++i)); do
  for r in $renderers; do
    twindeck_run "idle-$r" "$r"
    twindeck_run "playing-$r" "$r" "$work/play.txt"
  done
done

missed=0
for r in $renderers; do
  idle=$(median "$work/idle-$r")
  playing=$(median "$work/playing-$r")
  echo "window_cpu: $r: $(cat "$work/playing-$r.renderer")"
  echo "window_cpu: $r, median of $runs runs of ${span} s: idle ${idle} % of a core (runs: $(tr '\n' ' ' <"$work/idle-$r")), both" \
    "decks playing ${playing} % (runs: $(tr '\n' ' ' <"$work/playing-$r"))"
  if grep -qvE '^[0-9.]+$' "$work/idle-$r" "$work/playing-$r"; then
    echo "window_cpu: $r: a run ended early (dead) or its decks did not play (silent)"
    missed=1
    continue
  fi
  # GL forced onto a CPU rasteriser is measured for comparison only.
  if grep -q "renderer software" "$work/playing-$r.renderer" || [ "$r" != opengl ]; then
    awk -v i="$idle" -v p="$playing" 'BEGIN { exit !(i <= 3 && p <= 6) }' || {
      echo "window_cpu: $r: goal missed (idle <= 3 %, playing <= 6 %)"
      missed=1
    }
  fi
done

# Mixxx with two decks playing, the same way: started with a track for each deck, played with its
# default keyboard mapping (d: deck 1, l: deck 2). Mixxx publishes no play state to check here.
if ! command -v mixxx >/dev/null; then
  echo "window_cpu: Mixxx is not installed: the comparison with it is skipped"
elif ! command -v xdotool >/dev/null || ! command -v sox >/dev/null; then
  echo "window_cpu: the comparison with Mixxx needs xdotool and sox to play its decks: skipped"
else
  sox -n -r 44100 -c 2 "$work/a.wav" synth 120 sine 330
  sox -n -r 44100 -c 2 "$work/b.wav" synth 120 sine 220
  for ((i = 0; i < runs; ++i)); do
    START="sleep 5; xdotool search --sync --onlyvisible --class mixxx windowactivate --sync key d l; sleep 1" \
      "${xvfb[@]}" bash "$work/measure.sh" "$span" true "${pin[@]}" mixxx --settingsPath "$work/mixxx$i" \
      "$work/a.wav" "$work/b.wav" >>"$work/mixxx"
  done
  mixxx_playing=$(median "$work/mixxx")
  ours=$(median "$work/playing-$(echo "$renderers" | awk '{ print $1 }')")
  echo "window_cpu: Mixxx with two decks playing: ${mixxx_playing} % (runs: $(tr '\n' ' ' <"$work/mixxx")); ours" \
    "$(awk -v o="$ours" -v m="$mixxx_playing" 'BEGIN { printf "%.3f", o / m }') x (goal <= 0.1)"
  awk -v o="$ours" -v m="$mixxx_playing" 'BEGIN { exit !(m > 0 && o <= 0.1 * m) }' || {
    echo "window_cpu: goal against Mixxx missed"
    missed=1
  }
fi
[ "$missed" = 0 ] || { echo "window_cpu: goal missed"; exit 1; }
