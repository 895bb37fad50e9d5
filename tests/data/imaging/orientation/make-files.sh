#!/bin/bash
# Makes the pictures of this folder with ImageMagick: a 24 x 16 picture of six coloured
# 8 x 8 blocks stored in each EXIF orientation, and each turned upright by ImageMagick's
# -auto-orient as the expected result (a lossless PNG).
#   jpeg-N.jpg     orientation N (2-8) in an APP1 EXIF block written here (big-endian)
#   tiff-N.tif     orientation tag N: 6 contiguous RGB, 8 4-bit palette, 3 planar RGB (LZW)
#   *-upright.png  the same file after `convert FILE -auto-orient`
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 8x8 xc:red xc:lime xc:blue +append \
  \( -size 8x8 xc:yellow xc:magenta xc:'#204080' +append \) -append "$work/blocks.png"
convert "$work/blocks.png" -strip -quality 95 "$work/plain.jpg"

# The APP1 segment: "Exif\0\0", a big-endian TIFF header, one directory holding the
# orientation (tag 274, SHORT, count 1) and no next directory. ImageMagick starts its
# JPEG files with SOI and a 16-byte JFIF APP0 segment (20 bytes); the block goes after.
exif_segment() {
  printf '\xff\xe1\x00\x22Exif\x00\x00MM\x00\x2a\x00\x00\x00\x08'
  printf '\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x0'"$1"'\x00\x00\x00\x00\x00\x00'
}
for n in 2 3 4 5 6 7 8; do
  { head -c 20 "$work/plain.jpg"; exif_segment "$n"; tail -c +21 "$work/plain.jpg"; } > "jpeg-$n.jpg"
done

convert "$work/blocks.png" -type TrueColor -orient RightTop -compress none tiff-6.tif
convert "$work/blocks.png" -orient LeftBottom -compress none tiff-8.tif
convert "$work/blocks.png" -type TrueColor -orient BottomRight -interlace plane -compress lzw tiff-3.tif

for file in jpeg-*.jpg tiff-*.tif; do
  convert "$file" -auto-orient "${file%.*}-upright.png"
done
