#!/usr/bin/env bash
# screenshot.sh OUT.png EXE [WINDOW_TITLE] [-- ARGS...]
# Starts a Windows program under Wine on a private Xvfb display, waits for its window (by a part of
# its title when given), captures it once it has settled (capture-window.sh), then stops the program.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$1"; exe="$2"; shift 2
title=""
if [ $# -gt 0 ] && [ "$1" != "--" ]; then title="$1"; shift; fi
[ "${1:-}" = "--" ] && shift
[ -f "$exe" ] || { echo "screenshot: $exe is not built" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
display=""
for n in $(seq 150 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
# Wide enough that the pointer, which Xvfb puts in the middle, rests beside a 1160 px window.
Xvfb "$display" -screen 0 "${QV_SCREEN:-2400x1000x24}" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display"
"$here/scripts/wine-run.sh" "$exe" "$@" >/dev/null 2>&1 &
prog=$!
ok=0
for _ in $(seq 150); do
  if [ -n "$title" ]; then
    xwininfo -root -tree 2>/dev/null | grep -F '"' | grep -qF "$title" && { ok=1; break; }
  else
    [ "$(xwininfo -root -tree 2>/dev/null | grep -c '"')" -gt 0 ] && { ok=1; break; }
  fi
  kill -0 "$prog" 2>/dev/null || break
  sleep 0.2
done
rc=1
if [ $ok -eq 1 ]; then
  sleep "${QV_SETTLE:-0.5}"
  "$here/scripts/capture-window.sh" "$out" "$title"; rc=$?
  if [ $rc -eq 3 ]; then echo "screenshot: the window kept changing; saved as it was at the end" >&2; rc=0; fi
fi
kill "$prog" >/dev/null 2>&1
WINEPREFIX="$WINEPREFIX" wineserver -k >/dev/null 2>&1
kill "$xvfb" >/dev/null 2>&1
if [ $ok -ne 1 ]; then echo "screenshot: no window${title:+ with \"$title\" in its title} appeared" >&2; exit 1; fi
[ $rc -eq 0 ] && echo "$out"
exit $rc
