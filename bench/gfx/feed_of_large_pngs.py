#!/usr/bin/env python3
"""A copy of the sample service's replies whose feed pictures are 4096 x 4096 PNGs of about 65 KB.

    bench/gfx/feed_of_large_pngs.py OUT          # OUT: a folder to make (replaced when it exists)
    build/tools/sample-service/sample-service --root OUT --port-file /tmp/p --state /tmp/s &
    ZGB_SERVICE_BASE_ADDRESS=http://127.0.0.1:$(cat /tmp/p)/app/ ZGB_DATA_ROOT=/tmp/run \\
        build/src/zgbcomics --headless --screenshots /tmp/shots

The headless run logs its memory at the tab bar's root and its peak; run it once with the plain
samples (--root resources/sample) to compare. Every picture a feed reply names (the recommended,
followed and featured feeds and the earlier homes' lists) becomes such a PNG: four flat fields of
colour and a band, which compress to about 65 KB and decode to 64 MiB each.
"""
import os
import re
import shutil
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "sample")
FEEDS = re.compile(r"^list_(recommend_article|friend_article|featured_article|article)(\..*)?\.json$")
SIDE = 4096


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def large_png(seed):
    colours = [bytes(((seed * 37 + k * 91) % 256, (seed * 53 + k * 29) % 256, (seed * 11 + k * 67) % 256))
               for k in range(4)]
    band = bytes((250, 250, 250))
    rows = []
    half = SIDE // 2
    for half_row in (0, 1):
        left, right = colours[2 * half_row], colours[2 * half_row + 1]
        plain = b"\x00" + left * half + right * half
        banded = b"\x00" + left * (half - 64) + band * 128 + right * (half - 64)
        for y in range(half):
            rows.append(banded if (y // 256) % 2 and half_row else plain)
    raw = b"".join(rows)
    ihdr = struct.pack(">IIBBBBB", SIDE, SIDE, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    if os.path.exists(out):
        shutil.rmtree(out)
    shutil.copytree(ROOT, out)
    names = set()
    for name in os.listdir(out):
        if FEEDS.match(name):
            with open(os.path.join(out, name), encoding="utf-8") as f:
                names.update(re.findall(r"\{\{base\}\}/pictures/([^\"?#]+)", f.read()))
    os.makedirs(os.path.join(out, "pictures"), exist_ok=True)
    cache = {}
    for i, name in enumerate(sorted(names)):
        data = cache.setdefault(i % 8, large_png(i % 8))
        with open(os.path.join(out, "pictures", os.path.basename(name)), "wb") as f:
            f.write(data)
    print(f"{len(names)} feed pictures of {SIDE} x {SIDE}, {len(cache[0]) // 1024} KB each, in {out}")


if __name__ == "__main__":
    main()
