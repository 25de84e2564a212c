#!/usr/bin/env python3
"""Draws "zhaomu.gif", the animated call for topic administrators on a topic's page.

A megaphone whose sound waves come out one by one towards a person with a plus sign, on a
warm card: six frames, looping for ever. Shapes are drawn with 3x3 supersampling and the
edges blended into a small palette. Only the standard library is used:

    python3 tools/kit-art/make_zhaomu.py resources
"""
import math
import os
import struct
import sys

WIDTH, HEIGHT = 240, 80
SUPER = 3
FRAMES = 6
DELAY_CS = 20  # hundredths of a second

BACKGROUND = (255, 244, 236)
INKS = {
    "horn": (245, 123, 110),
    "wave": (245, 166, 35),
    "person": (74, 144, 226),
    "rim": (240, 214, 196),
}
BLEND_STEPS = 4  # 1/4, 2/4, 3/4 and the full ink


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit

    return inside


def arc(cx, cy, r, w, half_angle):
    """A band of width 2w along the circle, opening to the right (degrees either side)."""

    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > w:
            return False
        return abs(math.degrees(math.atan2(y - cy, x - cx))) <= half_angle

    return inside


def rounded_card(inset, radius):
    x0, y0, x1, y1 = inset, inset, WIDTH - inset, HEIGHT - inset

    def inside(x, y):
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius

    return inside


def frame_layers(index):
    """Ink name and shape, bottom first, for one frame."""
    layers = [
        ("rim", lambda x, y: not rounded_card(3, 14)(x, y) and rounded_card(1, 16)(x, y)),
        # Megaphone: handle, body and the flared mouth.
        ("horn", rect(30, 34, 42, 48)),
        ("horn", polygon([(40, 30), (62, 18), (62, 62), (40, 50)])),
        ("horn", rect(60, 16, 66, 64)),
        ("horn", polygon([(36, 48), (44, 48), (50, 62), (42, 62)])),
        # The person and the plus.
        ("person", circle(186, 30, 11)),
        ("person", lambda x, y: circle(186, 70, 24)(x, y) and y <= 66),
        ("horn", rect(205, 22, 225, 27)),
        ("horn", rect(212.5, 14.5, 217.5, 34.5)),
    ]
    # Waves 1..3 come out one by one, stay, then all go.
    shown = [0, 1, 2, 3, 3, 0][index]
    for i in range(shown):
        layers.append(("wave", arc(64, 40, 18 + 14 * i, 2.5, 42)))
    return layers


def palette():
    colours = [BACKGROUND]
    for ink in INKS.values():
        for step in range(1, BLEND_STEPS + 1):
            t = step / BLEND_STEPS
            colours.append(tuple(round(b + (c - b) * t) for b, c in zip(BACKGROUND, ink)))
    while len(colours) < 32:
        colours.append((0, 0, 0))
    return colours


def render(index, colours):
    layers = frame_layers(index)
    names = list(INKS)
    pixels = bytearray()
    for py in range(HEIGHT):
        for px in range(WIDTH):
            counts = {}
            for sy in range(SUPER):
                for sx in range(SUPER):
                    x = px + (sx + 0.5) / SUPER
                    y = py + (sy + 0.5) / SUPER
                    top = None
                    for name, shape in layers:
                        if shape(x, y):
                            top = name
                    if top:
                        counts[top] = counts.get(top, 0) + 1
            if not counts:
                pixels.append(0)
                continue
            name, hits = max(counts.items(), key=lambda kv: kv[1])
            step = max(1, round(BLEND_STEPS * hits / (SUPER * SUPER)))
            pixels.append(1 + names.index(name) * BLEND_STEPS + step - 1)
    return bytes(pixels)


def lzw(indices, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    out = bytearray()
    bits = 0
    nbits = 0

    def emit(code, size):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    size = min_size + 1
    table = {}
    next_code = end + 1
    emit(clear, size)
    prefix = indices[0]
    for k in indices[1:]:
        key = (prefix, k)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix, size)
        if next_code < 4094:
            table[key] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table = {}
            size = min_size + 1
            next_code = end + 1
        prefix = k
    emit(prefix, size)
    emit(end, size)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def gif(colours, frames):
    min_size = 5
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", WIDTH, HEIGHT, 0x80 | 0x70 | (min_size - 1), 0, 0)
    for c in colours:
        out += bytes(c)
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for pixels in frames:
        out += b"\x21\xf9\x04\x04" + struct.pack("<H", DELAY_CS) + b"\x00\x00"
        out += b"\x2c" + struct.pack("<HHHHB", 0, 0, WIDTH, HEIGHT, 0)
        out.append(min_size)
        out += sub_blocks(lzw(pixels, min_size))
    out += b"\x3b"
    return bytes(out)


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else "resources"
    colours = palette()
    frames = [render(i, colours) for i in range(FRAMES)]
    path = os.path.join(target, "zhaomu.gif")
    with open(path, "wb") as f:
        f.write(gif(colours, frames))
    print(path, os.path.getsize(path), "bytes")


if __name__ == "__main__":
    main()
