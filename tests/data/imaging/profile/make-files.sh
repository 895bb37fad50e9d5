#!/bin/bash
# Makes the files of this folder:
#   adobe-like.icc  a small ICC v2 display profile written here: Adobe RGB (1998)
#                   primaries adapted to D50, gamma 2.2, a description and a notice
#   photo.jpg, photo.png (RGB), photo.tif (LZW)
#                   a 32 x 16 picture with that profile embedded by ImageMagick 6.9
#                   (`convert PICTURE -profile adobe-like.icc photo.jpg`: the profile is
#                   assigned, the pixels are not converted)
set -euo pipefail
cd "$(dirname "$0")"

python3 - <<'PY'
import struct

def s15(value):
    return struct.pack('>i', round(value * 65536))

def xyz(x, y, z):
    return b'XYZ ' + bytes(4) + s15(x) + s15(y) + s15(z)

def text_description(text):
    ascii_text = text.encode('ascii') + b'\0'
    return (b'desc' + bytes(4) + struct.pack('>I', len(ascii_text)) + ascii_text
            + bytes(4) + bytes(4) + bytes(2) + bytes(1) + bytes(67))

curve = b'curv' + bytes(4) + struct.pack('>IH', 1, 0x0233)  # gamma 563/256 = 2.2
tags = [
    (b'desc', text_description('Adobe RGB like, test profile')),
    (b'cprt', b'text' + bytes(4) + b'No copyright, use freely\0'),
    (b'wtpt', xyz(0.9642, 1.0, 0.8249)),
    (b'rXYZ', xyz(0.6097, 0.3111, 0.0195)),
    (b'gXYZ', xyz(0.2053, 0.6257, 0.0609)),
    (b'bXYZ', xyz(0.1492, 0.0632, 0.7446)),
    (b'rTRC', curve),
]
shared = {b'gTRC': b'rTRC', b'bTRC': b'rTRC'}

count = len(tags) + len(shared)
offset = 128 + 4 + 12 * count
table, data, places = b'', b'', {}
for signature, body in tags:
    body += bytes(-len(body) % 4)
    places[signature] = (offset + len(data), len(body))
    data += body
for signature, source in shared.items():
    places[signature] = places[source]
for signature, (start, length) in places.items():
    table += signature + struct.pack('>II', start, length)

size = offset + len(data)
header = (struct.pack('>I', size) + bytes(4) + bytes([2, 0x10, 0, 0]) + b'mntr' + b'RGB ' + b'XYZ '
          + struct.pack('>6H', 2024, 1, 1, 0, 0, 0) + b'acsp' + bytes(4) + bytes(4) + bytes(4) + bytes(4)
          + bytes(8) + struct.pack('>I', 0) + s15(0.9642) + s15(1.0) + s15(0.8249) + bytes(4) + bytes(16)
          + bytes(28))
assert len(header) == 128
open('adobe-like.icc', 'wb').write(header + struct.pack('>I', count) + table + data)
PY

convert -size 16x16 gradient:'#c02010-#10c0f0' \( -size 16x16 gradient:'#f0e020-#202080' \) +append \
  -strip -profile adobe-like.icc -quality 92 photo.jpg
# The PNG and TIFF files take the profile over from the JPEG file.
convert photo.jpg -define png:exclude-chunks=date,time,tEXt PNG24:photo.png
convert photo.jpg -compress lzw photo.tif
