#!/usr/bin/env python3
"""Writes Vavuduv's icons into vavuduv/ui/res/: the program icon (32x32 and
16x16) and the 16x16 menu images Varnix, InstWatch, Wecker, Setup, About and
Ende, 32 bits per pixel. Drawn by code so that they can be changed without an
image editor; run it again after a change and commit the .ico files."""
import math
import os
import struct
import sys

CLEAR = (0, 0, 0, 0)


def seg(u, v, ax, ay, bx, by, w):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(u - (ax + t * dx), v - (ay + t * dy)) < w


def program(u, v):
    """A tray: grey base with a blue bell above it (32-unit grid)."""
    if 3 <= u <= 29 and 23 <= v <= 28:
        return (90, 90, 100, 255) if v in (23, 28) or u in (3, 29) else (170, 170, 180, 255)
    r = math.hypot(u - 16, v - 13)
    if v <= 20 and r < 9.5 and v >= 4:
        return (20, 40, 120, 255) if r > 8.3 else (60, 110, 220, 255)
    if 6 <= u <= 26 and 18 <= v <= 21:
        return (20, 40, 120, 255)
    if math.hypot(u - 16, v - 22) < 2:
        return (230, 190, 40, 255)
    return CLEAR


def varnix(u, v):
    """Red V on a blue disk, like the main program's icon."""
    r = math.hypot(u - 16, v - 16)
    if r > 15:
        return CLEAR
    if seg(u, v, 9, 8, 16, 25, 3) or seg(u, v, 23, 8, 16, 25, 3):
        return (200, 30, 30, 255)
    return (40, 80, 200, 255)


def instwatch(u, v):
    """A magnifier over a box."""
    if math.hypot(u - 13, v - 13) < 9 and math.hypot(u - 13, v - 13) > 6:
        return (30, 30, 30, 255)
    if math.hypot(u - 13, v - 13) <= 6:
        return (170, 220, 255, 255)
    if seg(u, v, 19, 19, 28, 28, 2.5):
        return (120, 70, 20, 255)
    return CLEAR


def wecker(u, v):
    """An alarm clock: white face, black hands, two bells."""
    r = math.hypot(u - 16, v - 17)
    if math.hypot(u - 7, v - 6) < 4 or math.hypot(u - 25, v - 6) < 4:
        return (220, 180, 30, 255)
    if r < 12:
        if r > 10:
            return (200, 30, 30, 255)
        if seg(u, v, 16, 17, 16, 10, 1.3) or seg(u, v, 16, 17, 21, 17, 1.3):
            return (0, 0, 0, 255)
        return (255, 255, 255, 255)
    return CLEAR


def setup(u, v):
    """A grey cog wheel."""
    r = math.hypot(u - 16, v - 16)
    a = math.atan2(v - 16, u - 16)
    outer = 13 if math.cos(8 * a) > 0.2 else 10
    if r < 4:
        return CLEAR
    if r < outer:
        return (110, 110, 120, 255) if r > outer - 1.5 else (170, 170, 180, 255)
    return CLEAR


def about(u, v):
    """A blue disk with a white 'i'."""
    r = math.hypot(u - 16, v - 16)
    if r > 15:
        return CLEAR
    if math.hypot(u - 16, v - 9) < 2.5 or (14 <= u <= 18 and 13 <= v <= 25):
        return (255, 255, 255, 255)
    return (30, 90, 200, 255)


def ende(u, v):
    """A red disk with a white cross."""
    r = math.hypot(u - 16, v - 16)
    if r > 15:
        return CLEAR
    if seg(u, v, 10, 10, 22, 22, 2.2) or seg(u, v, 22, 10, 10, 22, 2.2):
        return (255, 255, 255, 255)
    return (200, 30, 30, 255)


def image(pixel, n):
    s = 32.0 / n
    rows = []
    for y in range(n - 1, -1, -1):  # bottom-up
        rows.append(b"".join(struct.pack("<BBBB", b, g, r, a)
                             for (r, g, b, a) in (pixel((x + 0.5) * s, (y + 0.5) * s)
                                                  for x in range(n))))
    xor = b"".join(rows)
    andmask = b"\x00" * (((n + 31) // 32) * 4 * n)
    header = struct.pack("<IiiHHIIiiII", 40, n, n * 2, 1, 32, 0, len(xor) + len(andmask), 0, 0, 0, 0)
    return header + xor + andmask


def write_icon(path, pixel, sizes):
    images = [image(pixel, n) for n in sizes]
    data = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, img in zip(sizes, images):
        data += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(path, "wb") as f:
        f.write(data + b"".join(images))


def main(out):
    os.makedirs(out, exist_ok=True)
    write_icon(os.path.join(out, "vavuduv.ico"), program, [32, 16])
    for name, pixel in (("varnix", varnix), ("instwatch", instwatch), ("wecker", wecker),
                        ("setup", setup), ("about", about), ("ende", ende)):
        write_icon(os.path.join(out, name + ".ico"), pixel, [16])


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "vavuduv/ui/res")
