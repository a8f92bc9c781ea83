#!/usr/bin/env bash
# Builds and runs the Windows benchmarks under Wine (each prints its figures).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build/windows -j"$(nproc)" --target bench_disk_scan
echo "== bench_disk_scan.exe"
bash scripts/with-wine.sh scripts/wine-test.sh build/windows/bench/bench_disk_scan.exe "$@"
