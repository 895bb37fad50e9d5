#!/usr/bin/env bash
# Times quenvar-cli converting one file at a time (-j 1) and as many at once as the
# machine has cores (-j N), against ImageMagick's mogrify and libvips, each with its own
# default threads, on the same generated corpus, task by task. Prints wall-clock and CPU
# seconds of each, and the wall-clock time of quenvar -j N against -j 1 and against each
# peer, with the machine's load before and after (the CPU seconds show what a busy
# machine did not inflate).
#   bench/cli-files-at-once.sh [BUILD_DIR]      (default build/native)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/native}
command -v mogrify >/dev/null || { echo "ImageMagick's mogrify is missing (apt-get install imagemagick)"; exit 1; }
command -v vips >/dev/null || { echo "libvips's vips is missing (apt-get install libvips-tools)"; exit 1; }
source bench/bench-tasks.sh
unset MAGICK_THREAD_LIMIT OMP_NUM_THREADS VIPS_CONCURRENCY
cores=$(nproc)

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $cores cores"
printf '%-26s %13s %13s %13s %13s   %s\n' "" "quenvar -j 1" "quenvar -j $cores" "mogrify" "vips" \
  "quenvar -j $cores against"
printf '%-26s %6s %6s %6s %6s %6s %6s %6s %6s %6s %6s %6s\n' "task (24 files), seconds" wall cpu wall cpu wall cpu \
  wall cpu "-j 1" mogrify vips
for i in "${!names[@]}"; do
  src=$corpus/${sources[$i]}
  # shellcheck disable=SC2086  # the option strings are meant to split
  read -r q1 q1c < <(time_it "$work/q$i" "$cli" -q -j 1 ${quenvar_args[$i]} "$src" "$work/q$i")
  # shellcheck disable=SC2086
  read -r qn qnc < <(time_it "$work/q$i" "$cli" -q -j "$cores" ${quenvar_args[$i]} "$src" "$work/q$i")
  # shellcheck disable=SC2086
  read -r mw mc < <(time_it "$work/m$i" /usr/bin/mogrify -path "$work/m$i" ${magick_args[$i]} "$src"/*)
  read -r vw vc < <(time_it "$work/v$i" vips_each "$src" "$work/v$i" "${vips_commands[$i]}")
  printf '%-26s %6s %6s %6s %6s %6s %6s %6s %6s %6s %6s %6s\n' "${names[$i]}" "$q1" "$q1c" "$qn" "$qnc" \
    "$mw" "$mc" "$vw" "$vc" "$(ratio "$qn" "$q1")" "$(ratio "$qn" "$mw")" "$(ratio "$qn" "$vw")"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "(wall-clock ratios; below 1 means quenvar -j $cores is faster; vips starts once per file)"
