#!/usr/bin/env python3
"""Draws Varnix's pictures by code and writes them into
varnix/shell/ui/res/pictures/ (committed, so the build needs no Python),
together with varnix/shell/ui/pictures.rc, which names them:

  I2000 ... I5021          function buttons, "I" + id normal, "I" + (id + 1)
                           touched (the same motif in livelier colours with a
                           sparkle); I2030A/I2031A, I5010A/I5011A alternatives
  CLOSED OPEN LEAF         tree pictures (folder closed/open, a record)
  BESEN                    the broom (48 and 32 pixels)
  BUTTONBACK.bmp           background of the picture buttons (24 bit)
  WASSERZEICHEN.bmp        the watermark tile (24 bit, 140 x 140)

An icon is stored as its resource parts (see FIRST_IMAGE_ID): NAME.grp, the
group directory, and NAME-32.dib / NAME-16.dib, the images as an .ico file
holds them. Images are 32 bits per pixel with alpha. Their AND mask is set
where alpha < 128 and such pixels carry black colour, so that a system that
ignores alpha (it draws screen AND mask XOR colour) shows the same outline
without coloured fringes.

Shapes are signed distance functions in a 32-unit design grid (negative
inside); a pixel's coverage comes from the distance at its centre, which gives
anti-aliased edges without supersampling. Every shape is drawn with a dark
outline of one pixel at every size.

  tools/make-pictures.py                 write the resources and pictures.rc
  tools/make-pictures.py DIR             write the pictures into DIR only
  tools/make-pictures.py --sheet X.png   also write contact sheets X-1.png, ...
                                         (every icon zoomed and at 1:1 on grey,
                                         white and teal; the tiles repeated)
"""
import colorsys
import math
import os
import struct
import sys
import zlib

# ---- Signed distance shapes -------------------------------------------------------


class Shape:
    """A distance function d(x, y) in design units with a bounding box."""

    def __init__(self, d, box):
        self.d = d
        self.box = box  # (x0, y0, x1, y1)

    def __or__(self, other):
        a, b = self, other
        return Shape(lambda x, y: min(a.d(x, y), b.d(x, y)), _box_union(a.box, b.box))

    def __sub__(self, other):
        a, b = self, other
        return Shape(lambda x, y: max(a.d(x, y), -b.d(x, y)), a.box)

    def __and__(self, other):
        a, b = self, other
        return Shape(lambda x, y: max(a.d(x, y), b.d(x, y)), _box_inter(a.box, b.box))

    def grow(self, r):
        a = self
        x0, y0, x1, y1 = a.box
        return Shape(lambda x, y: a.d(x, y) - r, (x0 - r, y0 - r, x1 + r, y1 + r))


def _box_union(a, b):
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


def _box_inter(a, b):
    return (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))


# Design units per pixel of the picture being drawn: rectangles put their edges
# on pixel boundaries, which keeps them sharp at 16 pixels (where one pixel is
# two units).
_grid = [1.0]


def _snap(v):
    g = _grid[0]
    return math.floor(v / g + 0.5) * g


def rect(x0, y0, x1, y1, r=0.0):
    x0, y0, x1, y1 = _snap(x0), _snap(y0), _snap(x1), _snap(y1)
    g = _grid[0]
    if x1 - x0 < g:
        x1 = x0 + g
    if y1 - y0 < g:
        y1 = y0 + g
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return Shape(d, (x0, y0, x1, y1))


def disc(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r))


def ring(cx, cy, r, w):
    return Shape(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w / 2,
                 (cx - r - w, cy - r - w, cx + r + w, cy + r + w))


def _seg_dist(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / l2))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def line(points, w):
    """A stroke of width w through the points, with round ends and joins."""
    segs = list(zip(points, points[1:]))
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]

    def d(x, y):
        return min(_seg_dist(x, y, a[0], a[1], b[0], b[1]) for a, b in segs) - w / 2
    return Shape(d, (min(xs) - w, min(ys) - w, max(xs) + w, max(ys) + w))


def poly(points):
    """A closed polygon (even-odd rule)."""
    pts = list(points)
    edges = list(zip(pts, pts[1:] + pts[:1]))
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]

    def d(x, y):
        best = min(_seg_dist(x, y, a[0], a[1], b[0], b[1]) for a, b in edges)
        inside = False
        for (ax, ay), (bx, by) in edges:
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return -best if inside else best
    return Shape(d, (min(xs), min(ys), max(xs), max(ys)))


def ellipse(cx, cy, rx, ry, steps=48):
    return poly([(cx + rx * math.cos(2 * math.pi * i / steps),
                  cy + ry * math.sin(2 * math.pi * i / steps)) for i in range(steps)])


def arc_points(cx, cy, r, a0, a1, steps=24):
    """Points along an arc, angles in degrees (0 = right, 90 = down)."""
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def star(cx, cy, r_out, r_in, n=4, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180 * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts)


# ---- Colours -----------------------------------------------------------------------

OUTLINE = (28, 32, 48)
WHITE = (255, 255, 255)
PAPER = (250, 250, 244)
WINDOW_BAR = (20, 60, 170)
WINDOW_BAR2 = (70, 130, 225)
GREY = (190, 194, 200)
DARKGREY = (120, 124, 132)
RED = (215, 35, 30)
GREEN = (40, 160, 60)
BLUE = (40, 100, 210)
YELLOW = (250, 210, 60)
FOLDER = (244, 196, 72)
FOLDER_DARK = (214, 160, 46)
WOOD = (188, 128, 64)
STRAW = (238, 200, 96)
CARDBOARD = (206, 160, 100)
STEEL = (150, 160, 176)


