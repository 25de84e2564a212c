#!/usr/bin/env python3
"""Draws the four built-in sticker packages ("<name>.bundle" under resources/).

Each package gets an icon, three stickers and their thumbnails, drawn from simple shapes with
3x3 supersampling, and an "info.json" in the package format. Only the standard library is
used, so the pictures can be made again on any machine:

    python3 tools/sticker-art/make_bundles.py resources
"""
import json
import math
import os
import struct
import sys
import zlib

SUPER = 3


def hex_colour(text, alpha=255):
    text = text.lstrip("#")
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), alpha)


# Shapes take unit coordinates (0..1 across the picture) and answer "is this point inside".
def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def capsule(x1, y1, x2, y2, w):
    dx, dy = x2 - x1, y2 - y1
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / length2))
        px, py = x1 + t * dx, y1 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= w * w

    return inside


def triangle(a, b, c):
    def sign(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])

    def inside(x, y):
        p = (x, y)
        d1, d2, d3 = sign(p, a, b), sign(p, b, c), sign(p, c, a)
        neg = d1 < 0 or d2 < 0 or d3 < 0
        pos = d1 > 0 or d2 > 0 or d3 > 0
        return not (neg and pos)

    return inside


def arc(cx, cy, r, w, start, end):
    """A band of width 2w along the circle, between the angles (degrees, y down)."""

    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > w:
            return False
        angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return start <= angle <= end

    return inside


def heart(cx, cy, s):
    left = circle(cx - s * 0.5, cy - s * 0.2, s * 0.55)
    right = circle(cx + s * 0.5, cy - s * 0.2, s * 0.55)
    point = triangle((cx - s * 1.02, cy), (cx + s * 1.02, cy), (cx, cy + s * 1.2))
    return lambda x, y: left(x, y) or right(x, y) or point(x, y)


def render(size, layers):
    """Paints (shape, colour) layers in order; gives RGBA rows."""
    n = size * SUPER
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUPER):
                for sx in range(SUPER):
                    x = (px * SUPER + sx + 0.5) / n
                    y = (py * SUPER + sy + 0.5) / n
                    colour = None
                    for shape, c in layers:
                        if shape(x, y):
                            colour = c
                    if colour:
                        a = colour[3] / 255.0
                        acc[0] += colour[0] * a
                        acc[1] += colour[1] * a
                        acc[2] += colour[2] * a
                        acc[3] += a
            samples = SUPER * SUPER
            alpha = acc[3] / samples
            if alpha > 0:
                row += bytes((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(alpha * 255)))
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return rows


