#!/usr/bin/env bash
# Times quenvar-cli over a folder of 200 small JPEG photos that carry the Display P3
# profile, as a phone writes them, converted to BMP, which holds no profile: every file
# goes through the conversion to sRGB, so the run measures what building a colour
# transform costs besides decoding and writing. The photos are 320x240 crops of
# tests/data/imaging/camera-photo.jpg at 200 places, given the profile of
# tests/data/imaging/display-p3.icc by ImageMagick's convert. Prints the best of five
# runs, wall-clock and CPU seconds, one file at a time and as many at once as the machine
# has cores, for the build's quenvar-cli and for each further quenvar-cli given (another
# build's, to compare).
#   bench/cli-profiled-jpegs.sh [BUILD_DIR] [OTHER_QUENVAR_CLI...]      (default build/native)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/native}
[ $# -gt 0 ] && shift
command -v convert >/dev/null || { echo "ImageMagick's convert is missing (apt-get install imagemagick)"; exit 1; }
source bench/bench-tools.sh

mkdir -p "$work/src"
for i in $(seq 0 199); do
  convert tests/data/imaging/camera-photo.jpg -crop "320x240+$((i % 20 * 9))+$((i / 20 * 14))" +repage \
    -profile tests/data/imaging/display-p3.icc -quality 90 "$work/src/$(printf 'photo%03d' "$i").jpg"
done

compare_tools "200 Display P3 JPEGs to BMP, seconds" "-f bmp" "$cli" "$@"
