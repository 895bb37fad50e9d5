#!/usr/bin/env bash
# Peak memory and time of quenvar-cli halving 8 pictures of 12000x8000 into JPEG: 8 files
# at once within a 1 GB memory budget, one file at a time, and 8 at once with a budget
# too large to hold any file back. The budgeted run's peak should stay within the budget
# plus one picture (12000 x 8000 x 4 bytes).
#   bench/cli-memory-budget.sh [BUILD_DIR]      (default build/native)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/native}
source bench/bench-tools.sh

# One raw picture of horizontal bands, made JPEG by quenvar-cli itself, copied 8 times.
corpus=$work/in
mkdir -p "$corpus" "$work/raw"
{
  printf 'P6\n12000 8000\n255\n'
  for band in 20 60 100 140 180 220 250 30; do head -c $((12000 * 1000 * 3)) /dev/zero | tr '\0' "\\$(printf '%o' $band)"; done
} >"$work/raw/photo1.ppm"
"$cli" -q -f jpg "$work/raw" "$corpus"
for i in 2 3 4 5 6 7 8; do cp "$corpus/photo1.jpg" "$corpus/photo$i.jpg"; done
picture_mb=$((12000 * 8000 * 4 >> 20))
budget_mb=1024

# run LABEL OPTIONS...: wall-clock seconds and peak resident megabytes of one run.
run() {
  local label=$1 out=$work/out stats
  shift
  rm -rf "$out" && mkdir -p "$out"
  stats=$(/usr/bin/time -f '%e %M' "$cli" -q -f jpg --resize 50% "$@" "$corpus" "$out" 2>&1 >/dev/null | tail -n 1)
  read -r seconds kilobytes <<<"$stats"
  printf '%-34s %8s s %8d MB\n' "$label" "$seconds" $((kilobytes >> 10))
  peak_mb=$((kilobytes >> 10))
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores; one picture is $picture_mb MB"
run "-j 8 --memory $budget_mb" -j 8 --memory "$budget_mb"
budgeted=$peak_mb
run "-j 1" -j 1
run "-j 8, no budget that matters" -j 8 --memory 1000000
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$budgeted" -le $((budget_mb + picture_mb)) ]; then
  echo "budgeted peak $budgeted MB: within $budget_mb MB + one picture"
else
  echo "budgeted peak $budgeted MB: ABOVE $budget_mb MB + one picture"
  exit 1
fi
