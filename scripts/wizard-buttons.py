#!/usr/bin/env python3
"""Draws the 32 x 32 pictures of the designer's New... gallery and writes the strip the report
library reads as its wizard images: resources/report/WizardButtons.bin, six cells in a row,
a 24-bit BMP packed with gzip; magenta is the transparent colour (the bottom-left pixel of
every cell). Cell 0 is an empty report, 1 a report made by a wizard (a page with columns
and a magic wand), 5 a template file; cells 2 to 4 stay empty.

    python3 scripts/wizard-buttons.py
"""
import gzip
import os

from pixelcanvas import MAGENTA as KEY, Canvas, write_bmp

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BLACK, WHITE, GREY, LIGHT = (0, 0, 0), (255, 255, 255), (128, 128, 128), (192, 192, 192)
BLUE, NAVY, YELLOW, RED = (0, 96, 192), (0, 0, 128), (255, 224, 0), (192, 0, 0)


def sheet(p, x0=5, y0=2, x1=24, y1=29, fold=6):
    """A sheet of paper with its top-right corner folded."""
    p.rect(x0, y0, x1, y1, BLACK, WHITE)
    for i in range(fold):
        p.hline(x1 - fold + 1 + i, x1, y0 + i, KEY)
    p.line(x1 - fold, y0, x1, y0 + fold, BLACK)
    p.vline(x1 - fold, y0, y0 + fold, BLACK)
    p.hline(x1 - fold, x1, y0 + fold, BLACK)
    # A shadow on the right and at the bottom.
    p.vline(x1 + 1, y0 + fold + 1, y1 + 1, GREY)
    p.hline(x0 + 1, x1 + 1, y1 + 1, GREY)


def empty_report():
    p = Canvas(32, 32)
    sheet(p)
    return p


def wizard_report():
    p = Canvas(32, 32)
    sheet(p)
    # A title bar and two columns of rows.
    p.fill(8, 10, 17, 11, NAVY)
    for y in range(14, 27, 3):
        p.hline(8, 12, y, BLUE)
        p.hline(15, 21, y, GREY)
    # The wand: a dark stick with a star at its tip.
    p.line(19, 30, 29, 20, BLACK)
    p.line(20, 30, 30, 20, BLACK)
    for x, y in [(29, 16), (29, 17), (29, 18), (27, 18), (31, 18), (28, 19), (30, 19), (29, 20)]:
        p.set(x, y, YELLOW)
    p.set(26, 15, RED)
    p.set(31, 14, RED)
    return p


def template_file():
    p = Canvas(32, 32)
    sheet(p, 5, 2, 24, 29)
    # Placeholder blocks of a layout to be filled in, drawn in dotted lines.
    p.rect(8, 10, 21, 13, GREY, LIGHT)
    p.rect(8, 16, 14, 26, GREY, step=2)
    p.rect(16, 16, 21, 26, GREY, step=2)
    return p


def main():
    cells = {0: empty_report(), 1: wizard_report(), 5: template_file()}
    w, h = 6 * 32, 32
    px = [[KEY] * w for _ in range(h)]
    for i, pic in cells.items():
        for y in range(32):
            for x in range(32):
                px[y][i * 32 + x] = pic.px[y][x]
    with open(os.path.join(ROOT, 'resources/report/WizardButtons.bin'), 'wb') as f:
        f.write(gzip.compress(write_bmp(w, h, px), 9, mtime=0))


if __name__ == '__main__':
    main()
