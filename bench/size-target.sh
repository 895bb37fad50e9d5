#!/usr/bin/env bash
# The file-size limit: 24 photos of 3000 x 2000 (cut from the camera photos of Debian's
# lomiri-wallpapers-16.04 package) to JPEG of at most 300 KB, quenvar-cli --max-size
# against ImageMagick's -define jpeg:extent, one process a file through xargs, both at
# the same number of files at once; then WebP, AVIF and JPEG XL at 150 KB, each against
# one plain encode at the default quality from PNG copies, in encodes' time. Prints seconds per file, the
# sizes reached and the qualities chosen.
#   bench/size-target.sh [BUILD_DIR] [JOBS]      (default build/native, every core)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/native}
jobs=${2:-$(nproc)}
command -v convert >/dev/null || { echo "ImageMagick's convert is missing (apt-get install imagemagick)"; exit 1; }
photos=/usr/share/backgrounds
ls "$photos"/*_by_*.jpg >/dev/null 2>&1 || { echo "no camera photos: apt-get install lomiri-wallpapers-16.04"; exit 1; }
source bench/bench-tools.sh

# 24 photos of 3000 x 2000: each wallpaper resized to cover that size and cut in turn
# from its middle, its left and its right.
corpus=$work/photos
mkdir -p "$corpus"
n=0
for photo in "$photos"/*_by_*.jpg; do
  for gravity in center west east; do
    [ $n -lt 24 ] || break 2
    convert "$photo" -resize '3000x2000^' -gravity $gravity -extent 3000x2000 -quality 95 "$corpus/p$n.jpg"
    n=$((n + 1))
  done
done
per_run=$n

# sizes DIR: smallest, mean and largest file in KB.
sizes() { stat -c %s "$1"/* | awk '{ s += $1; if (min == "" || $1 < min) min = $1; if ($1 > max) max = $1 }
  END { printf "%.0f/%.0f/%.0f KB", min / 1024, s / NR / 1024, max / 1024 }'; }

echo "$n photos 3000x2000, $jobs at once; seconds per file (wall, cpu), file sizes min/mean/max"
read -r qw qc < <(time_it "$work/q" "$cli" -q -j "$jobs" -f jpg --max-size 300K "$corpus" "$work/q")
qualities=$("$cli" -v -o -j "$jobs" -f jpg --max-size 300K "$corpus" "$work/q" | sed -n 's/.*(quality \([0-9]*\).*/\1/p' |
  sort -n | awk '{ a[NR] = $1 } END { printf "%s-%s", a[1], a[NR] }')
echo "JPEG 300K  quenvar    $qw $qc  $(sizes "$work/q")  quality $qualities"
export MAGICK_THREAD_LIMIT=1
read -r mw mc < <(time_it "$work/m" sh -c "ls '$corpus' | xargs -P $jobs -I{} convert '$corpus/{}' \
  -define jpeg:extent=300KB '$work/m/{}'")
magick_qualities=$(for f in "$work"/m/*; do identify -format '%Q\n' "$f"; done | sort -n |
  awk '{ a[NR] = $1 } END { printf "%s-%s", a[1], a[NR] }')
echo "JPEG 300K  ImageMagick $mw $mc  $(sizes "$work/m")  quality $magick_qualities"
echo "           ratio $(ratio "$qw" "$mw") wall, $(ratio "$qc" "$mc") cpu (below 1: quenvar faster)"

# From PNG copies, so that the plain JPEG XL encode codes pixels as the limited one does
# (a JPEG would go into JPEG XL as its DCT data).
"$cli" -q -j "$jobs" -f png "$corpus" "$work/png" >/dev/null
for format in webp avif jxl; do
  read -r pw pc < <(time_it "$work/p$format" "$cli" -q -j "$jobs" -f $format "$work/png" "$work/p$format")
  read -r lw lc < <(time_it "$work/l$format" "$cli" -q -j "$jobs" -f $format --max-size 150K "$work/png" "$work/l$format")
  echo "$format 150K  $lw $lc  $(sizes "$work/l$format"); one plain encode $pw $pc: $(ratio "$lc" "$pc") encodes' time"
done
