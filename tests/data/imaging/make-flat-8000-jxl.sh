#!/usr/bin/env bash
# Makes flat-8000.jxl: a flat colour picture of 8000 x 8000 as lossy JPEG XL (2.7 KB), as
# cjxl (libjxl 0.7) writes it at distance 1 and effort 3.
#   tests/data/imaging/make-flat-8000-jxl.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 -c "
import sys
sys.stdout.buffer.write(b'P6\n8000 8000\n255\n' + bytes([90, 140, 200]) * (8000 * 8000))" >"$work/flat.ppm"
cjxl -d 1 -e 3 "$work/flat.ppm" flat-8000.jxl
