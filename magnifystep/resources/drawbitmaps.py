#!/usr/bin/env python3
"""Draws the tool's two button pictures and writes them as 16-colour (4 bits per pixel) BMP files.

    python3 drawbitmaps.py [--preview DIR]

bitmap101.bmp is the small picture (16 x 15), bitmap102.bmp the large one (24 x 23): a
magnifying glass in front of a grey column of small buttons, on magenta, which the host treats
as transparent. The library embeds the BMP files as they are; run this only to redraw them.
"""

import math
import struct
import sys
import zlib
from pathlib import Path

# The standard 16-colour palette; magenta (index 13) is the transparent background.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, OLIVE, TEAL, SILVER, GREY, YELLOW, MAGENTA, CYAN, WHITE = 0, 1, 3, 6, 7, 8, 11, 13, 14, 15


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def draw(width, height, column, buttons, lens, handle):
    """column: (left, right) of the grey strip; buttons: list of (top, bottom) rows;
    lens: (cx, cy, inner, outer); handle: (ax, ay, bx, by, core, outline)."""
    px = [[MAGENTA] * width for _ in range(height)]
    left, right = column
    for y in range(height):
        for x in range(left, right + 1):
            px[y][x] = GREY
    for top, bottom in buttons:
        for y in range(top, bottom + 1):
            for x in range(left + 1, right):
                if y == top or x == left + 1:
                    px[y][x] = WHITE
                elif y == bottom or x == right - 1:
                    px[y][x] = BLACK
                else:
                    px[y][x] = SILVER
    ax, ay, bx, by, core, outline = handle
    cx, cy, inner, outer = lens
    for y in range(height):
        for x in range(width):
            fx, fy = x + 0.5, y + 0.5
            h = segment_distance(fx, fy, ax, ay, bx, by)
            if h <= core:
                px[y][x] = MAROON
            elif h <= outline:
                px[y][x] = BLACK
            d = math.hypot(fx - cx, fy - cy)
            if d <= inner:
                # Glass, with a glint towards the upper left.
                glint = math.hypot(fx - (cx - inner * 0.45), fy - (cy - inner * 0.45))
                px[y][x] = WHITE if glint <= inner * 0.3 else CYAN
            elif d <= outer:
                px[y][x] = BLACK
    return px


def bmp_bytes(px):
    height, width = len(px), len(px[0])
    row_bytes = ((width * 4 + 31) // 32) * 4
    rows = bytearray()
    for y in reversed(range(height)):  # bottom-up
        row = bytearray(row_bytes)
        for x in range(width):
            shift = 4 if x % 2 == 0 else 0
            row[x // 2] |= px[y][x] << shift
        rows += row
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(rows), 2835, 2835, 16, 0)
    return header + info + palette + bytes(rows)


def preview(px, path, scale=16):
    """A scaled-up PNG for looking at the picture."""
    height, width = len(px), len(px[0])
    raw = bytearray()
    for y in range(height * scale):
        raw.append(0)
        for x in range(width * scale):
            raw += bytes(PALETTE[px[y // scale][x // scale]])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width * scale, height * scale, 8, 2, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
                     chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b""))


PICTURES = {
    "bitmap101": draw(16, 15, column=(1, 7), buttons=[(1, 3), (5, 7), (9, 11), (13, 14)],
                      lens=(10.0, 6.0, 3.0, 4.3), handle=(12.5, 9.0, 15.0, 14.0, 0.8, 1.6)),
    "bitmap102": draw(24, 23, column=(1, 11), buttons=[(1, 4), (6, 9), (11, 14), (16, 19)],
                      lens=(15.0, 9.0, 4.6, 6.4), handle=(19.0, 13.5, 23.0, 22.0, 1.2, 2.3)),
}

if __name__ == "__main__":
    here = Path(__file__).resolve().parent
    preview_dir = Path(sys.argv[2]) if len(sys.argv) > 2 and sys.argv[1] == "--preview" else None
    for name, px in PICTURES.items():
        (here / f"{name}.bmp").write_bytes(bmp_bytes(px))
        if preview_dir:
            preview(px, preview_dir / f"{name}.png")
