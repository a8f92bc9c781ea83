#!/usr/bin/env bash
# palette-latency.sh: times the palette's show (Windows key or "--show" to a painted palette, warm
# resident) beside an empty window of the same size, under Wine on a private display, and prints
# the figures. Needs the cross build (make windows).
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exe="$here/build/windows/bench/bench_win_palette_latency.exe"
[ -f "$exe" ] || { echo "palette-latency: $exe is not built (make windows)" >&2; exit 1; }
exec bash "$here/scripts/with-wine.sh" "$here/scripts/wine-test.sh" "$exe" "$@"
