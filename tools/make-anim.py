#!/usr/bin/env python3
"""Writes the two clips of the progress window's animation control.

    tools/make-anim.py [output-dir]      (default: varnix/shell/ui/res)

search.avi  animation 0: a magnifying glass sweeping over a page
broom.avi   animation 1: a broom sweeping dust off the floor

Both are 46 x 46 pixels, 12 frames, uncompressed 8 bits per pixel with a
16-colour palette: the form the system's animation control plays without any
codec. The top-left pixel of every frame is background, which is the colour the
control makes transparent (ACS_TRANSPARENT).

File layout (all integers little-endian, every chunk padded to an even size):

    RIFF 'AVI '
      LIST 'hdrl'
        'avih'  MainAVIHeader (56 bytes)
        LIST 'strl'
          'strh'  AVIStreamHeader (56 bytes): 'vids', handler 'DIB '
          'strf'  BITMAPINFOHEADER (40 bytes) + palette (16 x RGBQUAD)
      LIST 'movi'
        '00db'  one chunk per frame: rows bottom-up, each padded to 4 bytes
      'idx1'  one 16-byte entry per frame (offsets relative to 'movi')
"""
import math
import os
import struct
import sys

W = H = 46
FRAMES = 12
FPS = 8

# Palette index -> (r, g, b)
BG, BLACK, WHITE, GREY, LENS, DARKBLUE, HANDLE, STRAW, DARKSTRAW, DUST, INK, GLINT, FLOOR = range(13)
PALETTE = [
    (192, 192, 192),  # BG: button face, made transparent by the control
    (0, 0, 0),
    (255, 255, 255),
    (128, 128, 128),
    (168, 212, 255),  # LENS
    (0, 0, 128),      # DARKBLUE
    (128, 64, 0),     # HANDLE
    (232, 184, 88),   # STRAW
    (176, 124, 32),   # DARKSTRAW
    (150, 140, 128),  # DUST
    (80, 80, 96),     # INK
    (236, 246, 255),  # GLINT
    (96, 96, 96),     # FLOOR
]
PALETTE += [(0, 0, 0)] * (16 - len(PALETTE))


class Frame:
    def __init__(self):
        self.px = [[BG] * W for _ in range(H)]  # px[y][x], y from the top

    def set(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x] if 0 <= x < W and 0 <= y < H else BG

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def polygon(self, pts, c):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        for y in range(max(0, int(min(ys))), min(H, int(max(ys)) + 2)):
            for x in range(max(0, int(min(xs))), min(W, int(max(xs)) + 2)):
                if inside(pts, x + 0.5, y + 0.5):
                    self.set(x, y, c)

    def line(self, x0, y0, x1, y1, width, c):
        r = width / 2.0
        for y in range(H):
            for x in range(W):
                if seg_dist(x + 0.5, y + 0.5, x0, y0, x1, y1) <= r:
                    self.set(x, y, c)

    def rows_bottom_up(self):
        stride = (W + 3) & ~3
        out = bytearray()
        for y in range(H - 1, -1, -1):
            out += bytes(self.px[y]) + bytes(stride - W)
        return bytes(out)


def inside(pts, x, y):
    result = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def seg_dist(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    n = dx * dx + dy * dy
    t = 0.0 if n == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / n))
    return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))


# ---- animation 0: magnifying glass over a page ----------------------------------

def page(f):
    # Sheet with a folded top-right corner and lines of "text".
    left, top, right, bottom, fold = 7, 3, 36, 42, 7
    f.polygon([(left, top), (right - fold, top), (right + 1, top + fold + 1),
               (right + 1, bottom + 1), (left, bottom + 1)], WHITE)
    for x in range(left, right - fold + 1):
        f.set(x, top, BLACK)
    for y in range(top, bottom + 1):
        f.set(left, y, BLACK)
        if y >= top + fold:
            f.set(right, y, BLACK)
    for x in range(left, right + 1):
        f.set(x, bottom, BLACK)
    for i in range(fold + 1):
        f.set(right - fold + i, top + i, BLACK)      # diagonal of the fold
        f.set(right - fold, top + i, GREY)           # back of the folded corner
        f.set(right - fold + i, top + fold, GREY)
    lengths = [18, 22, 14, 21, 23, 17, 10, 20, 22, 15]
    for row, n in enumerate(lengths):
        y = top + 7 + row * 3
        if y >= bottom - 2:
            break
        limit = right - fold - 2 if y < top + fold + 1 else right - 3
        for x in range(left + 3, min(left + 3 + n, limit + 1)):
            if (x * 7 + row * 3) % 11 != 0:            # gaps between "words"
                f.set(x, y, INK)


