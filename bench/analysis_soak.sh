#!/usr/bin/env bash
# The real-time soak (bench_audio_soak) with both decks' track analysis running beside it the
# whole time, five-minute tracks one after the other on the decks' own worker threads. Goals as
# the soak's: no underruns, no late wake-ups, callbacks under 1.5 % of the period at the 99th
# percentile. The build folder comes from $BUILD (default: build).
set -euo pipefail
BUILD=${BUILD:-build}
soak="$BUILD/bench/bench_audio_soak"
[ -x "$soak" ] || { echo "analysis_soak: $soak is missing; build the benchmarks first" >&2; exit 1; }
"$soak" --analyse --minutes 0.5
