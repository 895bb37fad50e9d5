#!/usr/bin/env bash
# Makes phone.jpg and phone.heic: a small photo as a phone keeps it. ImageMagick draws a
# 64 x 48 picture; exiftool gives it orientation 6, camera, lens, date taken, GPS, a
# thumbnail, an Apple-style maker note (a bare block written under tag 0x927c), the Display
# P3 profile of the folder above, XMP (creator, location, GPS) and IPTC (keywords, by-line,
# location). heif-enc makes the HEIC from the JPEG, taking its EXIF, XMP and profile along.
# Run from anywhere; it writes next to itself.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 64x48 gradient:orange-navy -fill '#20a040' -draw 'rectangle 4,4 20,16' -quality 90 "$work/phone.jpg"
convert -size 16x12 xc:red "$work/thumbnail.jpg"
# Maker note: "Apple iOS\0", version 1, "MM", then a directory of one entry (tag 1, SLONG 14).
printf 'Apple iOS\0\0\1MM\0\1\0\1\0\11\0\0\0\1\0\0\0\16\0\0\0\0' >"$work/makernote.bin"
cat >"$work/makernote.config" <<'CONFIG'
%Image::ExifTool::UserDefined = (
    'Image::ExifTool::Exif::Main' => {
        0x927c => { Name => 'RawMakerNote', Writable => 'undef', WriteGroup => 'ExifIFD', Binary => 1 },
    },
);
1;
CONFIG
exiftool -config "$work/makernote.config" -q -overwrite_original \
  -Orientation#=6 -Make=Apple -Model="iPhone 13" -LensModel="iPhone 13 back camera 5.1mm f/1.6" \
  -DateTimeOriginal="2024:05:17 14:03:21" -ExifImageWidth=64 -ExifImageHeight=48 \
  -XResolution=72 -YResolution=72 -ResolutionUnit=inches \
  -GPSLatitude=48.8584 -GPSLatitudeRef=N -GPSLongitude=2.2945 -GPSLongitudeRef=E \
  "-ThumbnailImage<=$work/thumbnail.jpg" "-RawMakerNote<=$work/makernote.bin" \
  "-ICC_Profile<=../display-p3.icc" \
  -XMP-dc:Creator="Ada Example" -XMP-photoshop:City=Paris -XMP-photoshop:Country=France \
  -XMP-iptcCore:Location=Trocadero -XMP-exif:GPSLatitude=48.8584 -XMP-exif:GPSLongitude=2.2945 \
  -IPTC:Keywords=tower -IPTC:Keywords=travel -IPTC:By-line="Ada Example" -IPTC:City=Paris \
  -IPTC:Sub-location=Trocadero -IPTC:Province-State=IDF -IPTC:Country-PrimaryLocationName=France \
  "$work/phone.jpg"
cp "$work/phone.jpg" phone.jpg
heif-enc -q 90 -o phone.heic phone.jpg >/dev/null
