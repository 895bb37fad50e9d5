#!/bin/sh
# Remakes the pictures of this folder (make-files.py) and the pixels independent readers
# see in them: Pillow for TGA and GIF (ImageMagick 6 misreads grey-with-alpha TGA),
# ImageMagick for TIFF and PNG (the PNG's transparent colour becoming alpha).
set -eu
cd "$(dirname "$0")"
/usr/bin/python3 make-files.py
for f in *.tga *.gif; do
  /usr/bin/python3 -c "import sys; from PIL import Image; Image.open(sys.argv[1]).convert('RGBA').save(sys.argv[2])" \
    "$f" "$f.expected.png"
done
for f in *.tif; do
  convert "$f" -depth 8 "PNG32:$f.expected.png"
done
convert transparent-colour-16.png -depth 8 PNG32:transparent-colour-16.png.expected.png
