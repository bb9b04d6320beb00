#!/usr/bin/env python3
"""Draws the program's icon: a small screen on a stand, showing a sunrise.

Writes the two images of icon 128 as palette PNG files:
  splash-update-32.png  32x32, 16 colours (4 bits per pixel)
  splash-update-16.png  16x16, 256 colours (8 bits per pixel)
Palette entry 0 is transparent in both, as an icon's mask leaves the corners.
The same two images make icon 128 of the Windows build, splash-update.ico
(the 32x32 image first, each a palette bitmap with its mask).
And the larger sizes the desktop asks for, the same picture in true colour
with soft edges: splash-update-48.png, -64, -128 and -256.

Run once when the picture changes; the images are kept with the sources:
  scripts/draw-icon.py src/front/dialog/qt/resources
"""
import math
import struct
import sys
import zlib
from pathlib import Path

TRANSPARENT = None

# The picture, in coordinates from 0 to 1 across and down the icon.
BEZEL = (0.03, 0.06, 0.97, 0.78)
SCREEN = (0.10, 0.13, 0.90, 0.70)
HORIZON = 0.55
SUN_CENTRE = (0.50, HORIZON)
SUN_RADIUS = 0.17
NECK = (0.42, 0.78, 0.58, 0.88)
FOOT = (0.22, 0.88, 0.78, 0.96)

BEZEL_DARK = (32, 32, 40)
BEZEL_EDGE = (128, 128, 136)
STAND = (96, 96, 104)
SKY_TOP = (24, 40, 128)
SKY_LOW = (255, 136, 48)
SUN = (255, 232, 64)
SUN_GLOW = (255, 184, 40)
GROUND_NEAR = (16, 72, 24)
GROUND_FAR = (40, 120, 40)


def inside(box, x, y):
    left, top, right, bottom = box
    return left <= x < right and top <= y < bottom


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def colour_at(x, y):
    """The picture's colour at a point, or TRANSPARENT outside it."""
    if inside(SCREEN, x, y):
        distance = math.hypot(x - SUN_CENTRE[0], (y - SUN_CENTRE[1]) * 1.1)
        if y < HORIZON:
            if distance < SUN_RADIUS:
                return SUN
            if distance < SUN_RADIUS * 1.35:
                return SUN_GLOW
            t = (y - SCREEN[1]) / (HORIZON - SCREEN[1])
            return mix(SKY_TOP, SKY_LOW, t * t)
        t = (y - HORIZON) / (SCREEN[3] - HORIZON)
        return mix(GROUND_FAR, GROUND_NEAR, t)
    if inside(BEZEL, x, y):
        left, top, right, bottom = BEZEL
        edge = min(x - left, right - x, y - top, bottom - y)
        return BEZEL_EDGE if edge < 0.025 else BEZEL_DARK
    if inside(NECK, x, y) or inside(FOOT, x, y):
        return STAND
    return TRANSPARENT


# Sixteen colours for the 32x32 image: the picture's own and the sky's shades.
PALETTE_16 = [
    (0, 0, 0), BEZEL_DARK, BEZEL_EDGE, STAND, SKY_TOP, (64, 56, 136), (136, 72, 112),
    (208, 96, 72), SKY_LOW, SUN_GLOW, SUN, GROUND_FAR, GROUND_NEAR, (28, 96, 32),
    (100, 64, 124), (172, 84, 96),
]


def nearest(palette, colour):
    return min(range(1, len(palette)),
               key=lambda i: sum((palette[i][c] - colour[c]) ** 2 for c in range(3)))


def draw_16_colours(size):
    rows = []
    for row in range(size):
        line = []
        for column in range(size):
            colour = colour_at((column + 0.5) / size, (row + 0.5) / size)
            line.append(0 if colour is TRANSPARENT else nearest(PALETTE_16, colour))
        rows.append(line)
    return PALETTE_16, rows


def colours_inside(size, row, column, samples):
    """The colours of the samples x samples points of one pixel that the picture covers."""
    seen = []
    for sy in range(samples):
        for sx in range(samples):
            colour = colour_at((column + (sx + 0.5) / samples) / size,
                               (row + (sy + 0.5) / samples) / size)
            if colour is not TRANSPARENT:
                seen.append(colour)
    return seen


