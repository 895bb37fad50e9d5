#!/usr/bin/env bash
# Times HEIC to JPEG, per file, for phone-sized pictures (4032 x 3024, as a phone's main
# camera takes them): quenvar-cli against ImageMagick's convert and `vips copy`, all three
# on one thread (quenvar-cli -j 1), on the same generated corpus (3 photo-like pictures,
# fixed seed, made into HEIC by heif-enc at quality 50). Prints the seconds per file of
# each and the ratios.
#   bench/heic-to-jpeg.sh [BUILD_DIR]      (default build/native)
# The corpus is kept in build/bench-corpus/heic and made again only when missing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/native}
per_run=3
source bench/bench-tools.sh
for tool in convert vips heif-enc; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-packages.sh installs it)"; exit 1; }
done
convert -list format | grep -q '^ *HEIC' || { echo "ImageMagick here reads no HEIC"; exit 1; }

corpus=build/bench-corpus/heic
if [ ! -f "$corpus/complete" ]; then
  echo "generating the corpus in $corpus"
  rm -rf "$corpus" && mkdir -p "$corpus"
  "$samples" "$corpus/jpg" "$per_run" 4032x3024 jpg photo 21
  for jpeg in "$corpus"/jpg/*.jpg; do
    heif-enc -q 50 "$jpeg" -o "$corpus/$(basename "${jpeg%.jpg}").heic" >/dev/null
  done
  rm -rf "$corpus/jpg"
  touch "$corpus/complete"
fi

export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1 VIPS_CONCURRENCY=1
# One program start per file for the peers, as a script of theirs would run them; quenvar
# converts the folder in one run, at JPEG quality 90 like the others.
magick_each() {
  local heic
  for heic in "$corpus"/*.heic; do
    convert -limit thread 1 "$heic" -quality 90 "$1/$(basename "${heic%.heic}").jpg"
  done
}
vips_each() {
  local heic
  for heic in "$corpus"/*.heic; do
    vips copy "$heic" "$1/$(basename "${heic%.heic}").jpg[Q=90]"
  done
}

read -r qw qc < <(time_it "$work/q" "$cli" -q -j 1 -f jpg "$corpus" "$work/q")
read -r mw mc < <(time_it "$work/m" magick_each "$work/m")
read -r vw vc < <(time_it "$work/v" vips_each "$work/v")
[ "$(ls "$work/q" | wc -l)" -eq "$per_run" ] || { echo "quenvar-cli did not convert every file"; exit 1; }

printf '%-22s %10s %10s\n' "HEIC 4032x3024 to JPEG" "wall s" "cpu s"
printf '%-22s %10s %10s\n' "quenvar-cli" "$qw" "$qc"
printf '%-22s %10s %10s   ratio %s / %s\n' "ImageMagick convert" "$mw" "$mc" "$(ratio "$qw" "$mw")" "$(ratio "$qc" "$mc")"
printf '%-22s %10s %10s   ratio %s / %s\n' "vips copy" "$vw" "$vc" "$(ratio "$qw" "$vw")" "$(ratio "$qc" "$vc")"
echo "(seconds per file; ratio = quenvar / peer, wall / cpu; below 1 means quenvar is faster)"
