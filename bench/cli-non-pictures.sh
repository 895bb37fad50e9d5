#!/usr/bin/env bash
# Times quenvar-cli over a folder of 2000 small files that are no pictures, as a folder
# a user converts holds them: text, CSV, JSON, HTML, logs, random bytes, and the heads of
# MP4 and QuickTime videos, ZIP archives and WAV sounds (fixed seed; 200 bytes to 8 KB
# each). Every reader turns each file down, so the run measures what telling a stray
# file costs. Prints the best of five runs, wall-clock and CPU seconds, one file at a time
# and as many at once as the machine has cores, for the build's quenvar-cli and for each
# further quenvar-cli given (another build's, to compare).
#   bench/cli-non-pictures.sh [BUILD_DIR] [OTHER_QUENVAR_CLI...]      (default build/native)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/native}
[ $# -gt 0 ] && shift
source bench/bench-tools.sh

python3 - "$work/src" <<'EOF'
import os, random, sys
folder = sys.argv[1]
os.makedirs(folder)
rng = random.Random(2000)
words = "the of and a to in is you that it he was for on are as with his they at be this have from".split()
def text(size):
    out = []
    while sum(len(w) + 1 for w in out) < size:
        out.append(rng.choice(words))
    return " ".join(out)[:size].encode()
def noise(size):
    return bytes(rng.getrandbits(8) for _ in range(size))
kinds = {
    "txt": text,
    "csv": lambda n: "\n".join(",".join(str(rng.randint(0, 9999)) for _ in range(6)) for _ in range(n // 30)).encode(),
    "json": lambda n: ("{\"items\": [" + ", ".join("{\"id\": %d}" % i for i in range(n // 12)) + "]}").encode(),
    "html": lambda n: b"<!DOCTYPE html><html><body><p>" + text(n) + b"</p></body></html>",
    "log": lambda n: "\n".join("2026-05-%02d 12:00:%02d INFO job %d done" % (i % 28 + 1, i % 60, i)
                               for i in range(n // 40)).encode(),
    "bin": noise,
    "mp4": lambda n: b"\0\0\0\x20ftypisom\0\0\x02\0isomiso2avc1mp41" + noise(n),
    "mov": lambda n: b"\0\0\0\x14ftypqt  \x20\x05\x03\0qt  " + noise(n),
    "zip": lambda n: b"PK\x03\x04\x14\0\0\0\x08\0" + noise(n),
    "wav": lambda n: b"RIFF" + (n + 36).to_bytes(4, "little") + b"WAVEfmt \x10\0\0\0\x01\0\x01\0" + noise(n),
}
names = sorted(kinds)
for i in range(2000):
    kind = names[i % len(names)]
    with open(os.path.join(folder, "file%04d.%s" % (i, kind)), "wb") as f:
        f.write(kinds[kind](rng.randint(200, 8000)))
EOF

compare_tools "2000 files that are no pictures, seconds" "-f png" "$cli" "$@"
