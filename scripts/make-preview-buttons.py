#!/usr/bin/env python3
"""Draws the preview window's button pictures and the font box's font-type pictures.

Writes resources/report/PreviewButtons.bin (a 24-bit BMP strip of 16 x 16 cells, gzip-packed
as the string table's image strips are; magenta is transparent) and the PNG pictures
FRXTRUETYPE_FNT.png and FRXDEVICE_FNT.png (12 x 12). Run it from the repository's root after
changing a picture."""
import gzip
import struct
import zlib

from pixelcanvas import Canvas as Cell, write_bmp

CELLS = 25


BLACK, WHITE, GREY, DARK = (0, 0, 0), (255, 255, 255), (192, 192, 192), (96, 96, 96)
BLUE, NAVY, YELLOW, OCHRE = (40, 90, 200), (20, 40, 120), (250, 215, 90), (170, 130, 30)
GREEN, RED, GLASS = (30, 150, 60), (200, 30, 30), (200, 230, 255)


def page(c, x0=3, y0=1, x1=12, y1=14):
    c.fill(x0, y0, x1, y1, WHITE)
    c.rect(x0, y0, x1, y1, DARK)


def magnifier(c, sign=None):
    c.fill(3, 3, 9, 9, GLASS)
    c.circle(6, 6, 4, NAVY)
    for i in range(4):
        c.fill(9 + i, 9 + i, 10 + i, 10 + i, DARK)
    if sign:
        c.line(4, 6, 8, 6, BLACK)
        if sign == "+":
            c.line(6, 4, 6, 8, BLACK)


def arrow(c, direction, bar):
    # A blue triangle pointing left or right, with a bar for first and last.
    for i in range(5):
        if direction == "left":
            c.line(5 + i, 7 - i, 5 + i, 8 + i, BLUE)
        else:
            c.line(10 - i, 7 - i, 10 - i, 8 + i, BLUE)
    if bar:
        x = 3 if direction == "left" else 12
        c.fill(x, 2, x + 1, 13, BLUE)


def draw(i):
    c = Cell()
    if i == 0:  # open
        c.fill(1, 4, 6, 5, OCHRE)
        c.fill(1, 5, 13, 13, YELLOW)
        c.rect(1, 5, 13, 13, OCHRE)
        c.line(4, 8, 15, 8, OCHRE)
        c.line(4, 8, 1, 13, OCHRE)
    elif i == 1:  # save
        c.fill(1, 1, 14, 14, BLUE)
        c.fill(4, 1, 11, 6, WHITE)
        c.fill(4, 10, 11, 14, GREY)
        c.fill(8, 11, 9, 13, NAVY)
        c.rect(1, 1, 14, 14, NAVY)
    elif i == 2:  # print
        c.fill(4, 1, 11, 6, WHITE)
        c.rect(4, 1, 11, 6, DARK)
        c.fill(1, 6, 14, 11, GREY)
        c.rect(1, 6, 14, 11, DARK)
        c.fill(4, 10, 11, 14, WHITE)
        c.rect(4, 10, 11, 14, DARK)
        c.set(12, 8, GREEN)
    elif i == 3:  # export
        page(c, 1, 1, 9, 14)
        for y in (4, 6, 8, 10):
            c.line(3, y, 7, y, GREY)
        c.fill(8, 6, 12, 8, GREEN)
        for k in range(4):
            c.line(12 + k, 4 + k, 12 + k, 10 - k, GREEN)
    elif i == 4:  # find
        magnifier(c)
    elif i == 5:  # thumbnails
        for (x, y) in ((1, 1), (9, 1), (1, 9), (9, 9)):
            c.fill(x, y, x + 5, y + 5, WHITE)
            c.rect(x, y, x + 5, y + 5, DARK)
    elif i == 7:  # page settings
        page(c, 2, 1, 11, 14)
        c.fill(4, 3, 9, 5, BLUE)
        for y in (7, 9, 11):
            c.line(4, y, 9, y, GREY)
        c.fill(10, 9, 14, 14, GREY)
        c.rect(10, 9, 14, 14, DARK)
    elif i in (8, 9, 10, 11):  # first, prior, next, last
        arrow(c, "left" if i in (8, 9) else "right", i in (8, 11))
    elif i == 12:  # outline
        c.fill(1, 1, 4, 3, BLUE)
        c.line(2, 4, 2, 12, DARK)
        for y in (7, 12):
            c.line(3, y, 6, y, DARK)
            c.fill(7, y - 1, 13, y + 1, GREEN)
    elif i in (13, 14):  # collapse all, expand all
        c.fill(2, 2, 13, 13, WHITE)
        c.rect(2, 2, 13, 13, DARK)
        c.line(5, 7, 10, 7, BLACK)
        c.line(5, 8, 10, 8, BLACK)
        if i == 14:
            c.line(7, 5, 7, 10, BLACK)
            c.line(8, 5, 8, 10, BLACK)
    elif i == 15:  # zoom in
        magnifier(c, "+")
    elif i == 16:  # zoom out
        magnifier(c, "-")
    elif i == 21:  # edit
        for k in range(9):
            c.fill(4 + k, 11 - k, 5 + k, 12 - k, OCHRE)
        c.fill(2, 13, 3, 14, BLACK)
        c.fill(13, 2, 14, 3, RED)
    elif i == 22:  # full screen
        c.rect(1, 2, 14, 13, DARK)
        for (x, y, dx, dy) in ((3, 4, 1, 1), (12, 4, -1, 1), (3, 11, 1, -1), (12, 11, -1, -1)):
            c.line(x, y, x + 3 * dx, y, BLUE)
            c.line(x, y, x, y + 2 * dy, BLUE)
            c.line(x, y, x + 2 * dx, y + 2 * dy, BLUE)
    elif i == 23:  # e-mail
        c.fill(1, 3, 14, 12, WHITE)
        c.rect(1, 3, 14, 12, DARK)
        c.line(1, 3, 7, 8, DARK)
        c.line(14, 3, 8, 8, DARK)
    elif i == 24:  # PDF
        page(c, 2, 1, 13, 14)
        c.fill(2, 8, 13, 12, RED)
        for x in (4, 7, 10):
            c.fill(x, 9, x + 1, 11, WHITE)
    return c


def bmp24(cells):
    w, h = 16 * len(cells), 16
    px = [[p for c in cells for p in c.px[y]] for y in range(h)]
    return write_bmp(w, h, px)


def png(cell):
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in cell.px)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", cell.w, cell.h, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def font_pictures():
    tt = Cell(12, 12)
    for (x, y, col) in ((0, 0, DARK), (4, 3, BLUE)):
        tt.fill(x, y + 1, x + 6, y + 2, col)
        tt.fill(x + 2, y + 1, x + 4, y + 8, col)
    dev = Cell(12, 12)
    dev.fill(3, 0, 8, 3, WHITE)
    dev.rect(3, 0, 8, 3, DARK)
    dev.fill(0, 3, 11, 8, GREY)
    dev.rect(0, 3, 11, 8, DARK)
    dev.fill(3, 8, 8, 11, WHITE)
    dev.rect(3, 8, 8, 11, DARK)
    return tt, dev


if __name__ == "__main__":
    strip = bmp24([draw(i) for i in range(CELLS)])
    with open("resources/report/PreviewButtons.bin", "wb") as f:
        f.write(gzip.compress(strip, 9, mtime=0))
    tt, dev = font_pictures()
    with open("resources/report/FRXTRUETYPE_FNT.png", "wb") as f:
        f.write(png(tt))
    with open("resources/report/FRXDEVICE_FNT.png", "wb") as f:
        f.write(png(dev))
