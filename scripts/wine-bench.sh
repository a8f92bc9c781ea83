#!/usr/bin/env bash
# Builds the Windows tree and runs every Windows benchmark (build/windows/bench/bench_win_*.exe)
# under Wine, each printing its own figures.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
make --no-print-directory windows
shopt -s nullglob
benches=(build/windows/bench/bench_win_*.exe)
[ ${#benches[@]} -gt 0 ] || { echo "No Windows benchmarks are built." >&2; exit 1; }
for b in "${benches[@]}"; do
  echo "== $b"
  bash scripts/with-wine.sh scripts/wine-test.sh "$b"
done
