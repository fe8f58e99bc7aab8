#!/usr/bin/env bash
# Peak resident memory of a headless `--warp 1 1 --screenshot` run of the
# shareware data at 640x400 and 3840x2160 (and any sizes given), one line
# each. Usage: bench/peak_memory.sh [BUILD_DIR] [WxH ...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(640x400 3840x2160)
data=${VELMORA_GAMEDATA:-$here/../shared/gamedata}/wolf3d-shareware-1.4
[ -d "$data" ] || { echo "shareware data not found: $data" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time missing (tools/install-deps.sh installs it)" >&2; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/Games" "$root/Scripts"
ln -s "$data" "$root/Games/Wolf3D"
cp "$here/scripts/WL1.zpk" "$root/Scripts/"
for size in "${sizes[@]}"; do
    report=$(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy /usr/bin/time -v \
        "$build/velmora" --root "$root" --game Wolf3D --script WL1.zpk --warp 1 1 \
        --resolution "$size" --windowed --screenshot "$root/shot.png" 2>&1 >/dev/null)
    kib=$(sed -n 's/.*Maximum resident set size (kbytes): //p' <<<"$report")
    [ -s "$root/shot.png" ] || { echo "$size: no screenshot written" >&2; exit 1; }
    awk -v s="$size" -v k="$kib" 'BEGIN { printf "%-10s peak RSS %7.1f MiB\n", s, k / 1024 }'
    rm -f "$root/shot.png"
done
