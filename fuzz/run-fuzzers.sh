#!/bin/sh
# Runs every fuzz target for SECONDS of its own CPU time each (default 1200) at the lowest
# priority, from a corpus seeded with every test picture and every writer's output. CPU
# time rather than the clock, so that a target sharing a busy machine still gets its
# share of work; the clock still bounds each input (the timeout below). A crash, a leak (other
# than those fuzz/lsan-suppressions.txt names), a timeout (2 s) or a memory blow-up
# (512 MB) is kept and the target goes on.
#   fuzz/run-fuzzers.sh [SECONDS] [TARGET...]
# With PARALLEL=1 the targets run at the same time instead of one after another.
# Builds build/fuzz with clang first. Findings (crash-*, leak-*, timeout-*, oom-*) land in
# build/fuzz/findings/<target>/; copy each into tests/data/fuzz/<format>/ once it is fixed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-1200}
[ $# -gt 0 ] && shift
build=$root/build/fuzz
targets=${*:-"load metadata jpeg png tiff jp2 jpc webp jxl heif avif bmp gif ico tga pcx wbmp pgx pnm ras"}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DQUENVAR_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
build_targets=make_fuzz_seeds
for target in $targets; do build_targets="$build_targets fuzz_$target"; done
nice -n 19 cmake --build "$build" -j2 --target $build_targets

# Seeds: what our writers make and the test pictures of every format. The kept findings
# stay out: some are large pictures that take longer than the timeout under the
# sanitizers, and a seed that times out stops the target before it starts.
seeds=$build/seeds
rm -rf "$seeds"
"$build/fuzz/make_fuzz_seeds" "$seeds"
mkdir -p "$seeds/all"
# Variants only ImageMagick writes: progressive JPEG, interlaced PNG, tiled and
# differently compressed TIFF.
if command -v convert >/dev/null 2>&1; then
  mkdir -p "$seeds/magick"
  convert -size 24x16 gradient:red-blue -interlace JPEG "$seeds/magick/progressive.jpg"
  convert -size 24x16 gradient:red-blue -interlace PNG "$seeds/magick/interlaced.png"
  for compression in zip lzw rle jpeg none; do
    convert -size 24x16 gradient:red-blue -compress $compression "$seeds/magick/strips-$compression.tif"
  done
  convert -size 40x40 gradient:red-blue -define tiff:tile-geometry=16x16 "$seeds/magick/tiled.tif"
  convert -size 32x8 pattern:checkerboard -monochrome -compress Group4 "$seeds/magick/fax.tif"
  cp "$seeds/magick/progressive.jpg" "$seeds/jpeg/"
  cp "$seeds/magick/interlaced.png" "$seeds/png/"
  cp "$seeds/magick/"*.tif "$seeds/tiff/"
fi
# HEIF and AVIF have no writer of ours: their seeds are the test files.
mkdir -p "$seeds/webp" "$seeds/heif" "$seeds/avif"
cp "$root"/tests/data/imaging/*.webp "$seeds/webp/"
cp "$root"/tests/data/imaging/*.heic "$seeds/heif/"
cp "$root"/tests/data/imaging/*.avif "$seeds/avif/"
# The metadata blocks of the phone photo, each behind the byte that picks its parser.
if command -v exiftool >/dev/null 2>&1; then
  mkdir -p "$seeds/metadata"
  phone=$root/tests/data/imaging/metadata/phone.jpg
  { printf '\0'; exiftool -b -EXIF "$phone"; } >"$seeds/metadata/exif"
  { printf '\1'; exiftool -b -XMP "$phone"; } >"$seeds/metadata/xmp"
  { printf '\2'; exiftool -b -IPTC "$phone"; } >"$seeds/metadata/iptc"
  convert "$phone" "$seeds/metadata/phone.tif" && exiftool -q -overwrite_original -tagsFromFile "$phone" -all:all \
    "$seeds/metadata/phone.tif" && { printf '\3'; cat "$seeds/metadata/phone.tif"; } >"$seeds/metadata/tiff" &&
    rm "$seeds/metadata/phone.tif"
fi
for file in "$seeds"/*/* "$root"/tests/data/imaging/*; do
  [ -f "$file" ] || continue
  case $file in *.md|*.sh) continue ;; esac
  cp "$file" "$seeds/all/$(echo "$file" | sed 's|.*/\([^/]*\)/\([^/]*\)$|\1-\2|')"
done

# Leaks of libraries we only call through others, which nothing of ours can free.
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

run_target() {
  target=$1
  case $target in
    load) seed=$seeds/all ;;
    *) seed=$seeds/$target ;;
  esac
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  log=$build/fuzz_$target.log
  : >"$log"
  echo "== fuzz_$target for $seconds CPU seconds"
  # libFuzzer stops at a finding after writing it out; it then starts again on the grown
  # corpus until the target's processes have used the CPU time.
  used=0
  while [ "$used" -lt "$seconds" ]; do
    nice -n 19 "$build/fuzz/fuzz_$target" -rss_limit_mb=512 -timeout=2 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seed" >>"$log" 2>&1 &
    pid=$!
    cpu=0
    while kill -0 "$pid" 2>/dev/null; do
      sleep 5
      now=$(ps -o times= -p "$pid" | tr -d ' ')
      if [ -n "$now" ]; then cpu=$now; fi
      if [ $((used + cpu)) -ge "$seconds" ]; then kill -INT "$pid" 2>/dev/null || true; fi
    done
    wait "$pid" || true
    used=$((used + cpu))
  done
  executions=$(sed -n 's/^stat::number_of_executed_units: //p' "$log" | awk '{ n += $1 } END { print n + 0 }')
  echo "fuzz_$target: $used CPU s, $executions executions, $(ls "$findings" | wc -l) findings kept in $findings"
}
for target in $targets; do
  if [ "${PARALLEL:-0}" = 1 ]; then run_target "$target" & else run_target "$target"; fi
done
wait
echo "findings:"
find "$build/findings" -type f