def draw_256_colours(size, samples=4):
    """Each pixel the average of samples x samples points; at most 255 colours."""
    palette = [(0, 0, 0)]
    index = {}
    rows = []
    for row in range(size):
        line = []
        for column in range(size):
            seen = colours_inside(size, row, column, samples)
            if len(seen) * 2 < samples * samples:
                line.append(0)
                continue
            average = tuple(round(sum(c[i] for c in seen) / len(seen)) for i in range(3))
            if average not in index:
                index[average] = len(palette)
                palette.append(average)
            line.append(index[average])
        rows.append(line)
    if len(palette) > 256:
        raise SystemExit("the 16x16 image needs more than 256 colours")
    palette += [(0, 0, 0)] * (256 - len(palette))
    return palette, rows


def draw_true_colour(size, samples=4):
    """Each pixel the average of samples x samples points, its alpha the share inside."""
    rows = []
    for row in range(size):
        line = []
        for column in range(size):
            seen = colours_inside(size, row, column, samples)
            if not seen:
                line.append((0, 0, 0, 0))
                continue
            average = tuple(round(sum(c[i] for c in seen) / len(seen)) for i in range(3))
            line.append(average + (round(255 * len(seen) / (samples * samples)),))
        rows.append(line)
    return rows


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, palette, rows, bits):
    size = len(rows)
    raw = bytearray()
    for line in rows:
        raw.append(0)  # no filter
        if bits == 8:
            raw.extend(line)
        else:
            for i in range(0, len(line), 2):
                raw.append((line[i] << 4) | line[i + 1])
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, bits, 3, 0, 0, 0))
    png += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    png += chunk(b"tRNS", b"\x00")  # entry 0 only; the rest are opaque
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    Path(path).write_bytes(png)


def write_rgba_png(path, rows):
    size = len(rows)
    raw = bytearray()
    for line in rows:
        raw.append(0)  # no filter
        for pixel in line:
            raw.extend(pixel)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    Path(path).write_bytes(png)


def ico_image(palette, rows, bits):
    """One image of an .ico file: its header, palette, colour rows and mask, bottom row first."""
    size = len(rows)
    colour_stride = (size * bits + 31) // 32 * 4
    mask_stride = (size + 31) // 32 * 4
    colours = bytearray()
    mask = bytearray()
    for line in reversed(rows):
        packed = bytearray()
        for i in range(0, size, 8 // bits):
            byte = 0
            for index in line[i:i + 8 // bits]:
                byte = (byte << bits) | index
            packed.append(byte)
        colours += packed.ljust(colour_stride, b"\0")
        bits_of_mask = bytearray()
        for i in range(0, size, 8):
            byte = 0
            for index in line[i:i + 8]:
                byte = (byte << 1) | (1 if index == 0 else 0)
            bits_of_mask.append(byte)
        mask += bits_of_mask.ljust(mask_stride, b"\0")
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0,
                         len(colours) + len(mask), 0, 0, 0, 0)
    # Entry 0, under the mask, is black, so that the screen shows through it.
    table = b"\0\0\0\0" + b"".join(bytes((b, g, r, 0)) for r, g, b in palette[1:1 << bits])
    return header + table + bytes(colours) + bytes(mask)


def write_ico(path, images):
    """An icon group of (palette, rows, bits) images, in the order given."""
    data = [ico_image(*image) for image in images]
    ico = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (palette, rows, bits), body in zip(images, data):
        size = len(rows)
        ico += struct.pack("<BBBBHHII", size, size, 16 if bits == 4 else 0, 0, 1, bits,
                           len(body), offset)
        offset += len(body)
    Path(path).write_bytes(ico + b"".join(data))


LARGE_SIZES = (48, 64, 128, 256)


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "src/front/dialog/qt/resources")
    out.mkdir(parents=True, exist_ok=True)
    palette_16, rows_32 = draw_16_colours(32)
    write_png(out / "splash-update-32.png", palette_16, rows_32, 4)
    palette_256, rows_16 = draw_256_colours(16)
    write_png(out / "splash-update-16.png", palette_256, rows_16, 8)
    write_ico(out / "splash-update.ico", [(palette_16, rows_32, 4), (palette_256, rows_16, 8)])
    for size in LARGE_SIZES:
        write_rgba_png(out / f"splash-update-{size}.png", draw_true_colour(size))


if __name__ == "__main__":
    main()
