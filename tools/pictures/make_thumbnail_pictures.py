#!/usr/bin/env python3
"""Draws the thumbnail server's placeholder pictures as PNG files.

Clip kinds without a picture of their own, pictures still being built, failed
builds, and the two full-size pictures that media sources show for a file or
a live input they cannot show.

Run from the repository root:  tools/pictures/make_thumbnail_pictures.py res
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_pictures import canvas, fill, frame, line, write_png  # noqa: E402

THUMB_W, THUMB_H = 230, 173
SOURCE_W, SOURCE_H = 720, 576
INK = (225, 225, 225, 255)


def shaded(w, h, top, bottom):
    """A vertical blend from top to bottom, with a one-pixel darker edge."""
    img = canvas(w, h, top)
    for y in range(h):
        t = y / max(1, h - 1)
        row = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
        for x in range(w):
            img[y][x] = row
    frame(img, 0, 0, w, h, tuple(int(c * 0.5) for c in bottom[:3]) + (255,))
    return img


def disc(img, cx, cy, r, colour):
    fill_where(img, cx - r, cy - r, cx + r + 1, cy + r + 1, lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour)


def fill_where(img, x0, y0, x1, y1, inside, colour):
    for y in range(max(0, y0), min(len(img), y1)):
        for x in range(max(0, x0), min(len(img[0]), x1)):
            if inside(x, y):
                img[y][x] = colour


def polygon(img, points, colour):
    """Fills a convex polygon given clockwise or anticlockwise."""
    xs, ys = [p[0] for p in points], [p[1] for p in points]

    def inside(x, y):
        sign = 0
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax)
            if cross != 0:
                if sign == 0:
                    sign = 1 if cross > 0 else -1
                elif (cross > 0) != (sign > 0):
                    return False
        return True

    fill_where(img, min(xs), min(ys), max(xs) + 1, max(ys) + 1, inside, colour)


def thick_frame(img, x0, y0, x1, y1, colour, width):
    for i in range(width):
        frame(img, x0 + i, y0 + i, x1 - i, y1 - i, colour)


def film(img, cx, cy, s, colour):
    """A film frame s wide, with the holes of the strip above and below."""
    w, h = s, s * 3 // 4
    x0, y0 = cx - w // 2, cy - h // 2
    thick_frame(img, x0, y0, x0 + w, y0 + h, colour, max(2, s // 40))
    hole = max(3, s // 16)
    for x in range(x0 + hole, x0 + w - hole, hole * 2):
        fill(img, x, y0 - hole * 2, x + hole, y0 - hole, colour)
        fill(img, x, y0 + h + hole, x + hole, y0 + h + hole * 2, colour)
    return x0, y0, w, h


def none(w, h):
    img = shaded(w, h, (92, 92, 92, 255), (58, 58, 58, 255))
    s = min(w, h)
    x0, y0, x1, y1 = w // 2 - s // 3, h // 2 - s // 4, w // 2 + s // 3, h // 2 + s // 4
    for x in range(x0, x1, 12):
        fill(img, x, y0, min(x + 6, x1), y0 + 2, INK)
        fill(img, x, y1 - 2, min(x + 6, x1), y1, INK)
    for y in range(y0, y1, 12):
        fill(img, x0, y, x0 + 2, min(y + 6, y1), INK)
        fill(img, x1 - 2, y, x1, min(y + 6, y1), INK)
    return img


def audio(w, h):
    img = shaded(w, h, (70, 78, 150, 255), (36, 40, 90, 255))
    heights = [0.2, 0.45, 0.7, 0.35, 0.9, 0.55, 0.3, 0.75, 0.5, 0.25, 0.6, 0.4, 0.15]
    bar = w // (len(heights) * 2 + 1)
    for i, f in enumerate(heights):
        x = bar + i * bar * 2
        half = int(h * 0.4 * f)
        fill(img, x, h // 2 - half, x + bar, h // 2 + half + 1, (170, 185, 255, 255))
    fill(img, bar // 2, h // 2, w - bar // 2, h // 2 + 1, INK)
    return img


def effect(w, h):
    img = shaded(w, h, (120, 70, 140, 255), (64, 34, 80, 255))
    m = min(w, h) // 5
    polygon(img, [(m, h - m), (w - m, m), (w - m, h - m)], (190, 150, 210, 255))
    thick_frame(img, m, m, w - m, h - m, INK, 2)
    line(img, m, h - m, w - m, m, INK, 3)
    return img


def title(w, h):
    img = shaded(w, h, (60, 60, 70, 255), (24, 24, 30, 255))
    s = min(w, h)
    bar = s // 10
    fill(img, w // 2 - s * 3 // 10, h // 2 - s * 3 // 10, w // 2 + s * 3 // 10, h // 2 - s * 3 // 10 + bar, INK)
    fill(img, w // 2 - bar // 2, h // 2 - s * 3 // 10, w // 2 + bar - bar // 2, h // 2 + s * 3 // 10, INK)
    return img


def dmx(w, h):
    img = shaded(w, h, (130, 110, 40, 255), (70, 56, 16, 255))
    s = min(w, h)
    bar = s // 8
    for i in range(5):
        x = w // 2 - 5 * bar + i * bar * 2
        top = h // 2 + s // 3 - (i + 1) * s // 8
        fill(img, x, top, x + bar, h // 2 + s // 3, (255, 220, 120, 255))
    return img


def image(w, h):
    img = shaded(w, h, (50, 110, 110, 255), (22, 60, 60, 255))
    s = min(w, h)
    x0, y0, x1, y1 = w // 2 - s * 2 // 5, h // 2 - s * 3 // 10, w // 2 + s * 2 // 5, h // 2 + s * 3 // 10
    thick_frame(img, x0, y0, x1, y1, INK, 3)
    polygon(img, [(x0 + 4, y1 - 4), (x0 + (x1 - x0) * 2 // 5, y0 + (y1 - y0) // 3), (x0 + (x1 - x0) * 3 // 4, y1 - 4)],
            (140, 200, 160, 255))
    disc(img, x1 - (x1 - x0) // 5, y0 + (y1 - y0) // 4, s // 14, (250, 220, 110, 255))
    return img


def video(w, h):
    img = shaded(w, h, (70, 70, 80, 255), (34, 34, 40, 255))
    x0, y0, fw, fh = film(img, w // 2, h // 2, min(w, h * 4 // 3) * 3 // 5, INK)
    t = fh // 2
    polygon(img, [(w // 2 - t // 3, h // 2 - t // 2), (w // 2 + t * 2 // 3, h // 2), (w // 2 - t // 3, h // 2 + t // 2)],
            INK)
    return img


def failed(w, h):
    img = shaded(w, h, (130, 40, 40, 255), (70, 16, 16, 255))
    x0, y0, fw, fh = film(img, w // 2, h // 2, min(w, h * 4 // 3) * 3 // 5, INK)
    width = max(3, fw // 20)
    line(img, x0 + fw // 5, y0 + fh // 5, x0 + fw * 4 // 5, y0 + fh * 4 // 5, INK, width)
    line(img, x0 + fw // 5, y0 + fh * 4 // 5, x0 + fw * 4 // 5, y0 + fh // 5, INK, width)
    return img


def offline(w, h):
    """A file a source cannot show yet: a film frame with an hourglass."""
    img = shaded(w, h, (80, 80, 86, 255), (36, 36, 40, 255))
    x0, y0, fw, fh = film(img, w // 2, h // 2, min(w, h * 4 // 3) * 3 // 5, INK)
    cx, cy, r = w // 2, h // 2, fh * 3 // 10
    sand = (235, 200, 120, 255)
    fill(img, cx - r, cy - r - 6, cx + r, cy - r, INK)
    fill(img, cx - r, cy + r, cx + r, cy + r + 6, INK)
    polygon(img, [(cx - r + 6, cy - r), (cx + r - 6, cy - r), (cx, cy)], sand)
    polygon(img, [(cx, cy), (cx + r - 6, cy + r), (cx - r + 6, cy + r)], sand)
    return img


def no_live(w, h):
    """A live input that is not open: a camera, struck through."""
    img = shaded(w, h, (60, 64, 70, 255), (26, 28, 32, 255))
    s = min(w, h)
    bw, bh = s * 3 // 5, s * 2 // 5
    x0, y0 = w // 2 - bw // 2 - s // 12, h // 2 - bh // 2
    fill(img, x0, y0, x0 + bw, y0 + bh, INK)
    polygon(img, [(x0 + bw, h // 2), (x0 + bw + s // 5, h // 2 - bh // 2), (x0 + bw + s // 5, h // 2 + bh // 2)], INK)
    disc(img, x0 + bw // 2, h // 2, bh // 3, (60, 64, 70, 255))
    disc(img, x0 + bw // 7, y0 + bh // 6, s // 40, (230, 50, 50, 255))
    line(img, w // 2 - s * 2 // 5, h // 2 + s * 2 // 5, w // 2 + s * 2 // 5, h // 2 - s * 2 // 5, (230, 50, 50, 255),
         max(4, s // 30))
    return img


PICTURES = [
    ("thumb_none.png", none, THUMB_W, THUMB_H),
    ("thumb_audio.png", audio, THUMB_W, THUMB_H),
    ("thumb_effect.png", effect, THUMB_W, THUMB_H),
    ("thumb_title.png", title, THUMB_W, THUMB_H),
    ("thumb_dmx.png", dmx, THUMB_W, THUMB_H),
    ("thumb_image.png", image, THUMB_W, THUMB_H),
    ("thumb_video.png", video, THUMB_W, THUMB_H),
    ("thumb_failed.png", failed, THUMB_W, THUMB_H),
    ("thumb_offline.png", offline, SOURCE_W, SOURCE_H),
    ("thumb_no_live.png", no_live, SOURCE_W, SOURCE_H),
]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "res"
    for name, draw, w, h in PICTURES:
        write_png(os.path.join(folder, name), w, h, draw(w, h))


if __name__ == "__main__":
    main()
