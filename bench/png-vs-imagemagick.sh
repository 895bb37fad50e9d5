#!/usr/bin/env bash
# PNG writing: quenvar-cli against ImageMagick's convert, both on one core, on four
# generated pictures (BMP files, so reading costs little): a smooth phone-size photo, a
# noisy camera photo, a screenshot and a photo reduced to 256 colours. ImageMagick writes
# the same colour type as quenvar (PNG24: or PNG8:), once at zlib level 9 (-quality 95)
# and once at its default. Every run is repeated and the least CPU time (user + system)
# kept; the machine may be shared, and CPU time is what a busy machine inflates least.
#   bench/png-vs-imagemagick.sh [BUILD_DIR] [RUNS]      (default build/native, 5 runs)
# The goal: quenvar's file no larger than ImageMagick's at level 9, in at most half its
# time, on every picture. The pictures are kept in build/bench-png.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/native}
runs=${2:-5}
[ -f "$build/build.ninja" ] || cmake --preset native --log-level=WARNING
cmake --build "$build" -j2 --target quenvar-cli quenvar-samples -- --quiet
cli=$(find "$build" -name quenvar-cli -type f -perm -u+x -print -quit)
samples=$(find "$build" -name quenvar-samples -type f -perm -u+x -print -quit)
command -v convert >/dev/null || { echo "ImageMagick's convert is missing (apt-get install imagemagick)"; exit 1; }

# name, kind, size, ImageMagick's output format for the same colour type
pictures=(
  "smooth  smooth  4032x3024 PNG24"
  "noisy   noisy   3000x2000 PNG24"
  "screen  screen  1920x1080 PNG24"
  "palette palette 1600x1200 PNG8"
)
corpus=build/bench-png
for entry in "${pictures[@]}"; do
  read -r name kind size _ <<<"$entry"
  [ -f "$corpus/$name/${kind}001.bmp" ] || "$samples" "$corpus/$name" 1 "$size" bmp "$kind" 1
done

export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1
one_core=()
command -v taskset >/dev/null && one_core=(taskset -c 0)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# cpu_seconds COMMAND...: runs the command once and prints its CPU seconds.
cpu_seconds() {
  local timing TIMEFORMAT='%U %S'
  timing=$({ time nice -n 19 "${one_core[@]}" "$@" >/dev/null 2>&1; } 2>&1)
  awk -v t="$timing" 'BEGIN { split(t, p, " "); print p[1] + p[2] }'
}
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

size_of() { stat -c %s "$1"; }

printf '%-8s %-10s | %12s %7s | %12s %7s | %12s %7s | %-9s %s\n' picture size "quenvar B" "cpu s" \
  "IM -q95 B" "cpu s" "IM dflt B" "cpu s" "size ok" "time/IM9"
failures=0
for entry in "${pictures[@]}"; do
  read -r name kind size format <<<"$entry"
  source=$corpus/$name/${kind}001.bmp
  # The three take turns, so that a change in the machine's load touches them alike.
  quenvar_cpu="" magick9_cpu="" magick_cpu=""
  for _ in $(seq "$runs"); do
    quenvar_cpu=$(least "$quenvar_cpu" "$(cpu_seconds "$cli" -q -o -f png "$corpus/$name" "$work/$name")")
    magick9_cpu=$(least "$magick9_cpu" "$(cpu_seconds convert "$source" -quality 95 "$format:$work/$name-9.png")")
    magick_cpu=$(least "$magick_cpu" "$(cpu_seconds convert "$source" "$format:$work/$name-default.png")")
  done
  quenvar_file=$work/$name/${kind}001.png
  # The same pixels, or the comparison means nothing.
  differing=$(compare -metric AE "$quenvar_file" "$work/$name-9.png" null: 2>&1 || true)
  [ "$differing" = 0 ] || { echo "$name: the pixels differ from ImageMagick's ($differing)"; failures=$((failures + 1)); }
  quenvar_bytes=$(size_of "$quenvar_file")
  magick9_bytes=$(size_of "$work/$name-9.png")
  ratio=$(awk -v q="$quenvar_cpu" -v m="$magick9_cpu" 'BEGIN { printf "%.2f", q / m }')
  size_ok=yes
  [ "$quenvar_bytes" -le "$magick9_bytes" ] || { size_ok=NO; failures=$((failures + 1)); }
  awk -v r="$ratio" 'BEGIN { exit !(r <= 0.5) }' || { ratio="$ratio NO"; failures=$((failures + 1)); }
  printf '%-8s %-10s | %12s %7.2f | %12s %7.2f | %12s %7.2f | %-9s %s\n' "$name" "$size" \
    "$quenvar_bytes" "$quenvar_cpu" "$magick9_bytes" "$magick9_cpu" \
    "$(size_of "$work/$name-default.png")" "$magick_cpu" "$size_ok" "$ratio"
done
echo "(least CPU seconds of $runs runs on one core; time/IM9 = quenvar's CPU time / ImageMagick's at -quality 95)"
exit $((failures > 0))
