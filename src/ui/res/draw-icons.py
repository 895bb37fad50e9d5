#!/usr/bin/env python3
"""Draws the program's icons into .ico files (32-bit colour with alpha, plus the
AND mask older readers want). Run from this folder; the results are committed so the
build needs no Python:

    ./draw-icons.py   ->  quenvar.ico, panel-open.ico, panel-folded.ico

Each file holds the picture drawn at every size a common display scale asks for (100% to
300%), so the program picks the size it needs instead of stretching a smaller one.
"""
import math
import struct

SUPERSAMPLE = 4


def render(size, shapes):
    """shapes: list of (inside(x, y) -> bool in a 0..1 square, (r, g, b, a)), painted in order."""
    pixels = []
    for row in range(size):
        line = []
        for col in range(size):
            r = g = b = a = 0.0
            samples = []
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = (col + (sx + 0.5) / SUPERSAMPLE) / size
                    y = (row + (sy + 0.5) / SUPERSAMPLE) / size
                    samples.append((x, y))
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for x, y in samples:
                sr = sg = sb = sa = 0.0
                for inside, colour in shapes:
                    if not inside(x, y):
                        continue
                    cr, cg, cb, ca = colour(x, y) if callable(colour) else colour
                    ca /= 255.0
                    sr = cr * ca + sr * (1 - ca)
                    sg = cg * ca + sg * (1 - ca)
                    sb = cb * ca + sb * (1 - ca)
                    sa = ca + sa * (1 - ca)
                acc[0] += sr
                acc[1] += sg
                acc[2] += sb
                acc[3] += sa
            n = len(samples)
            a = acc[3] / n
            if a > 0:
                r, g, b = (acc[0] / n) / a, (acc[1] / n) / a, (acc[2] / n) / a
            line.append(tuple(int(round(v)) for v in (r, g, b, a * 255)))
        pixels.append(line)
    return pixels


def ico_image(pixels):
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    for line in reversed(pixels):  # bottom-up rows
        for r, g, b, a in line:
            colour += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for line in reversed(pixels):
        row = bytearray(mask_stride)
        for col, (_, _, _, a) in enumerate(line):
            if a == 0:
                row[col // 8] |= 0x80 >> (col % 8)
        mask += row
    return header + colour + mask


def write_ico(path, images):
    blobs = [ico_image(p) for p in images]
    out = bytearray(struct.pack("<HHH", 0, 1, len(blobs)))
    offset = 6 + 16 * len(blobs)
    for pixels, blob in zip(images, blobs):
        size = len(pixels)
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    for blob in blobs:
        out += blob
    with open(path, "wb") as f:
        f.write(out)


def rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    return inside


def circle(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def near_segment(ax, ay, bx, by, half_width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= half_width ** 2
    return inside


def any_of(*tests):
    return lambda x, y: any(t(x, y) for t in tests)


def program_icon(size):
    """Two picture cards, the front one with a landscape: many pictures at once."""
    thin = 1.0 / size
    back = rounded_rect(0.30, 0.06, 0.96, 0.62, 0.06)
    back_inner = rounded_rect(0.30 + 1.5 * thin, 0.06 + 1.5 * thin, 0.96 - 1.5 * thin, 0.62 - 1.5 * thin, 0.04)
    card = rounded_rect(0.04, 0.30, 0.74, 0.94, 0.06)
    photo = (0.04 + 2.2 * thin, 0.30 + 2.2 * thin, 0.74 - 2.2 * thin, 0.94 - 2.2 * thin)
    frame = lambda x, y: photo[0] <= x <= photo[2] and photo[1] <= y <= photo[3]

    def sky(x, y):
        t = (y - photo[1]) / (photo[3] - photo[1])
        return (int(90 + 90 * t), int(150 + 70 * t), 235, 255)

    hill = lambda x, y: frame(x, y) and y > photo[3] - 0.16 - 0.10 * math.sin((x - photo[0]) * 5.0)
    hill_back = lambda x, y: frame(x, y) and y > photo[3] - 0.26 + 0.08 * math.cos((x - photo[0]) * 6.5)
    sun = circle(photo[0] + 0.16, photo[1] + 0.15, 0.075)
    return render(size, [
        (back, (83, 85, 108, 255)),
        (back_inner, (214, 215, 224, 255)),
        (card, (83, 85, 108, 255)),
        (rounded_rect(0.04 + thin, 0.30 + thin, 0.74 - thin, 0.94 - thin, 0.05), (255, 255, 255, 255)),
        (frame, sky),
        (sun, (255, 214, 60, 255)),
        (hill_back, (70, 150, 80, 255)),
        (hill, (40, 115, 60, 255)),
    ])


def panel_button(size, up):
    """A round white button with a double chevron pointing up (open) or down (folded)."""
    c = 0.5
    outline = circle(c, c, 0.47)
    face = circle(c, c, 0.47 - 1.1 / size)

    def face_colour(x, y):
        t = max(0.0, min(1.0, y))
        shade = int(255 - 28 * t)
        return (shade, shade, min(255, shade + 6), 255)

    half = 0.075
    chevrons = []
    for offset in (-0.11, 0.11):
        tip = c + offset - 0.09 if up else c + offset + 0.09
        base = c + offset + 0.09 if up else c + offset - 0.09
        chevrons.append(near_segment(c - 0.2, base, c, tip, half))
        chevrons.append(near_segment(c, tip, c + 0.2, base, half))
    return render(size, [
        (outline, (130, 136, 160, 255)),
        (face, face_colour),
        (any_of(*chevrons), (60, 66, 110, 255)),
    ])


# 16 and 32 pixels at 100%, and what 125%, 150%, 175%, 200% and 300% make of them.
PROGRAM_SIZES = (16, 20, 24, 28, 32, 40, 48, 64)
PANEL_BUTTON_SIZES = (16, 20, 24, 28, 32, 40, 48)

if __name__ == "__main__":
    write_ico("quenvar.ico", [program_icon(s) for s in PROGRAM_SIZES])
    write_ico("panel-open.ico", [panel_button(s, True) for s in PANEL_BUTTON_SIZES])
    write_ico("panel-folded.ico", [panel_button(s, False) for s in PANEL_BUTTON_SIZES])
