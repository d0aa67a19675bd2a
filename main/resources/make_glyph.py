#!/usr/bin/python3
"""Writes print_preview.bmp: the print-preview button's glyph, 32 x 16 pixels in 16 colours.

The left cell is the normal picture, the right one the disabled picture made from it. The
bottom-left pixel's colour (olive) is the transparent one.
"""
import struct
import sys

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
KEY = {'.': 3, 'K': 0, 'W': 15, 'G': 8, 'S': 7, 'B': 4, 'C': 14, 'Y': 11}
BACKGROUND = 3

# A sheet with a folded corner and lines of print, a magnifying glass over it.
NORMAL = [
    "..KKKKKKKK......",
    "..KWWWWWWKK.....",
    "..KWGGGGWKWK....",
    "..KWWWWWWKKKK...",
    "..KWGGGGGGGWK...",
    "..KWWWWKKKKWK...",
    "..KWGGKCCWCKK...",
    "..KWWKCCWCCCKK..",
    "..KWGKCWCCCCKK..",
    "..KWWKCCCCCCKK..",
    "..KWGKCCCCCCKK..",
    "..KWWWKCCCCKKK..",
    "..KWWWWKKKKSBK..",
    "..KKKKKKKKKKBBB.",
    "............BBBB",
    ".............BB.",
]


DARK = {0, 4, 8}


def disabled(cell):
    """The dark strokes in grey over a white copy one pixel down and right; the rest clear."""
    out = [[BACKGROUND] * 16 for _ in range(16)]
    for y in range(15):
        for x in range(15):
            if cell[y][x] in DARK:
                out[y + 1][x + 1] = 15
    for y in range(16):
        for x in range(16):
            if cell[y][x] in DARK:
                out[y][x] = 8
    return out


def main(path):
    normal = [[KEY[c] for c in row] for row in NORMAL]
    assert all(len(row) == 16 for row in normal) and len(normal) == 16
    grey = disabled(normal)
    rows = [normal[y] + grey[y] for y in range(16)]
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up
        for x in range(0, 32, 2):
            pixels.append((row[x] << 4) | row[x + 1])
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, 32, 16, 1, 4, 0, len(pixels), 0, 0, 16, 0)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(head + info + palette + pixels)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "print_preview.bmp")
