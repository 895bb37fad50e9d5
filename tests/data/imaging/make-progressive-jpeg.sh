#!/bin/sh
# Makes progressive.jpg: a 32 x 24 colour gradient as a progressive JPEG, written by
# ImageMagick (our own writer only makes baseline files).
cd "$(dirname "$0")" && convert -size 32x24 gradient:red-blue -interlace JPEG -quality 90 progressive.jpg
