"""The pixel canvas the button-picture scripts draw on, and the 24-bit BMP they write.

A canvas is a grid of (r, g, b) tuples, magenta (the transparent colour) where nothing is
drawn. Drawing outside the grid is clipped. A subclass may take colours in its own notation
by overriding colour()."""
import struct

MAGENTA = (255, 0, 255)


class Canvas:
    def __init__(self, w=16, h=16):
        self.w, self.h = w, h
        self.px = [[MAGENTA] * w for _ in range(h)]

    def colour(self, c):
        return c

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = self.colour(c)

    def hline(self, x0, x1, y, c, step=1):
        for x in range(x0, x1 + 1, step):
            self.set(x, y, c)

    def vline(self, x, y0, y1, c, step=1):
        for y in range(y0, y1 + 1, step):
            self.set(x, y, c)

    def fill(self, x0, y0, x1, y1, c):  # inclusive
        for y in range(y0, y1 + 1):
            self.hline(x0, x1, y, c)

    def rect(self, x0, y0, x1, y1, c, fill=None, step=1):
        """The outline in c (every step-th pixel), the inside in fill when given."""
        if fill:
            for y in range(y0 + 1, y1):
                self.hline(x0 + 1, x1 - 1, y, fill)
        self.hline(x0, x1, y0, c, step)
        self.hline(x0, x1, y1, c, step)
        self.vline(x0, y0, y1, c, step)
        self.vline(x1, y0, y1, c, step)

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

    def circle(self, cx, cy, r, c):
        for y in range(self.h):
            for x in range(self.w):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if abs(d - r) < 0.6:
                    self.set(x, y, c)

    def over(self, other):
        """Copies the drawn (not transparent) pixels of other onto this canvas."""
        for y in range(min(self.h, other.h)):
            for x in range(min(self.w, other.w)):
                if other.px[y][x] != MAGENTA:
                    self.px[y][x] = other.px[y][x]
        return self


def write_bmp(w, h, px):
    """A bottom-up 24-bit BMP of the w x h grid px of (r, g, b) tuples."""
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


def read_bmp(data):
    """The width, height and grid of (r, g, b) tuples of a 24-bit BMP (bottom-up or top-down)."""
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


def put_cell(px, p, cx, cy):
    """Copies the 16 x 16 picture p into the grid px at (cx, cy); its bottom-left pixel is set to
    magenta, the colour an image list takes as the transparent one."""
    for y in range(16):
        for x in range(16):
            px[cy + y][cx + x] = p.px[y][x]
    px[cy + 15][cx] = MAGENTA
