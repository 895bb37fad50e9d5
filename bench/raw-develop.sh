#!/usr/bin/env bash
# Camera raws: a folder of 24 MP DNGs (6000 x 4000, made by bench/make-dng.py from the
# 24 MP photo Debian's lomiri-wallpapers-20.04 ships, with that photo as each raw's
# full-size JPEG preview) to a 1920 px JPEG and to a full-size JPEG, every core busy.
# Seconds per file (wall and CPU) for each program in one run:
#   quenvar-cli        -j <cores>, --raw auto (the preview for 1920 px, a develop at full
#                      size) and --raw full (AHD develop for both)
#   dcraw_emu          LibRaw's own developer: -q 3 -w -o 1 (AHD, camera white balance,
#                      sRGB) to PPM, then cjpeg; for 1920 px the same develop, resized by
#                      ImageMagick
#   dcraw              the same switches; and -e, the embedded preview copied out as it is
#   darktable-cli      its default development, --width/--height 1920 or full size
#   rawtherapee-cli    its default profile (neutral), JPEG at quality 90
# The peers run one process per file, xargs -P <cores>; a program that is not installed
# is left out (apt-get install libraw-bin dcraw darktable rawtherapee libjpeg-turbo-progs).
#   bench/raw-develop.sh [BUILD_DIR] [FILES]      (default build/native, 8 files)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/native}
per_run=${2:-8}
source bench/bench-tools.sh
photo=/usr/share/backgrounds/Painting-Colors_by__herobrine7gamer.jpg
[ -f "$photo" ] || { echo "$photo is missing (apt-get install lomiri-wallpapers-20.04)"; exit 1; }
cores=$(nproc)

corpus=build/bench-corpus/raw-develop
if [ ! -f "$corpus/complete-$per_run" ]; then
  echo "generating $per_run DNGs of 24 MP in $corpus"
  rm -rf "$corpus" && mkdir -p "$corpus/dng"
  python3 bench/make-dng.py "$photo" "$corpus/one.dng"
  for i in $(seq 1 "$per_run"); do cp "$corpus/one.dng" "$corpus/dng/raw$i.dng"; done
  rm "$corpus/one.dng"
  touch "$corpus/complete-$per_run"
fi
dngs=$(realpath "$corpus/dng")

# parallel OUTPUT_FOLDER SCRIPT: runs SCRIPT with $1 = a DNG and $2 = the output folder,
# one process per file, every core busy.
parallel() {
  local out=$1 script=$2
  find "$dngs" -name '*.dng' -print0 | xargs -0 -P "$cores" -I{} bash -c "$script" _ {} "$out"
}

row() { printf '%-44s %8s %8s\n' "$1" "$2" "$3"; }
row "program, output" "wall s" "CPU s"
measure() {
  local label=$1
  shift
  read -r wall cpu < <(time_it "$@")
  row "$label" "$wall" "$cpu"
}

out=$work/out
measure "quenvar-cli --raw auto, 1920 px" "$out" "$cli" -j "$cores" -f jpg -Q 90 --resize '1920x1920' "$dngs" "$out"
measure "quenvar-cli --raw auto, full size" "$out" "$cli" -j "$cores" -f jpg -Q 90 "$dngs" "$out"
measure "quenvar-cli --raw full, 1920 px" "$out" "$cli" -j "$cores" -f jpg -Q 90 --raw full --resize '1920x1920' \
  "$dngs" "$out"
if command -v dcraw_emu >/dev/null && command -v cjpeg >/dev/null; then
  measure "dcraw_emu -q 3 -w -o 1 + cjpeg, full size" "$out" parallel "$out" \
    'dcraw_emu -q 3 -w -o 1 -Z - "$1" | cjpeg -quality 90 >"$2/$(basename "$1").jpg"'
  measure "dcraw_emu + convert -resize, 1920 px" "$out" parallel "$out" \
    'dcraw_emu -q 3 -w -o 1 -Z - "$1" | convert - -resize 1920x1920 -quality 90 "$2/$(basename "$1").jpg"'
fi
if command -v dcraw >/dev/null && command -v cjpeg >/dev/null; then
  measure "dcraw -q 3 -w -o 1 + cjpeg, full size" "$out" parallel "$out" \
    'dcraw -q 3 -w -o 1 -c "$1" | cjpeg -quality 90 >"$2/$(basename "$1").jpg"'
  measure "dcraw -e (the preview alone, as it is)" "$out" parallel "$out" \
    'dcraw -e -c "$1" >"$2/$(basename "$1").jpg"'
fi
if command -v darktable-cli >/dev/null; then
  measure "darktable-cli, 1920 px" "$out" parallel "$out" \
    'c=$(mktemp -d); darktable-cli "$1" "$2/$(basename "$1").jpg" --width 1920 --height 1920 --core --configdir "$c"; rm -rf "$c"'
  measure "darktable-cli, full size" "$out" parallel "$out" \
    'c=$(mktemp -d); darktable-cli "$1" "$2/$(basename "$1").jpg" --core --configdir "$c"; rm -rf "$c"'
fi
if command -v rawtherapee-cli >/dev/null; then
  measure "rawtherapee-cli, full size" "$out" parallel "$out" 'rawtherapee-cli -o "$2" -j90 -Y -c "$1"'
fi
