#!/usr/bin/env bash
# PNG writing on its own, one picture per process: a smooth phone-size photo, a noisy
# camera photo, a screenshot, a photo reduced to 256 colours, and a picture of four
# rows of 900,000 pixels beside one of 3000 x 1200 with as many bytes. For each, the
# least CPU time of a write, the memory the write takes beyond the loaded picture, the
# picture's own size, and the file's size.
#   bench/png-writing.sh [BUILD_DIR] [RUNS]      (default build/bench, 3 runs)
# The goal: the write's memory no more than one compressed copy (the file) beyond the
# picture, and the long picture written about as fast as the 3000 x 1200 one.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/bench}
runs=${2:-3}
[ -f "$build/build.ninja" ] ||
  cmake --preset native -B "$build" -DQUENVAR_BUILD_BENCH=ON -DBUILD_TESTING=OFF --log-level=WARNING
cmake --build "$build" -j2 --target png_write_bench quenvar-samples -- --quiet
bench=$(find "$build" -name png_write_bench -type f -perm -u+x -print -quit)
samples=$(find "$build" -name quenvar-samples -type f -perm -u+x -print -quit)

# name, kind, size
pictures=(
  "smooth  smooth  4032x3024"
  "noisy   noisy   3000x2000"
  "screen  screen  1920x1080"
  "palette palette 1600x1200"
  "long    smooth  900000x4"
  "short   smooth  3000x1200"
)
corpus=build/bench-png-writing
for entry in "${pictures[@]}"; do
  read -r name kind size <<<"$entry"
  [ -f "$corpus/$name/${kind}001.bmp" ] || "$samples" "$corpus/$name" 1 "$size" bmp "$kind" 1 >/dev/null
done

printf '%-8s %-10s | %8s %10s %10s %12s\n' picture size "cpu s" "write MB" "picture MB" "file bytes"
for entry in "${pictures[@]}"; do
  read -r name kind size <<<"$entry"
  read -r cpu growth picture bytes < <("$bench" "$corpus/$name/${kind}001.bmp" "$runs")
  printf '%-8s %-10s | %8s %10s %10s %12s\n' "$name" "$size" "$cpu" "$growth" "$picture" "$bytes"
done
echo "(least CPU seconds of $runs writes; write MB = growth of the peak resident set during the first write)"
