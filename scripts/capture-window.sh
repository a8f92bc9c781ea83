#!/usr/bin/env bash
# capture-window.sh OUT.png [TITLE]
# Captures the X display ($DISPLAY) once the screen has settled: two captures in a row agree (a
# window's first loads have answered) and it is no longer all black. After QV_SETTLE_MAX seconds
# the screen is saved as it is and the exit status is 3. With TITLE, only the first window whose
# title holds it is kept (cropped by the position and size X reports for it).
set -uo pipefail
out="$1"; title="${2:-}"
mkdir -p "$(dirname "$out")"
raw="$(mktemp)"; shot="$(mktemp --suffix=.png)"
trap 'rm -f "$raw" "$shot"' EXIT
end=$(( $(date +%s) + ${QV_SETTLE_MAX:-20} ))
# The window's place on the screen: "WxH+X+Y", or nothing for the whole screen.
window_geometry() {
  [ -n "$title" ] || return 0
  xwininfo -root -tree 2>/dev/null | grep -F '"' | grep -F "$title" | head -1 |
    sed -nE 's/.* ([0-9]+)x([0-9]+)[+-][0-9]+[+-][0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+).*/\1x\2+\3+\4/p'
}
previous=""
while :; do
  xwd -root -silent >"$raw" || exit 1
  sum="$(md5sum <"$raw")"
  timed_out=0; [ "$(date +%s)" -ge "$end" ] && timed_out=1
  if [ "$sum" = "$previous" ] || [ $timed_out -eq 1 ]; then
    geometry="$(window_geometry)"
    convert xwd:"$raw" ${geometry:+-crop "$geometry" +repage} "$shot" || exit 1
    lit="$(convert "$shot" -format "%[fx:mean > 0.01 ? 1 : 0]" info: 2>/dev/null)"
    { [ "$lit" = 1 ] || [ $timed_out -eq 1 ]; } && break
  fi
  previous="$sum"
  sleep 0.3
done
cp "$shot" "$out"
[ "$lit" = 1 ] && [ $timed_out -eq 0 ] || exit 3