def magnifier(f, cx, cy):
    r_in, r_out = 6.0, 8.2
    # Handle first, so that the rim covers its end.
    hx0, hy0 = cx + r_out * 0.62, cy + r_out * 0.62
    f.line(hx0, hy0, hx0 + 9, hy0 + 9, 3.6, HANDLE)
    f.line(hx0 + 1, hy0 + 1, hx0 + 8, hy0 + 8, 1.2, DARKSTRAW)
    for y in range(H):
        for x in range(W):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d <= r_in:
                under = f.get(x, y)
                # Under the lens the page is tinted and the ink turns dark blue.
                f.set(x, y, DARKBLUE if under in (INK, BLACK) else LENS)
            elif d <= r_out:
                f.set(x, y, BLACK if d > r_out - 0.9 else GREY)
    f.set(int(cx - 3), int(cy - 3), GLINT)
    f.set(int(cx - 2), int(cy - 3), GLINT)
    f.set(int(cx - 3), int(cy - 2), GLINT)


def search_frames():
    frames = []
    for i in range(FRAMES):
        a = 2 * math.pi * i / FRAMES
        f = Frame()
        page(f)
        magnifier(f, 21.5 + 7.5 * math.cos(a), 20.5 + 8.5 * math.sin(a))
        frames.append(f)
    return frames


# ---- animation 1: a broom sweeping --------------------------------------------

def broom_frames():
    frames = []
    floor_y = 42
    for i in range(FRAMES):
        phase = 2 * math.pi * i / FRAMES
        velocity = math.cos(phase)                       # -1 .. 1, + is to the right
        f = Frame()
        f.rect(1, floor_y, W - 2, floor_y + 1, FLOOR)
        # The head moves to and fro; the handle leans against the motion and the
        # bristles trail behind it.
        hx, hy = 23.0 + 8.0 * math.sin(phase), 30.0
        lean = math.radians(-20.0 * velocity)
        tx, ty = hx + 40.0 * math.sin(lean), hy - 40.0 * math.cos(lean)
        f.line(tx, ty, hx, hy, 3.0, HANDLE)
        drag = -3.0 * velocity
        poly = [(hx - 5, hy), (hx + 5, hy),
                (hx + 9 + drag, floor_y - 0.5), (hx - 9 + drag, floor_y - 0.5)]
        f.polygon(poly, STRAW)
        for k in range(-4, 5, 2):                        # darker bristle strands
            f.line(hx + k * 0.9, hy + 2, hx + k * 1.8 + drag, floor_y - 1, 0.9, DARKSTRAW)
        f.line(hx - 6, hy, hx + 6, hy, 2.4, HANDLE)
        # Dust flies off ahead of the bristles.
        ahead = 1 if velocity >= 0 else -1
        speed = abs(velocity)
        for k, (dx, dy) in enumerate([(11, -2), (14, -5), (16, -1), (12, -7), (18, -4)]):
            x = hx + drag + ahead * (dx + speed * k)
            y = floor_y + dy - speed * 2
            f.set(int(x), int(y), DUST)
            if k % 2 == 0:
                f.set(int(x) + ahead, int(y), DUST)
        frames.append(f)
    return frames


# ---- AVI container ------------------------------------------------------------

def chunk(fourcc, data):
    pad = b"\0" if len(data) % 2 else b""
    return fourcc + struct.pack("<I", len(data)) + data + pad


def riff_list(kind, fourcc, body):
    return kind + struct.pack("<I", len(body) + 4) + fourcc + body


def write_avi(path, frames):
    stride = (W + 3) & ~3
    frame_size = stride * H
    bih = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 0, frame_size, 0, 0, 16, 16)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    avih = struct.pack("<10I4I",
                       1000000 // FPS,             # dwMicroSecPerFrame
                       frame_size * FPS,           # dwMaxBytesPerSec
                       0,                          # dwPaddingGranularity
                       0x10,                       # dwFlags: AVIF_HASINDEX
                       len(frames),                # dwTotalFrames
                       0,                          # dwInitialFrames
                       1,                          # dwStreams
                       frame_size,                 # dwSuggestedBufferSize
                       W, H, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIII4h",
                       b"vids", b"DIB ", 0, 0, 0, 0,
                       1, FPS,                     # dwScale, dwRate: FPS frames a second
                       0, len(frames),             # dwStart, dwLength
                       frame_size, 0xFFFFFFFF, 0,  # buffer size, quality, sample size
                       0, 0, W, H)                 # rcFrame
    strl = riff_list(b"LIST", b"strl", chunk(b"strh", strh) + chunk(b"strf", bih + palette))
    hdrl = riff_list(b"LIST", b"hdrl", chunk(b"avih", avih) + strl)
    movi_body = b""
    index = b""
    for f in frames:
        data = f.rows_bottom_up()
        offset = 4 + len(movi_body)                # from the 'movi' fourcc
        index += struct.pack("<4sIII", b"00db", 0x10, offset, len(data))  # AVIIF_KEYFRAME
        movi_body += chunk(b"00db", data)
    movi = riff_list(b"LIST", b"movi", movi_body)
    avi = riff_list(b"RIFF", b"AVI ", hdrl + movi + chunk(b"idx1", index))
    with open(path, "wb") as out:
        out.write(avi)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "varnix", "shell", "ui", "res")
    os.makedirs(out_dir, exist_ok=True)
    write_avi(os.path.join(out_dir, "search.avi"), search_frames())
    write_avi(os.path.join(out_dir, "broom.avi"), broom_frames())


if __name__ == "__main__":
    main()
