#!/usr/bin/env bash
# Times quenvar-cli against ImageMagick's mogrify, both on one thread, on the same
# generated corpus (24 photo-like JPEGs of 3000x2000 and 24 PNGs of 1600x1200, fixed
# seed), task by task, and prints the seconds of each and their ratio.
#   bench/cli-vs-imagemagick.sh [BUILD_DIR]      (default build/native)
# The corpus is kept in build/bench-corpus and made again only when missing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/native}
[ -f "$build/build.ninja" ] || cmake --preset native --log-level=WARNING
cmake --build "$build" -j2 --target quenvar-cli quenvar-samples -- --quiet
cli=$(find "$build" -name quenvar-cli -type f -perm -u+x -print -quit)
samples=$(find "$build" -name quenvar-samples -type f -perm -u+x -print -quit)
mogrify=/usr/bin/mogrify
command -v "$mogrify" >/dev/null || { echo "ImageMagick's mogrify is missing (apt-get install imagemagick)"; exit 1; }

corpus=build/bench-corpus
if [ ! -f "$corpus/complete" ]; then
  echo "generating the corpus in $corpus"
  rm -rf "$corpus"
  "$samples" "$corpus/jpg" 24 3000x2000 jpg photo 11
  "$samples" "$corpus/png" 24 1600x1200 png photo 12
  touch "$corpus/complete"
fi

export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# time_it OUTPUT_FOLDER COMMAND...: runs the command into a fresh folder and prints its
# wall-clock seconds and its CPU seconds (user + system); the machine may be shared, and
# the CPU time is what a busy machine does not inflate.
time_it() {
  local out=$1 TIMEFORMAT='%R %U %S' timing
  shift
  rm -rf "$out" && mkdir -p "$out"
  timing=$({ time "$@" >/dev/null 2>&1; } 2>&1)
  awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }' <<<"$timing"
}

# The same result asked of both: format, size and colours as close as the tools allow
# (ImageMagick keeps its own resize filter, Lanczos, and its own quantizer).
declare -a names quenvar_args magick_args sources
add_task() { names+=("$1"); sources+=("$2"); quenvar_args+=("$3"); magick_args+=("$4"); }
# PNG: quenvar always deflates at level 9 with adaptive row filters; -quality 95 asks
# ImageMagick for the same (its default, 75, is level 7), the last row shows the default.
add_task "JPEG to PNG"              jpg "-f png"                        "-format png -quality 95"
add_task "JPEG to JPEG at 50%"      jpg "-f jpg --resize 50%"           "-format jpg -quality 90 -resize 50%"
add_task "JPEG to 8-bit GIF at 50%" jpg "-f gif -d 8 --resize 50%"      "-format gif -resize 50% +dither -colors 256"
add_task "PNG to TIFF"              png "-f tif"                        "-format tif -compress JPEG -quality 90"
add_task "JPEG best fit 640x640"    jpg "--resize 640x640"              "-format jpg -quality 90 -resize 640x640"
add_task "JPEG to PNG (IM level 7)" jpg "-f png"                        "-format png"

printf '%-26s %21s %21s %13s\n' "" "quenvar s" "mogrify s" "ratio"
printf '%-26s %10s %10s %10s %10s %6s %6s\n' "task (24 files)" wall cpu wall cpu wall cpu
for i in "${!names[@]}"; do
  src=$corpus/${sources[$i]}
  # shellcheck disable=SC2086  # the option strings are meant to split
  read -r qw qc < <(time_it "$work/q$i" "$cli" -q ${quenvar_args[$i]} "$src" "$work/q$i")
  # shellcheck disable=SC2086
  read -r mw mc < <(time_it "$work/m$i" "$mogrify" -path "$work/m$i" ${magick_args[$i]} "$src"/*)
  printf '%-26s %10s %10s %10s %10s %6.2f %6.2f\n' "${names[$i]}" "$qw" "$qc" "$mw" "$mc" \
    "$(awk -v a="$qw" -v b="$mw" 'BEGIN { print a / b }')" "$(awk -v a="$qc" -v b="$mc" 'BEGIN { print a / b }')"
done
echo "(ratio = quenvar / mogrify; below 1 means quenvar is faster)"
