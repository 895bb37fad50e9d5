#!/usr/bin/env python3
"""Makes avif-16-bit-frame-sizes.avif: a 1920 x 1080 AVIF whose AV1 sequence header is a
full one (not a reduced still picture header) with 16-bit frame size fields, as some
hardware encoders write them. avifenc writes a full header for the first frame of an
image sequence; this script keeps that frame as the file's one picture, drops the
sequence's track and widens the header's frame_width_bits and frame_height_bits to 16,
writing max_frame_width and max_frame_height in those widths. The frame header does not
override the frame size, so nothing else changes.

    tests/data/imaging/make-avif-16-bit-frame-sizes.py OUTPUT   (needs avifenc, libavif 0.11)
"""
import os
import struct
import subprocess
import sys
import tempfile


class Bits:
    def __init__(self, data):
        self.bits = ''.join(f'{byte:08b}' for byte in data)
        self.at = 0

    def take(self, count):
        value = int(self.bits[self.at:self.at + count] or '0', 2)
        self.at += count
        return value


def widened_sequence_header(payload):
    """The sequence header payload with 16-bit frame size fields."""
    bits = Bits(payload)
    bits.take(3)  # seq_profile
    bits.take(1)  # still_picture
    assert bits.take(1) == 0, 'expected a full sequence header'
    timing = bits.take(1)
    assert timing == 0, 'timing info is not handled'
    initial_display_delay = bits.take(1)
    points = bits.take(5) + 1
    for _ in range(points):
        bits.take(12)
        if bits.take(5) > 7:
            bits.take(1)
        if initial_display_delay and bits.take(1):
            bits.take(4)
    start = bits.at
    width_bits = bits.take(4) + 1
    height_bits = bits.take(4) + 1
    width = bits.take(width_bits) + 1
    height = bits.take(height_bits) + 1
    rest = bits.bits[bits.at:].rstrip('0')  # the trailing one bit ends the header
    assert rest.endswith('1')
    fields = f'{15:04b}{15:04b}{width - 1:016b}{height - 1:016b}'
    out = bits.bits[:start] + fields + rest
    out += '0' * (-len(out) % 8)
    return bytes(int(out[i:i + 8], 2) for i in range(0, len(out), 8)), (width, height)


def leb128(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        out.append(byte | (0x80 if value else 0))
        if not value:
            return bytes(out)


def widened_units(data):
    """The units of an item or av1C with every sequence header widened."""
    out = bytearray()
    at = 0
    while at < len(data):
        header = data[at]
        at += 1
        assert header & 2 and not header & 4, 'units with size fields and no extension expected'
        length = shift = 0
        while True:
            byte = data[at]
            at += 1
            length |= (byte & 0x7F) << shift
            shift += 7
            if not byte & 0x80:
                break
        payload = data[at:at + length]
        at += length
        if (header >> 3) & 15 == 1:
            payload, size = widened_sequence_header(payload)
            assert size == (1920, 1080)
        out += bytes([header]) + leb128(len(payload)) + payload
    return bytes(out)


def boxes(data):
    at = 0
    while at < len(data):
        size, kind = struct.unpack('>I4s', data[at:at + 8])
        yield kind, data[at + 8:at + size]
        at += size


def box(kind, body):
    return struct.pack('>I4s', len(body) + 8, kind) + body


def main():
    width, height = 1920, 1080
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, 'frames.y4m')
        with open(source, 'wb') as y4m:
            y4m.write(b'YUV4MPEG2 W%d H%d F25:1 Ip A1:1 C420jpeg\n' % (width, height))
            for frame in range(2):
                y4m.write(b'FRAME\n')
                y4m.write(bytes((x + frame) % 200 for x in range(width)) * height)
                y4m.write(bytes([128]) * (width * height // 2))
        encoded = os.path.join(folder, 'sequence.avif')
        subprocess.run(['avifenc', '-s', '10', source, encoded], check=True, stdout=subprocess.DEVNULL)
        with open(encoded, 'rb') as file:
            data = file.read()
    top = dict(boxes(data))
    meta = top[b'meta']
    # The item location box of avifenc: version 0, 4-byte offsets and lengths, one item of one extent.
    children = list(boxes(meta[4:]))
    iloc = dict(children)[b'iloc']
    assert iloc[:6] == b'\0\0\0\0\x44\0' and struct.unpack('>H', iloc[6:8])[0] == 1
    offset, length = struct.unpack('>II', iloc[14:22])
    item = widened_units(data[offset:offset + length])

    def rebuilt_meta(item_offset):
        out = bytearray(meta[:4])
        for kind, body in children:
            if kind == b'iloc':
                body = body[:14] + struct.pack('>II', item_offset, len(item)) + body[22:]
            if kind == b'iprp':
                properties = bytearray()
                for child_kind, child in boxes(body):
                    if child_kind == b'ipco':
                        listed = bytearray()
                        for property_kind, property_body in boxes(child):
                            if property_kind == b'av1C' and len(property_body) > 4:
                                property_body = property_body[:4] + widened_units(property_body[4:])
                            listed += box(property_kind, property_body)
                        child = bytes(listed)
                    properties += box(child_kind, child)
                body = bytes(properties)
            out += box(kind, body)
        return box(b'meta', bytes(out))

    ftyp = box(b'ftyp', b'avif' + b'\0\0\0\0' + b'avifmif1miafMA1A')
    first = rebuilt_meta(0)
    item_offset = len(ftyp) + len(first) + 8
    with open(sys.argv[1], 'wb') as out:
        out.write(ftyp + rebuilt_meta(item_offset) + box(b'mdat', item))


main()
