#!/usr/bin/env bash
# launcher-screenshots.sh [OUT_DIR]
# Installs a copy of zel-launcher.exe (with a stand-in zel-app.exe beside it) under Wine on a private
# display, opens the palette, types queries and captures it in the dark and the light theme, then
# uninstalls. The PNGs go to OUT_DIR (default build/screenshots).
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$here/build/screenshots}"
bin="$here/build/windows"
if [ -z "${QV_LAUNCHER_SHOTS_INNER:-}" ]; then
  for f in bin/zel-launcher.exe apps/zel-launcher/zel_launcher_app_standin.exe apps/zel-launcher/zel_launcher_probe.exe; do
    [ -f "$bin/$f" ] || { echo "launcher-screenshots: $bin/$f is not built (make windows)" >&2; exit 1; }
  done
  QV_LAUNCHER_SHOTS_INNER=1 exec bash "$here/scripts/with-wine.sh" bash "$0" "$out"
fi
mkdir -p "$out"
work="$(mktemp -d /tmp/qv-launcher-shots.XXXXXX)"
mkdir -p "$work/app" "$work/data"
cp "$bin/bin/zel-launcher.exe" "$work/app/"
cp "$bin/apps/zel-launcher/zel_launcher_app_standin.exe" "$work/app/zel-app.exe"
probe="$bin/apps/zel-launcher/zel_launcher_probe.exe"
export LOCALAPPDATA="Z:${work//\//\\}\\data"
wine_run() { "$here/scripts/wine-run.sh" "$@" </dev/null 2>/dev/null; }
shot() { xwd -root -silent | convert xwd:- -crop 760x560+420+180 +repage "$out/$1" && echo "$out/$1"; }

wine_run "$probe" theme dark
wine_run "$work/app/zel-launcher.exe" --install || echo "install failed" >&2
wine_run "$work/app/zel-launcher.exe" --show
sleep 1
shot launcher-empty-dark.png
wine_run "$probe" type "display"
wine_run "$probe" down 1
shot launcher-query-dark.png
wine_run "$probe" theme light
wine_run "$probe" type "note"
shot launcher-query-light.png
wine_run "$probe" type "12*(3+4)"
shot launcher-calc-light.png
wine_run "$probe" type "zzqxw"
shot launcher-none-light.png
wine_run "$work/app/zel-launcher.exe" --uninstall
wine_run "$probe" theme dark
rm -rf "$work"