def lively(c):
    """The touched picture's colour: more saturated and lighter."""
    r, g, b = (v / 255 for v in c)
    h, l, s = colorsys.rgb_to_hls(r, g, b)
    s = min(1.0, s * 1.25 + 0.05) if s > 0.05 else s
    l = min(0.97, l + (1 - l) * 0.22)
    r, g, b = colorsys.hls_to_rgb(h, l, s)
    return (round(r * 255), round(g * 255), round(b * 255))


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


# ---- Canvas ------------------------------------------------------------------------


class Canvas:
    """An n x n RGBA picture (straight alpha, floats 0..1) drawn in design units;
    `scale` design units per pixel = 32 / n unless the design grid is given."""

    def __init__(self, n, touched=False, grid=32):
        self.n = n
        self.touched = touched
        self.small = n <= 16
        self.u = grid / n  # design units per pixel
        _grid[0] = self.u
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * n for _ in range(n)]

    def col(self, c):
        return lively(c) if self.touched else c

    def _blend(self, x, y, rgb, a):
        if a <= 0:
            return
        r0, g0, b0, a0 = self.px[y][x]
        ao = a + a0 * (1 - a)
        if ao <= 0:
            return
        f = a / ao
        self.px[y][x] = (rgb[0] / 255 * f + r0 * (1 - f), rgb[1] / 255 * f + g0 * (1 - f),
                         rgb[2] / 255 * f + b0 * (1 - f), ao)

    def _cover(self, shape, paint, inset=0.0, alpha=1.0):
        """Composite `paint` (rgb or f(x, y) -> rgb) where shape grown by -inset is."""
        u = self.u
        x0, y0, x1, y1 = shape.box
        ix0 = max(0, int(math.floor(x0 / u)) - 1)
        iy0 = max(0, int(math.floor(y0 / u)) - 1)
        ix1 = min(self.n - 1, int(math.ceil(x1 / u)) + 1)
        iy1 = min(self.n - 1, int(math.ceil(y1 / u)) + 1)
        for py in range(iy0, iy1 + 1):
            for px in range(ix0, ix1 + 1):
                x, y = (px + 0.5) * u, (py + 0.5) * u
                d = (shape.d(x, y) + inset) / u  # in pixels
                cov = 0.5 - d
                if cov <= 0:
                    continue
                cov = min(1.0, cov) * alpha
                rgb = paint(x, y) if callable(paint) else paint
                self._blend(px, py, rgb, cov)

    def fill(self, shape, colour, outline=True, alpha=1.0):
        """The shape in its colour with a dark one-pixel outline inside its edge."""
        paint = colour if callable(colour) else self.col(colour)
        if outline:
            self._cover(shape, OUTLINE, 0.0, alpha)
            self._cover(shape, paint, self.u, alpha)
        else:
            self._cover(shape, paint, 0.0, alpha)

    def stroke(self, shape, colour=OUTLINE, alpha=1.0):
        """The shape in a colour, no outline (lines, details)."""
        self._cover(shape, colour if colour is OUTLINE else self.col(colour), 0.0, alpha)

    def vgrad(self, top, bottom, y0, y1):
        t0, b0 = self.col(top), self.col(bottom)

        def paint(x, y):
            t = max(0.0, min(1.0, (y - y0) / max(1e-6, y1 - y0)))
            return mix(t0, b0, t)
        return paint

    def glint(self, cx, cy, r=3.6):
        """A four-pointed yellow sparkle: the touched picture's highlight (too
        small to read at 16 pixels, where the livelier colours must do)."""
        if not self.touched or self.small:
            return
        self._cover(star(cx, cy, r + 1.0, 1.7), (150, 100, 0), 0.0)
        self._cover(star(cx, cy, r, 1.0), (255, 244, 130), 0.0)
        self._cover(disc(cx, cy, 0.9), WHITE, 0.0)

    def rows(self):
        return self.px


# ---- Motifs -------------------------------------------------------------------------
# Each draws into the canvas in a 32 x 32 design grid. `c.small` lets a motif
# leave out details that a 16-pixel picture cannot show.


def app_window(c, x0, y0, x1, y1):
    """A program window: blue title bar, white client area."""
    c.fill(rect(x0, y0, x1, y1, 1.0), WHITE)
    # The title bar inside the frame, closed by a line below it.
    bar = 6.0 if c.small else 4.5
    u = c.u
    c.fill(rect(x0 + u, y0 + u, x1 - u, y0 + bar), c.vgrad(WINDOW_BAR, WINDOW_BAR2, y0, y0 + bar),
           outline=False)
    c.stroke(rect(x0 + u, y0 + bar, x1 - u, y0 + bar + u))
    if not c.small:
        c.stroke(rect(x0 + 2.5, y0 + bar + 3, x0 + 10, y0 + bar + 4), GREY)
        c.stroke(rect(x0 + 2.5, y0 + bar + 6, x0 + 13, y0 + bar + 7), GREY)
        c.stroke(rect(x0 + 2.5, y0 + bar + 9, x0 + 8, y0 + bar + 10), GREY)


def red_cross(c, cx, cy, r, w=4.2):
    w = w + (1.0 if c.small else 0.0)
    c.stroke(line([(cx - r, cy - r), (cx + r, cy + r)], w + 2 * c.u))
    c.stroke(line([(cx + r, cy - r), (cx - r, cy + r)], w + 2 * c.u))
    c.stroke(line([(cx - r, cy - r), (cx + r, cy + r)], w), RED)
    c.stroke(line([(cx + r, cy - r), (cx - r, cy + r)], w), RED)


