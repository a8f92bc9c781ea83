# Shared by the screenshot tests of the GUI programs (source it, do not run it). A test starts its
# program with `--test DIR` on a private Xvfb display; the program shows the step it has reached in
# its window title ("[step]") and waits for DIR/<step>.done, so each `shoot` captures a settled
# screen as DIR/<step>.png. The checks compare pixels; `finish_screen_test` collects the program's
# own checks (DIR/checks.txt) and its exit code, and exits with the verdict.
#
#   source "$here/scripts/screen-test-lib.sh"
#   start_screen_test "$exe" "$out"
#   shoot ready && expect ready 20 30 FFFFFF "the page"
#   finish_screen_test
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
fail=0

failed() { echo "FAIL $*"; fail=1; }
ok() { echo "ok   $*"; }

open_private_display() {  # WxHxD: starts Xvfb on a free display, exports DISPLAY, sets $xvfb
  local n
  display=""
  for n in $(seq 150 249); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
  done
  Xvfb "$display" -screen 0 "$1" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  export DISPLAY="$display"
}

start_screen_test() {  # EXE OUT_DIR
  local exe="$1"
  out="$2"
  rm -rf "$out"; mkdir -p "$out"
  open_private_display 1400x950x24
  "$here/scripts/wine-run.sh" "$exe" --test "$(winepath -w "$out" 2>/dev/null || echo "Z:$out" | tr / '\\')" \
    >"$out/program.log" 2>&1 </dev/null &
  prog=$!
  trap 'kill "$prog" >/dev/null 2>&1; kill "$xvfb" >/dev/null 2>&1' EXIT
}

shoot() {  # STEP: waits for the step in the window title, then captures the screen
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

pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }  # PNG X Y -> RRGGBB

near() {  # two RRGGBB colours within 3 per channel
  local a="$1" b="$2" i d
  for i in 0 2 4; do
    d=$(( 16#${a:$i:2} - 16#${b:$i:2} )); d=${d#-}
    [ "$d" -le 3 ] || return 1
  done
}

expect() {  # STEP X Y RRGGBB WHAT: the colour at a point of the step's screenshot
  local got; got="$(pixel "$out/$1.png" "$2" "$3")"
  near "$got" "$4" && ok "$5 is #$4 ($1)" || failed "$5 is #$got, not #$4 ($1)"
}

changed() {  # A.png B.png WxH+X+Y: pixels of the box that differ between two screenshots
  convert "$1" -crop "$3" +repage "$out/.a.png" && convert "$2" -crop "$3" +repage "$out/.b.png" &&
    compare -metric AE -fuzz 6% "$out/.a.png" "$out/.b.png" null: 2>&1 | cut -d' ' -f1
  rm -f "$out/.a.png" "$out/.b.png"
}

not_colour() {  # PNG WxH+X+Y RRGGBB: pixels of the box that are not that colour (text, controls)
  convert "$1" -crop "$2" +repage -fuzz 6% -fill white -opaque "#$3" -fill black +opaque white \
    -format "%[fx:round((1-mean)*w*h)]" info:
}

finish_screen_test() {  # waits for the program to close itself, then exits with the verdict
  local rc
  for _ in $(seq 150); do kill -0 "$prog" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$prog" 2>/dev/null; then failed "the program did not close"; fi
  wait "$prog"; rc=$?
  cat "$out/checks.txt" 2>/dev/null
  [ "$rc" -eq 0 ] || failed "the program's own checks failed (exit $rc)"
  echo "screenshots in $out"
  exit $fail
}
