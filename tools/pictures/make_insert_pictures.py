#!/usr/bin/env python3
"""Draws the pictures of the "Insert Clip" dialog as PNG files: two tracks,
the clips that stay in grey, the inserted clip in orange, and how room is made.

Run from the repository root:  tools/pictures/make_insert_pictures.py res
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_pictures import arrow_left, arrow_right, canvas, fill, frame, write_png  # noqa: E402

W, H = 72, 20
BACK = (40, 40, 40, 255)
CLIP = (130, 130, 130, 255)
EDGE = (200, 200, 200, 255)
INSERTED = (235, 150, 40, 255)
CUT = (120, 40, 40, 255)
ARROW = (255, 255, 255, 255)


def clip(img, x0, x1, row, colour):
    y0 = 2 + row * 9
    fill(img, x0, y0, x1, y0 + 7, colour)
    frame(img, x0, y0, x1, y0 + 7, EDGE)


def shifted(later, all_tracks):
    img = canvas(W, H, BACK)
    x = 26 if later else 22
    clip(img, x, x + 24, 0, INSERTED)
    if later:
        clip(img, 2, x, 0, CLIP)
        clip(img, x + 24, 70, 0, CLIP)
        clip(img, 38 if all_tracks else 30, 70, 1, CLIP)
        if all_tracks:
            arrow_right(img, 28, 15, 36, ARROW)
    else:
        clip(img, 2, x, 0, CLIP)
        clip(img, x + 24, 70, 0, CLIP)
        clip(img, 2, 34 if all_tracks else 42, 1, CLIP)
        if all_tracks:
            arrow_left(img, 36, 15, 44, ARROW)
    return img


def trimmed(head, tail):
    img = canvas(W, H, BACK)
    clip(img, 2, 24, 0, CLIP)
    clip(img, 48, 70, 0, CLIP)
    clip(img, 24, 48, 0, INSERTED)
    # The part of the inserted clip that is cut away, below the gap.
    fill(img, 14, 11, 58, 18, BACK)
    if head:
        fill(img, 14 if not tail else 19, 11, 24, 18, CUT)
    if tail:
        fill(img, 48, 11, 58 if not head else 53, 18, CUT)
    fill(img, 24, 11, 48, 18, INSERTED)
    frame(img, 24, 11, 48, 18, EDGE)
    return img


def main(folder):
    pictures = {
        "insert_ripple_following.png": shifted(True, True),
        "insert_ripple_earlier.png": shifted(False, True),
        "insert_shift_following.png": shifted(True, False),
        "insert_shift_earlier.png": shifted(False, False),
        "insert_trim_head.png": trimmed(True, False),
        "insert_trim_tail.png": trimmed(False, True),
        "insert_trim_both.png": trimmed(True, True),
    }
    for name, img in pictures.items():
        write_png(os.path.join(folder, name), W, H, img)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "res")
