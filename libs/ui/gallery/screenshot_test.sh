#!/usr/bin/env bash
# screenshot_test.sh GALLERY_EXE OUT_DIR
# Runs the gallery's self-driving test under Wine on a private Xvfb display, takes a screenshot at
# each step it pauses at (OUT_DIR/<step>.png, kept as artefacts), and checks pixels: the swatch's
# known colour, the page background, text pixels inside the label's box, and that typing, the open
# pick list and the tooltip changed the screen where they should.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/screen-test-lib.sh"
start_screen_test "$1" "$2"

box() { awk -v n="$1" '$1 == n { print $4 "x" $5 "+" $2 "+" $3 }' "$out/layout.txt"; }
field() { awk -v n="$1" -v i="$2" '$1 == n { print $i }' "$out/layout.txt"; }

cx=16; cy=16; bg=FFFFFF
shoot ready || true
if [ -f "$out/ready.png" ] && [ -f "$out/layout.txt" ]; then
  cp "$out/layout.txt" "$out/layout-ready.txt"
  bg="$(field background 2)"
  sx=$(( $(field swatch 2) + $(field swatch 4) / 2 )); sy=$(( $(field swatch 3) + $(field swatch 5) / 2 ))
  got="$(pixel "$out/ready.png" "$sx" "$sy")"
  near "$got" 3366CC && echo "ok   swatch centre is #3366CC" || failed "swatch centre is #$got, not #3366CC"
  cx=$(( $(field client 2) + 6 )); cy=$(( $(field client 3) + 6 ))
  got="$(pixel "$out/ready.png" "$cx" "$cy")"
  near "$got" "$bg" && echo "ok   page margin is the theme background #$bg" \
    || failed "page margin is #$got, not the background #$bg"
  label="$(box label)"
  area=$(( $(field label 4) * $(field label 5) ))
  ink="$(not_colour "$out/ready.png" "$label" "$bg")"
  if [ "$ink" -ge 40 ] && [ "$ink" -le $(( area / 2 )) ]; then echo "ok   label box holds $ink text pixels"
  else failed "label box holds $ink text pixels of $area"; fi
fi

shoot typed || true
if [ -f "$out/typed.png" ]; then
  n="$(changed "$out/ready.png" "$out/typed.png" "$(awk '$1=="name"{print $4 "x" $5 "+" $2 "+" $3}' "$out/layout-ready.txt")")"
  [ "${n:-0}" -ge 40 ] && echo "ok   typing changed $n pixels of the input" || failed "typing changed ${n:-0} pixels of the input"
fi

shoot picklist || true
if [ -f "$out/picklist.png" ]; then
  read -r px py pw ph < <(awk '$1=="pick"{print $2, $3, $4, $5}' "$out/layout-ready.txt")
  n="$(changed "$out/ready.png" "$out/picklist.png" "${pw}x120+${px}+$(( py + ph ))")"
  [ "${n:-0}" -ge 300 ] && echo "ok   the open menu changed $n pixels below the pick list" \
    || failed "the open menu changed ${n:-0} pixels below the pick list"
fi

shoot tooltip || true
if [ -f "$out/tooltip.png" ]; then
  read -r tx ty tw th < <(awk '$1=="tip-target"{print $2, $3, $4, $5}' "$out/layout-ready.txt")
  n="$(changed "$out/ready.png" "$out/tooltip.png" "200x$(( th + 20 ))+$(( tx + tw ))+$(( ty - 10 ))")"
  [ "${n:-0}" -ge 300 ] && echo "ok   the tooltip changed $n pixels right of its button" \
    || failed "the tooltip changed ${n:-0} pixels right of its button"
fi

shoot dark || true
if [ -f "$out/dark.png" ]; then
  dbg="$(field background 2)"
  got="$(pixel "$out/dark.png" "$cx" "$cy")"
  if [ "$dbg" != "$bg" ] && near "$got" "$dbg"; then echo "ok   the dark theme paints its background #$dbg"
  else failed "the dark theme's margin is #$got (theme background #$dbg)"; fi
fi

shoot resized || true
if [ -f "$out/resized.png" ]; then
  w="$(field client 4)"; h="$(field client 5)"
  [ "$w" = 980 ] && [ "$h" = 700 ] && echo "ok   the client area is 980 x 700 after resizing" \
    || failed "the client area is $w x $h after resizing"
fi

finish_screen_test