def arrow(c, points, colour, w=4.0, head=5.5):
    """A thick arrow along the points, head at the last point."""
    (ax, ay), (bx, by) = points[-2], points[-1]
    ang = math.atan2(by - ay, bx - ax)
    ux, uy = math.cos(ang), math.sin(ang)
    nx, ny = -uy, ux
    base = (bx - ux * head, by - uy * head)
    tip = (bx + ux * head * 0.35, by + uy * head * 0.35)
    hw = head * 0.95
    headpoly = poly([tip, (base[0] + nx * hw, base[1] + ny * hw),
                     (base[0] - nx * hw, base[1] - ny * hw)])
    shaft = line(points[:-1] + [(base[0] + ux * 0.8, base[1] + uy * 0.8)], w)
    c.fill(shaft | headpoly, colour)


def i2000(c):  # delete application
    app_window(c, 2, 3, 26, 24)
    red_cross(c, 22, 22, 6.5)
    c.glint(28.5, 4)


def i2010(c):  # move application
    app_window(c, 2, 3, 22, 20)
    w, head = (6.0, 7.0) if c.small else (4.2, 5.5)
    arrow(c, [(12, 25), (20, 25), (29.5, 25)], GREEN, w, head)
    c.glint(27.5, 6)


def box(c, x0, y0, x1, y1, colour=CARDBOARD, lid_open=False):
    """A cardboard box seen slightly from above: front, lid band and tape."""
    c.fill(rect(x0, y0 + 5, x1, y1, 0.8), c.vgrad(colour, mix(colour, (90, 60, 30), 0.25), y0, y1))
    if lid_open and c.small:
        pass  # flaps would only thicken the top edge
    elif lid_open:
        c.fill(poly([(x0, y0 + 5), (x0 - 3, y0 + 1), (x0 + 7, y0 + 1), (x0 + 9.5, y0 + 5)]),
               mix(colour, WHITE, 0.2))
        c.fill(poly([(x1, y0 + 5), (x1 + 3, y0 + 1), (x1 - 7, y0 + 1), (x1 - 9.5, y0 + 5)]),
               mix(colour, WHITE, 0.2))
    else:
        c.fill(rect(x0 - 1, y0, x1 + 1, y0 + 6.5, 0.8), mix(colour, WHITE, 0.25))
    mid = (x0 + x1) / 2
    if not lid_open:  # the tape; when small without outline, or it turns dark
        c.fill(rect(mid - 2.2, y0 + (c.u if c.small else 0), mid + 2.2, y1 - (c.u if c.small else 0)),
               (236, 226, 190), outline=not c.small)


def i2020(c):  # archive application
    box(c, 4, 8, 28, 28)
    if not c.small:
        c.fill(rect(9, 18, 14, 23.5, 0.5), WHITE)
        c.stroke(rect(10, 19.5, 13, 20.3), DARKGREY)
        c.stroke(rect(10, 21.3, 13, 22.1), DARKGREY)
    c.glint(26, 5)


def floppy(c, x0, y0, s):
    """A 3.5" disk, s units wide."""
    k = s / 20
    c.fill(poly([(x0, y0), (x0 + 18 * k, y0), (x0 + 20 * k, y0 + 2 * k), (x0 + 20 * k, y0 + 20 * k),
                 (x0, y0 + 20 * k)]), c.vgrad((60, 70, 90), (36, 42, 58), y0, y0 + 20 * k))
    c.fill(rect(x0 + 4 * k, y0, x0 + 15 * k, y0 + 7 * k, 0.4), STEEL)
    c.stroke(rect(x0 + 11 * k, y0 + 1.5 * k, x0 + 13.5 * k, y0 + 5.5 * k), (60, 66, 80))
    c.fill(rect(x0 + 3 * k, y0 + 10 * k, x0 + 17 * k, y0 + 20 * k, 0.4), PAPER)
    if not c.small:
        c.stroke(rect(x0 + 5 * k, y0 + 13 * k, x0 + 15 * k, y0 + 13.8 * k), (120, 150, 210))
        c.stroke(rect(x0 + 5 * k, y0 + 16 * k, x0 + 13 * k, y0 + 16.8 * k), (120, 150, 210))


def magnifier(c, cx, cy, r):
    handle_end = (cx + r * 1.9, cy + r * 1.9)
    start = (cx + r * 0.85, cy + r * 0.85)
    c.fill(line([start, handle_end], r * 0.75), (120, 70, 30))
    c.fill(disc(cx, cy, r + 1.2), STEEL)
    c.fill(disc(cx, cy, r - 0.4), (200, 230, 255))
    if not c.small:
        c.stroke(line(arc_points(cx, cy, r - 2.0, 200, 260, 8), 1.2), WHITE)


def i2030(c):  # monitored installation
    floppy(c, 2, 2, 20)
    magnifier(c, 20.5, 20, 5.5)
    c.glint(27, 5)


def cdrom(c, cx, cy, r):
    def rainbow(x, y):
        a = math.atan2(y - cy, x - cx)
        t = (math.sin(2 * a) + 1) / 2
        return c.col(mix((214, 220, 232), (238, 224, 246), t))
    c.fill(disc(cx, cy, r), rainbow)
    if not c.small:
        c.stroke(line(arc_points(cx, cy, r * 0.62, 200, 250, 8), 1.6), WHITE)
    if not c.small:
        c.fill(disc(cx, cy, r * 0.28 + c.u), (200, 204, 214))
    c.fill(disc(cx, cy, r * 0.12 + c.u), WHITE)


