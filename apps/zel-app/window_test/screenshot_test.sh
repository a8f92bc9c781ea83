#!/usr/bin/env bash
# screenshot_test.sh PROGRAM_EXE OUT_DIR
# Opens the main window on its fixture state under Wine on a private Xvfb display, takes a
# screenshot at each step the program pauses at (OUT_DIR/<step>.png, kept for looking at), and
# checks pixels where the steps must differ: the sidebar and page colours of both schemes, the
# tinted banners, the search panel floating over the page, and the compact header.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/screen-test-lib.sh"
start_screen_test "$1" "$2"

field() { awk -v n="$2" -v i="$3" '$1 == n { print $i }' "$out/layout-$1.txt"; }
box() { awk -v n="$2" '$1 == n { print $4 "x" $5 "+" $2 "+" $3 }' "$out/layout-$1.txt"; }
# Points inside the regions, away from their text and corners.
sidebar_point() { echo "$(( $(field "$1" sidebar 2) + 3 )) $(( $(field "$1" sidebar 3) + $(field "$1" sidebar 5) - 6 ))"; }
page_point() { echo "$(( $(field "$1" sidebar 2) + $(field "$1" sidebar 4) + 9 )) $(( $(field "$1" sidebar 3) + 8 ))"; }
banner_point() { echo "$(( $(field "$1" "$2" 2) + 6 )) $(( $(field "$1" "$2" 3) + $(field "$1" "$2" 5) / 2 ))"; }

shoot light || true
if [ -f "$out/light.png" ]; then
  expect light $(sidebar_point light) EAECF0 "the sidebar"
  expect light $(page_point light) F3F4F6 "the page background"
  expect light $(banner_point light status-banner) EEF6F2 "the success banner"
  expect light $(banner_point light display-banner) F8F4ED "the display trial banner"
  expect light $(banner_point light confirmation-banner) F8F4ED "the confirmation banner"
  n="$(not_colour "$out/light.png" "$(box light header)" F3F4F6)"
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

finish_screen_test
