#!/usr/bin/env bash
# AVIF and JPEG XL outputs: 8 photo-like pictures of 3000 x 2000 (PNG, fixed seed) to AVIF
# and to JPEG XL at quality 90, then the same pictures as JPEG to JPEG XL without loss.
# For each program: seconds per file (wall and CPU), bytes per file and the PSNR of the
# decoded result (avifdec, djxl) against the source, by ImageMagick's compare.
#   quenvar-cli      -j 1 (one file at a time) and -j 2 (one per core)
#   vips copy        AVIF [Q=90,effort=2,subsample-mode=on] (libaom speed 7, 4:2:0),
#                    JPEG XL [Q=90,effort=6]
#   convert          AVIF -quality 90 (libheif's defaults; ImageMagick here writes no JPEG XL)
#   avifenc / cjxl   avifenc -s 7 -j 1 -y 420 at libheif's quantizer for quality 90
#                    (end-usage q, cq-level 6); cjxl -d 1 -e 6; for JPEG input cjxl's own
#                    lossless transcoding at its default effort and at effort 6
# The peers run one process per file, on one thread, as a script of theirs would.
#   bench/avif-jxl.sh [BUILD_DIR]      (default build/native)
# The corpus is kept in build/bench-corpus/avif-jxl and made again only when missing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/native}
per_run=8
source bench/bench-tools.sh
for tool in convert compare vips avifenc avifdec cjxl djxl; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-packages.sh installs it)"; exit 1; }
done

corpus=build/bench-corpus/avif-jxl
if [ ! -f "$corpus/complete" ]; then
  echo "generating the corpus in $corpus"
  rm -rf "$corpus" && mkdir -p "$corpus"
  "$samples" "$corpus/png" "$per_run" 3000x2000 png photo 21
  "$samples" "$corpus/jpg" "$per_run" 3000x2000 jpg photo 21
  touch "$corpus/complete"
fi

export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1 VIPS_CONCURRENCY=1

# each FOLDER EXTENSION SOURCE_FOLDER COMMAND...: runs COMMAND SOURCE OUTPUT for every file.
each() {
  local out=$1 extension=$2 sources=$3 file
  shift 3
  for file in "$sources"/*; do
    "$@" "$file" "$out/$(basename "${file%.*}").$extension"
  done
}
vips_to() { vips copy "$2" "${3}[$1]"; }
magick_avif() { convert -limit thread 1 "$1" -quality 90 "$2"; }
avifenc_q90() { avifenc -s 7 -j 1 -y 420 --min 0 --max 63 -a end-usage=q -a cq-level=6 "$1" "$2"; }
cjxl_d1() { cjxl -d 1 -e 6 --num_threads=0 "$1" "$2"; }
cjxl_jpeg() { cjxl --num_threads=0 "$@"; }
cjxl_jpeg_e6() { cjxl -e 6 --num_threads=0 "$1" "$2"; }

# The mean bytes per file and the mean PSNR of the decoded files against the sources
# ("lossless" for JPEG XL files that djxl turns back into the very JPEG files).
measure() {
  local out=$1 decoder=$2 sources=$3 file name bytes=0 psnr total=0 count=0
  for file in "$out"/*; do
    name=$(basename "${file%.*}")
    bytes=$((bytes + $(stat -c %s "$file")))
    if [ "$decoder" = rebuild ]; then
      djxl "$file" "$work/rebuilt.jpg" >/dev/null 2>&1 && cmp -s "$work/rebuilt.jpg" "$sources/$name.jpg" ||
        { echo "$((bytes / per_run)) not-rebuilt"; return; }
      continue
    fi
    "$decoder" "$file" "$work/decoded.png" >/dev/null 2>&1
    psnr=$(compare -metric PSNR "$sources/$name.png" "$work/decoded.png" null: 2>&1 || true)
    total=$(awk -v a="$total" -v b="${psnr%% *}" 'BEGIN { print a + b }')
    count=$((count + 1))
  done
  if [ "$decoder" = rebuild ]; then
    echo "$((bytes / per_run)) lossless"
  else
    echo "$((bytes / per_run)) $(awk -v t="$total" -v n="$count" 'BEGIN { printf "%.2f", t / n }')"
  fi
}

# row LABEL DECODER SOURCES COMMAND...: times COMMAND into a fresh folder and prints a row.
row() {
  local label=$1 decoder=$2 sources=$3 wall cpu bytes quality
  shift 3
  read -r wall cpu < <(time_it "$work/out" "$@")
  [ "$(ls "$work/out" | wc -l)" -eq "$per_run" ] || { echo "$label did not write every file"; exit 1; }
  read -r bytes quality < <(measure "$work/out" "$decoder" "$sources")
  printf '%-34s %8s %8s %10s %10s\n' "$label" "$wall" "$cpu" "$bytes" "$quality"
}

png=$corpus/png
jpg=$corpus/jpg
printf '%-34s %8s %8s %10s %10s\n' "$per_run photos 3000x2000, per file" "wall s" "cpu s" "bytes" "PSNR dB"
echo "-- to AVIF, quality 90"
row "quenvar-cli -j 1" avifdec "$png" "$cli" -q -j 1 -f avif "$png" "$work/out"
row "quenvar-cli -j 2" avifdec "$png" "$cli" -q -j 2 -f avif "$png" "$work/out"
row "vips copy" avifdec "$png" each "$work/out" avif "$png" vips_to "Q=90,effort=2,subsample-mode=on"
row "ImageMagick convert" avifdec "$png" each "$work/out" avif "$png" magick_avif
row "avifenc" avifdec "$png" each "$work/out" avif "$png" avifenc_q90
echo "-- to JPEG XL, quality 90 (distance 1)"
row "quenvar-cli -j 1" djxl "$png" "$cli" -q -j 1 -f jxl "$png" "$work/out"
row "quenvar-cli -j 2" djxl "$png" "$cli" -q -j 2 -f jxl "$png" "$work/out"
row "vips copy" djxl "$png" each "$work/out" jxl "$png" vips_to "Q=90,effort=6"
row "cjxl" djxl "$png" each "$work/out" jxl "$png" cjxl_d1
echo "-- JPEG to JPEG XL without loss ($(($(du -cb "$jpg"/*.jpg | tail -1 | cut -f1) / per_run)) bytes per JPEG)"
row "quenvar-cli -j 1" rebuild "$jpg" "$cli" -q -j 1 -f jxl "$jpg" "$work/out"
row "quenvar-cli -j 2" rebuild "$jpg" "$cli" -q -j 2 -f jxl "$jpg" "$work/out"
row "cjxl (effort 7)" rebuild "$jpg" each "$work/out" jxl "$jpg" cjxl_jpeg
row "cjxl -e 6" rebuild "$jpg" each "$work/out" jxl "$jpg" cjxl_jpeg_e6
echo "(the peers on one thread, one process per file; quenvar-cli converts the folder in one run)"
