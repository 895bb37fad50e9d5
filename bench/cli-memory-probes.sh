#!/usr/bin/env bash
# Peak memory of quenvar-cli converting files whose size only their headers tell: four
# flat 8000x8000 deflate TIFFs (200 KB each, their directory after the strips) and four
# flat 8000x8000 JPEG XL files (2.7 KB each), to JPEG at `--memory 400 -j 4`, against one
# such file alone. The run within the budget should peak within 1.25 times one file, or
# within the budget: the estimates follow the headers, so the files go one at a time.
#   bench/cli-memory-probes.sh [BUILD_DIR]      (default build/native)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/native}
source bench/bench-tools.sh

budget_mb=400
mkdir -p "$work/tif" "$work/jxl" "$work/one-tif" "$work/one-jxl"
# A flat RGB TIFF of deflate strips of 64 rows, written the way libtiff lays one out:
# header, strips, then the directory.
python3 - "$work/tif/flat1.tif" <<'PY'
import struct, sys, zlib
side, rows = 8000, 64
strip = zlib.compress(bytes([120]) * (side * 3 * rows), 9)
last = zlib.compress(bytes([120]) * (side * 3 * (side % rows or rows)), 9)
strips = [strip] * (side // rows) + ([last] if side % rows else [])
data = b''.join(strips)
offsets, at = [], 8
for s in strips:
    offsets.append(at)
    at += len(s)
counts_at = at + len(data) * 0
extra = struct.pack('<%dI' % len(strips), *offsets) + struct.pack('<%dI' % len(strips), *map(len, strips))
bits_at = 8 + len(data) + len(extra)
extra += struct.pack('<3H', 8, 8, 8)
directory = 8 + len(data) + len(extra)
entries = [(256, 4, 1, side), (257, 4, 1, side), (258, 3, 3, bits_at), (259, 3, 1, 8), (262, 3, 1, 2),
           (273, 4, len(strips), 8 + len(data)), (277, 3, 1, 3), (278, 4, 1, rows),
           (279, 4, len(strips), 8 + len(data) + 4 * len(strips)), (284, 3, 1, 1)]
ifd = struct.pack('<H', len(entries)) + b''.join(struct.pack('<HHII', *e) for e in entries) + struct.pack('<I', 0)
with open(sys.argv[1], 'wb') as out:
    out.write(b'II*\0' + struct.pack('<I', directory) + data + extra + ifd)
PY
python3 -c "
import sys
sys.stdout.buffer.write(b'P6\n8000 8000\n255\n' + bytes([90, 140, 200]) * (8000 * 8000))" >"$work/flat.ppm"
cjxl -d 1 -e 3 --quiet "$work/flat.ppm" "$work/jxl/flat1.jxl" 2>/dev/null || cjxl -d 1 -e 3 "$work/flat.ppm" "$work/jxl/flat1.jxl" >/dev/null 2>&1
rm "$work/flat.ppm"
for kind in tif jxl; do
  cp "$work/$kind/flat1.$kind" "$work/one-$kind/"
  for i in 2 3 4; do cp "$work/$kind/flat1.$kind" "$work/$kind/flat$i.$kind"; done
done

# peak FOLDER OPTIONS...: peak resident megabytes of one run converting FOLDER to JPEG.
peak() {
  local folder=$1 out=$work/out stats
  shift
  rm -rf "$out" && mkdir -p "$out"
  stats=$(/usr/bin/time -f '%e %M' "$cli" -q -f jpg "$@" "$folder" "$out" 2>&1 >/dev/null | tail -n 1)
  read -r seconds kilobytes <<<"$stats"
  echo $((kilobytes >> 10)) "$seconds"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
status=0
for kind in tif jxl; do
  read -r one one_s < <(peak "$work/one-$kind")
  read -r four four_s < <(peak "$work/$kind" --memory "$budget_mb" -j 4)
  # The same with one malloc arena: what the budget holds back, without the memory that
  # glibc's arenas of the other worker threads keep from files converted before.
  read -r arena _ < <(MALLOC_ARENA_MAX=1 peak "$work/$kind" --memory "$budget_mb" -j 4)
  limit=$((one * 5 / 4 > budget_mb ? one * 5 / 4 : budget_mb))
  printf '%s: %s bytes each; one file %5d MB (%s s); four at --memory %d -j 4 %5d MB (%s s; one arena %d MB)' \
    "$kind" "$(stat -c %s "$work/$kind/flat1.$kind")" "$one" "$one_s" "$budget_mb" "$four" "$four_s" "$arena"
  if [ "$four" -le "$limit" ]; then
    echo ": within $limit MB"
  else
    echo ": ABOVE $limit MB"
    status=1
  fi
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
