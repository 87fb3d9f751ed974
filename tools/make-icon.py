#!/usr/bin/env python3
"""Writes Varnix's program icon (varnix/shell/ui/res/varnix.ico): a blue disk
with a white broom stroke and a red 'V', at 32x32 and 16x16, 32 bits per pixel.
Drawn by code so that it can be changed without an image editor."""
import math
import struct
import sys


def pixel(x, y, n):
    """RGBA of the icon at (x, y) in an n x n grid (0,0 = top left)."""
    s = n / 32.0
    cx = cy = n / 2.0 - 0.5
    r = math.hypot(x - cx, y - cy)
    if r > 15.5 * s:
        return (0, 0, 0, 0)
    if r > 14.3 * s:
        return (20, 40, 110, 255)  # dark rim
    # A "V" of two thick strokes.
    u, v = x / s, y / s
    def near(ax, ay, bx, by, w):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(u - (ax + t * dx), v - (ay + t * dy)) < w
    if near(9, 8, 16, 25, 2.4) or near(23, 8, 16, 25, 2.4):
        return (200, 30, 30, 255)
    # Broom bristles along the bottom.
    if 21 <= v <= 26 and 6 <= u <= 26 and int(u) % 2 == 0:
        return (235, 205, 120, 255)
    shade = int(150 + 60 * (1 - r / (14.3 * s)))
    return (40, 80, min(255, shade + 40), 255)


def image(n):
    rows = []
    for y in range(n - 1, -1, -1):  # bottom-up
        row = b"".join(struct.pack("<BBBB", b, g, r, a)
                       for (r, g, b, a) in (pixel(x, y, n) for x in range(n)))
        rows.append(row)
    xor = b"".join(rows)
    mask_row = ((n + 31) // 32) * 4
    andmask = b"\x00" * (mask_row * n)
    header = struct.pack("<IiiHHIIiiII", 40, n, n * 2, 1, 32, 0, len(xor) + len(andmask), 0, 0, 0, 0)
    return header + xor + andmask


def main(out):
    sizes = [32, 16]
    images = [image(n) for n in sizes]
    data = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, img in zip(sizes, images):
        data += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    data += b"".join(images)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "varnix/shell/ui/res/varnix.ico")