def i2030a(c):  # monitored installation, alternative: CD + magnifier
    cdrom(c, 13, 13, 11.5)
    magnifier(c, 20.5, 20, 5.5)
    c.glint(27, 5)


def broom(c, x0, y0, x1, y1, bristle_w=7.0):
    """A broom lying diagonally from (x0, y0) (stick end) to (x1, y1) (bristle end)."""
    ang = math.atan2(y1 - y0, x1 - x0)
    ux, uy = math.cos(ang), math.sin(ang)
    nx, ny = -uy, ux
    length = math.hypot(x1 - x0, y1 - y0)
    head = length * 0.36
    neck = (x1 - ux * head, y1 - uy * head)
    c.fill(line([(x0, y0), (neck[0] + ux * 1.5, neck[1] + uy * 1.5)], 3.0 if not c.small else 3.6),
           WOOD)
    # Binding: a short band where the stick meets the bristles.
    bw = bristle_w * 0.45
    b0 = neck
    b1 = (neck[0] + ux * 2.6, neck[1] + uy * 2.6)
    c.fill(poly([(b0[0] + nx * bw, b0[1] + ny * bw), (b1[0] + nx * bw, b1[1] + ny * bw),
                 (b1[0] - nx * bw, b1[1] - ny * bw), (b0[0] - nx * bw, b0[1] - ny * bw)]), RED)
    # Bristles fan out towards the end.
    e = (x1, y1)
    w1 = bristle_w
    bristles = poly([(b1[0] + nx * bw, b1[1] + ny * bw),
                     (e[0] + nx * w1, e[1] + ny * w1),
                     (e[0] + ux * 0.8, e[1] + uy * 0.8),
                     (e[0] - nx * w1, e[1] - ny * w1),
                     (b1[0] - nx * bw, b1[1] - ny * bw)])

    def straw(x, y):
        # Streaks along the bristles.
        t = (x - b1[0]) * nx + (y - b1[1]) * ny
        s = 0.5 + 0.5 * math.sin(t * 2.2)
        return c.col(mix(STRAW, (200, 150, 50), s * 0.45))
    c.fill(bristles, straw)
    if c.n >= 32:
        for k in (-0.5, 0.0, 0.5):
            p = (b1[0] + nx * bw * k + ux * 1.5, b1[1] + ny * bw * k + uy * 1.5)
            q = (e[0] + nx * w1 * k * 0.9 - ux * 1.0, e[1] + ny * w1 * k * 0.9 - uy * 1.0)
            c.stroke(line([p, q], 0.7), (170, 120, 40), 0.8)


def i3000(c):  # Windows cleanup: window + broom
    if c.small:  # a larger broom, or it is only a stick
        app_window(c, 0, 2, 22, 20)
        broom(c, 31, 4, 14, 29, 8.0)
    else:
        app_window(c, 2, 2, 24, 21)
        broom(c, 29, 8, 13, 28, 6.0)
    c.glint(28, 3.5)


def i3010(c):  # unnecessary files: waste bin
    top, bottom = 9, 29
    body = poly([(7, top), (25, top), (23, bottom), (9, bottom)])

    def metal(x, y):
        t = (x - 7) / 18
        return c.col(mix((236, 240, 246), (150, 160, 176), abs(t - 0.35) * 1.4))
    c.fill(body, metal)
    for x in ((12.5, 16, 19.5) if not c.small else (13, 19)):
        c.stroke(line([(x, top + 4), (x + (x - 16) * 0.08, bottom - 3)], 1.2 if not c.small else 2.0),
                 (110, 120, 136))
    c.fill(rect(5, 6, 27, 10, 1.2), (200, 206, 216))
    c.fill(rect(13, 3.5, 19, 7, 1.0), (170, 178, 190))
    c.glint(26.5, 4)


def sheet(c, x0, y0, x1, y1, fold=4.0, lines=True, colour=PAPER):
    c.fill(poly([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]), colour)
    c.fill(poly([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)]), (214, 214, 206))
    if lines and not c.small:
        for i, y in enumerate(range(int(y0 + fold + 3), int(y1 - 2), 3)):
            end = x1 - 3 - (3 if i % 3 == 2 else 0)
            c.stroke(rect(x0 + 3, y, end, y + 1), (150, 170, 210))


def i3020(c):  # duplicates: two sheets
    # The same sheet twice: a blue heading and the same lines on both.
    for x, y in ((3, 2), (12, 9)):
        sheet(c, x, y, x + 16, y + 21)
        c.stroke(rect(x + 3, y + 3, x + 9, y + 5 if c.small else y + 4.6), BLUE)
        if c.small:
            for dy in (9, 14):
                c.stroke(rect(x + 3, y + dy, x + 13, y + dy + 1.6), (120, 140, 190))
    c.glint(6, 27)


def i3030(c):  # uninstall list: list with a cross
    c.fill(rect(3, 2, 25, 30, 1.0), WHITE)
    rows = (7, 12, 17, 22) if not c.small else (8, 15, 22)
    for i, y in enumerate(rows):
        c.stroke(rect(6, y - 1.2, 9, y + 1.2), BLUE if i != 2 else RED)
        c.stroke(rect(11, y - 0.6, 22 - (i % 2) * 3, y + 0.6 if not c.small else y + 1.0), DARKGREY)
    red_cross(c, 23, 23, 5.5)
    c.glint(27, 5)


