#!/usr/bin/env bash
# Times six outputs of 24 photos written by one quenvar-cli run (--preset six times: each
# photo read once, decoded once per distinct load) against the same six presets run one
# at a time, and against peers doing the same six jobs per file through xargs -P with one
# process per core: vipsthumbnail for the resized outputs, cjxl for the lossless archive,
# vips copy for the full-size JPEG. Prints, for the faster of two runs of each, the
# wall-clock and CPU seconds and the outputs' total size, and one line per output with its
# size from the one run.
#
# The presets: the four starters and two saved here, in a settings folder of the
# benchmark's own (XDG_CONFIG_HOME).
# The photos: the 20 wallpapers of wallpaper-photos.sh, the first 4 again to make 24.
#   bench/several-outputs.sh [BUILD_DIR]      (default build/native)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/native}
for tool in vipsthumbnail vips cjxl; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install libvips-tools libjxl-tools)"; exit 1; }
done
source bench/wallpaper-photos.sh
source bench/bench-tools.sh
unset VIPS_CONCURRENCY
cores=$(nproc)

source_folder=$work/photos
mkdir -p "$source_folder"
for i in $(seq 0 23); do ln -s "${photos[$((i % ${#photos[@]}))]}" "$source_folder/$(printf 'p%02d' "$i").jpg"; done

export XDG_CONFIG_HOME=$work/config
"$cli" --save-preset "Thumbnail 320" -f jpg -Q 80 --resize "320x320>" --fast-shrink -n "{name}-thumb.{ext}" >/dev/null
"$cli" --save-preset "Web WebP 1280" -f webp -Q 75 --resize "1280x1280>" --fast-shrink --metadata none >/dev/null
presets=("Web - AVIF 1920" "Email - JPEG under 1 MB" "Archive - JPEG XL lossless" "Phone photos to JPEG"
  "Thumbnail 320" "Web WebP 1280")

together() {  # OUTPUT
  local args=()
  for preset in "${presets[@]}"; do args+=(--preset "$preset"); done
  "$cli" -q "${args[@]}" "$source_folder" "$1"
}
one_at_a_time() {  # OUTPUT
  for preset in "${presets[@]}"; do "$cli" -q --preset "$preset" "$source_folder" "$1"; done
}
# The same six jobs per file, one process per file and job.
peers() {  # OUTPUT
  local out=$1
  list() { find "$source_folder" -name '*.jpg' -print0 | sort -z; }
  list | xargs -0 -P "$cores" -n 1 vipsthumbnail -s 1920x1920 -o "$out/%s.avif[Q=60,strip]"
  list | xargs -0 -P "$cores" -n 1 vipsthumbnail -s 2048x2048 -o "$out/%s-email.jpg[Q=85,strip]"
  list | xargs -0 -P "$cores" -I{} sh -c 'cjxl --lossless_jpeg=1 --quiet "$0" "$1/$(basename "$0" .jpg).jxl"' {} "$out"
  list | xargs -0 -P "$cores" -I{} sh -c 'vips copy "$0" "$1/$(basename "$0")[Q=90]"' {} "$out"
  list | xargs -0 -P "$cores" -n 1 vipsthumbnail -s 320x320 -o "$out/%s-thumb.jpg[Q=80]"
  list | xargs -0 -P "$cores" -n 1 vipsthumbnail -s 1280x1280 -o "$out/%s.webp[Q=75,strip]"
}
faster() {  # COMMAND: the faster of two runs, and the output's size in MB
  local best="" timing
  for _ in 1 2; do
    timing=$(time_it "$work/out" "$@" "$work/out")
    if [ -z "$best" ] || awk -v a="${timing% *}" -v b="${best% *}" 'BEGIN { exit !(a < b) }'; then best=$timing; fi
  done
  echo "$best $(du -sbL "$work/out" | awk '{ printf "%.1f", $1 / 1e6 }') $(find "$work/out" -type f | wc -l)"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $cores cores; 24 photos of 8 to 18 megapixels, 6 outputs"
printf '  %-36s %8s %8s %8s %6s\n' "" wall cpu "MB out" files
read -r tw tc ts tf < <(faster together)
printf '  %-36s %8s %8s %8s %6s\n' "quenvar, one run of six presets" "$tw" "$tc" "$ts" "$tf"
read -r sw sc ss sf < <(faster one_at_a_time)
printf '  %-36s %8s %8s %8s %6s   one run against it: %s\n' "quenvar, six runs one at a time" "$sw" "$sc" "$ss" "$sf" \
  "$(ratio "$tw" "$sw")"
read -r pw pc ps pf < <(faster peers)
printf '  %-36s %8s %8s %8s %6s   one run against it: %s\n' "vips/cjxl per file, xargs -P $cores" "$pw" "$pc" "$ps" "$pf" \
  "$(ratio "$tw" "$pw")"
echo "the one run's outputs:"
rm -rf "$work/out" && together "$work/out" >/dev/null && for ext in avif jxl webp; do
  printf '  %-12s %6.1f MB\n' "*.$ext" "$(find "$work/out" -name "*.$ext" -printf '%s\n' | awk '{ s += $1 } END { print s / 1e6 }')"
done
for suffix in -email -thumb; do
  printf '  %-12s %6.1f MB\n' "*$suffix.jpg" \
    "$(find "$work/out" -name "*$suffix.jpg" -printf '%s\n' | awk '{ s += $1 } END { print s / 1e6 }')"
done
printf '  %-12s %6.1f MB\n' "phone *.jpg" \
  "$(find "$work/out" -name 'p??.jpg' -printf '%s\n' | awk '{ s += $1 } END { print s / 1e6 }')"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
