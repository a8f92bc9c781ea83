#!/usr/bin/env bash
# program_test.sh TEST_EXE OUT_DIR
# Runs the program tests of zel-app.exe under Wine and takes the screenshots they ask for
# (OUT_DIR/<name>.png, kept as artefacts): each time the test writes <name>.ready into OUT_DIR, the
# window whose title holds the file's text (the whole screen when it is empty) is captured once it
# has settled, and <name>.done written back.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../.." && pwd)"
exe="$1"; out="$2"
rm -rf "$out"; mkdir -p "$out"
export QV_SHOT_DIR="$(winepath -w "$out" 2>/dev/null || echo "Z:$out" | tr / '\\')"
"$here/scripts/wine-test.sh" "$exe" --gtest_brief=1 &
test_pid=$!
while kill -0 "$test_pid" 2>/dev/null; do
  for ready in "$out"/*.ready; do
    [ -e "$ready" ] || continue
    name="$(basename "$ready" .ready)"
    QV_SETTLE_MAX=10 "$here/scripts/capture-window.sh" "$out/$name.png" "$(cat "$ready")" ||
      echo "the screen at $name did not settle (saved as it was)"
    rm -f "$ready"
    touch "$out/$name.done"
  done
  sleep 0.2
done
wait "$test_pid"
rc=$?
echo "screenshots in $out"
exit $rc
