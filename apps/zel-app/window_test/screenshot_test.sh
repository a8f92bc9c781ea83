#!/usr/bin/env bash
# screenshot_test.sh PROGRAM_EXE OUT_DIR
# Opens the main window on its fixture state under Wine on a private Xvfb display, takes a
# screenshot at each step the program pauses at (OUT_DIR/<step>.png, kept for looking at), and
# checks pixels where the steps must differ: the sidebar and page colours of both schemes, the
# tinted banners, the search panel floating over the page, and the compact header.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
exe="$1"; out="$2"
rm -rf "$out"; mkdir -p "$out"
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"

display=""
for n in $(seq 200 249); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 1400x950x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display"

"$here/scripts/wine-run.sh" "$exe" --test "$(winepath -w "$out" 2>/dev/null || echo "Z:$out" | tr / '\\')" \
  >"$out/program.log" 2>&1 </dev/null &
prog=$!
cleanup() { kill "$prog" >/dev/null 2>&1; kill "$xvfb" >/dev/null 2>&1; }
trap cleanup EXIT

fail=0
failed() { echo "FAIL $*"; fail=1; }
ok() { echo "ok   $*"; }

shoot() {  # waits for the step in the window title, then captures the screen
  local step="$1"
  for _ in $(seq 400); do
    xwininfo -root -tree 2>/dev/null | grep -qF "[$step]" && break
    kill -0 "$prog" 2>/dev/null || { failed "the program exited before step $step"; return 1; }
    sleep 0.1
  done
  sleep 0.4
  xwd -root -silent | convert xwd:- "$out/$step.png" || { failed "no screenshot at $step"; return 1; }
  touch "$out/$step.done"
}

field() { awk -v n="$2" -v i="$3" '$1 == n { print $i }' "$out/layout-$1.txt"; }
box() { awk -v n="$2" '$1 == n { print $4 "x" $5 "+" $2 "+" $3 }' "$out/layout-$1.txt"; }
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
near() {  # two RRGGBB colours within 3 per channel
  local a="$1" b="$2" i
  for i in 0 2 4; do
    local d=$(( 16#${a:$i:2} - 16#${b:$i:2} )); d=${d#-}
    [ "$d" -le 3 ] || return 1
  done
}
# The colour at a point must be near the expected one.
expect() {  # step x y RRGGBB what
  local got; got="$(pixel "$out/$1.png" "$2" "$3")"
  near "$got" "$4" && ok "$5 is #$4 ($1)" || failed "$5 is #$got, not #$4 ($1)"
}
# Points inside the regions, away from their text and corners.
sidebar_point() { echo "$(( $(field "$1" sidebar 2) + 3 )) $(( $(field "$1" sidebar 3) + $(field "$1" sidebar 5) - 6 ))"; }
page_point() { echo "$(( $(field "$1" sidebar 2) + $(field "$1" sidebar 4) + 9 )) $(( $(field "$1" sidebar 3) + 8 ))"; }
banner_point() { echo "$(( $(field "$1" "$2" 2) + 6 )) $(( $(field "$1" "$2" 3) + $(field "$1" "$2" 5) / 2 ))"; }
# Pixels of a box that differ between two screenshots.
changed() {
  convert "$1" -crop "$3" +repage "$out/.a.png" && convert "$2" -crop "$3" +repage "$out/.b.png" &&
    compare -metric AE -fuzz 6% "$out/.a.png" "$out/.b.png" null: 2>&1 | cut -d' ' -f1
  rm -f "$out/.a.png" "$out/.b.png"
}
# Pixels of a box that are not the colour $3 (with a little tolerance): text and controls.
ink() {
  convert "$1" -crop "$2" +repage -fuzz 6% -fill white -opaque "#$3" -fill black +opaque white \
    -format "%[fx:round((1-mean)*w*h)]" info:
}

shoot light || true
if [ -f "$out/light.png" ]; then
  expect light $(sidebar_point light) EAECF0 "the sidebar"
  expect light $(page_point light) F3F4F6 "the page background"
  expect light $(banner_point light status-banner) EEF6F2 "the success banner"
  expect light $(banner_point light display-banner) F8F4ED "the display trial banner"
  expect light $(banner_point light confirmation-banner) F8F4ED "the confirmation banner"
  n="$(ink "$out/light.png" "$(box light header)" F3F4F6)"
  [ "${n:-0}" -ge 800 ] && ok "the header holds $n pixels of text and controls" || failed "the header holds ${n:-0} pixels"
fi

shoot tooltip || true
if [ -f "$out/tooltip.png" ] && [ -f "$out/light.png" ]; then
  read -r bx by bw bh < <(awk '$1=="sound"{print $2, $3, $4, $5}' "$out/layout-tooltip.txt")
  n="$(changed "$out/light.png" "$out/tooltip.png" "300x$(( bh + 40 ))+$(( bx + bw + 2 ))+$(( by - 20 ))")"
  [ "${n:-0}" -ge 300 ] && ok "the tooltip changed $n pixels right of the Sound button" \
    || failed "the tooltip changed ${n:-0} pixels right of the Sound button"
fi

shoot search || true
if [ -f "$out/search.png" ] && [ -f "$out/light.png" ]; then
  panel="$(box search search-results)"
  if [ -n "$panel" ]; then
    n="$(changed "$out/light.png" "$out/search.png" "$panel")"
    [ "${n:-0}" -ge 5000 ] && ok "the results panel changed $n pixels over the page" \
      || failed "the results panel changed ${n:-0} pixels over the page"
    expect search $(( $(field search search-results 2) + 5 )) $(( $(field search search-results 3) + 5 + 30 )) FFFFFF \
      "the results panel"
  else
    failed "no results panel in the search step"
  fi
fi

shoot dark || true
if [ -f "$out/dark.png" ]; then
  expect dark $(sidebar_point dark) 111317 "the sidebar"
  expect dark $(page_point dark) 16181D "the page background"
  expect dark $(banner_point dark display-banner) 383530 "the display trial banner"
  expect dark $(banner_point dark status-banner) 293736 "the success banner"
fi

shoot compact || true
if [ -f "$out/compact.png" ]; then
  h="$(field compact header 5)"
  [ "$h" = 104 ] && ok "the compact header is 104 high" || failed "the compact header is $h high"
  px="$(field compact search-results 2)"; left=$(( $(field compact sidebar 2) + $(field compact sidebar 4) + 1 + 24 ))
  [ "$px" = "$left" ] && ok "the compact panel spans the main area from x $left" \
    || failed "the compact panel starts at x $px, not $left"
  w="$(field compact client 4)"
  [ "$w" = 1000 ] && ok "the client area is 1000 wide" || failed "the client area is $w wide"
fi

for _ in $(seq 150); do kill -0 "$prog" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$prog" 2>/dev/null; then failed "the program did not close"; fi
wait "$prog"; rc=$?
cat "$out/checks.txt" 2>/dev/null
[ "$rc" -eq 0 ] || failed "the program's own checks failed (exit $rc)"
echo "screenshots in $out"
exit $fail
