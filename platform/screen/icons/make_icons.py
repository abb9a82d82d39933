#!/usr/bin/env python3
"""Draws the fallback pictures of the date and notes buttons (used when the desktop's icon theme has
none): fecha.png (a calendar) and notas.png (a note), 48 by 48 pixels, antialiased by 4x4 samples.
    python3 make_icons.py [DIR]"""
import struct
import sys
import zlib

SIZE = 48
SUB = 4


def png(path, pixels):
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def render(layers):
    """layers: (test(x, y), (r, g, b)) painted in order; returns rows of RGBA."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUB):
                for sx in range(SUB):
                    x, y = px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB
                    colour = None
                    for test, rgb in layers:
                        if test(x, y):
                            colour = rgb
                    if colour:
                        for i in range(3):
                            acc[i] += colour[i]
                        acc[3] += 1
            n = acc[3]
            if n:
                row.append((round(acc[0] / n), round(acc[1] / n), round(acc[2] / n), round(255 * n / SUB / SUB)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def calendar():
    layers = [
        (rounded(4, 8, 44, 44, 4), (96, 96, 96)),
        (rounded(6, 10, 42, 42, 3), (255, 255, 255)),
        (lambda x, y: 6 <= x <= 42 and 10 <= y <= 19 and rounded(6, 10, 42, 42, 3)(x, y), (198, 40, 40)),
        (rounded(13, 3, 18, 14, 2), (60, 60, 60)),
        (rounded(30, 3, 35, 14, 2), (60, 60, 60)),
    ]
    for row in range(3):
        for col in range(4):
            x, y = 9 + col * 8, 22 + row * 6.5
            colour = (21, 101, 192) if (row, col) == (1, 2) else (170, 170, 170)
            layers.append((rounded(x, y, x + 5.5, y + 4.5, 0.8), colour))
    return render(layers)


def note():
    def sheet(x, y):
        return 9 <= x <= 39 and 4 <= y <= 44 and not (x - 29 > y - 4 + 0)  # corner cut at top right

    def fold(x, y):
        return 29 <= x <= 39 and 4 <= y <= 14 and x - 29 <= y - 4

    def border(x, y):
        inner = 10.5 <= x <= 37.5 and 5.5 <= y <= 42.5 and not (x - 29 > y - 5.5 - 1.5)
        return sheet(x, y) and not inner

    layers = [(sheet, (255, 236, 130)), (border, (150, 120, 30)), (fold, (220, 190, 80))]
    for i in range(5):
        y = 18 + i * 5
        layers.append((lambda x, yy, y=y: 14 <= x <= 34 and y <= yy <= y + 1.6, (140, 120, 60)))
    return render(layers)


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    png(out + "/fecha.png", calendar())
    png(out + "/notas.png", note())
