#!/usr/bin/env bash
# What fresh picture buffers cost: a batch of 2400x1800 photos (JPEG) to JPEG at half size,
# one file at a time (-j 1) and two at once (-j 2), and a 1920x1080 screenshot (lines of
# text, BMP) to PNG against ImageMagick at zlib level 9 (-quality 95), both on one core.
# Each command runs RUNS times, taking turns, and the least time is kept: wall-clock for
# the batch (what -j 2 is for), CPU seconds (user + system) for the PNG.
#   bench/decode-buffers.sh [BUILD_DIR] [RUNS] [PHOTOS]   (default build/native, 5 runs, 8 photos)
# QUENVAR_CLI=PATH times that quenvar-cli instead of the build's, e.g. one saved from
# before a change.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/native}
runs=${2:-5}
photos=${3:-8}
source bench/bench-tools.sh
cli=${QUENVAR_CLI:-$cli}
command -v convert >/dev/null || { echo "ImageMagick's convert is missing (apt-get install imagemagick)"; exit 1; }

corpus=build/bench-buffers
[ -f "$corpus/photos-$photos/photo$(printf %03d "$photos").jpg" ] ||
  "$samples" "$corpus/photos-$photos" "$photos" 2400x1800 jpg photo 21
[ -f "$corpus/screen/screen001.bmp" ] || "$samples" "$corpus/screen" 1 1920x1080 bmp screen 22

one_core=()
command -v taskset >/dev/null && one_core=(taskset -c 0)
export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

j1="" j2="" png="" magick=""
for _ in $(seq "$runs"); do
  read -r wall _ < <(time_it "$work/j1" "$cli" -q -j 1 -f jpg --resize 50% "$corpus/photos-$photos" "$work/j1")
  j1=$(least "$j1" "$wall")
  read -r wall _ < <(time_it "$work/j2" "$cli" -q -j 2 -f jpg --resize 50% "$corpus/photos-$photos" "$work/j2")
  j2=$(least "$j2" "$wall")
  read -r _ cpu < <(time_it "$work/png" "${one_core[@]}" "$cli" -q -j 1 -f png "$corpus/screen" "$work/png")
  png=$(least "$png" "$cpu")
  read -r _ cpu < <(time_it "$work/im" "${one_core[@]}" convert "$corpus/screen/screen001.bmp" -quality 95 \
    "PNG24:$work/im/screen001.png")
  magick=$(least "$magick" "$cpu")
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
printf '%-40s %8s\n' "$photos photos 2400x1800 to JPEG at 50%, -j 1" "$j1 s"
printf '%-40s %8s   (-j 2 / -j 1: %s)\n' "the same, -j 2" "$j2 s" "$(ratio "$j2" "$j1")"
printf '%-40s %8s\n' "screenshot 1920x1080 to PNG, quenvar" "$png s cpu"
printf '%-40s %8s   (quenvar / ImageMagick: %s)\n' "the same, ImageMagick level 9" "$magick s cpu" \
  "$(ratio "$png" "$magick")"
echo "(least of $runs runs; wall-clock for the batch, CPU seconds on one core for the PNG)"
