#!/usr/bin/env bash
# Times quenvar-cli against ImageMagick's mogrify, both on one thread (quenvar converts
# one file at a time), on the same generated corpus, task by task, and prints the
# seconds of each and their ratio.
#   bench/cli-vs-imagemagick.sh [BUILD_DIR]      (default build/native)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/native}
command -v mogrify >/dev/null || { echo "ImageMagick's mogrify is missing (apt-get install imagemagick)"; exit 1; }
source bench/bench-tasks.sh
export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1

printf '%-26s %21s %21s %13s\n' "" "quenvar s" "mogrify s" "ratio"
printf '%-26s %10s %10s %10s %10s %6s %6s\n' "task (24 files)" wall cpu wall cpu wall cpu
for i in "${!names[@]}"; do
  src=$corpus/${sources[$i]}
  # shellcheck disable=SC2086  # the option strings are meant to split
  read -r qw qc < <(time_it "$work/q$i" "$cli" -q -j 1 ${quenvar_args[$i]} "$src" "$work/q$i")
  # shellcheck disable=SC2086
  read -r mw mc < <(time_it "$work/m$i" /usr/bin/mogrify -path "$work/m$i" ${magick_args[$i]} "$src"/*)
  printf '%-26s %10s %10s %10s %10s %6s %6s\n' "${names[$i]}" "$qw" "$qc" "$mw" "$mc" \
    "$(ratio "$qw" "$mw")" "$(ratio "$qc" "$mc")"
done
echo "(ratio = quenvar / mogrify; below 1 means quenvar is faster)"