def letter_a(c, x0, y0, x1, y1, colour):
    """A sans-serif capital A."""
    w = (x1 - x0) * 0.26
    mid = (x0 + x1) / 2
    outer = poly([(mid - w * 0.55, y0), (mid + w * 0.55, y0), (x1, y1), (x1 - w, y1),
                  (mid, y0 + w * 1.5), (x0 + w, y1), (x0, y1)])
    bar_y = y0 + (y1 - y0) * 0.62
    bar = rect(x0 + w * 0.9, bar_y, x1 - w * 0.9, bar_y + w * 0.55)
    c.fill(outer | bar, colour)


def i3040(c):  # fonts
    # A serif "T" behind, a bold "A" in front.
    if c.small:  # no room for two letters
        letter_a(c, 2, 2, 30, 30, BLUE)
        return
    t = rect(4, 3, 20, 7.5) | rect(9.5, 3, 14.5, 22) | rect(7, 18.5, 17, 22)
    c.fill(t, (150, 150, 160))
    letter_a(c, 9, 9, 30, 30, BLUE)
    c.glint(26.5, 5)


def i4000(c):  # edit logs: notebook
    c.fill(rect(6, 2, 28, 30, 1.2), c.vgrad((60, 120, 60), (40, 90, 45), 2, 30))
    c.fill(rect(9, 3.5, 27, 28.5, 0.6), PAPER)
    if not c.small:
        for y in range(8, 27, 3):
            c.stroke(rect(12, y, 25, y + 0.8), (150, 170, 210))
        c.stroke(rect(11, 3.5, 11.8, 28.5), (230, 120, 120))
    else:
        for y in (10, 15, 20, 25):
            c.stroke(rect(13, y, 25, y + 1.4), (130, 150, 200))
    # Spiral binding.
    for y in (range(5, 29, 4) if not c.small else range(6, 29, 6)):
        c.fill(rect(3.5, y, 11, y + 2, 1.0), STEEL)
    c.glint(25, 26)


def i4010(c):  # undo deletions: curved back arrow
    # From the lower right up round a half circle, then left with the head.
    path = [(13, 27.5)] + arc_points(17.5, 18.5, 9.0, 90, -90, 16) + [(5.5, 9.5)]
    w, head = (6.0, 7.0) if c.small else (4.4, 6.0)
    arrow(c, path, (40, 110, 210), w, head)
    c.glint(27, 5)


def i4020(c):  # restore archived application: box + arrow out
    box(c, 2, 13, 22, 30, lid_open=True)
    w, head = (6.0, 7.5) if c.small else (4.0, 5.5)
    arrow(c, [(12, 22), (12, 12), (22, 4)], GREEN, w, head)
    c.glint(27.5, 15)


def i4030(c):  # balance: bar chart
    c.fill(rect(2, 28, 30, 31), DARKGREY)
    bars = [(4, 17, RED), (11, 10, YELLOW), (18, 4, GREEN)]
    for x, top, colour in bars:
        c.fill(rect(x, top, x + 7, 29), c.vgrad(colour, mix(colour, (0, 0, 0), 0.25), top, 29))
    if not c.small:  # the rising trend
        arrow(c, [(5, 12), (15, 7), (26, 3)], BLUE, 2.6, 4.0)
    c.glint(28, 11)


def i4040(c):  # system backup: safe
    c.fill(rect(3, 3, 29, 29, 1.5), c.vgrad((140, 150, 166), (96, 104, 120), 3, 29))
    c.fill(rect(6, 6, 26, 26, 0.8), c.vgrad((176, 186, 200), (130, 140, 156), 6, 26))
    c.fill(disc(15, 16, 5.6), (224, 228, 236))
    if c.small:
        c.fill(line([(15, 16), (18, 13)], 2.4), RED, outline=False)
    else:
        c.stroke(ring(15, 16, 3.2, 0.9), DARKGREY)
        for a in range(0, 360, 60):
            x = 15 + 4.4 * math.cos(math.radians(a))
            y = 16 + 4.4 * math.sin(math.radians(a))
            c.stroke(disc(x, y, 0.55), OUTLINE)
        c.fill(line([(15, 16), (17.5, 13.5)], 1.6), RED, outline=False)
    c.fill(rect(22, 12, 24.5, 20, 1.0), (230, 190, 70))
    c.glint(27, 5)


def gear(c, cx, cy, r, teeth=8, colour=STEEL):
    pts = []
    steps = teeth * 8
    for i in range(steps):
        a = 2 * math.pi * i / steps
        phase = (i % 8) / 8
        rr = r if phase < 0.45 else r * 0.76
        pts.append((cx + rr * math.cos(a + math.pi / teeth / 4), cy + rr * math.sin(a + math.pi / teeth / 4)))
    shape = poly(pts) - disc(cx, cy, r * 0.3)

    def shade(x, y):
        t = ((x - cx) + (y - cy)) / (2 * r) + 0.5
        return c.col(mix(mix(colour, WHITE, 0.45), mix(colour, (0, 0, 0), 0.2), t))
    c.fill(shape, shade)


def i5000(c):  # optimise system: gear
    if c.small:  # one large gear: two small ones turn into a smudge
        gear(c, 16, 16, 15, 8, (110, 130, 170))
    else:
        gear(c, 12.5, 13, 11, 8, (110, 130, 170))
        gear(c, 23.5, 24, 7.5, 7, (200, 150, 60))
    c.glint(27, 5)


