#!/usr/bin/python3
# Writes the small pictures of this folder byte by byte, in layouts most writers never
# produce but other readers open: grey-with-alpha TGA, GIF with wide LZW codes, TIFF of
# odd depths, CMYK, floating point, separate planes and tiles, a 16-bit PNG with a
# transparent colour, and a file that only looks like a WBMP. make-files.sh then has
# ImageMagick and Pillow write the pixels they read from each as *.expected.png.
import struct
import zlib

W, H = 5, 3  # small, odd sizes: rows of every format end in padding


def grey_alpha(x, y):
    return (x * 50 + y * 20) % 256, (255, 0, 128, 64, 255)[(x + y) % 5]


# --- TGA: type 3 (raw) and 11 (run-length), 16 bits, 8 attribute bits of alpha ---------

def tga(name, image_type, descriptor):
    rows = range(H) if descriptor & 0x20 else reversed(range(H))  # top or bottom first
    columns = list(reversed(range(W))) if descriptor & 0x10 else list(range(W))
    pixels = [bytes(grey_alpha(x, y)) for y in rows for x in columns]
    if image_type == 11:
        data = b''
        for i in range(0, len(pixels), 2):  # one literal packet and one run each time
            data += bytes([0]) + pixels[i]
            if i + 1 < len(pixels):
                data += bytes([0x80]) + pixels[i + 1]
    else:
        data = b''.join(pixels)
    header = struct.pack('<BBBHHBHHHHBB', 0, 0, image_type, 0, 0, 0, 0, 0, W, H, 16, descriptor)
    open(name, 'wb').write(header + data)


tga('grey-alpha.tga', 3, 0x08)
tga('grey-alpha-top.tga', 3, 0x28)
tga('grey-alpha-rle.tga', 11, 0x08)
tga('grey-alpha-right.tga', 3, 0x18)


# --- GIF: LZW minimum code sizes above 8 -------------------------------------------------

def lzw(indices, code_size):
    clear, end = 1 << code_size, (1 << code_size) + 1
    bits, width, buffer = 0, code_size + 1, 0
    out = bytearray()

    def put(code):
        nonlocal bits, buffer
        buffer |= code << bits
        bits += width
        while bits >= 8:
            out.append(buffer & 0xFF)
            buffer >>= 8
            bits -= 8

    table, next_code = {}, end + 1
    put(clear)
    current = (indices[0],)
    for index in indices[1:]:
        if current + (index,) in table:
            current += (index,)
            continue
        put(table[current] if len(current) > 1 else current[0])
        table[current + (index,)] = next_code
        next_code += 1
        if next_code > (1 << width) and width < 12:
            width += 1
        current = (index,)
    put(table[current] if len(current) > 1 else current[0])
    put(end)
    if bits:
        out.append(buffer & 0xFF)
    return bytes(out)


def gif(name, code_size):
    width, height = 23, 9
    palette = bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])
    indices = [(x // 3 + y) % 4 for y in range(height) for x in range(width)]
    data = lzw(indices, code_size)
    blocks = b''.join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255)) + b'\0'
    screen = struct.pack('<6sHHBBB', b'GIF89a', width, height, 0x81, 0, 0)
    image = b',' + struct.pack('<HHHHB', 0, 0, width, height, 0) + bytes([code_size]) + blocks
    open(name, 'wb').write(screen + palette + image + b';')


for size in (9, 10, 11):
    gif('code-size-%d.gif' % size, size)


# --- TIFF: uncompressed, little-endian, one page -----------------------------------------

def pack_bits(values, bits):
    # Samples from the most significant bit, each row padded to a whole byte.
    out, buffer, count = bytearray(), 0, 0
    for value in values:
        buffer, count = (buffer << bits) | value, count + bits
        while count >= 8:
            out.append((buffer >> (count - 8)) & 0xFF)
            count -= 8
    if count:
        out.append((buffer << (8 - count)) & 0xFF)
    return bytes(out)


def encode_rows(rows, bits, floating):
    # rows: lists of samples, each row of one block as the file stores it
    if floating:
        return b''.join(struct.pack('<%df' % len(row), *row) for row in rows)
    if bits == 16:
        return b''.join(struct.pack('<%dH' % len(row), *row) for row in rows)
    return b''.join(pack_bits(row, bits) for row in rows)


