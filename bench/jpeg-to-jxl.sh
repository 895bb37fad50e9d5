#!/usr/bin/env bash
# JPEG photos to JPEG XL from their DCT data: quenvar-cli -f jxl with as many files at once
# as the machine has cores, and with one at a time, against cjxl --lossless_jpeg=1 run
# once per file through xargs -P (cores). The photos are the eight largest of Debian's
# lomiri-wallpapers-16.04 and -20.04 packages (8 to 20 megapixels; installed here when
# missing). Prints for each run the wall-clock seconds, the peak memory of all its
# processes together (sampled every 20 ms) and the bytes written, then the ratios the
# goals are stated in. With a second quenvar-cli (BASELINE_CLI) it is timed as well and
# its outputs are compared with ours byte for byte. Every output is rebuilt with djxl and
# compared with its source.
#   bench/jpeg-to-jxl.sh [BUILD_DIR] [BASELINE_CLI]     (default build/native)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/native}
baseline=${2:-}
for tool in cjxl djxl; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install libjxl-tools)"; exit 1; }
done
photos=(
  /usr/share/backgrounds/seeding_by_Clements_Engelhardt.jpg  # 5312 x 2988
  /usr/share/backgrounds/Dragonfly_by_Bolly.jpg               # 4224 x 3168
  /usr/share/backgrounds/sunset_by_Aitzol_Berasategi.jpg      # 4272 x 2848
  /usr/share/backgrounds/Bridge_by_Sander_Klootwijk.jpg       # 4352 x 2448
  /usr/share/backgrounds/Wine_by_Jakkub_Mede.jpg              # 2560 x 3837
  /usr/share/backgrounds/picosdeeuropa_by_Aitzol_Berasategi.jpg  # 3264 x 2448
  /usr/share/backgrounds/Kleiber_by_Lukas_Baubkus.jpg         # 6028 x 3391
  /usr/share/backgrounds/Infinite-Sea_by_Aury88.jpg           # 4096 x 4096, progressive
)
if ! ls "${photos[@]}" >/dev/null 2>&1; then
  apt-get install -y -qq lomiri-wallpapers-16.04 lomiri-wallpapers-20.04 >/dev/null
fi
source bench/bench-tools.sh
cores=$(nproc)
mkdir -p "$work/src"
cp "${photos[@]}" "$work/src/"

# peak_run OUTPUT_FOLDER COMMAND...: runs the command in its own session into a fresh
# folder and prints its wall-clock seconds, the peak of the resident memory of all the
# session's processes together (MB) and the bytes in the folder afterwards.
peak_run() {
  local out=$1 start end pid peak=0 now
  shift
  rm -rf "$out" && mkdir -p "$out"
  start=$(date +%s.%N)
  setsid "$@" >/dev/null 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    # ps fails once the session has ended between the test and the sample.
    now=$({ ps -o rss= -s "$pid" 2>/dev/null || true; } | awk '{ kb += $1 } END { print kb + 0 }')
    if ((now > peak)); then peak=$now; fi
    sleep 0.02
  done
  wait "$pid"
  end=$(date +%s.%N)
  printf '%.2f %d %d\n' "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" $((peak / 1024)) \
    "$(du -cb "$out"/* | tail -1 | cut -f1)"
}

# cjxl once per file, as many at once as there are cores; a script, since setsid runs
# programs, not shell functions.
cat >"$work/cjxl-each" <<'EOF'
#!/bin/sh
find "$1" -name '*.jpg' -print0 |
  xargs -0 -P "$3" -I{} sh -c 'cjxl --lossless_jpeg=1 "$1" "$2/$(basename "$1" .jpg).jxl"' _ {} "$2"
EOF
chmod +x "$work/cjxl-each"

# Every output rebuilds its source bit for bit.
check_rebuilt() {
  local jxl
  for jxl in "$1"/*.jxl; do
    djxl "$jxl" "$work/rebuilt.jpg" >/dev/null 2>&1
    cmp -s "$work/rebuilt.jpg" "$work/src/$(basename "$jxl" .jxl).jpg" || echo "  $jxl does not rebuild its source"
  done
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $cores cores; $(du -cb "$work"/src/* | tail -1 | cut -f1) bytes of JPEG"
printf '%-24s %8s %9s %11s\n' "8 photos to JPEG XL" seconds "peak MB" "bytes out"
read -r qt qm qb < <(peak_run "$work/q" "$cli" -q -j "$cores" -f jxl "$work/src" "$work/q")
printf '%-24s %8s %9s %11s\n' "quenvar -j $cores" "$qt" "$qm" "$qb"
read -r q1t q1m q1b < <(peak_run "$work/q1" "$cli" -q -j 1 -f jxl "$work/src" "$work/q1")
printf '%-24s %8s %9s %11s\n' "quenvar -j 1" "$q1t" "$q1m" "$q1b"
read -r ct cm cb < <(peak_run "$work/c" "$work/cjxl-each" "$work/src" "$work/c" "$cores")
printf '%-24s %8s %9s %11s\n' "cjxl, xargs -P $cores" "$ct" "$cm" "$cb"
if [ -n "$baseline" ]; then
  read -r bt bm bb < <(peak_run "$work/b" "$baseline" -q -j "$cores" -f jxl "$work/src" "$work/b")
  printf '%-24s %8s %9s %11s\n' "baseline -j $cores" "$bt" "$bm" "$bb"
  diff -rq "$work/q" "$work/b" >/dev/null && echo "outputs byte-identical to the baseline's" ||
    echo "outputs differ from the baseline's"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
check_rebuilt "$work/q"
files=$((${#photos[@]} < cores ? ${#photos[@]} : cores))
echo "quenvar -j $cores against cjxl: time $(ratio "$qt" "$ct") (goal at most 0.80)," \
  "peak $qm MB against -j 1's $q1m MB + 100 MB x $files files = $((q1m + 100 * files)) MB"