def stopwatch(c, cx, cy, r):
    c.fill(rect(cx - 2.2, cy - r - 4.5, cx + 2.2, cy - r + 1), STEEL)
    c.fill(rect(cx - 3.5, cy - r - 5.8, cx + 3.5, cy - r - 3), STEEL)
    c.fill(line([(cx + r * 0.62, cy - r * 0.62), (cx + r * 0.9, cy - r * 0.9)], 3.0), STEEL)
    c.fill(disc(cx, cy, r), c.vgrad((240, 80, 60), (180, 30, 20), cy - r, cy + r))
    c.fill(disc(cx, cy, r - 2.4), WHITE)
    if not c.small:
        for a in range(0, 360, 30):
            p = (cx + (r - 3.6) * math.cos(math.radians(a)), cy + (r - 3.6) * math.sin(math.radians(a)))
            q = (cx + (r - 4.8 if a % 90 == 0 else r - 4.2) * math.cos(math.radians(a)),
                 cy + (r - 4.8 if a % 90 == 0 else r - 4.2) * math.sin(math.radians(a)))
            c.stroke(line([p, q], 0.8), DARKGREY)
    c.stroke(line([(cx, cy), (cx + (r - 4) * 0.75, cy - (r - 4) * 0.66)], 1.6 if not c.small else 2.2))
    c.stroke(line([(cx, cy), (cx, cy + r * 0.12)], 1.6))
    c.stroke(disc(cx, cy, 1.3), RED)


def i5010(c):  # faster start-up: stopwatch
    stopwatch(c, 16, 18.5, 11.5)
    c.glint(5, 6)


def lightning(c, colour=YELLOW):
    pts = [(17, 1), (6, 17), (13.5, 17), (9, 31), (26, 12), (18, 12), (25, 1)]
    c.fill(poly(pts), c.vgrad(mix(colour, WHITE, 0.3), mix(colour, (200, 100, 0), 0.3), 1, 31))


def i5010a(c):  # faster start-up, alternative: lightning
    lightning(c)
    c.glint(25, 25)


def i5020(c):  # network / Internet: globe + cable
    cx, cy, r = 14, 13, 11
    c.stroke(line([(14, 24), (14, 27.5), (23, 27.5), (29, 27.5)], 4.0 + 2 * c.u))
    c.stroke(line([(14, 24), (14, 27.5), (23, 27.5), (29, 27.5)], 2.2 if not c.small else 2.6),
             (120, 124, 132))

    def ocean(x, y):
        t = math.hypot(x - cx + 4, y - cy + 4) / (r * 1.7)
        return c.col(mix((110, 180, 250), (20, 80, 190), min(1.0, t)))
    c.fill(disc(cx, cy, r), ocean)
    # Continents, clipped to the globe.
    land = (poly([(6, 7), (11, 5), (14, 8), (12, 12), (14, 16), (10, 20), (8, 15), (5, 13)]) |
            poly([(17, 8), (23, 6), (24, 11), (20, 13), (22, 18), (18, 21), (16, 15)]))
    c.fill(land & disc(cx, cy, r - 1), GREEN, outline=not c.small)
    if not c.small:
        c.stroke(ring(cx, cy, r - 1.2, 0.5), WHITE)
        for shape in (ellipse(cx, cy, 4.5, r - 1), rect(cx - r + 1, cy - 0.35, cx + r - 1, cy + 0.35)):
            c.stroke((shape.grow(0.35) - shape.grow(-0.35)) & disc(cx, cy, r - 1), (200, 230, 255), 0.55)
    c.fill(rect(24, 24.5, 30, 30.5, 0.8), (200, 200, 190))
    c.glint(27, 5)


def folder(c, open_=False):
    back = poly([(2, 7), (11, 7), (13.5, 9.5), (28, 9.5), (28, 28), (2, 28)])
    c.fill(back, c.vgrad(FOLDER_DARK, mix(FOLDER_DARK, (120, 80, 0), 0.25), 7, 28))
    if open_:
        c.fill(rect(5, 12, 25, 27), PAPER)
        slant = 3 if c.small else 5
        front = poly([(2 + slant, 15), (28 + slant, 15), (28, 28), (2, 28)])
    else:
        front = rect(2, 12, 28, 28, 0.6)
    c.fill(front, c.vgrad(mix(FOLDER, WHITE, 0.3), FOLDER, 12, 28))


def closed_icon(c):
    folder(c, False)


def open_icon(c):
    folder(c, True)


def leaf_icon(c):
    sheet(c, 6, 2, 26, 30, 6)
    if c.small:
        for y in (13, 18, 23):
            c.stroke(rect(10, y, 22, y + 1.6), (120, 140, 190))


def besen_icon(c):
    broom(c, 3, 3, 24.5, 24.5, 7.5)
    # Sweeping dust: three small puffs.
    if c.n >= 48:
        for x, y, r in ((26, 29, 1.2), (29.3, 26.5, 1.0), (29, 30, 0.8)):
            c.fill(disc(x, y, r), (200, 200, 190), outline=False)


# ---- The list of pictures -------------------------------------------------------------

FUNCTIONS = {
    2000: i2000, 2010: i2010, 2020: i2020, 2030: i2030,
    3000: i3000, 3010: i3010, 3020: i3020, 3030: i3030, 3040: i3040,
    4000: i4000, 4010: i4010, 4020: i4020, 4030: i4030, 4040: i4040,
    5000: i5000, 5010: i5010, 5020: i5020,
}
ALTERNATIVES = {"2030A": i2030a, "5010A": i5010a}


def icon_list():
    """(file stem, draw, touched, sizes) of every icon resource."""
    out = []
    for fid, draw in FUNCTIONS.items():
        out.append(("I%d" % fid, draw, False, (32, 16)))
        out.append(("I%d" % (fid + 1), draw, True, (32, 16)))
    for key, draw in ALTERNATIVES.items():
        fid = int(key[:-1])
        out.append(("I%dA" % fid, draw, False, (32, 16)))
        out.append(("I%dA" % (fid + 1), draw, True, (32, 16)))
    out.append(("CLOSED", closed_icon, False, (32, 16)))
    out.append(("OPEN", open_icon, False, (32, 16)))
    out.append(("LEAF", leaf_icon, False, (32, 16)))
    out.append(("BESEN", besen_icon, False, (48, 32)))
    return out


