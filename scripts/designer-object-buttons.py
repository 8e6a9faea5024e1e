#!/usr/bin/env python3
"""Draws the object palette pictures of the designer's own objects into
resources/report/ObjectButtons.bin (10 pictures a row of 16 x 16, magenta transparent, a 24-bit
BMP packed with gzip; every other cell of the strip is kept): subreport 4, the Draw category 6,
the diagonal line 7, rectangle 8, rounded rectangle 9, ellipse 10, triangle 11, diamond 31,
system text 32, the lines with arrows 63 (at the end), 64 (at the start), 65 (both) and the
Other category 66.

    python3 scripts/designer-object-buttons.py
"""
import gzip
import os

from pixelcanvas import MAGENTA as KEY, Canvas, put_cell, read_bmp, write_bmp

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INK = (0, 0, 0)
FILL = (96, 160, 255)
PAPER = (255, 255, 255)
GREY = (128, 128, 128)
RED = (192, 0, 0)
YELLOW = (255, 224, 0)
GREEN = (0, 128, 0)


def fill_inside(p, c):
    """Fills every transparent pixel enclosed by drawn ones (row by row between outline pixels)."""
    for y in range(16):
        xs = [x for x in range(16) if p.px[y][x] == INK]
        if len(xs) >= 2:
            for x in range(xs[0] + 1, xs[-1]):
                if p.px[y][x] == KEY:
                    p.px[y][x] = c
    return p


def pictures():
    P = {}
    # Subreport: a page with a smaller page inside.
    p = Canvas(); p.rect(1, 1, 14, 14, INK, PAPER); p.rect(5, 5, 12, 12, INK, FILL); p.hline(3, 10, 3, GREY); P[4] = p
    # Draw category: a pencil over a line.
    p = Canvas(); p.line(1, 14, 14, 14, INK)
    for i in range(8):
        p.set(4 + i, 11 - i, INK); p.set(5 + i, 12 - i, YELLOW); p.set(6 + i, 12 - i, INK)
    p.set(3, 12, INK); p.set(4, 12, GREY); P[6] = p
    # Diagonal line.
    p = Canvas(); p.line(2, 13, 13, 2, INK); p.line(3, 13, 13, 3, INK); P[7] = p
    # Rectangle, rounded rectangle, ellipse, triangle, diamond.
    p = Canvas(); p.rect(1, 3, 14, 12, INK, FILL); P[8] = p
    p = Canvas(); p.hline(3, 12, 3, INK); p.hline(3, 12, 12, INK); p.vline(1, 5, 10, INK); p.vline(14, 5, 10, INK)
    p.set(2, 4, INK); p.set(13, 4, INK); p.set(2, 11, INK); p.set(13, 11, INK); P[9] = fill_inside(p, FILL)
    p = Canvas(); p.circle(7.5, 7.5, 6.5, INK); P[10] = fill_inside(p, FILL)
    p = Canvas(); p.line(1, 13, 7, 2, INK); p.line(8, 2, 14, 13, INK); p.hline(1, 14, 13, INK); P[11] = fill_inside(p, FILL)
    p = Canvas(); p.line(7, 1, 1, 7, INK); p.line(8, 1, 14, 7, INK); p.line(1, 8, 7, 14, INK); p.line(14, 8, 8, 14, INK)
    P[31] = fill_inside(p, FILL)
    # System text: a text frame with a clock face.
    p = Canvas(); p.rect(1, 2, 14, 13, INK, PAPER); p.circle(7.5, 7.5, 4, GREEN); p.vline(7, 5, 8, RED); p.hline(7, 10, 8, RED)
    P[32] = p
    # Lines with arrows: at the end, at the start, at both ends.
    for index, start, end in ((63, False, True), (64, True, False), (65, True, True)):
        p = Canvas(); p.line(2, 13, 13, 2, INK)
        if end:
            p.hline(9, 13, 2, INK); p.vline(13, 2, 6, INK); p.hline(10, 12, 3, INK); p.vline(12, 3, 5, INK)
        if start:
            p.hline(2, 6, 13, INK); p.vline(2, 9, 13, INK); p.hline(3, 5, 12, INK); p.vline(3, 10, 12, INK)
        P[index] = p
    # Other objects: three small shapes.
    p = Canvas(); p.rect(1, 1, 6, 6, INK, FILL); p.circle(11, 4, 3, INK); p.line(2, 13, 6, 9, INK); p.line(6, 9, 10, 13, INK)
    p.hline(2, 10, 13, INK); p.rect(11, 9, 14, 14, INK, YELLOW); P[66] = p
    return P


def main():
    path = os.path.join(ROOT, 'resources/report/ObjectButtons.bin')
    w, h, px = read_bmp(gzip.decompress(open(path, 'rb').read()))
    per_row = w // 16
    for i, p in pictures().items():
        put_cell(px, p, (i % per_row) * 16, (i // per_row) * 16)
    with open(path, 'wb') as f:
        f.write(gzip.compress(write_bmp(w, h, px), 9, mtime=0))


if __name__ == '__main__':
    main()
