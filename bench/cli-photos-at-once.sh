#!/usr/bin/env bash
# Times quenvar-cli fitting camera-sized photos into 1920x1920 as JPEG quality 85, one
# file at a time (-j 1), two at once and one per core, against one vipsthumbnail per file
# through xargs -P with as many processes, in the same run; then 8 of them on two cores
# only (taskset -c 0,1). The same follows for 24 generated photos (bench-tasks.sh's
# corpus, 3000x2000). Prints, for the fastest of three runs of each, the wall-clock and
# CPU seconds (user + system), the cores kept busy (CPU / wall), how busy the cores
# allowed were (CPU / (wall x cores)), the outputs' total size, and the wall-clock time
# against vipsthumbnail's and against -j 1.
#
# The photos: the 20 JPEG wallpapers of 8 to 18 megapixels in Debian's packages
# lomiri-wallpapers-16.04, lomiri-wallpapers-20.04, ukui-wallpapers,
# plasma-workspace-wallpapers and mate-backgrounds (installed for this benchmark only),
# in an order that mixes their sizes, the first 12 again to make 32.
#   bench/cli-photos-at-once.sh [BUILD_DIR]      (default build/native)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/native}
command -v vipsthumbnail >/dev/null || { echo "libvips's vipsthumbnail is missing (apt-get install libvips-tools)"; exit 1; }
command -v taskset >/dev/null || { echo "taskset is missing (apt-get install util-linux)"; exit 1; }
source bench/wallpaper-photos.sh
source bench/bench-tasks.sh
unset VIPS_CONCURRENCY
cores=$(nproc)

# Folders of sources, named so that they list in the order given.
sets=$work/sets
mkdir -p "$sets/photos" "$sets/photos8" "$sets/generated" "$sets/generated8"
for i in $(seq 0 31); do
  photo=${photos[$((i % ${#photos[@]}))]}
  ln -s "$photo" "$sets/photos/$(printf 'p%02d' "$i").jpg"
  [ "$i" -lt 8 ] && ln -s "$photo" "$sets/photos8/$(printf 'p%02d' "$i").jpg"
done
i=0
for file in "$corpus"/jpg/*; do
  ln -s "$(realpath "$file")" "$sets/generated/$(basename "$file")"
  [ "$i" -lt 8 ] && ln -s "$(realpath "$file")" "$sets/generated8/$(basename "$file")"
  i=$((i + 1))
done

quenvar() {  # THREADS SOURCE OUTPUT
  "$cli" -q -j "$1" --resize 1920x1920 -f jpg -Q 85 "$2" "$3"
}
thumbnails() {  # PROCESSES SOURCE OUTPUT
  find "$2" -maxdepth 1 -name '*.jpg' -print0 | sort -z |
    xargs -0 -P "$1" -n 1 vipsthumbnail -s 1920x1920 -o "$3/%s.jpg[Q=85]"
}

# fastest COMMAND...: the wall-clock and CPU seconds of the fastest of three runs, and
# the outputs' size in MB.
fastest() {
  local best="" timing
  for _ in 1 2 3; do
    timing=$(time_it "$work/out" "$@")
    if [ -z "$best" ] || awk -v a="${timing% *}" -v b="${best% *}" 'BEGIN { exit !(a < b) }'; then best=$timing; fi
  done
  echo "$best $(du -sb "$work/out" | awk '{ printf "%.2f", $1 / 1e6 }')"
}

row() {  # LABEL CORES WALL CPU SIZE [AGAINST...]
  local label=$1 allowed=$2 wall=$3 cpu=$4 size=$5
  shift 5
  printf '  %-22s %7s %7s %6s %5s%% %8s' "$label" "$wall" "$cpu" "$(ratio "$cpu" "$wall")" \
    "$(awk -v c="$cpu" -v w="$wall" -v n="$allowed" 'BEGIN { printf "%.0f", 100 * c / (w * n) }')" "$size"
  printf '   %s' "$@"
  echo
}

header() {
  echo "$1"
  printf '  %-22s %7s %7s %6s %6s %8s   %s\n' "" wall cpu cores busy "MB out" "wall against"
}

# compare SET: -j 1, -j 2 and -j cores against as many vipsthumbnail processes, on all cores.
compare() {
  local set=$1 count
  count=$(find "$sets/$set" -name '*.jpg' | wc -l)
  header "$set ($count files), all $cores cores"
  read -r q1 q1c q1s < <(fastest quenvar 1 "$sets/$set" "$work/out")
  for n in 1 2 "$cores"; do
    read -r vw vc vs < <(fastest thumbnails "$n" "$sets/$set" "$work/out")
    if [ "$n" = 1 ]; then
      read -r qw qc qs <<<"$q1 $q1c $q1s"
    else
      read -r qw qc qs < <(fastest quenvar "$n" "$sets/$set" "$work/out")
    fi
    row "quenvar -j $n" "$cores" "$qw" "$qc" "$qs" "vips $(ratio "$qw" "$vw")" "-j 1 $(ratio "$qw" "$q1")"
    row "vipsthumbnail -P $n" "$cores" "$vw" "$vc" "$vs"
  done
}

# on_two_cores SET: -j 1 and -j 2 against two vipsthumbnail processes, on cores 0 and 1.
on_two_cores() {
  local set=$1
  header "$set ($(find "$sets/$set" -name '*.jpg' | wc -l) files), cores 0 and 1 (taskset -c 0,1)"
  read -r q1 q1c q1s < <(fastest taskset -c 0,1 "$cli" -q -j 1 --resize 1920x1920 -f jpg -Q 85 "$sets/$set" "$work/out")
  read -r q2 q2c q2s < <(fastest taskset -c 0,1 "$cli" -q -j 2 --resize 1920x1920 -f jpg -Q 85 "$sets/$set" "$work/out")
  read -r vw vc vs < <(fastest taskset -c 0,1 bash -c "$(declare -f thumbnails); thumbnails 2 $sets/$set $work/out")
  row "quenvar -j 1" 2 "$q1" "$q1c" "$q1s"
  row "quenvar -j 2" 2 "$q2" "$q2c" "$q2s" "vips $(ratio "$q2" "$vw")" "-j 1 $(ratio "$q2" "$q1")"
  row "vipsthumbnail -P 2" 2 "$vw" "$vc" "$vs"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $cores cores"
compare photos
on_two_cores photos8
compare generated
on_two_cores generated8
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "(fastest of three runs each; busy: CPU over wall-clock times the cores allowed)"
