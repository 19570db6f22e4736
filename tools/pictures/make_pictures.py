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


MAGENTA = (255, 0, 255, 255)
CLEAR = (0, 0, 0, 0)
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)


def line(img, x0, y0, x1, y1, colour, width=1):
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
    err = dx + dy
    while True:
        fill(img, x0 - width // 2, y0 - width // 2, x0 - width // 2 + width, y0 - width // 2 + width, colour)
        if x0 == x1 and y0 == y1:
            break
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy


def frame(img, x0, y0, x1, y1, colour):
    fill(img, x0, y0, x1, y0 + 1, colour)
    fill(img, x0, y1 - 1, x1, y1, colour)
    fill(img, x0, y0, x0 + 1, y1, colour)
    fill(img, x1 - 1, y0, x1, y1, colour)


def ring(img, cx, cy, r, colour, thickness=2):
    for y in range(cy - r - 1, cy + r + 2):
        for x in range(cx - r - 1, cx + r + 2):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if r - thickness < d <= r and 0 <= y < len(img) and 0 <= x < len(img[0]):
                img[y][x] = colour


def arrow_right(img, x0, y, x1, colour):
    line(img, x0, y, x1, y, colour, 2)
    line(img, x1 - 4, y - 4, x1, y, colour, 2)
    line(img, x1 - 4, y + 4, x1, y, colour, 2)


def arrow_left(img, x0, y, x1, colour):
    line(img, x0, y, x1, y, colour, 2)
    line(img, x0 + 4, y - 4, x0, y, colour, 2)
    line(img, x0 + 4, y + 4, x0, y, colour, 2)


def glyph(img, ox, oy, kind, ink, accent):
    """One toolbar picture in a 26x26 cell at (ox, oy)."""
    if kind == "save_exit":
        fill(img, ox + 4, oy + 4, ox + 18, oy + 20, ink)
        fill(img, ox + 7, oy + 4, ox + 15, oy + 9, MAGENTA)
        fill(img, ox + 7, oy + 13, ox + 15, oy + 20, accent)
        arrow_right(img, ox + 14, oy + 21, ox + 24, accent)
    elif kind == "import":
        frame(img, ox + 10, oy + 5, ox + 23, oy + 21, ink)
        arrow_right(img, ox + 2, oy + 13, ox + 17, accent)
    elif kind == "export":
        frame(img, ox + 3, oy + 5, ox + 16, oy + 21, ink)
        arrow_right(img, ox + 9, oy + 13, ox + 24, accent)
    elif kind == "preferences":
        ring(img, ox + 13, oy + 13, 8, ink, 3)
        for dx, dy in ((0, -10), (0, 10), (-10, 0), (10, 0)):
            fill(img, ox + 12 + dx // 1 - (1 if dx == 0 else 0), oy + 12 + dy - (1 if dy == 0 else 0),
                 ox + 15 + dx - (1 if dx == 0 else 0), oy + 15 + dy - (1 if dy == 0 else 0), ink)
        ring(img, ox + 13, oy + 13, 3, accent, 2)
    elif kind == "undo":
        ring(img, ox + 14, oy + 15, 7, ink, 2)
        fill(img, ox + 6, oy + 15, ox + 22, oy + 24, MAGENTA)
        arrow_left(img, ox + 3, oy + 15, ox + 9, accent)
    elif kind == "redo":
        ring(img, ox + 12, oy + 15, 7, ink, 2)
        fill(img, ox + 4, oy + 15, ox + 20, oy + 24, MAGENTA)
        arrow_right(img, ox + 17, oy + 15, ox + 23, accent)
    elif kind == "zoom":
        ring(img, ox + 11, oy + 11, 7, ink, 2)
        line(img, ox + 16, oy + 16, ox + 23, oy + 23, accent, 3)
    elif kind == "presets":
        frame(img, ox + 3, oy + 4, ox + 23, oy + 22, ink)
        fill(img, ox + 3, oy + 4, ox + 23, oy + 7, ink)
        fill(img, ox + 6, oy + 10, ox + 12, oy + 19, accent)
        fill(img, ox + 14, oy + 10, ox + 20, oy + 14, accent)
        fill(img, ox + 14, oy + 16, ox + 20, oy + 19, accent)
    elif kind == "timeline":
        for row, (a, b) in enumerate(((3, 14), (8, 22), (5, 18), (11, 23))):
            fill(img, ox + a, oy + 4 + row * 5, ox + b, oy + 7 + row * 5, accent if row % 2 else ink)
        fill(img, ox + 15, oy + 2, ox + 16, oy + 24, WHITE if accent != ink else ink)
    elif kind == "multicam":
        for i in range(4):
            x, y = ox + 3 + (i % 2) * 11, oy + 4 + (i // 2) * 10
            fill(img, x, y, x + 9, y + 8, accent if i == 0 else ink)
    elif kind == "vumeter":
        for i, h in enumerate((10, 16, 7, 13)):
            x = ox + 4 + i * 5
            fill(img, x, oy + 22 - h, x + 3, oy + 22, ink)
            fill(img, x, oy + 22 - h, x + 3, oy + 24 - h, accent)
    elif kind == "preview":
        frame(img, ox + 2, oy + 4, ox + 24, oy + 19, ink)
        triangle(img, ox + 10, oy + 7, 9, True, accent)
        fill(img, ox + 9, oy + 20, ox + 17, oy + 22, ink)


TOOLBAR_GLYPHS = ["save_exit", "import", "export", "preferences", "undo", "redo", "zoom", "presets",
                  "timeline", "multicam", "vumeter", "preview"]


def toolbar_strips(folder):
    # 36 square cells of 26 pixels on the mask colour: normal, hot and disabled looks.
    looks = {
        "toolbar_normal": ((215, 215, 215, 255), (120, 170, 230, 255)),
        "toolbar_hot": ((255, 255, 255, 255), (150, 220, 255, 255)),
        "toolbar_disabled": ((110, 110, 110, 255), (95, 95, 95, 255)),
    }
    for name, (ink, accent) in looks.items():
        img = canvas(26 * 36, 26, MAGENTA)
        for i, kind in enumerate(TOOLBAR_GLYPHS):
            glyph(img, i * 26, 0, kind, ink, accent)
        write_png(folder + "/" + name + ".png", 26 * 36, 26, img)
    # The toolbar resource's own 21x19 strip of twelve pictures (the lists above take its place).
    small = canvas(21 * 12, 19, (192, 192, 192, 255))
    for i in range(12):
        frame(small, i * 21 + 2, 2, i * 21 + 19, 17, (80, 80, 80, 255))
    write_png(folder + "/toolbar.png", 21 * 12, 19, small)


def main_icon(folder):
    # 32x32: four camera tiles, the first one on air.
    img = canvas(32, 32, CLEAR)
    fill(img, 1, 3, 31, 29, (40, 40, 40, 255))
    for i in range(4):
        x, y = 3 + (i % 2) * 14, 5 + (i // 2) * 12
        fill(img, x, y, x + 12, y + 10, (220, 60, 60, 255) if i == 0 else (110, 150, 200, 255))
    write_png(folder + "/tessaro.png", 32, 32, img)


def track_icons(folder):
    # Four 16x16 track-header icons on the mask colour: video, audio, effect, DMX.
    img = canvas(64, 16, MAGENTA)
    ink = (230, 230, 230, 255)
    frame(img, 1, 3, 12, 13, ink)
    triangle(img, 12, 4, 8, True, ink)
    fill(img, 16 + 3, 6, 16 + 6, 10, ink)
    triangle(img, 16 + 5, 2, 12, True, ink)
    line(img, 32 + 2, 13, 32 + 13, 2, ink, 2)
    line(img, 32 + 2, 2, 32 + 13, 13, (120, 170, 230, 255), 2)
    for i in range(4):
        fill(img, 48 + 2 + i * 3, 12 - i * 3, 48 + 4 + i * 3, 14, ink)
    write_png(folder + "/track_icons.png", 64, 16, img)


def cursor(folder, name, draw):
    img = canvas(32, 32, CLEAR)
    draw(img)
    write_png(folder + "/" + name + ".png", 32, 32, img)


def outlined(img, pts_draw):
    """Draws with a black pen one pixel wider around a white one."""
    pts_draw(img, BLACK, 3)
    pts_draw(img, WHITE, 1)


def cursors(folder):
    def move(img):
        def d(i, c, w):
            line(i, 16, 4, 16, 28, c, w)
            line(i, 4, 16, 28, 16, c, w)
            for a, b, e, f in ((16, 4, 12, 8), (16, 4, 20, 8), (16, 28, 12, 24), (16, 28, 20, 24),
                               (4, 16, 8, 12), (4, 16, 8, 20), (28, 16, 24, 12), (28, 16, 24, 20)):
                line(i, a, b, e, f, c, w)
        outlined(img, d)

    def trim(left):
        def draw(img):
            def d(i, c, w):
                line(i, 16, 4, 16, 28, c, w)
                x = 14 if left else 18
                tip = 4 if left else 28
                line(i, x, 16, tip, 16, c, w)
                line(i, tip, 16, tip + (4 if left else -4), 12, c, w)
                line(i, tip, 16, tip + (4 if left else -4), 20, c, w)
            outlined(img, d)
        return draw

    def no_move(img):
        ring(img, 16, 16, 11, BLACK, 4)
        ring(img, 16, 16, 10, (220, 40, 40, 255), 2)
        line(img, 9, 9, 23, 23, (220, 40, 40, 255), 3)

    def select(img):
        def d(i, c, w):
            line(i, 16, 6, 16, 26, c, w)
            line(i, 6, 16, 26, 16, c, w)
        outlined(img, d)
        frame(img, 20, 20, 30, 30, BLACK)

    def track_size(img):
        def d(i, c, w):
            line(i, 4, 16, 28, 16, c, w)
            line(i, 16, 4, 16, 28, c, w)
            line(i, 16, 4, 12, 8, c, w)
            line(i, 16, 4, 20, 8, c, w)
            line(i, 16, 28, 12, 24, c, w)
            line(i, 16, 28, 20, 24, c, w)
        outlined(img, d)

    def razor(img):
        fill(img, 14, 0, 19, 22, BLACK)
        fill(img, 15, 1, 18, 21, WHITE)
        fill(img, 10, 22, 23, 25, BLACK)
        fill(img, 15, 25, 18, 31, BLACK)

    def group_move(img):
        move(img)
        fill(img, 22, 22, 30, 30, (120, 170, 230, 255))
        frame(img, 22, 22, 30, 30, BLACK)

    def level_line(img):
        def d(i, c, w):
            line(i, 4, 22, 28, 10, c, w)
            line(i, 16, 4, 16, 28, c, w)
        outlined(img, d)

    def ruler(img):
        def d(i, c, w):
            line(i, 16, 2, 16, 30, c, w)
            line(i, 10, 8, 22, 8, c, w)
        outlined(img, d)

    def zoom(img):
        ring(img, 13, 13, 9, BLACK, 4)
        ring(img, 13, 13, 8, WHITE, 2)
        line(img, 19, 19, 28, 28, BLACK, 4)
        line(img, 9, 13, 17, 13, BLACK, 2)
        line(img, 13, 9, 13, 17, BLACK, 2)

    def var_speed(img):
        trim(True)(img)
        triangle(img, 20, 22, 8, True, (250, 250, 0, 255))

    def key_point(img):
        def d(i, c, w):
            line(i, 16, 6, 26, 16, c, w)
            line(i, 26, 16, 16, 26, c, w)
            line(i, 16, 26, 6, 16, c, w)
            line(i, 6, 16, 16, 6, c, w)
        outlined(img, d)

    def insert(img):
        def d(i, c, w):
            line(i, 16, 2, 16, 30, c, w)
            line(i, 8, 12, 16, 18, c, w)
            line(i, 24, 12, 16, 18, c, w)
        outlined(img, d)

    def level_point(img):
        fill(img, 11, 11, 21, 21, BLACK)
        fill(img, 13, 13, 19, 19, WHITE)

    def spare(img):
        def d(i, c, w):
            line(i, 2, 2, 2, 22, c, w)
            line(i, 2, 2, 16, 16, c, w)
            line(i, 2, 22, 16, 16, c, w)
        outlined(img, d)

    for name, draw in (("cur_move", move), ("cur_trim_in", trim(True)), ("cur_trim_out", trim(False)),
                       ("cur_no_move", no_move), ("cur_select", select), ("cur_track_size", track_size),
                       ("cur_razor", razor), ("cur_group_move", group_move), ("cur_level_line", level_line),
                       ("cur_ruler", ruler), ("cur_zoom", zoom), ("cur_spare1", spare),
                       ("cur_var_speed", var_speed), ("cur_key_point", key_point), ("cur_insert", insert),
                       ("cur_spare2", spare), ("cur_level_point", level_point)):
        cursor(folder, name, draw)


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "res"
    transport_strip(out)
    razor_cursor(out)
    toolbar_strips(out)
    main_icon(out)
    track_icons(out)
    cursors(out)
