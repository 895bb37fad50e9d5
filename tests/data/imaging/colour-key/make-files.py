#!/usr/bin/python3
# Writes, byte by byte, small PNG files whose transparency is a transparency chunk in the
# layouts the reference suite lacks: an 8-bit grey key, 16-bit keys with pixels that differ
# from the key only in their low byte (so a key matched after a cut to 8 bits would catch
# them too), keys next to gamma, sRGB and colour profile chunks, interlaced files with a
# key, a key no pixel has, and a palette with three levels of transparency.
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)


def packed_row(samples, depth):
    """One row of samples (each a tuple of channel values) as the file stores it."""
    if depth == 16:
        return b''.join(struct.pack('>H', v) for s in samples for v in s)
    if depth == 8:
        return bytes(v for s in samples for v in s)
    bits = ''.join(format(v, '0%db' % depth) for s in samples for v in s)
    bits += '0' * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def image_data(pixels, depth, interlaced):
    height, width = len(pixels), len(pixels[0])
    if not interlaced:
        return b''.join(b'\0' + packed_row(row, depth) for row in pixels)
    data = b''
    for left, top, dx, dy in ADAM7:
        columns = range(left, width, dx)
        if not columns:
            continue
        for y in range(top, height, dy):
            data += b'\0' + packed_row([pixels[y][x] for x in columns], depth)
    return data


def write(name, pixels, depth, colour_type, key, extra=(), palette=None, interlaced=False):
    height, width = len(pixels), len(pixels[0])
    body = chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, depth, colour_type, 0, 0, 1 if interlaced else 0))
    for kind, data in extra:
        body += chunk(kind, data)
    if palette is not None:
        body += chunk(b'PLTE', b''.join(bytes(c) for c in palette))
    body += chunk(b'tRNS', key)
    body += chunk(b'IDAT', zlib.compress(image_data(pixels, depth, interlaced), 9)) + chunk(b'IEND', b'')
    with open(os.path.join(HERE, name), 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + body)


def grid(width, height, value):
    return [[value(x, y) for x in range(width)] for y in range(height)]


GAMMA = (b'gAMA', struct.pack('>I', 45455))
SRGB = (b'sRGB', b'\0')
with open(os.path.join(HERE, '..', 'profile', 'adobe-like.icc'), 'rb') as f:
    ICCP = (b'iCCP', b'adobe-like\0\0' + zlib.compress(f.read(), 9))

# 8-bit grey: a ramp in which level 0x40 is transparent.
write('grey-8-gamma.png', grid(9, 5, lambda x, y: ((x * 16 + y * 8) % 256,)), 8, 0, struct.pack('>H', 0x40),
      [GAMMA])

# 16-bit grey: 0x1234 is transparent, 0x12FF and 0x1200 (the same 8-bit level) are not.
GREY16 = [0x1234, 0x12FF, 0x1200, 0xFFFF, 0x0000, 0x1234, 0x8000]
write('grey-16-srgb.png', grid(7, 3, lambda x, y: (GREY16[(x + y) % 7],)), 16, 0, struct.pack('>H', 0x1234), [SRGB])

# 16-bit RGB: (0x1111, 0x2222, 0x3333) is transparent, its neighbours in the low bytes are not.
RGB16 = [(0x1111, 0x2222, 0x3333), (0x1100, 0x2222, 0x3333), (0x1111, 0x22FF, 0x3333), (0x1111, 0x2222, 0x3334),
         (0xFFFF, 0, 0), (0, 0xFFFF, 0x8000)]
write('rgb-16-profile.png', grid(6, 4, lambda x, y: RGB16[(x + 2 * y) % 6]), 16, 2,
      struct.pack('>HHH', 0x1111, 0x2222, 0x3333), [ICCP])
write('rgb-16-gamma-interlaced.png', grid(11, 9, lambda x, y: RGB16[(x * y + x) % 6]), 16, 2,
      struct.pack('>HHH', 0x1111, 0x2222, 0x3333), [GAMMA], interlaced=True)

# 8-bit RGB, interlaced: a diagonal band of pure green is transparent.
write('rgb-8-interlaced.png',
      grid(13, 10, lambda x, y: (0, 255, 0) if (x + y) % 5 == 0 else (x * 19 % 256, y * 25 % 256, (x ^ y) * 16 % 256)),
      8, 2, struct.pack('>HHH', 0, 255, 0), interlaced=True)

# 2-bit grey, interlaced: level 2 is transparent.
write('grey-2-interlaced.png', grid(10, 7, lambda x, y: ((x + 2 * y) % 4,)), 2, 0, struct.pack('>H', 2),
      interlaced=True)

# 8-bit RGB whose key no pixel has: every pixel stays opaque.
write('rgb-8-unused-key.png', grid(5, 3, lambda x, y: (x * 60, y * 100, 7)), 8, 2, struct.pack('>HHH', 1, 2, 3))

# 2-bit palette, three entries with their own transparency and one opaque.
write('palette-2-alpha-levels.png', grid(8, 8, lambda x, y: ((x // 2 + y) % 4,)), 2, 3, bytes([0, 0x55, 0xAA]),
      palette=[(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)])
