#!/usr/bin/env bash
# Writes src/platform/CaseFoldTable.inc from the Unicode case folding data that Debian's
# unicode-data package installs: the simple foldings (status C and S) as runs of code
# points that fold by the same offset, every code point or every second one. Run it by
# hand when the Unicode version should move on; the build uses the file it wrote.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
data=${1:-/usr/share/unicode/CaseFolding.txt}
version=$(sed -n 's/^# CaseFolding-\([0-9.]*\)\.txt.*/\1/p' "$data")
{
  echo "// Written by scripts/make-case-fold-table.sh from CaseFolding-$version.txt: do not edit."
  echo "// { first, last, offset, step }: every step-th code point from first to last folds to"
  echo "// itself plus offset."
  grep -E '^[0-9A-F]+; [CS]; ' "$data" | awk -F'; ' '
    function hex(text,   value, i) {
      value = 0
      for (i = 1; i <= length(text); ++i) value = value * 16 + index("0123456789ABCDEF", substr(text, i, 1)) - 1
      return value
    }
    function flush() { if (n) printf "{0x%s, 0x%s, %d, %d},\n", first, last, offset, step }
    {
      code = hex($1); fold = hex($3); delta = fold - code
      if (n && delta == offset && (code - lastCode == step || (n == 1 && code - lastCode <= 2))) {
        if (n == 1) step = code - lastCode
        last = $1; lastCode = code; ++n; next
      }
      flush(); first = $1; last = $1; lastCode = code; offset = delta; step = 1; n = 1
    }
    END { flush() }'
} >src/platform/CaseFoldTable.inc
