#!/usr/bin/env bash
# Makes the WebP, HEIC and AVIF test files of this folder with the reference encoders
# (cwebp, img2webp, heif-enc, avifenc), and for each the pixels ImageMagick reads from it
# as a PNG ("<file>.expected.png", alpha kept only where the file has it). For AVIF the
# pixels come from avifdec, the reference decoder: ImageMagick 6.9.11 reads this file up
# to 84 levels away from both avifdec and libheif's heif-convert. Run from
# anywhere; it writes next to itself. The sources are small drawings made by ImageMagick;
# display-p3.icc is libvips' built-in Display P3 profile.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 48 x 32 drawing with smooth ramps and hard edges, with and without transparency.
convert -size 48x32 gradient:'#2060c0'-'#f0d020' -fill '#d02020' -draw 'circle 16,16 16,6' \
  -fill '#20a040' -draw 'rectangle 30,4 44,28' -depth 8 PNG24:"$work/drawing.png"
convert -size 48x32 gradient:white-black "$work/fade.png"
convert "$work/drawing.png" "$work/fade.png" -alpha off -compose CopyOpacity -composite \
  -depth 8 PNG32:"$work/drawing-alpha.png"
convert "$work/drawing.png" -negate -depth 8 PNG24:"$work/drawing-negative.png"
vips icc_transform "$work/drawing.png" "$work/drawing-p3.png" p3
convert "$work/drawing-p3.png" display-p3.icc

cwebp -quiet -q 80 -metadata icc "$work/drawing-p3.png" -o photo-lossy.webp
cwebp -quiet -lossless -exact "$work/drawing-alpha.png" -o drawing-lossless.webp
img2webp -lossless "$work/drawing.png" "$work/drawing-negative.png" -o animation.webp >/dev/null 2>&1
# Orientation 6 in an EXIF chunk that holds a bare big-endian TIFF structure, as WebP
# keeps EXIF. ImageMagick 6.9 ignores WebP's orientation, so the expected pixels are its
# -rotate 90, which is what -auto-orient does for 6.
cwebp -quiet -lossless "$work/drawing.png" -o "$work/drawing.webp"
printf 'MM\x00\x2a\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00\x00\x00\x00\x00' \
  >"$work/exif-6.bin"
webpmux -set exif "$work/exif-6.bin" "$work/drawing.webp" -o turned-6.webp >/dev/null 2>&1
convert "$work/drawing.png" -rotate 90 -strip -depth 8 PNG24:turned-6.webp.expected.png
heif-enc -q 60 "$work/drawing-p3.png" -o photo.heic >/dev/null
avifenc -s 8 --min 20 --max 30 "$work/drawing-p3.png" photo.avif >/dev/null
# The same pictures with their colours stated by code numbers (an nclx box) instead of a
# profile: Display P3 primaries, and sRGB's.
avifenc -s 8 --min 20 --max 30 --cicp 12/13/6 --ignore-icc "$work/drawing-p3.png" photo-nclx-p3.avif >/dev/null
avifenc -s 8 --min 20 --max 30 --cicp 1/13/6 --ignore-icc "$work/drawing.png" photo-nclx-srgb.avif >/dev/null

for file in photo-lossy.webp photo.heic; do
  convert "$file" -strip -depth 8 PNG24:"$file.expected.png"
done
avifdec photo.avif "$work/photo.avif.png" >/dev/null
convert "$work/photo.avif.png" -strip -depth 8 PNG24:photo.avif.expected.png
convert drawing-lossless.webp -strip -depth 8 PNG32:drawing-lossless.webp.expected.png
convert 'animation.webp[0]' -strip -depth 8 PNG24:animation.webp.expected.png