def tiff(name, width, height, samples, bits, photometric, pixel, planar=1, tile=None, floating=False,
         extra=None, inkset=False):
    channels = len(pixel(0, 0))
    planes = [list(range(channels))] if planar == 1 else [[c] for c in range(channels)]
    blocks = []  # (rows of samples) per strip or tile, plane by plane
    for plane in planes:
        if tile is None:
            blocks.append([[pixel(x, y)[c] for x in range(width) for c in plane] for y in range(height)])
            continue
        for top in range(0, height, tile):
            for left in range(0, width, tile):
                blocks.append([[pixel(x, y)[c] if x < width and y < height else 0
                                for x in range(left, left + tile) for c in plane]
                               for y in range(top, top + tile)])
    data = [encode_rows(block, bits, floating) for block in blocks]
    offsets, position = [], 8
    for block in data:
        offsets.append(position)
        position += len(block)
    entries = [(256, 4, [width]), (257, 4, [height]), (258, 3, [bits] * samples), (259, 3, [1]),
               (262, 3, [photometric]), (277, 3, [samples]), (284, 3, [planar])]
    if tile is None:
        entries += [(273, 4, offsets), (278, 4, [height]), (279, 4, [len(b) for b in data])]
    else:
        entries += [(322, 4, [tile]), (323, 4, [tile]), (324, 4, offsets), (325, 4, [len(b) for b in data])]
    if inkset:
        entries.append((332, 3, [1]))
    if extra is not None:
        entries.append((338, 3, [extra]))
    if floating:
        entries.append((339, 3, [3] * samples))
    entries.sort()
    ifd_offset = position
    outside = ifd_offset + 2 + 12 * len(entries) + 4  # values longer than four bytes go here
    ifd, values = struct.pack('<H', len(entries)), b''
    for tag, kind, items in entries:
        packed = struct.pack('<%d%s' % (len(items), 'H' if kind == 3 else 'I'), *items)
        if len(packed) <= 4:
            ifd += struct.pack('<HHI', tag, kind, len(items)) + packed.ljust(4, b'\0')
        else:
            ifd += struct.pack('<HHII', tag, kind, len(items), outside + len(values))
            values += packed
    ifd += b'\0\0\0\0'
    open(name, 'wb').write(b'II*\0' + struct.pack('<I', ifd_offset) + b''.join(data) + ifd + values)


def ramp(x, y, maximum, channel=0):
    return ((x * 7 + y * 11 + channel * 5) * maximum // 40) % (maximum + 1)


def inks(x, y):
    return [(x * 40 + y * 30) % 256, (x * 15 + 90) % 256, (y * 70 + 20) % 256, (x * y * 9) % 200]


tiff('grey-12.tif', 13, 7, 1, 12, 1, lambda x, y: [ramp(x, y, 4095)])
tiff('grey-6.tif', 13, 7, 1, 6, 1, lambda x, y: [ramp(x, y, 63)])
tiff('cmyk-8.tif', 13, 7, 4, 8, 5, inks, inkset=True)
tiff('cmyk-16.tif', 13, 7, 4, 16, 5, lambda x, y: [v * 257 for v in inks(x, y)], inkset=True)
tiff('rgb-10-planes.tif', 13, 7, 3, 10, 2, lambda x, y: [ramp(x, y, 1023, c) for c in range(3)], planar=2)
tiff('rgba-12-tiles.tif', 37, 21, 4, 12, 2,
     lambda x, y: [ramp(x, y, 4095, c) for c in range(3)] + [4095 if (x + y) % 3 else 1024], tile=16, extra=2)
tiff('grey-float.tif', 13, 7, 1, 32, 1, lambda x, y: [(x * 13 + y * 5) % 29 / 28.0], floating=True)


# --- PNG: 16-bit RGB with a transparent colour and no background chunk -------------------

def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)


transparent = (0x1111, 0x2222, 0x3333)
rows = [[transparent, (0xFFFF, 0, 0), (0, 0xFFFF, 0), (0x8080, 0x4040, 0x2020)],
        [(0, 0, 0xFFFF), (0xFFFF, 0xFFFF, 0xFFFF), (0x1111, 0x2222, 0x3434), transparent]]
raw = b''.join(b'\0' + b''.join(struct.pack('>HHH', *p) for p in row) for row in rows)
open('transparent-colour-16.png', 'wb').write(
    b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 4, 2, 16, 2, 0, 0, 0)) +
    chunk(b'tRNS', struct.pack('>HHH', *transparent)) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


# --- Not a picture: the start of a damaged HEIF file that passes a loose WBMP test --------

open('wbmp-look-alike.bin', 'wb').write(bytes([0, 0, 2, 8, 0, 0, 0, 0x18, 0x66, 0x74, 0x79, 0x70, 0x68, 0x65]))
