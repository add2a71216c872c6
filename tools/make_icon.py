#!/usr/bin/env python3
"""Draws the program icon (a truck on a blue tile) as PNG files of several sizes.

Run from the repository root: python3 tools/make_icon.py
Only the standard library is used, so the icon can be redrawn anywhere.
"""
import struct
import zlib

SIZES = (16, 32, 48, 256)
SUBSAMPLES = 4  # per axis, for smooth edges

TOP = (0x3A, 0x7B, 0xC8)
BOTTOM = (0x1C, 0x4A, 0x86)
WHITE = (0xFF, 0xFF, 0xFF)
STRIPE = (0xF2, 0xA1, 0x2C)


def in_rounded_rect(x, y, x0, y0, x1, y1, r):
    if not (x0 <= x <= x1 and y0 <= y <= y1):
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_rect(x, y, x0, y0, x1, y1):
    return x0 <= x <= x1 and y0 <= y <= y1


def in_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def in_circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


CAB = [(0.63, 0.38), (0.76, 0.38), (0.87, 0.51), (0.87, 0.66), (0.63, 0.66)]
CAB_WINDOW = [(0.67, 0.42), (0.745, 0.42), (0.815, 0.51), (0.67, 0.51)]
WHEELS = ((0.29, 0.70), (0.75, 0.70))


def colour_at(x, y):
    """The colour of one point of the unit square, or None outside the tile."""
    if not in_rounded_rect(x, y, 0.03, 0.03, 0.97, 0.97, 0.18):
        return None
    tile = tuple(round(t + (b - t) * y) for t, b in zip(TOP, BOTTOM))
    for cx, cy in WHEELS:
        if in_circle(x, y, cx, cy, 0.035):
            return tile
        if in_circle(x, y, cx, cy, 0.085):
            return WHITE
    if in_rect(x, y, 0.13, 0.49, 0.60, 0.54):
        return STRIPE
    if in_rect(x, y, 0.13, 0.28, 0.60, 0.66):
        return WHITE
    if in_polygon(x, y, CAB_WINDOW):
        return tile
    if in_polygon(x, y, CAB):
        return WHITE
    return tile


def render(size):
    rows = []
    n = SUBSAMPLES
    for py in range(size):
        row = bytearray([0])  # filter type: none
        for px in range(size):
            r = g = b = a = 0
            for sy in range(n):
                for sx in range(n):
                    c = colour_at((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            if a:
                row += bytes((r // a, g // a, b // a, 255 * a // (n * n)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main():
    for size in SIZES:
        with open(f"src/frame/icons/quenlor-{size}.png", "wb") as out:
            out.write(png(size, render(size)))


if __name__ == "__main__":
    main()