def render(draw, n, touched):
    c = Canvas(n, touched)
    draw(c)
    return c.rows()


# ---- File formats -------------------------------------------------------------------


def to_bytes(px):
    """Rows of float RGBA -> rows of 8-bit RGBA tuples."""
    out = []
    for row in px:
        r8 = []
        for r, g, b, a in row:
            r8.append((round(r * 255), round(g * 255), round(b * 255), round(a * 255)))
        out.append(r8)
    return out


def ico_image(px):
    n = len(px)
    rows = to_bytes(px)
    xor = bytearray()
    mask_row = ((n + 31) // 32) * 4
    andmask = bytearray()
    for y in range(n - 1, -1, -1):  # bottom-up
        bits = bytearray(mask_row)
        for x, (r, g, b, a) in enumerate(rows[y]):
            if a < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
                if a == 0:
                    r = g = b = 0
                else:
                    # Faint edge pixels: black, so an alpha-blind system shows
                    # nothing there (screen AND 1 XOR 0).
                    r = g = b = 0
            xor += struct.pack("<BBBB", b, g, r, a)
        andmask += bits
    header = struct.pack("<IiiHHIIiiII", 40, n, n * 2, 1, 32, 0, len(xor) + len(andmask),
                         0, 0, 0, 0)
    return header + bytes(xor) + bytes(andmask)


# RT_ICON ids of the images. The resource compiler numbers the images of ICON
# statements from 1 in every .rc file it compiles, and the linker keeps only one
# of two images with the same number: pictures written as ICON statements would
# take the place of the program icon's images (or lose theirs). So each icon is
# stored as its parts, a group directory (RT_GROUP_ICON) and one image per size
# (RT_ICON), under ids of a range of their own.
FIRST_IMAGE_ID = 20001


def write_icon_parts(out, stem, images, first_id):
    """NAME.grp (the group directory) and NAME-<n>.dib (one icon image per size:
    BITMAPINFOHEADER of double height, colour, AND mask). Returns the ids used."""
    grp = struct.pack("<HHH", 0, 1, len(images))
    ids = []
    for k, (n, px) in enumerate(images):
        blob = ico_image(px)
        image_id = first_id + k
        with open(os.path.join(out, "%s-%d.dib" % (stem, n)), "wb") as f:
            f.write(blob)
        grp += struct.pack("<BBBBHHIH", n % 256, n % 256, 0, 0, 1, 32, len(blob), image_id)
        ids.append((image_id, n))
    with open(os.path.join(out, stem + ".grp"), "wb") as f:
        f.write(grp)
    return ids


def write_bmp(path, rgb_rows):
    """A 24-bit bottom-up BMP from rows of (r, g, b)."""
    h = len(rgb_rows)
    w = len(rgb_rows[0])
    stride = (w * 3 + 3) & ~3
    body = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for r, g, b in rgb_rows[y]:
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        body += row
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(body), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(head + info + bytes(body))


def write_png(path, rgb_rows):
    h = len(rgb_rows)
    w = len(rgb_rows[0])
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rgb_rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


# ---- Tiles --------------------------------------------------------------------------

WATERMARK_SIZE = 140  # the tile PaintWatermark repeats
WATERMARK_BASE = (192, 192, 192)  # the button-face grey the dialogs' controls paint


def coverage(shape, x, y, px=1.0):
    return max(0.0, min(1.0, 0.5 - shape.d(x, y) / px))


def watermark():
    """Light grey with a faint embossed broom and "V": lighter on the upper left
    edges, darker on the lower right, the motif itself a shade lighter than the
    ground. The ground is the dialogs' grey, so that controls that paint their own
    background sit on it without a visible box."""
    n = WATERMARK_SIZE
    s = n / 32.0
    bristles = poly([(14 * s, 13 * s), (16 * s, 16 * s), (25 * s, 29 * s), (29 * s, 25 * s),
                     (16 * s, 16 * s), (13 * s, 14 * s)]).grow(0.5 * s)
    # Two grooves along the bristles and one across at the binding.
    grooves = (line([(17.5 * s, 18.5 * s), (25.5 * s, 27 * s)], 0.35 * s) |
               line([(18.5 * s, 17.5 * s), (27 * s, 25.5 * s)], 0.35 * s) |
               line([(14.2 * s, 16.6 * s), (16.6 * s, 14.2 * s)], 0.35 * s))
    motif = (line([(4 * s, 4 * s), (15 * s, 15 * s)], 1.6 * s) | (bristles - grooves) |
             line([(17 * s, 5 * s), (22 * s, 15 * s), (27 * s, 5 * s)], 1.4 * s))
    rows = []
    for y in range(n):
        row = []
        for x in range(n):
            cx, cy = x + 0.5, y + 0.5
            inside = coverage(motif, cx, cy)
            hi = coverage(motif, cx + 1.0, cy + 1.0) * (1 - inside)
            lo = coverage(motif, cx - 1.0, cy - 1.0) * (1 - inside)
            v = WATERMARK_BASE[0] + 4 * inside + 10 * hi - 9 * lo
            v = max(0, min(255, round(v)))
            row.append((v, v, v))
        rows.append(row)
    return rows


BUTTONBACK_W, BUTTONBACK_H = 512, 64


def buttonback():
    """A very light, faintly blue-grey ground with a fine diagonal weave; periodic
    in 8 pixels both ways, so it tiles, and wide enough for a whole button."""
    rows = []
    for y in range(BUTTONBACK_H):
        row = []
        for x in range(BUTTONBACK_W):
            a = (x + y) % 8
            b = (x - y) % 8
            v = 246 - (5 if a == 0 else 0) - (3 if b == 0 else 0)
            row.append((v - 6, v - 3, v))
        rows.append(row)
    return rows


# ---- Contact sheet ------------------------------------------------------------------


def over(bg, px):
    r, g, b, a = px
    return tuple(round(bg[i] * (1 - a) + (r, g, b)[i] * 255 * a) for i in range(3))


def contact_sheet(path, rendered, tiles):
    """Pages path-1.png, path-2.png, ...: one row per motif (normal and touched
    side by side), zoomed 4x (32), 6x (16) and 2x (48), then at 1x on grey,
    white and teal; the last page shows the tiles, repeated to show the seams."""
    stem = path[:-4] if path.endswith(".png") else path
    rows = []
    names = list(rendered)
    i = 0
    while i < len(names):
        name = names[i]
        pair = [name]
        if i + 1 < len(names) and rendered[names[i + 1]] and name.startswith("I") and \
                names[i + 1].startswith("I"):
            pair.append(names[i + 1])
            i += 1
        rows.append(pair)
        i += 1
    width, cell_h, per_page = 1180, 140, 6

    def blank(h):
        return [[(160, 160, 160)] * width for _ in range(h)]

    def put(canvas, x0, y0, px, zoom, bg):
        for y, row in enumerate(px):
            for x, p in enumerate(row):
                col = over(bg, p)
                for dy in range(zoom):
                    line_ = canvas[y0 + y * zoom + dy]
                    for dx in range(zoom):
                        line_[x0 + x * zoom + dx] = col

    for page in range((len(rows) + per_page - 1) // per_page):
        canvas = blank(per_page * cell_h)
        for r, pair in enumerate(rows[page * per_page:(page + 1) * per_page]):
            oy = r * cell_h + 4
            x = 4
            for name in pair:
                for n, px in rendered[name]:
                    zoom = {48: 2, 32: 4, 16: 6}[n]
                    put(canvas, x, oy, px, zoom, (192, 192, 192))
                    x += n * zoom + 6
            for name in pair:
                for n, px in rendered[name]:
                    put(canvas, x, oy, px, 1, (192, 192, 192))
                    put(canvas, x, oy + 50, px, 1, (255, 255, 255))
                    put(canvas, x, oy + 100 if n < 48 else oy + 84, px, 1, (0, 128, 128))
                    x += n + 4
        write_png("%s-%d.png" % (stem, page + 1), canvas)
    canvas = blank(300)
    for k, tile in enumerate(tiles):
        for y in range(min(len(tile) * 2, 296)):
            for x in range(min(len(tile[0]) * 2, width // 2 - 8)):
                canvas[y][4 + x + k * (width // 2)] = tile[y % len(tile)][x % len(tile[0])]
    write_png("%s-tiles.png" % stem, canvas)


def write_rc(path, icons):
    """The resource script naming every picture; icons: (stem, [(image id, n)]).
    Names are upper case, which is how the resource compiler stores them."""
    lines = ["#pragma code_page(65001)",
             "// The program's pictures, drawn by tools/make-pictures.py, which also",
             "// writes this file. Each icon is given as its parts: the images (type 3,",
             "// RT_ICON) under ids from %d on, which no ICON statement of another .rc" % FIRST_IMAGE_ID,
             "// file reaches, and the group (type 14, RT_GROUP_ICON) by name.",
             "#include <windows.h>",
             '#include "varnix/shell/ui/pictures.h"',
             ""]
    for stem, ids in icons:
        for image_id, n in ids:
            lines.append('%d 3 "varnix/shell/ui/res/pictures/%s-%d.dib"' % (image_id, stem, n))
        lines.append('%s 14 "varnix/shell/ui/res/pictures/%s.grp"' % (stem.upper(), stem))
    lines += ["",
              'IDB_BUTTONBACK BITMAP "varnix/shell/ui/res/pictures/BUTTONBACK.bmp"',
              'IDB_WASSERZEICHEN BITMAP "varnix/shell/ui/res/pictures/WASSERZEICHEN.bmp"',
              ""]
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines))


def main(argv):
    sheet_path = None
    if "--sheet" in argv:
        i = argv.index("--sheet")
        sheet_path = argv[i + 1]
        argv = argv[:i] + argv[i + 2:]
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    out = argv[1] if len(argv) > 1 else os.path.join(root, "varnix/shell/ui/res/pictures")
    os.makedirs(out, exist_ok=True)
    rendered = {}
    icons = []
    next_id = FIRST_IMAGE_ID
    for stem, draw, touched, sizes in icon_list():
        images = [(n, render(draw, n, touched)) for n in sizes]
        ids = write_icon_parts(out, stem, images, next_id)
        next_id += len(ids)
        icons.append((stem, ids))
        rendered[stem] = images
    wm = watermark()
    bb = buttonback()
    write_bmp(os.path.join(out, "WASSERZEICHEN.bmp"), wm)
    write_bmp(os.path.join(out, "BUTTONBACK.bmp"), bb)
    if len(argv) <= 1:
        write_rc(os.path.join(root, "varnix/shell/ui/pictures.rc"), icons)
    if sheet_path:
        contact_sheet(sheet_path, rendered, [wm, bb])


if __name__ == "__main__":
    main(sys.argv)
