#!/usr/bin/env bash
# The test runner's way into Wine: like wine-run.sh, but the program writes to a file that is
# printed once it exits. Under Wine a Windows child process inherits the Unix descriptors of its
# parent, so a child that outlives a test (a service started on demand, a peer still shutting down)
# would otherwise hold ctest's output pipe open and the finished test would wait for its time-out.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(mktemp "${TMPDIR:-/tmp}/qv-wine-test.XXXXXX")"
trap 'rm -f "$out"' EXIT
"$here/scripts/wine-run.sh" "$@" </dev/null >"$out" 2>&1
rc=$?
cat "$out"
exit "$rc"
