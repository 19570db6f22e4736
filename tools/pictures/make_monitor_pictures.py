#!/usr/bin/env python3
"""Draws the pictures of the preview transport panel and the VU meter strips as PNG files.

Run from the repository root:  tools/pictures/make_monitor_pictures.py res
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_pictures import canvas, fill, triangle, write_png  # noqa: E402

CELL_W, CELL_H = 20, 18
FACES = [(106, 106, 106, 255), (60, 60, 60, 255), (140, 140, 140, 255), (90, 90, 90, 255)]
INKS = [(235, 235, 235, 255), (255, 196, 64, 255), (255, 255, 255, 255), (150, 150, 150, 255)]


def glyph(img, ox, oy, kind, ink):
    if kind == "play":
        triangle(img, ox + 6, oy + 4, 10, True, ink)
    elif kind == "pause":
        fill(img, ox + 6, oy + 4, ox + 9, oy + 14, ink)
        fill(img, ox + 11, oy + 4, ox + 14, oy + 14, ink)
    elif kind == "back":
        fill(img, ox + 5, oy + 4, ox + 7, oy + 14, ink)
        triangle(img, ox + 8, oy + 4, 10, False, ink)
    elif kind == "fwd":
        triangle(img, ox + 3, oy + 4, 10, True, ink)
        fill(img, ox + 13, oy + 4, ox + 15, oy + 14, ink)
    elif kind == "prevseg":
        fill(img, ox + 3, oy + 4, ox + 5, oy + 14, ink)
        triangle(img, ox + 5, oy + 4, 10, False, ink)
        triangle(img, ox + 10, oy + 4, 10, False, ink)
    elif kind == "nextseg":
        triangle(img, ox + 1, oy + 4, 10, True, ink)
        triangle(img, ox + 6, oy + 4, 10, True, ink)
        fill(img, ox + 15, oy + 4, ox + 17, oy + 14, ink)
    elif kind == "loop":
        fill(img, ox + 4, oy + 5, ox + 16, oy + 7, ink)
        fill(img, ox + 4, oy + 11, ox + 16, oy + 13, ink)
        fill(img, ox + 4, oy + 5, ox + 6, oy + 13, ink)
        fill(img, ox + 14, oy + 5, ox + 16, oy + 13, ink)
        triangle(img, ox + 9, oy + 2, 8, True, ink)
    elif kind == "dmx":
        for i, x in enumerate(range(4, 16, 4)):
            fill(img, ox + x, oy + 14 - 3 * (i + 1), ox + x + 2, oy + 14, ink)
    elif kind == "link":
        fill(img, ox + 3, oy + 7, ox + 9, oy + 11, ink)
        fill(img, ox + 11, oy + 7, ox + 17, oy + 11, ink)
        fill(img, ox + 8, oy + 8, ox + 12, oy + 10, ink)
    elif kind == "render":
        fill(img, ox + 5, oy + 5, ox + 15, oy + 13, ink)


def strip(folder, name, kind, w=CELL_W, h=CELL_H):
    img = canvas(w * 4, h, FACES[0])
    for i in range(4):
        fill(img, i * w, 0, i * w + w, h, FACES[i])
        fill(img, i * w, 0, i * w + w, 1, (200, 200, 200, 255))
        fill(img, i * w, h - 1, i * w + w, h, (30, 30, 30, 255))
        glyph(img, i * w, (h - CELL_H) // 2, kind, INKS[i])
    write_png(os.path.join(folder, name), w * 4, h, img)


def level_meter(folder):
    # Left half lit (green, then yellow, red at the top), right half the same dark.
    w, h = 16, 200
    img = canvas(w * 2, h, (0, 0, 0, 255))
    for y in range(h):
        if y < h * 0.12:
            lit, dim = (240, 40, 30, 255), (70, 20, 16, 255)
        elif y < h * 0.3:
            lit, dim = (240, 210, 40, 255), (70, 62, 16, 255)
        else:
            lit, dim = (40, 220, 60, 255), (16, 60, 22, 255)
        row_gap = y % 4 == 3
        for x in range(w):
            edge = x == 0 or x == w - 1 or row_gap
            img[y][x] = (20, 20, 20, 255) if edge else lit
            img[y][w + x] = (20, 20, 20, 255) if edge else dim
    write_png(os.path.join(folder, "vu_level.png"), w * 2, h, img)


def fader_parts(folder):
    w, h = 16, 160
    img = canvas(w, h, (50, 50, 50, 255))
    fill(img, 7, 2, 9, h - 2, (20, 20, 20, 255))
    write_png(os.path.join(folder, "vu_fader_channel.png"), w, h, img)
    for name, face in (("vu_fader_thumb.png", (170, 170, 170, 255)), ("vu_fader_thumb_active.png", (230, 230, 230, 255))):
        t = canvas(16, 10, face)
        fill(t, 0, 4, 16, 6, (30, 30, 30, 255))
        fill(t, 0, 0, 16, 1, (250, 250, 250, 255))
        write_png(os.path.join(folder, name), 16, 10, t)


def separator(folder):
    img = canvas(2, 16, (40, 40, 40, 255))
    fill(img, 1, 0, 2, 16, (150, 150, 150, 255))
    write_png(os.path.join(folder, "tool_separator.png"), 2, 16, img)


def frame_icons(folder):
    # 32x32 icons of the three monitor frames: a screen with a play mark, a
    # screen of four angles with the first marked, and three level bars.
    clear, bezel, screen = (0, 0, 0, 0), (70, 70, 70, 255), (20, 24, 30, 255)

    def monitor():
        img = canvas(32, 32, clear)
        fill(img, 1, 4, 31, 26, bezel)
        fill(img, 3, 6, 29, 24, screen)
        fill(img, 13, 26, 19, 28, bezel)
        fill(img, 8, 28, 24, 30, bezel)
        return img

    trim = monitor()
    triangle(trim, 11, 8, 14, True, (235, 235, 235, 255))
    write_png(os.path.join(folder, "icon_preview.png"), 32, 32, trim)

    multicam = monitor()
    colours = [(160, 50, 50, 255), (50, 120, 66, 255), (50, 72, 160, 255), (140, 122, 40, 255)]
    for i, (x, y) in enumerate(((4, 7), (16, 7), (4, 16), (16, 16))):
        fill(multicam, x, y, x + 12, y + 8, colours[i])
    for x0, y0, x1, y1 in ((3, 6, 17, 7), (3, 15, 17, 16), (3, 6, 4, 16), (16, 6, 17, 16)):
        fill(multicam, x0, y0, x1, y1, (255, 30, 30, 255))
    write_png(os.path.join(folder, "icon_multicam.png"), 32, 32, multicam)

    vu = canvas(32, 32, clear)
    fill(vu, 2, 2, 30, 30, screen)
    for x, top in ((5, 8), (13, 4), (21, 14)):
        for y in range(top, 28):
            colour = (240, 40, 30, 255) if y < 8 else (240, 210, 40, 255) if y < 14 else (40, 220, 60, 255)
            if y % 3 != 2:
                fill(vu, x, y, x + 6, y + 1, colour)
    write_png(os.path.join(folder, "icon_vumeter.png"), 32, 32, vu)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "res"
    for name, kind in (("tool_loop.png", "loop"), ("tool_prev_segment.png", "prevseg"),
                       ("tool_back_frame.png", "back"), ("tool_play.png", "play"),
                       ("tool_pause.png", "pause"), ("tool_forward_frame.png", "fwd"),
                       ("tool_next_segment.png", "nextseg"), ("tool_dmx.png", "dmx"),
                       ("tool_render_mode.png", "render")):
        strip(folder, name, kind)
    strip(folder, "vu_link.png", "link", 16, 14)
    level_meter(folder)
    fader_parts(folder)
    separator(folder)
    frame_icons(folder)


if __name__ == "__main__":
    main()
