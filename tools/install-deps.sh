#!/usr/bin/env bash
# Installs the Debian packages Velmora builds and tests with, when missing.
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
          libsdl2-dev libepoxy-dev libimgui-dev libstb-dev
          nlohmann-json3-dev libmd-dev
          libgtest-dev googletest libbenchmark-dev
          libgl1-mesa-dri libegl-mesa0 libegl1 time)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
