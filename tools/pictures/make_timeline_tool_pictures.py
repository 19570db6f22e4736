#!/usr/bin/env python3
"""Draws the pictures of the timeline transport panel's mark buttons and the
zoom panel's "-" and "+" buttons as PNG strips (normal, pressed, hot, disabled).

Run from the repository root:  tools/pictures/make_timeline_tool_pictures.py res
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_pictures import canvas, fill, triangle, write_png  # noqa: E402

FACES = [(106, 106, 106, 255), (60, 60, 60, 255), (140, 140, 140, 255), (90, 90, 90, 255)]
INKS = [(235, 235, 235, 255), (255, 196, 64, 255), (255, 255, 255, 255), (150, 150, 150, 255)]


def glyph(img, ox, w, h, kind, ink):
    cy = h // 2
    if kind == "markin":
        # A bracket opening to the right.
        fill(img, ox + 6, 3, ox + 8, h - 3, ink)
        fill(img, ox + 6, 3, ox + 13, 5, ink)
        fill(img, ox + 6, h - 5, ox + 13, h - 3, ink)
    elif kind == "markout":
        fill(img, ox + w - 8, 3, ox + w - 6, h - 3, ink)
        fill(img, ox + w - 13, 3, ox + w - 6, 5, ink)
        fill(img, ox + w - 13, h - 5, ox + w - 6, h - 3, ink)
    elif kind == "gotoin":
        fill(img, ox + 2, 2, ox + 3, h - 2, ink)
        triangle(img, ox + 3, cy - 3, 7, False, ink)
    elif kind == "gotoout":
        triangle(img, ox + w - 10, cy - 3, 7, True, ink)
        fill(img, ox + w - 3, 2, ox + w - 2, h - 2, ink)
    elif kind in ("minus", "plus"):
        fill(img, ox + 3, cy - 1, ox + w - 3, cy + 1, ink)
        if kind == "plus":
            fill(img, ox + w // 2 - 1, 3, ox + w // 2 + 1, h - 3, ink)


def strip(folder, name, kind, w, h):
    img = canvas(w * 4, h, FACES[0])
    for i in range(4):
        fill(img, i * w, 0, i * w + w, h, FACES[i])
        fill(img, i * w, 0, i * w + w, 1, (200, 200, 200, 255))
        fill(img, i * w, h - 1, i * w + w, h, (30, 30, 30, 255))
        glyph(img, i * w, w, h, kind, INKS[i])
    write_png(os.path.join(folder, name), w * 4, h, img)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "res"
    for name, kind in (("tool_set_mark_in.png", "markin"), ("tool_set_mark_out.png", "markout")):
        strip(folder, name, kind, 20, 18)
    for name, kind in (("tool_goto_mark_in.png", "gotoin"), ("tool_goto_mark_out.png", "gotoout")):
        strip(folder, name, kind, 12, 13)
    strip(folder, "zoom_out.png", "minus", 13, 13)
    strip(folder, "zoom_in.png", "plus", 13, 13)


if __name__ == "__main__":
    main()
