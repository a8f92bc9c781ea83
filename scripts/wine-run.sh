#!/usr/bin/env bash
# Runs a Windows program under Wine with the build tree's private prefix.
# The prefix is created on first use; a lock keeps parallel test runs from racing on it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine_bin="$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine_bin" wineboot -i >/dev/null 2>&1 </dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  flock -u 9
fi
exec "$wine_bin" "$@"
