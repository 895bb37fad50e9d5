#!/usr/bin/env bash
# Times fitting camera photos into 1920 x 1920 as JPEG at quality 85, with every core
# busy: quenvar-cli exactly and with --fast-shrink (one run of -j CORES each), libvips's
# vipsthumbnail (one process per file, CORES at a time through xargs -P) and ImageMagick's
# convert with the jpeg:size hint (one file after the other, each with ImageMagick's own
# threads). Prints the wall-clock and CPU seconds of each (the best of three runs, taken
# in turns), the ratios of fast shrink to the others, what the outputs weigh, and how far
# fast shrink's pixels are from the exact ones (mean absolute difference per channel, in
# levels of 255).
#   bench/fast-shrink.sh [BUILD_DIR]      (default build/native)
#
# The photos are the six camera photos of 8 to 16 megapixels in Debian's
# lomiri-wallpapers-16.04 package (apt-get install lomiri-wallpapers-16.04), each copied
# so that there are two files per core. The package holds them as progressive JPEGs, whose
# entropy decoding costs the same at every scale; cameras write baseline JPEGs, so the
# same photos are timed again as baseline files with the same DCT data (jpegtran). The
# corpora are kept in build/bench-corpus/photos-*.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/native}
source bench/bench-tools.sh
for tool in vipsthumbnail jpegtran /usr/bin/convert /usr/bin/identify /usr/bin/compare; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-packages.sh installs it)"; exit 1; }
done
photos=/usr/share/backgrounds
names=(Wine_by_Jakkub_Mede picosdeeuropa_by_Aitzol_Berasategi Dragonfly_by_Bolly sunset_by_Aitzol_Berasategi
  Bridge_by_Sander_Klootwijk seeding_by_Clements_Engelhardt)
for name in "${names[@]}"; do
  [ -f "$photos/$name.jpg" ] || { echo "$photos/$name.jpg is missing (apt-get install lomiri-wallpapers-16.04)"; exit 1; }
done

cores=$(nproc)
copies=$(((2 * cores + ${#names[@]} - 1) / ${#names[@]}))
files=$((copies * ${#names[@]}))
# make_corpus FOLDER [JPEGTRAN OPTION...]: the photos, each copied; through jpegtran
# with the options given.
make_corpus() {
  local folder=$1 name i
  shift
  [ "$(cat "$folder.complete" 2>/dev/null)" = "$copies" ] && return
  rm -rf "$folder" && mkdir -p "$folder"
  for name in "${names[@]}"; do
    if [ $# -eq 0 ]; then
      cp "$photos/$name.jpg" "$folder/$name-1.jpg"
    else
      jpegtran -copy all "$@" -outfile "$folder/$name-1.jpg" "$photos/$name.jpg"
    fi
    for ((i = 2; i <= copies; i++)); do cp "$folder/$name-1.jpg" "$folder/$name-$i.jpg"; done
  done
  echo "$copies" >"$folder.complete"
}

declare -A hints
# ImageMagick's hint asks for a decoded size of at least W x H on both sides, so each file
# is given the size it fits into 1920 x 1920 at, the same size quenvar works out.
set_hints() {
  local file w h
  hints=()
  for file in "$corpus"/*.jpg; do
    read -r w h < <(/usr/bin/identify -ping -format '%w %h\n' "$file")
    if ((w >= h)); then hints[$file]=1920x$(((h * 1920 + w / 2) / w)); else hints[$file]=$(((w * 1920 + h / 2) / h))x1920; fi
  done
}
exact() { "$cli" -q -j "$cores" -f jpg -Q 85 --resize 1920x1920 "$corpus" "$1"; }
fast() { "$cli" -q -j "$cores" -f jpg -Q 85 --resize 1920x1920 --fast-shrink "$corpus" "$1"; }
# One vipsthumbnail per file, as many at once as there are cores, each on one thread:
# more threads per process only crowd the cores that the other processes use.
vipsthumbnail_each() {
  printf '%s\0' "$corpus"/*.jpg |
    VIPS_CONCURRENCY=1 xargs -0 -P "$cores" -n 1 vipsthumbnail -s 1920x1920 -o "$1/%s.jpg[Q=85]"
}
convert_each() {
  local file
  for file in "$corpus"/*.jpg; do
    /usr/bin/convert -define jpeg:size="${hints[$file]}" "$file" -resize 1920x1920 -quality 85 \
      "$1/$(basename "$file")"
  done
}
unset MAGICK_THREAD_LIMIT OMP_NUM_THREADS

# Outputs: how many, their total size, and the largest side among them.
outputs() {
  local count megabytes side
  count=$(find "$1" -name '*.jpg' | wc -l)
  megabytes=$(find "$1" -name '*.jpg' -printf '%s\n' | awk '{ s += $1 } END { printf "%.1f", s / 1048576 }')
  side=$(/usr/bin/identify -format '%w\n%h\n' "$1"/*.jpg | sort -n | tail -1)
  echo "$count files, $megabytes MB, largest side $side"
}

# time_corpus TITLE: the table for the photos in $corpus.
time_corpus() {
  local rounds=3 round run w c label mae name
  local -A wall cpu
  set_hints
  echo
  echo "$1: $files photos of 8 to 16 MP into 1920x1920; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
  for ((round = 1; round <= rounds; round++)); do
    for run in exact fast vipsthumbnail_each convert_each; do
      read -r w c < <(time_it "$work/$run" "$run" "$work/$run")
      if [ -z "${wall[$run]:-}" ] || awk -v a="$w" -v b="${wall[$run]}" 'BEGIN { exit !(a < b) }'; then
        wall[$run]=$w
        cpu[$run]=$c
      fi
    done
  done
  printf '%-34s %7s %7s  %-11s %s\n' "" "wall s" "cpu s" "fast / this" "outputs"
  for run in exact fast vipsthumbnail_each convert_each; do
    case $run in
      exact) label="quenvar-cli -j $cores" ;;
      fast) label="quenvar-cli -j $cores --fast-shrink" ;;
      vipsthumbnail_each) label="xargs -P $cores vipsthumbnail" ;;
      convert_each) label="convert -define jpeg:size" ;;
    esac
    printf '%-34s %7s %7s  %-11s %s\n' "$label" "${wall[$run]}" "${cpu[$run]}" \
      "$(ratio "${wall[fast]}" "${wall[$run]}") / $(ratio "${cpu[fast]}" "${cpu[$run]}")" "$(outputs "$work/$run")"
  done
  echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "fast shrink against exact, mean absolute difference per channel (levels):"
  for name in "${names[@]}"; do
    # compare answers 1 for pictures that differ at all
    mae=$({ /usr/bin/compare -metric MAE "$work/exact/$name-1.jpg" "$work/fast/$name-1.jpg" null: 2>&1 || true; } |
      cut -d' ' -f1)
    printf '  %-40s %s\n' "$name" "$(awk -v m="$mae" 'BEGIN { printf "%.2f", m / 257 }')"
  done
}

echo "$cores cores; fast / this: wall / cpu ratio, below 1 means fast shrink is faster"
corpus=build/bench-corpus/photos-progressive
make_corpus "$corpus"
time_corpus "As the package holds them (progressive)"
corpus=build/bench-corpus/photos-baseline
make_corpus "$corpus" -optimize
time_corpus "As cameras write them (baseline)"
