#!/usr/bin/env bash
# Runs the commands of docs/modding.md (its ```sh blocks, in order) as a
# modder would: in a fresh home folder, with the shareware set as the data
# and the built programs on PATH. Exits 77 (skipped) without the data set.
#   modding-guide.sh BUILD_DIR GUIDE GAMEDATA_DIR
set -euo pipefail

build=$1
guide=$2
data=${VELMORA_GAMEDATA:-$3}/wolf3d-shareware-1.4
if [[ ! -f $data/VSWAP.WL1 ]]; then
    echo "data set wolf3d-shareware-1.4 not found; skipped"
    exit 77
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir "$home/wolf3d"
cp "$data"/*.WL1 "$home/wolf3d/"

# The fenced sh blocks, one after another.
awk '/^```sh$/ { inside = 1; next } /^```$/ { inside = 0; next } inside' "$guide" > "$home/guide.sh"
grep -q 'velmora-data skeleton' "$home/guide.sh"

cd "$home"
HOME=$home PATH="$build:$PATH" SDL_AUDIODRIVER=dummy bash -euo pipefail -x "$home/guide.sh"

# What the steps promise: a script that passes, pictures of the maps, a door
# opened by the input file.
script=$home/velmora-mod/Scripts/MyGame.zpk
grep -q $'^setpicture pt_title 99\r$' "$script"
grep -q '"state": "open"' "$home/door.json" || { echo "the input file opened no door"; exit 1; }
for shot in map1.png map10.png door.png; do
    [[ $(head -c 8 "$home/$shot" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
        { echo "$shot is not a PNG"; exit 1; }
done
[[ -f $home/mygame-export/pictures/picture_099.png ]]
echo "the guide's commands ran as written"
