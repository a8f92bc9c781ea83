#!/usr/bin/env bash
# Installs what the two builds need, and nothing that is already there.
set -euo pipefail
packages=(cmake ninja-build ccache g++ g++-mingw-w64-x86-64-posix wine64 wine xvfb x11-apps x11-utils
          imagemagick nlohmann-json3-dev googletest libbenchmark-dev clang)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
echo "Installing: ${missing[*]}"
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo_cmd apt-get update -qq
$sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
