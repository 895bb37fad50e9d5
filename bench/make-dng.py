#!/usr/bin/env python3
"""Writes a camera-like DNG from a JPEG photo: a Bayer (RGGB) mosaic of 16-bit samples made
from the photo's pixels, the photo itself as the full-size JPEG preview in IFD0, and an
Exif directory with make, model, date and exposure.

    make-dng.py PHOTO.jpg OUT.dng      (ImageMagick's convert gives the pixels)

The samples are the photo's 8-bit values times 257, a colour matrix of identity: a raw
developer gives back the photo's colours brighter (it takes the samples for linear light),
which is enough for timing and for checking which way a raw went.
"""
import struct
import subprocess
import sys


def main(photo, out):
    size = subprocess.run(["identify", "-format", "%w %h", photo], capture_output=True, text=True, check=True)
    width, height = (int(v) for v in size.stdout.split())
    width, height = width & ~1, height & ~1
    rgb = subprocess.run(["convert", photo, "-crop", f"{width}x{height}+0+0", "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    jpeg = open(photo, "rb").read()
    mosaic = bytearray(width * height * 2)
    samples = bytearray(width)
    for y in range(height):
        row = rgb[y * width * 3:(y + 1) * width * 3]
        # RGGB: red and green on even rows, green and blue on odd ones.
        samples[0::2] = row[0::6] if y % 2 == 0 else row[1::6]
        samples[1::2] = row[4::6] if y % 2 == 0 else row[5::6]
        # A value v times 257 is the two bytes v, v.
        line = mosaic[y * width * 2:(y + 1) * width * 2]
        line[0::2] = samples
        line[1::2] = samples
        mosaic[y * width * 2:(y + 1) * width * 2] = line

    types = {"B": (1, 1), "A": (2, 1), "H": (3, 2), "L": (4, 4), "R": (5, 8), "r": (10, 8)}
    out_bytes = bytearray(b"II*\0\0\0\0\0")

    def place(data):
        if len(out_bytes) % 2:
            out_bytes.append(0)
        at = len(out_bytes)
        out_bytes.extend(data)
        return at

    def encode(kind, values):
        if kind == "A":
            return values.encode() + b"\0", len(values) + 1
        if kind in "Rr":
            fmt = "<" + ("II" if kind == "R" else "ii") * len(values)
            return struct.pack(fmt, *[p for v in values for p in v]), len(values)
        fmt = "<" + {"B": "B", "H": "H", "L": "I"}[kind] * len(values)
        return struct.pack(fmt, *values), len(values)

    def write_ifd(tags):
        body = []
        for tag, (kind, values) in sorted(tags.items()):
            data, count = encode(kind, values)
            body.append((tag, kind, count, data))
        pending = []
        for i, (tag, kind, count, data) in enumerate(body):
            if len(data) > 4:
                pending.append((i, place(data)))
        at = place(b"")
        ifd = bytearray(struct.pack("<H", len(body)))
        offsets = dict(pending)
        for i, (tag, kind, count, data) in enumerate(body):
            value = struct.pack("<I", offsets[i]) if i in offsets else data.ljust(4, b"\0")
            ifd += struct.pack("<HHI", tag, types[kind][0], count) + value
        ifd += b"\0\0\0\0"
        place(ifd)
        return at

    # The directories first, as cameras write them, then the mosaic and the preview: laid
    # out once to learn where the data starts, then again with the data's offsets.
    def directories(raw_at, preview_at):
        del out_bytes[8:]
        exif = write_ifd({33434: ("R", [(1, 125)]), 33437: ("R", [(28, 10)]), 34855: ("H", [200]),
                          36867: ("A", "2026:06:21 10:30:00"), 42036: ("A", "Quenvar test lens 35mm")})
        sub = write_ifd({254: ("L", [0]), 256: ("L", [width]), 257: ("L", [height]), 258: ("H", [16]),
                         259: ("H", [1]), 262: ("H", [32803]), 273: ("L", [raw_at]), 277: ("H", [1]),
                         278: ("L", [height]), 279: ("L", [len(mosaic)]), 33421: ("H", [2, 2]),
                         33422: ("B", [0, 1, 1, 2]), 50717: ("L", [65535])})
        ifd0 = write_ifd({254: ("L", [1]), 256: ("L", [width]), 257: ("L", [height]), 258: ("H", [8, 8, 8]),
                          259: ("H", [7]), 262: ("H", [6]), 271: ("A", "Quenvar"), 272: ("A", "Test Camera"),
                          273: ("L", [preview_at]), 274: ("H", [1]), 277: ("H", [3]), 278: ("L", [height]),
                          279: ("L", [len(jpeg)]), 306: ("A", "2026:06:21 10:30:00"), 330: ("L", [sub]),
                          34665: ("L", [exif]), 50706: ("B", [1, 4, 0, 0]), 50708: ("A", "Quenvar Test Camera"),
                          50721: ("r", [(10000, 10000), (0, 10000), (0, 10000), (0, 10000), (10000, 10000),
                                        (0, 10000), (0, 10000), (0, 10000), (10000, 10000)]),
                          50728: ("R", [(1, 1), (1, 1), (1, 1)]), 50778: ("H", [21])})
        struct.pack_into("<I", out_bytes, 4, ifd0)
        return len(out_bytes) + len(out_bytes) % 2

    data_at = directories(0, 0)
    directories(data_at, data_at + len(mosaic))
    place(mosaic)
    place(jpeg)
    open(out, "wb").write(out_bytes)


if __name__ == "__main__":
    main(*sys.argv[1:3])
