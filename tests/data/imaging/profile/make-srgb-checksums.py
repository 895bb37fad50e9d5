#!/usr/bin/env python3
"""Makes srgb-checksums.icc: a well-formed ICC header (v2 RGB display profile, no
tags) whose size, rendering intent, zero profile ID, Adler-32 and CRC-32 are those of
the widespread 1998 sRGB profile (3144 bytes, perceptual), which libpng recognises by
exactly these values. The PNG writer must treat it as libpng does.

The CRC is set by four bytes solved over GF(2); the Adler-32 then by patterns in five
5-byte windows that leave the CRC as it is (multiples of the CRC polynomial), chosen by
meeting in the middle over their effects on the two Adler sums."""
import random
import struct
import sys
import zlib

SIZE, INTENT, ADLER, CRC = 3144, 0, 0xF784F3FB, 0x182EA552
MOD = 65521
ZERO_CRC = zlib.crc32(bytes(SIZE))


def header():
    profile = bytearray(SIZE)
    struct.pack_into('>I', profile, 0, SIZE)
    profile[8] = 2
    profile[12:24] = b'mntrRGB XYZ '
    profile[36:40] = b'acsp'
    struct.pack_into('>I', profile, 64, INTENT)
    profile[68:80] = bytes([0, 0, 0xF6, 0xD6, 0, 1, 0, 0, 0, 0, 0xD3, 0x2D])  # D50
    return profile


def crc_of_bit(position, bit):
    """The CRC's change when one bit of a message of SIZE bytes flips."""
    message = bytearray(SIZE)
    message[position] = 1 << bit
    return zlib.crc32(bytes(message)) ^ ZERO_CRC


def reduce(basis, vector, combination):
    while vector:
        top = vector.bit_length() - 1
        if top not in basis:
            return vector, combination
        vector ^= basis[top][0]
        combination ^= basis[top][1]
    return 0, combination


def bit_columns(start, count):
    return [crc_of_bit(start + i // 8, i % 8) for i in range(8 * count)]


def set_crc(profile, position):
    basis = {}
    for i, column in enumerate(bit_columns(position, 4)):
        vector, combination = reduce(basis, column, 1 << i)
        basis[vector.bit_length() - 1] = (vector, combination)
    rest, flips = reduce(basis, zlib.crc32(bytes(profile)) ^ CRC, 0)
    assert rest == 0
    for i in range(32):
        if flips >> i & 1:
            profile[position + i // 8] ^= 1 << (i % 8)


def crc_neutral_patterns(start):
    """The 256 byte patterns of a 5-byte window that leave the CRC unchanged, with their
    effect on the Adler sums (the window's bytes being zero before)."""
    basis, kernel = {}, []
    for i, column in enumerate(bit_columns(start, 5)):
        vector, combination = reduce(basis, column, 1 << i)
        if vector:
            basis[vector.bit_length() - 1] = (vector, combination)
        else:
            kernel.append(combination)
    patterns = []
    for choice in range(1 << len(kernel)):
        bits = 0
        for k, vector in enumerate(kernel):
            if choice >> k & 1:
                bits ^= vector
        values = [bits >> (8 * j) & 0xFF for j in range(5)]
        sum_a = sum(values) % MOD
        sum_b = sum((SIZE - start - j) * v for j, v in enumerate(values)) % MOD
        patterns.append((sum_a, sum_b, values))
    return patterns


def main(path):
    windows = [200, 400, 600, 800, 1000]
    # Random filler before the CRC bytes until the Adler sum A lies a little below its
    # target, where the windows' bytes can make up the rest.
    rng = random.Random(1)
    while True:
        profile = header()
        for i in range(1200, 1200 + rng.randrange(1700)):
            profile[i] = rng.randrange(256)
        set_crc(profile, 3000)
        adler = zlib.adler32(bytes(profile))
        need_a, need_b = ((ADLER & 0xFFFF) - (adler & 0xFFFF)) % MOD, ((ADLER >> 16) - (adler >> 16)) % MOD
        if 2000 <= need_a <= 4000:
            break
    patterns = [crc_neutral_patterns(start) for start in windows]
    first_half = {}
    for x in patterns[0]:
        for y in patterns[1]:
            first_half.setdefault(((x[0] + y[0]) % MOD, (x[1] + y[1]) % MOD), (x, y))
    for x in patterns[2]:
        for y in patterns[3]:
            for z in patterns[4]:
                key = ((need_a - x[0] - y[0] - z[0]) % MOD, (need_b - x[1] - y[1] - z[1]) % MOD)
                if key in first_half:
                    for start, pattern in zip(windows, first_half[key] + (x, y, z)):
                        profile[start:start + 5] = bytes(pattern[2])
                    assert zlib.crc32(bytes(profile)) == CRC and zlib.adler32(bytes(profile)) == ADLER
                    with open(path, 'wb') as out:
                        out.write(profile)
                    return
    sys.exit('no pattern found')


main(sys.argv[1] if len(sys.argv) > 1 else 'srgb-checksums.icc')
