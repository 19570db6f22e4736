#!/usr/bin/env python3
"""Draws the program's own small pictures (bitmaps and cursors) as PNG files.

Run from the repository root:  tools/pictures/make_pictures.py res
The pictures are kept in res/ beside the scripts; run this again after a change.
"""
import struct
import sys
import zlib


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def canvas(w, h, colour):
    return [[colour for _ in range(w)] for _ in range(h)]


def fill(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(img), y1)):
        for x in range(max(0, x0), min(len(img[0]), x1)):
            img[y][x] = colour


def triangle(img, ox, oy, size, right, colour):
    """A play-style triangle inside a size x size cell at (ox, oy)."""
    for y in range(size):
        half = min(y, size - 1 - y)
        for x in range(half + 1):
            px = ox + (x if right else size - 1 - x)
            img[oy + y][px] = colour


def transport_strip(folder):
    # Four 24x24 buttons side by side: rewind, play, stop, forward.
    cell, face, ink = 24, (106, 106, 106, 255), (235, 235, 235, 255)
    img = canvas(cell * 4, cell, face)
    for i in range(4):
        fill(img, i * cell, 0, i * cell + cell, 1, (219, 219, 219, 255))
        fill(img, i * cell, cell - 1, i * cell + cell, cell, (40, 40, 40, 255))
    for i, shape in enumerate(["rewind", "play", "stop", "forward"]):
        ox, oy = i * cell + 7, 7
        if shape == "play":
            triangle(img, ox, oy, 10, True, ink)
        elif shape == "stop":
            fill(img, ox, oy, ox + 10, oy + 10, ink)
        elif shape == "rewind":
            triangle(img, ox - 2, oy, 10, False, ink)
            triangle(img, ox + 3, oy, 10, False, ink)
        else:
            triangle(img, ox - 2, oy, 10, True, ink)
            triangle(img, ox + 3, oy, 10, True, ink)
    write_png(folder + "/transport.png", cell * 4, cell, img)


def razor_cursor(folder):
    # 32x32: a vertical blade with a notch, hot spot at its tip (16, 0).
    clear, black, white = (0, 0, 0, 0), (0, 0, 0, 255), (255, 255, 255, 255)
    img = canvas(32, 32, clear)
    fill(img, 14, 0, 19, 22, black)
    fill(img, 15, 1, 18, 21, white)
    fill(img, 10, 22, 23, 25, black)
    fill(img, 15, 25, 18, 31, black)
    write_png(folder + "/razor.png", 32, 32, img)


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "res"
    transport_strip(out)
    razor_cursor(out)
