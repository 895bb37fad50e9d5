#!/usr/bin/env python3
"""Writes MenuBitmap.bmp, the 16 x 16, 16-colour picture shown beside "Open Quenvar Here...".

The picture is a small photo print (sky, sun, hills) with an arrow into a second print:
one picture becoming another. Run it again after changing the drawing below.
"""
import struct
import sys
from pathlib import Path

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# One hexadecimal palette index per pixel, top row first. 'F' (white) is the menu-friendly
# background; 8 is the frame, E sky, B sun, 2 and A hills, 0 the arrow.
DRAWING = """
FFFFFFFFFFFFFFFF
8888888888FFFFFF
8EEEEEEBB8FFFFFF
8EEEEEEBB8FFFFFF
8EEEEEEEE8FFFFFF
8EEEAEEEE8FFFFFF
8EEAAAEEE8F0FFFF
8EAAAAAE28F00FFF
8AAAAAA2228000FF
8888888888F00FFF
FFFFFFFFFFF0FFFF
FFFFFF8888888888
FFFFFF8777777778
FFFFFF8777777778
FFFFFF8888888888
FFFFFFFFFFFFFFFF
"""


def bitmap_bytes():
    rows = [line for line in DRAWING.split() if line]
    if len(rows) != 16 or any(len(row) != 16 for row in rows):
        sys.exit("the drawing must be 16 rows of 16 pixels")
    pixels = bytearray()
    for row in reversed(rows):  # bitmaps store the bottom row first
        for left, right in zip(row[0::2], row[1::2]):
            pixels.append(int(left, 16) << 4 | int(right, 16))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, 16, 16, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + palette + bytes(pixels)


if __name__ == "__main__":
    target = Path(__file__).with_name("MenuBitmap.bmp")
    target.write_bytes(bitmap_bytes())
    print(f"wrote {target}")