def png_bytes(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


INK = hex_colour("#3A2E2A")
WHITE = hex_colour("#FFFFFF")
BLUSH = hex_colour("#FF8A80", 170)
RED = hex_colour("#E53950")


def eyes_open(y=0.45, dx=0.14, r=0.05):
    return [(circle(0.5 - dx, y, r), INK), (circle(0.5 + dx, y, r), INK),
            (circle(0.5 - dx + 0.015, y - 0.015, r * 0.35), WHITE), (circle(0.5 + dx + 0.015, y - 0.015, r * 0.35), WHITE)]


def eyes_closed(y=0.46, dx=0.14):
    return [(arc(0.5 - dx, y - 0.03, 0.06, 0.014, 20, 160), INK), (arc(0.5 + dx, y - 0.03, 0.06, 0.014, 20, 160), INK)]


def eyes_wink(y=0.45, dx=0.14):
    return [(circle(0.5 - dx, y, 0.05), INK), (circle(0.5 - dx + 0.015, y - 0.015, 0.018), WHITE),
            (capsule(0.5 + dx - 0.06, y, 0.5 + dx + 0.06, y, 0.014), INK)]


def mouth_smile(y=0.56, r=0.14):
    return [(arc(0.5, y, r, 0.016, 25, 155), INK)]


def mouth_open(y=0.64):
    return [(ellipse(0.5, y, 0.07, 0.085), INK), (ellipse(0.5, y + 0.04, 0.045, 0.03), RED)]


def mouth_tongue(y=0.56):
    return [(arc(0.5, y, 0.13, 0.016, 25, 155), INK), (ellipse(0.55, y + 0.15, 0.045, 0.05), RED)]


def cheeks(y=0.58, dx=0.24):
    return [(ellipse(0.5 - dx, y, 0.06, 0.035), BLUSH), (ellipse(0.5 + dx, y, 0.06, 0.035), BLUSH)]


def pemmo_body():
    return [(circle(0.5, 0.5, 0.44), hex_colour("#E0A800")), (circle(0.5, 0.5, 0.41), hex_colour("#FFCC33"))]


def skarvel_body():
    fur, edge, inner = hex_colour("#5BA4E6"), hex_colour("#3F83C4"), hex_colour("#F7B6C8")
    return [(triangle((0.12, 0.42), (0.2, 0.06), (0.44, 0.24)), edge),
            (triangle((0.88, 0.42), (0.8, 0.06), (0.56, 0.24)), edge),
            (triangle((0.18, 0.36), (0.22, 0.14), (0.38, 0.26)), inner),
            (triangle((0.82, 0.36), (0.78, 0.14), (0.62, 0.26)), inner),
            (ellipse(0.5, 0.56, 0.4, 0.36), edge), (ellipse(0.5, 0.56, 0.37, 0.33), fur),
            (capsule(0.12, 0.6, 0.3, 0.62, 0.008), INK), (capsule(0.88, 0.6, 0.7, 0.62, 0.008), INK)]


def zingnolla_body():
    skin, edge = hex_colour("#6CCB77"), hex_colour("#4AA657")
    return [(capsule(0.5, 0.2, 0.62, 0.06, 0.016), edge), (circle(0.62, 0.06, 0.045), hex_colour("#FFD54F")),
            (ellipse(0.5, 0.58, 0.42, 0.38), edge), (ellipse(0.5, 0.58, 0.39, 0.35), skin),
            (ellipse(0.5, 0.74, 0.22, 0.1), hex_colour("#8EDC97"))]


def quibbet_body():
    fur, edge, inner = hex_colour("#F8BBD0"), hex_colour("#EC8FB0"), hex_colour("#FFFFFF")
    return [(ellipse(0.36, 0.2, 0.08, 0.2), edge), (ellipse(0.64, 0.2, 0.08, 0.2), edge),
            (ellipse(0.36, 0.22, 0.04, 0.14), inner), (ellipse(0.64, 0.22, 0.04, 0.14), inner),
            (circle(0.5, 0.6, 0.36), edge), (circle(0.5, 0.6, 0.33), fur)]


PACKAGES = [
    ("pemmo", 9001, "圆圆脸", pemmo_body, [
        eyes_open() + mouth_smile(),
        eyes_wink() + mouth_smile() + cheeks(),
        eyes_open(r=0.06) + mouth_open(),
    ]),
    ("skarvel", 9002, "蓝猫", skarvel_body, [
        eyes_open(y=0.52) + mouth_smile(y=0.6, r=0.1),
        eyes_closed(y=0.54) + mouth_smile(y=0.6, r=0.1) + cheeks(y=0.64),
        eyes_open(y=0.52, r=0.06) + mouth_open(y=0.7),
    ]),
    ("zingnolla", 9003, "绿豆怪", zingnolla_body, [
        eyes_open(y=0.5) + mouth_smile(y=0.58),
        eyes_wink(y=0.5) + mouth_tongue(y=0.58),
        [(heart(0.36, 0.5, 0.06), RED), (heart(0.64, 0.5, 0.06), RED)] + mouth_smile(y=0.6),
    ]),
    ("quibbet", 9004, "粉兔", quibbet_body, [
        eyes_open(y=0.56) + mouth_smile(y=0.64, r=0.09) + cheeks(y=0.68, dx=0.2),
        eyes_closed(y=0.58) + mouth_smile(y=0.64, r=0.09) + cheeks(y=0.68, dx=0.2),
        eyes_open(y=0.56, r=0.06) + mouth_open(y=0.74),
    ]),
]

STICKER_SIZE = 120
THUMB_SIZE = 60
ICON_SIZE = 64


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "resources"
    for name, package_id, title, body, faces in PACKAGES:
        folder = os.path.join(root, name + ".bundle")
        images = os.path.join(folder, "images")
        os.makedirs(images, exist_ok=True)
        write(os.path.join(images, "icon.png"), png_bytes(ICON_SIZE, render(ICON_SIZE, body() + faces[0])))
        entries = []
        for order, face in enumerate(faces, start=1):
            layers = body() + face
            write(os.path.join(images, "%d.png" % order), png_bytes(STICKER_SIZE, render(STICKER_SIZE, layers)))
            write(os.path.join(images, "%d_t.png" % order), png_bytes(THUMB_SIZE, render(THUMB_SIZE, layers)))
            entries.append({"order": order, "path": "images/%d.png" % order,
                             "path_thumb": "images/%d_t.png" % order, "path_thumb_url": ""})
        info = {"order_index": package_id, "name": title, "icon": "images/icon.png", "version": 1, "entries": entries}
        with open(os.path.join(folder, "info.json"), "w", encoding="utf-8") as f:
            json.dump(info, f, ensure_ascii=False, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
