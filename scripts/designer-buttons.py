#!/usr/bin/env python3
"""Draws the report designer's 16 x 16 button pictures and writes the two strips the report
library reads: resources/report/DesgnButtons.bin (pairs of normal and disabled pictures, 12
pairs a row) and the select, band and tool pictures of resources/report/ObjectButtons.bin
(10 pictures a row; the other cells of that strip are kept). Each strip is a 24-bit BMP packed
with gzip; magenta is the transparent colour (the bottom-left pixel of every cell).

    python3 scripts/designer-buttons.py
"""
import gzip
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KEY = (255, 0, 255)
PAL = {
    '.': KEY, 'k': (0, 0, 0), 'w': (255, 255, 255), 'g': (128, 128, 128), 'l': (192, 192, 192),
    'b': (0, 0, 192), 'd': (0, 0, 128), 'r': (192, 0, 0), 'R': (255, 0, 0), 'n': (0, 128, 0), 'N': (0, 192, 0),
    'y': (255, 224, 0), 'o': (192, 128, 0), 'c': (0, 128, 128), 'C': (0, 192, 255), 's': (224, 224, 224),
    'p': (128, 0, 128), 'B': (96, 160, 255),
}


class Pic:
    def __init__(self, art=None):
        self.px = [[KEY] * 16 for _ in range(16)]
        if art:
            rows = [r for r in art.strip('\n').split('\n')]
            assert len(rows) == 16, rows
            for y, row in enumerate(rows):
                row = row.strip()
                assert len(row) == 16, row
                for x, ch in enumerate(row):
                    self.px[y][x] = PAL[ch]

    def set(self, x, y, c):
        if 0 <= x < 16 and 0 <= y < 16:
            self.px[y][x] = PAL[c]

    def hline(self, x0, x1, y, c, step=1):
        for x in range(x0, x1 + 1, step):
            self.set(x, y, c)

    def vline(self, x, y0, y1, c, step=1):
        for y in range(y0, y1 + 1, step):
            self.set(x, y, c)

    def rect(self, x0, y0, x1, y1, c, fill=None, step=1):
        if fill:
            for y in range(y0 + 1, y1):
                self.hline(x0 + 1, x1 - 1, y, fill)
        self.hline(x0, x1, y0, c, step)
        self.hline(x0, x1, y1, c, step)
        self.vline(x0, y0, y1, c, step)
        self.vline(x1, y0, y1, c, step)

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            self.hline(x0, x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def over(self, other):
        for y in range(16):
            for x in range(16):
                if other.px[y][x] != KEY:
                    self.px[y][x] = other.px[y][x]
        return self


def art(s):
    return Pic(s)


# ---- shared shapes

def page(p, x0=2, y0=1, x1=12, y1=14, fold=3):
    p.rect(x0, y0, x1, y1, 'k', 'w')
    for i in range(fold):
        p.hline(x1 - fold + 1 + i, x1, y0 + i, '.')
    p.line(x1 - fold, y0, x1, y0 + fold, 'k')
    p.vline(x1 - fold, y0, y0 + fold, 'k')
    p.hline(x1 - fold, x1, y0 + fold, 'k')


def plus(p, x, y, c='n'):
    p.fill(x - 1, y - 3, x + 1, y + 3, c)
    p.fill(x - 3, y - 1, x + 3, y + 1, c)


def cross(p, x, y, c='r'):
    for i in range(-3, 4):
        p.set(x + i, y + i, c)
        p.set(x + i + 1, y + i, c)
        p.set(x + i, y - i, c)
        p.set(x + i + 1, y - i, c)


def lines_block(p, widths, align, y0, step=2, c='k'):
    for i, w in enumerate(widths):
        y = y0 + i * step
        if align == 'left':
            p.hline(2, 1 + w, y, c)
        elif align == 'right':
            p.hline(14 - w, 13, y, c)
        elif align == 'center':
            p.hline(8 - w // 2, 7 + (w + 1) // 2, y, c)
        else:
            p.hline(2, 13, y, c)


def frame_line(side):
    p = Pic()
    p.rect(2, 2, 13, 13, 'g', step=2)
    if side == 'top':
        p.hline(2, 13, 2, 'k'); p.hline(2, 13, 3, 'k')
    elif side == 'bottom':
        p.hline(2, 13, 13, 'k'); p.hline(2, 13, 12, 'k')
    elif side == 'left':
        p.vline(2, 2, 13, 'k'); p.vline(3, 2, 13, 'k')
    elif side == 'right':
        p.vline(13, 2, 13, 'k'); p.vline(12, 2, 13, 'k')
    elif side == 'all':
        p.rect(2, 2, 13, 13, 'k'); p.rect(3, 3, 12, 12, 'k')
    return p


def color_bar(p, c):
    p.fill(1, 13, 14, 15, c)


LETTER = {
    'A': ["..kk..", ".k..k.", "k....k", "k....k", "kkkkkk", "k....k", "k....k"],
    'B': ["kkkkk.", "kk..kk", "kk..kk", "kkkkk.", "kk..kk", "kk..kk", "kkkkk."],
    'I': ["..kkkk", "...kk.", "...kk.", "..kk..", "..kk..", ".kk...", "kkkk.."],
    'U': ["kk..kk", "kk..kk", "kk..kk", "kk..kk", "kk..kk", "kk..kk", ".kkkk."],
    'a': ["......", ".kkkk.", ".....k", ".kkkkk", "k....k", "k...kk", ".kkk.k"],
    'S': [".kkkk.", "k....k", "k.....", ".kkkk.", ".....k", "k....k", ".kkkk."],
}


def letter(p, ch, x0, y0, c='k', scale=1):
    for y, row in enumerate(LETTER[ch]):
        for x, v in enumerate(row):
            if v == 'k':
                for dy in range(scale):
                    for dx in range(scale):
                        p.set(x0 + x * scale + dx, y0 + y * scale + dy, c)


def bars(p, spans, vertical=False, c='b'):
    # spans: (a0, a1, b0, b1): filled boxes with a black outline, a = x, b = y (swapped when vertical)
    for a0, a1, b0, b1 in spans:
        if vertical:
            p.rect(b0, a0, b1, a1, 'k', 'C')
        else:
            p.rect(a0, b0, a1, b1, 'k', 'C')


# ---- the main button strip

def main_pictures():
    P = {}
    p = Pic(); page(p); P[0] = p  # new report
    P[1] = art("""
................
................
................
.kkkkk..........
kyyyyyk.........
kywwwwkkkkkkkk..
kywyyyyyyyyyyk..
kywyyyyyyyyyyk..
kyw.kkkkkkkkkkkk
kyw.kyyyyyyyyyyk
kywkyyyyyyyyyyk.
kywkyyyyyyyyyyk.
kyk.yyyyyyyyyk..
kkkkkkkkkkkkk...
................
................""")  # open
    P[2] = art("""
................
.kkkkkkkkkkkkkk.
.kbkwwwwwwwwkbk.
.kbkwwwwwwwwkbk.
.kbkwwwwwwwwkbk.
.kbkwwwwwwwwkbk.
.kbbkkkkkkkkbbk.
.kbbbbbbbbbbbbk.
.kbbbbbbbbbbbbk.
.kbbkkkkkkkkbbk.
.kbbkllkkkllbbk.
.kbbkllkkkllbbk.
.kbbkllkkkllbbk.
.kkkkkkkkkkkkkk.
................
................""")  # save
    p = Pic(); page(p, 1, 1, 10, 14)
    p.over(art("""
................
................
................
................
................
................
.......kkk......
......kssBk.....
.....kssBBBk....
.....ksBBBBk....
.....kBBBBBk....
......kBBBk.....
.......kkkkk....
...........kk...
............kk..
.............kk."""))
    P[3] = p  # preview
    P[5] = art("""
................
....k......k....
....k......k....
....kk....kk....
.....k....k.....
.....kk..kk.....
......k..k......
.......kk.......
.......kk.......
.....rrrrrrr....
....rr.r.r.rr...
...r..r...r..r..
...r..r...r..r..
...r..r...r..r..
....rr.....rr...
................""")  # cut
    P[6] = art("""
................
.kkkkkkk........
.kwwwwwk........
.kwkkkwk........
.kwwwwwk........
.kwkkkwkkkkkkk..
.kwwwwwkwwwwwk..
.kwkkkkwwwwwwk..
.kwwwwkwkkkkwk..
.kkkkkkwwwwwwk..
......kwkkkkwk..
......kwwwwwwk..
......kwkkkkwk..
......kwwwwwwk..
......kkkkkkkk..
................""")  # copy
    P[7] = art("""
................
.....kkkk.......
.kkkkllllkkkk...
.koookkkkoooko..
.kooooooooooko..
.kooooooooooko..
.koookkkkkkkkk..
.koookwwwwwwwk..
.koookwkkkkkwk..
.koookwwwwwwwk..
.koookwkkkkkwk..
.koookwwwwwwwk..
.koookwkkkkwwk..
.kkkkkwwwwwwwk..
......kkkkkkkk..
................""")  # paste
    P[8] = art("""
................
................
................
....b...........
...bb...........
..bbbbbbbbb.....
.bbbbbbbbbbbb...
..bbbbbbbbbbbb..
...bb......bbb..
....b.......bb..
............bb..
...........bbb..
.........bbbb...
.........bbb....
................
................""")  # undo
    P[9] = Pic()
    for y in range(16):
        for x in range(16):
            P[9].px[y][x] = P[8].px[y][15 - x]  # redo
    p = Pic(); page(p, 1, 1, 11, 14); plus(p, 11, 11); P[10] = p  # new page
    p = art("""
................
.kkkkkkkkkkkk...
.kddddddddddk...
.kkkkkkkkkkkk...
.kllllllllllk...
.klwwwwwwwwlk...
.klwkkkkkkwlk...
.klwwwwwwwwlk...
.kllllllllllk...
.klllkkkklllk...
.kllllllllllk...
.kkkkkkkkkkkk...
................
................
................
................"""); plus(p, 11, 11); P[11] = p  # new dialog
    p = Pic(); page(p, 1, 1, 11, 14); cross(p, 11, 11); P[12] = p  # delete page
    p = Pic(); page(p, 2, 1, 13, 14)
    p.rect(4, 5, 11, 12, 'g', step=2); p.hline(5, 10, 7, 'b'); p.hline(5, 10, 9, 'b'); P[13] = p  # page settings
    p = Pic(); p.rect(1, 1, 9, 9, 'k', 'l'); p.rect(6, 6, 14, 14, 'k', 'b'); P[14] = p  # bring to front
    p = Pic(); p.rect(6, 6, 14, 14, 'k', 'l'); p.rect(1, 1, 9, 9, 'k', 'b'); P[15] = p  # send to back
    p = Pic(); p.rect(1, 1, 7, 7, 'k', 'C'); p.rect(8, 8, 14, 14, 'k', 'C'); p.line(9, 2, 13, 6, 'r'); p.line(13, 2, 9, 6, 'r'); P[16] = p  # ungroup
    p = Pic(); p.rect(0, 0, 15, 15, 'g', step=2); p.rect(2, 2, 8, 8, 'k', 'C'); p.rect(7, 7, 13, 13, 'k', 'C'); P[94] = p  # group
    p = Pic()
    for y in range(1, 16, 3):
        for x in range(1, 16, 3):
            p.set(x, y, 'k')
    P[18] = p  # show grid
    p = Pic()
    for y in range(1, 16, 3):
        for x in range(1, 16, 3):
            p.set(x, y, 'g')
    p.rect(4, 4, 10, 10, 'k', 'C'); p.set(4, 4, 'r'); p.set(10, 10, 'r'); P[19] = p  # align to grid
    p = Pic(); letter(p, 'B', 5, 4); P[20] = p
    p = Pic(); letter(p, 'I', 5, 4); P[21] = p
    p = Pic(); letter(p, 'U', 5, 3); p.hline(4, 11, 12, 'k'); P[22] = p
    p = Pic(); letter(p, 'A', 5, 2); color_bar(p, 'R'); P[23] = p  # font colour
    p = Pic(); p.fill(1, 1, 14, 11, 'y'); letter(p, 'A', 5, 3); p.rect(1, 1, 14, 11, 'o'); p.line(2, 15, 6, 12, 'r'); p.line(7, 15, 11, 12, 'r'); P[24] = p  # highlight
    for i, al in enumerate(['left', 'center', 'right', 'justify']):
        p = Pic(); lines_block(p, [12, 8, 11, 6, 12, 9], al, 2); P[25 + i] = p
    for i, pos in enumerate(['top', 'middle', 'bottom']):
        p = Pic(); p.rect(1, 1, 14, 14, 'g')
        y0 = {'top': 3, 'middle': 6, 'bottom': 9}[pos]
        p.hline(3, 12, y0, 'k'); p.hline(3, 10, y0 + 2, 'k'); p.hline(3, 12, y0 + 4, 'k'); P[29 + i] = p
    for i, side in enumerate(['top', 'bottom', 'left', 'right', 'all']):
        P[32 + i] = frame_line(side)
    P[37] = frame_line('none')
    P[38] = art("""
................
.....k..........
....kwk.........
...kwwwk........
..kwwwwwk.......
.kwwwwwwwk......
kwwwwwwwwwk.....
.kwwwwwwwk.c....
..kwwwwwk..cc...
...kwwwk...ccc..
....kwk....ccc..
.....k......c...
................
................
................
................"""); color_bar(P[38], 'y')  # fill colour
    P[39] = art("""
................
..........kk....
.........kllk...
........kllk....
.......kllk.....
......kllk......
.....kllk.......
....kllk........
...kllk.........
..kkkk..........
..kkk...........
..k.............
................
................
................
................"""); color_bar(P[39], 'b')  # frame colour
    p = Pic(); p.hline(1, 14, 2, 'k'); p.hline(1, 14, 3, 'k'); p.hline(1, 14, 6, 'k', 3); p.hline(2, 14, 6, 'k', 3)
    p.hline(1, 14, 9, 'k', 2); p.hline(1, 5, 12, 'k'); p.set(7, 12, 'k'); p.hline(9, 13, 12, 'k'); p.hline(1, 14, 14, 'k'); P[40] = p  # frame style
    # alignment palette: a guide line and two boxes
    p = Pic(); p.vline(1, 0, 15, 'r'); bars(p, [(2, 13, 2, 6), (2, 9, 9, 13)]); P[41] = p
    p = Pic(); bars(p, [(2, 13, 2, 6), (4, 11, 9, 13)]); p.vline(7, 0, 15, 'r'); P[42] = p
    p = Pic(); p.rect(0, 0, 15, 15, 'g'); p.rect(5, 5, 10, 10, 'k', 'C'); p.hline(1, 4, 7, 'b'); p.hline(11, 14, 7, 'b'); p.set(2, 6, 'b'); p.set(2, 8, 'b'); p.set(13, 6, 'b'); p.set(13, 8, 'b'); P[43] = p
    p = Pic(); bars(p, [(0, 3, 4, 11), (6, 9, 4, 11), (12, 15, 4, 11)]); p.hline(4, 5, 7, 'r'); p.hline(10, 11, 7, 'r'); P[44] = p
    p = Pic(); p.vline(14, 0, 15, 'r'); bars(p, [(2, 13, 2, 6), (6, 13, 9, 13)]); P[45] = p
    p = Pic(); p.hline(0, 15, 1, 'r'); bars(p, [(2, 13, 2, 6), (2, 9, 9, 13)], vertical=True); P[46] = p
    p = Pic(); bars(p, [(2, 13, 2, 6), (4, 11, 9, 13)], vertical=True); p.hline(0, 15, 7, 'r'); P[47] = p
    p = Pic(); p.rect(0, 0, 15, 15, 'g'); p.rect(5, 5, 10, 10, 'k', 'C'); p.vline(7, 1, 4, 'b'); p.vline(7, 11, 14, 'b'); p.set(6, 2, 'b'); p.set(8, 2, 'b'); p.set(6, 13, 'b'); p.set(8, 13, 'b'); P[48] = p
    p = Pic(); bars(p, [(0, 3, 4, 11), (6, 9, 4, 11), (12, 15, 4, 11)], vertical=True); p.vline(7, 4, 5, 'r'); p.vline(7, 10, 11, 'r'); P[49] = p
    p = Pic(); p.hline(0, 15, 14, 'r'); bars(p, [(2, 13, 2, 6), (6, 13, 9, 13)], vertical=True); P[50] = p
    p = Pic(); cross(p, 7, 7); cross(p, 7, 8); P[51] = p  # delete
    p = Pic(); page(p, 2, 1, 13, 14); letter(p, 'a', 4, 5, 'b'); p.hline(11, 12, 9, 'k'); p.hline(11, 12, 11, 'k'); P[52] = p  # variables
    P[53] = art("""
................
....kkkkkkk.....
..kkyyyyyyykk...
.kyyyyyyyyyyyk..
.kkyyyyyyyyykk..
.kykkkkkkkkkyk..
.kyyyyyyyyyyyk..
.kkyyyyyyyyykk..
.kykkkkkkkkkyk..
.kyyyyyyyyyyyk..
.kkyyyyyyyyykk..
.kykkkkkkkkkyk..
..kkyyyyyyykk...
....kkkkkkk.....
................
................""")  # report data
    # the data tree, the classes tree and the watch list
    p = Pic(); p.rect(1, 4, 14, 11, 'k', 'w'); p.fill(2, 5, 9, 10, 'C'); p.vline(10, 5, 10, 'g'); P[54] = p  # field
    p = Pic(); p.rect(1, 4, 14, 13, 'k', 'y'); p.hline(2, 6, 3, 'k'); p.set(1, 3, 'k'); p.set(7, 4, 'k')
    p.hline(2, 13, 6, 'o'); P[66] = p  # folder
    p = Pic(); p.rect(1, 2, 14, 13, 'k', 'w'); p.fill(2, 3, 13, 4, 'b'); p.hline(2, 13, 7, 'g'); p.hline(2, 13, 10, 'g')
    p.vline(6, 5, 12, 'g'); p.vline(10, 5, 12, 'g'); P[72] = p  # dataset
    p = Pic(); p.rect(2, 5, 13, 10, 'k', 'N'); p.hline(4, 11, 7, 'n'); p.hline(4, 8, 8, 'n'); P[73] = p  # property
    p = Pic(); p.line(2, 8, 7, 3, 'p'); p.line(7, 3, 13, 8, 'p'); p.line(13, 8, 7, 13, 'p'); p.line(7, 13, 2, 8, 'p')
    p.fill(6, 7, 8, 9, 'p'); P[74] = p  # method
    p = Pic(); p.rect(2, 1, 13, 14, 'k', 'y'); p.hline(2, 13, 5, 'k'); p.hline(4, 11, 3, 'o'); p.hline(4, 9, 8, 'b')
    p.hline(4, 10, 10, 'b'); p.hline(4, 8, 12, 'b'); P[78] = p  # class
    p = Pic(); p.line(9, 1, 4, 8, 'o'); p.hline(4, 11, 8, 'o'); p.line(11, 8, 6, 14, 'o'); p.line(10, 1, 5, 8, 'y')
    p.line(10, 8, 5, 14, 'y'); P[79] = p  # event
    p = Pic(); p.rect(2, 4, 13, 11, 'k', 'w'); letter(p, 'a', 5, 4, 'r'); P[80] = p  # variable
    p = Pic(); page(p, 2, 1, 12, 14); p.line(6, 12, 14, 4, 'o'); p.line(6, 13, 14, 5, 'o'); p.set(5, 13, 'k'); P[68] = p  # edit
    p = Pic(); page(p, 1, 1, 11, 14); plus(p, 11, 10); P[97] = p  # add
    p = Pic(); page(p, 1, 1, 11, 14); cross(p, 10, 10); P[98] = p  # delete
    p = Pic()
    for y in range(1, 16, 4):
        for x in range(1, 16, 4):
            p.set(x, y, 'g')
    p.rect(5, 5, 13, 13, 'k', 'C'); p.line(1, 1, 4, 4, 'b'); p.set(4, 3, 'b'); p.set(3, 4, 'b'); P[57] = p  # fit to grid
    p = Pic(); letter(p, 'A', 1, 2, 'k', 2); letter(p, 'a', 10, 7, 'b'); P[59] = p  # font
    p = Pic(); p.fill(4, 4, 14, 14, 'g'); p.rect(1, 1, 11, 11, 'k', 'w'); P[60] = p  # shadow
    p = Pic(); p.hline(1, 14, 7, 'k'); p.vline(7, 1, 14, 'k'); p.set(2, 6, 'k'); p.set(2, 8, 'k'); p.set(13, 6, 'k'); p.set(13, 8, 'k')
    p.set(6, 2, 'k'); p.set(8, 2, 'k'); p.set(6, 13, 'k'); p.set(8, 13, 'k'); p.rect(6, 6, 8, 8, 'r'); P[62] = p  # position
    p = Pic(); p.rect(1, 1, 14, 14, 'g', step=2); p.line(3, 3, 12, 12, 'k'); p.hline(3, 6, 3, 'k'); p.vline(3, 3, 6, 'k'); p.hline(9, 12, 12, 'k'); p.vline(12, 9, 12, 'k'); P[63] = p  # size
    p = Pic(); letter(p, 'A', 1, 5)
    p.over(art("""
................
.........kkk....
...........kk...
............k...
............kk..
.............k..
.............k..
.............k..
...........k.k.k
............kkk.
.............k..
................
................
................
................
................""")); P[64] = p  # rotation
    p = Pic(); p.rect(1, 1, 14, 5, 'k', 'C'); p.rect(3, 10, 12, 14, 'k', 'C'); p.hline(1, 14, 7, 'r'); p.set(2, 6, 'r'); p.set(2, 8, 'r'); p.set(13, 6, 'r'); p.set(13, 8, 'r'); P[83] = p  # same width
    p = Pic(); p.rect(1, 1, 5, 14, 'k', 'C'); p.rect(10, 3, 14, 12, 'k', 'C'); p.vline(7, 1, 14, 'r'); p.set(6, 2, 'r'); p.set(8, 2, 'r'); p.set(6, 13, 'r'); p.set(8, 13, 'r'); P[84] = p  # same height
    p = Pic(); p.rect(1, 1, 14, 14, 'k', 'w'); p.fill(2, 2, 13, 4, 'b'); letter(p, 'S', 4, 6, 'r'); P[87] = p  # styles
    # the code toolbar
    P[99] = art("""
................
.kkkkkkk........
.kwwwwwk........
.kwbbbwk........
.kwwwwwk........
.kkkkkkk........
....k...........
....k...........
....kkkkkk......
.........k......
......kkkkkkkk..
......knnnnnnk..
......knwwwwnk..
......knnnnnnk..
......kkkkkkkk..
................""")  # object of an ancestor report
    p = Pic().over(P[1]); P[100] = p  # open script
    p = Pic().over(P[2]); P[101] = p  # save script
    P[102] = art("""
................
................
....k...........
....kk..........
....kNk.........
....kNNk........
....kNNNk.......
....kNNNNk......
....kNNNNNk.....
....kNNNNk......
....kNNNk.......
....kNNk........
....kNk.........
....kk..........
....k...........
................""")  # run
    p = Pic().over(P[102]); p.vline(13, 2, 14, 'k'); p.vline(12, 2, 14, 'k'); P[103] = p  # run to cursor
    P[104] = art("""
................
..kkkkkkkkk.....
..kwwwwwwwk.....
..kwkkkkkwk.....
..kwwwwwwwk.....
..kwkkkwwwk.....
..kwwwwwwwk.....
..kwkkkkwwk.....
..kkkkkkkkk.....
.........b......
.......b.b.b....
........bbb.....
.........b......
..kkkkkkkkk.....
..kwkkkkkwk.....
..kkkkkkkkk.....""")  # trace into
    p = Pic(); p.rect(3, 3, 12, 12, 'k', 'r'); P[105] = p  # terminate
    p = Pic().over(P[3]); p.hline(2, 5, 3, 'b'); p.hline(2, 5, 5, 'b'); P[106] = p  # evaluate
    P[107] = art("""
................
................
................
.....kkkkk......
....kRRRRRk.....
...kRRwRRRRk....
...kRwRRRRRk....
...kRRRRRRRk....
...kRRRRRRRk....
...kRRRRRRRk....
....kRRRRRk.....
.....kkkkk......
................
................
................
................""")  # breakpoint
    return P


CODE_TOOLBAR = {100: 'OpenScriptB', 101: 'SaveScriptB', 102: 'RunScriptB', 103: 'RunToCursorB', 104: 'StepScriptB',
                105: 'StopScriptB', 106: 'EvaluateB', 107: 'BreakPointB'}
MAIN_COUNT = 108
MAIN_PER_ROW = 12


def object_pictures():
    P = {}
    P[0] = art("""
................
..k.............
..kk............
..kwk...........
..kwwk..........
..kwwwk.........
..kwwwwk........
..kwwwwwk.......
..kwwwwwwk......
..kwwwwwwwk.....
..kwwwwwkkkk....
..kwwkwwk.......
..kwk.kwwk......
..kk..kwwk......
..k....kwwk.....
........kk......""")  # select
    p = Pic(); p.rect(1, 2, 14, 13, 'k', 'w'); p.fill(2, 3, 13, 5, 'C'); p.fill(2, 10, 13, 12, 'C'); p.hline(2, 13, 6, 'k'); p.hline(2, 13, 9, 'k'); P[1] = p  # band
    P[27] = art("""
................
.......kk.......
...kk.kwwkkk....
..kwwkkwwkwwk...
..kwwkkwwkwwk.k.
...kwwkwwkwwkkwk
...kwwkwwkwwkwwk
.kk.kwwwwwwwkwwk
kwwkkwwwwwwwwwk.
kwwwkwwwwwwwwwk.
.kwwwwwwwwwwwk..
..kwwwwwwwwwwk..
..kwwwwwwwwwk...
...kwwwwwwwwk...
....kwwwwwwk....
................""")  # hand
    P[28] = art("""
................
....kkkk........
..kksssskk......
.kssssssssk.....
.ksssssssBk.....
kssssssssBBk....
kssssssssBBk....
kssssssBBBBk....
kssssBBBBBBk....
.ksBBBBBBBk.....
.kBBBBBBBBk.....
..kkBBBBkkkk....
....kkkk..kkk...
...........kkk..
............kkk.
.............kk.""")  # zoom
    p = Pic(); letter(p, 'A', 1, 4); p.hline(10, 14, 1, 'k'); p.hline(10, 14, 14, 'k'); p.vline(12, 1, 14, 'k'); P[29] = p  # text tool
    P[30] = art("""
................
..kkkkkkkkkk....
..kyyyyyyyykk...
..kyyyyyyyykkk..
..kkkkkkkkkk.k..
.............k..
.............k..
.......kkkkkk...
.......k........
......kkk.......
......kgk.......
......kgk.......
......kgk.......
......kgk.......
......kkk.......
................""")  # copy format (brush)
    p = Pic(); page(p, 2, 1, 13, 14); p.fill(4, 4, 10, 5, 'b'); p.hline(4, 11, 8, 'g'); p.hline(4, 11, 10, 'g'); p.hline(4, 9, 12, 'g'); P[34] = p  # report
    p = Pic(); p.rect(2, 1, 13, 14, 'k', 'w'); p.rect(4, 3, 11, 12, 'g', step=2); P[35] = p  # report page
    p = Pic(); p.rect(1, 2, 14, 13, 'k', 's'); p.fill(2, 3, 13, 4, 'd'); p.rect(3, 7, 8, 9, 'k', 'w'); p.rect(10, 10, 13, 12, 'k', 'l'); P[36] = p  # dialog page
    p = Pic(); p.rect(2, 1, 13, 14, 'k', 'w'); p.fill(3, 2, 12, 3, 'y'); p.rect(4, 6, 11, 12, 'k', 'y'); p.hline(5, 10, 8, 'o'); p.hline(5, 10, 10, 'o'); P[37] = p  # data page
    p = Pic(); p.rect(1, 4, 14, 11, 'k', 'C'); p.hline(2, 13, 5, 'w'); p.fill(2, 9, 13, 10, 'B'); P[40] = p  # band
    return P


OBJECT_INDEXES = [0, 1, 27, 28, 29, 30, 34, 35, 36, 37, 40]


def disabled(p):
    # The classic disabled look: the shape in grey with a white relief one pixel down-right.
    q = Pic()
    for y in range(16):
        for x in range(16):
            if p.px[y][x] != KEY and (x + 1 < 16 and y + 1 < 16) and p.px[y + 1][x + 1] == KEY:
                q.px[y + 1][x + 1] = PAL['w']
    for y in range(16):
        for x in range(16):
            c = p.px[y][x]
            if c != KEY:
                lum = (c[0] * 30 + c[1] * 59 + c[2] * 11) // 100
                q.px[y][x] = (128, 128, 128) if lum < 200 else (192, 192, 192)
    return q


def read_bmp(data):
    off = struct.unpack('<I', data[10:14])[0]
    w, h = struct.unpack('<ii', data[18:26])
    assert struct.unpack('<H', data[28:30])[0] == 24
    row = (w * 3 + 3) // 4 * 4
    top_down = h < 0
    h = abs(h)
    px = [[None] * w for _ in range(h)]
    for y in range(h):
        base = off + (y if top_down else h - 1 - y) * row
        for x in range(w):
            b, g, r = data[base + 3 * x:base + 3 * x + 3]
            px[y][x] = (r, g, b)
    return w, h, px


def write_bmp(w, h, px):
    row = (w * 3 + 3) // 4 * 4
    img = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for x in range(w):
            r, g, b = px[y][x]
            line += bytes((b, g, r))
        img += line + b'\0' * (row - len(line))
    hdr = b'BM' + struct.pack('<IHHI', 54 + len(img), 0, 0, 54)
    hdr += struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(img), 2835, 2835, 0, 0)
    return hdr + bytes(img)


def put(px, p, cx, cy):
    for y in range(16):
        for x in range(16):
            px[cy + y][cx + x] = p.px[y][x]
    px[cy + 15][cx] = KEY  # the list takes this pixel's colour as the transparent one


def main():
    pics = main_pictures()
    rows = (MAIN_COUNT + MAIN_PER_ROW - 1) // MAIN_PER_ROW
    w, h = MAIN_PER_ROW * 32, rows * 16
    px = [[KEY] * w for _ in range(h)]
    for i in range(MAIN_COUNT):
        if i in pics:
            cx, cy = (i % MAIN_PER_ROW) * 32, (i // MAIN_PER_ROW) * 16
            put(px, pics[i], cx, cy)
            put(px, disabled(pics[i]), cx + 16, cy)
    with open(os.path.join(ROOT, 'resources/report/DesgnButtons.bin'), 'wb') as f:
        f.write(gzip.compress(write_bmp(w, h, px), 9, mtime=0))

    path = os.path.join(ROOT, 'resources/report/ObjectButtons.bin')
    ow, oh, opx = read_bmp(gzip.decompress(open(path, 'rb').read()))
    for i, p in object_pictures().items():
        put(opx, p, (i % (ow // 16)) * 16, (i // (ow // 16)) * 16)
    with open(path, 'wb') as f:
        f.write(gzip.compress(write_bmp(ow, oh, opx), 9, mtime=0))


if __name__ == '__main__':
    main()
