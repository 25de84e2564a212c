#!/usr/bin/env python3
"""Writes the seed corpora of the picture, reply, "info.json" and web page fuzz targets.

Every seed is made here from nothing (no outside files) and stays small. Names starting with
"ok-" must decode, parse or import (damaged details inside, such as a broken EXIF block, are
allowed); "bad-" ones are broken on purpose and must give nothing. JPEG seeds need cjpeg and jpegtran (libjpeg-turbo-progs).

    python3 fuzz/make_seeds.py          # rewrites fuzz/corpus/{jpeg,png,gif}_decode, reply_values, sticker_info,
                                        # html_document
"""
import json
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    assert len(data) <= 4096, (target, name, len(data))
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def fresh(target):
    shutil.rmtree(os.path.join(ROOT, target), ignore_errors=True)


# --- PNG ---------------------------------------------------------------------------------

def png_chunk(kind, body, crc=None):
    if crc is None:
        crc = zlib.crc32(kind + body) & 0xFFFFFFFF
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)


def png(width, height, depth, colour, rows, interlace=0, extra=b"", idat=None):
    """rows: raw scanlines (filter byte included), already in pass order when interlaced."""
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    data = zlib.compress(b"".join(rows)) if idat is None else idat
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra + png_chunk(b"IDAT", data) +
            png_chunk(b"IEND", b""))


def png_rows(width, height, bytes_per_pixel, pixel, filters=(0,)):
    rows = []
    for y in range(height):
        raw = b"".join(pixel(x, y) for x in range(width))
        f = filters[y % len(filters)]
        if f == 1:  # Sub
            out = bytearray(raw)
            for i in range(bytes_per_pixel, len(raw)):
                out[i] = (raw[i] - raw[i - bytes_per_pixel]) & 0xFF
            raw = bytes(out)
        rows.append(bytes([f]) + raw)
    return rows


def make_png():
    t = "png_decode"
    fresh(t)
    rgba = lambda x, y: bytes([x * 60 % 256, y * 60 % 256, 128, (x + y) * 40 % 256])
    write(t, "ok-rgba-4x4.png", png(4, 4, 8, 6, png_rows(4, 4, 4, rgba, (0, 1))))
    write(t, "ok-rgb-3x2.png", png(3, 2, 8, 2, png_rows(3, 2, 3, lambda x, y: bytes([200, x * 80, y * 90]))))
    write(t, "ok-grey-5x1.png", png(5, 1, 8, 0, png_rows(5, 1, 1, lambda x, y: bytes([x * 50]))))
    write(t, "ok-grey-alpha-2x2.png", png(2, 2, 8, 4, png_rows(2, 2, 2, lambda x, y: bytes([90, x * 255]))))
    write(t, "ok-rgb16-2x2.png", png(2, 2, 16, 2, png_rows(2, 2, 6, lambda x, y: bytes([x, 0, y, 0, 0x80, 0x80]))))
    # 1-bit grey: 8 pixels in one byte per row.
    write(t, "ok-grey1-8x2.png", png(8, 2, 1, 0, [b"\x00\xA5", b"\x00\x5A"]))
    plte = png_chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255]))
    trns = png_chunk(b"tRNS", bytes([255, 128, 0]))
    write(t, "ok-palette-trns-3x3.png",
          png(3, 3, 8, 3, png_rows(3, 3, 1, lambda x, y: bytes([(x + y) % 3])), extra=plte + trns))
    # Adam7 of a 3x3 picture: passes 1, 4 (x=2? no), 6 and 7 carry pixels; build them by hand.
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    rows = []
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, 3, dx))
        for y in range(y0, 3, dy):
            if xs:
                rows.append(b"\x00" + bytes(v for x in xs for v in (x * 100, y * 100, 50)))
    write(t, "ok-interlaced-3x3.png", png(3, 3, 8, 2, rows, interlace=1))
    good = png(4, 4, 8, 6, png_rows(4, 4, 4, rgba))
    write(t, "bad-truncated.png", good[: len(good) // 2])
    bad_crc = bytearray(good)
    bad_crc[29] ^= 0x01  # last byte of the IHDR checksum
    write(t, "bad-ihdr-crc.png", bytes(bad_crc))
    write(t, "bad-huge-dimensions.png", png(40000, 40000, 8, 6, [b"\x00" + b"\x00" * 4]))
    write(t, "bad-zero-width.png", png(0, 4, 8, 6, [b"\x00"] * 4))
    write(t, "bad-short-idat.png", png(4, 4, 8, 6, png_rows(4, 1, 4, rgba)))
    write(t, "ok-no-iend.png", good[:-12])
    write(t, "ok-palette-index-past-table.png",
          png(2, 1, 8, 3, [b"\x00\x00\x07"], extra=png_chunk(b"PLTE", bytes([1, 2, 3]))))
    write(t, "bad-not-zlib.png", png(2, 2, 8, 0, [], idat=b"\x78\x9c\xff\xff\xff\xff"))
    write(t, "bad-signature-only.png", b"\x89PNG\r\n\x1a\n")
    # The compressed stream goes on past the rows (about a megabyte of zeros in 1 KB), split over
    # IDATs, behind a compressed text chunk: the reader stops at the last row, skips the text.
    z = zlib.compressobj(9)
    stream = z.compress(b"".join(png_rows(4, 4, 4, rgba))) + z.flush(zlib.Z_SYNC_FLUSH)
    stream += z.compress(bytes(1 << 20)) + z.flush()
    ztxt = png_chunk(b"zTXt", b"Comment\x00\x00" + zlib.compress(bytes(1 << 20), 9))
    ihdr = struct.pack(">IIBBBBB", 4, 4, 8, 6, 0, 0, 0)
    write(t, "ok-data-past-rows.png", b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + ztxt +
          b"".join(png_chunk(b"IDAT", stream[i:i + 512]) for i in range(0, len(stream), 512)) + png_chunk(b"IEND", b""))


# --- GIF ---------------------------------------------------------------------------------

def gif_lzw(indices, min_size):
    """Literal codes only, with a clear code often enough that the code width never grows."""
    clear = 1 << min_size
    run = max(1, (clear - 2) // 2)
    width = min_size + 1
    codes = []
    for i, p in enumerate(indices):
        if i % run == 0:
            codes.append(clear)
        codes.append(p)
    codes.append(clear + 1)
    bits, nbits, out = 0, 0, bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    blocks = bytearray([min_size])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks) + b"\x00"


def gif_palette(colours, size_bits):
    size = 3 * (1 << (size_bits + 1))
    table = b"".join(bytes(c) for c in colours)[:size]
    return table + b"\x00" * (size - len(table))


def gif_gce(disposal=0, delay=0, transparent=None):
    flags = (disposal << 2) | (1 if transparent is not None else 0)
    return b"\x21\xF9\x04" + bytes([flags]) + struct.pack("<H", delay) + bytes([transparent or 0]) + b"\x00"


def gif_frame(left, top, w, h, indices, local=None, interlace=False, min_size=2):
    flags = (0x40 if interlace else 0)
    table = b""
    if local is not None:
        colours, bits = local
        flags |= 0x80 | bits
        table = gif_palette(colours, bits)
    return b"\x2C" + struct.pack("<HHHH", left, top, w, h) + bytes([flags]) + table + gif_lzw(indices, min_size)


def gif(width, height, body, colours=((0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)), bits=1, trailer=True):
    screen = b"GIF89a" + struct.pack("<HH", width, height) + bytes([0x80 | bits, 0, 0]) + gif_palette(colours, bits)
    return screen + body + (b"\x3B" if trailer else b"")


def make_gif():
    t = "gif_decode"
    fresh(t)
    write(t, "ok-one-frame-4x4.gif", gif(4, 4, gif_frame(0, 0, 4, 4, [i % 4 for i in range(16)])))
    netscape = b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    comment = b"\x21\xFE\x05hello\x00"
    two = (netscape + comment + gif_gce(disposal=1, delay=10) + gif_frame(0, 0, 4, 4, [1] * 16) +
           gif_gce(disposal=3, delay=20, transparent=0) + gif_frame(1, 1, 2, 2, [0, 2, 3, 0]) +
           gif_gce(delay=5) + gif_frame(0, 0, 2, 2, [3] * 4))
    write(t, "ok-frames-previous-disposal.gif", gif(4, 4, two))
    background = (gif_gce(disposal=2, delay=7) + gif_frame(1, 1, 3, 2, [2] * 6) +
                  gif_gce(disposal=2) + gif_frame(0, 0, 4, 4, [1] * 16) + gif_frame(3, 3, 1, 1, [3]))
    write(t, "ok-background-disposal.gif", gif(4, 4, background))
    local = gif_frame(0, 0, 3, 5, [i % 8 for i in range(15)], local=([(i * 30, 0, 255 - i * 30) for i in range(8)], 2),
                      interlace=True, min_size=3)
    write(t, "ok-local-palette-interlaced.gif", gif(3, 5, local))
    # A frame that hangs over the right and bottom edges (it starts on the screen).
    write(t, "ok-frame-past-edge.gif", gif(4, 4, gif_gce(disposal=1) + gif_frame(2, 2, 4, 4, [2] * 16)))
    write(t, "ok-no-frames.gif", gif(2, 2, b""))
    write(t, "ok-gif87a.gif", b"GIF87a" + gif(2, 2, gif_frame(0, 0, 2, 2, [1, 2, 3, 0]))[6:])
    write(t, "bad-no-trailer.gif", gif(2, 2, gif_frame(0, 0, 2, 2, [1, 1, 1, 1]), trailer=False))
    good = gif(4, 4, gif_frame(0, 0, 4, 4, [i % 4 for i in range(16)]))
    write(t, "bad-truncated.gif", good[: len(good) - 8])
    write(t, "bad-header-only.gif", good[:13])
    write(t, "bad-zero-screen.gif", gif(0, 0, gif_frame(0, 0, 1, 1, [1])))
    write(t, "bad-zero-frame.gif", gif(2, 2, gif_frame(0, 0, 0, 0, [])))
    write(t, "bad-huge-screen.gif", gif(65535, 65535, gif_frame(0, 0, 1, 1, [1])))
    write(t, "bad-lzw-size.gif", gif(2, 2, b"\x2C" + struct.pack("<HHHH", 0, 0, 2, 2) + b"\x00\x0C\x02\xFF\xFF\x00"))
    write(t, "ok-index-past-palette.gif", gif(2, 2, gif_frame(0, 0, 2, 2, [7, 7, 7, 7], min_size=3), bits=0))
    write(t, "bad-short-frame-data.gif", gif(4, 4, gif_frame(0, 0, 4, 4, [1, 2])))
    write(t, "bad-extension-cut.gif", gif(2, 2, b"\x21\xF9\x04\x08", trailer=False))


# --- JPEG --------------------------------------------------------------------------------

def ppm(width, height, pixel):
    return b"P6\n%d %d\n255\n" % (width, height) + b"".join(pixel(x, y) for y in range(height) for x in range(width))


def run(args, data):
    return subprocess.run(args, input=data, stdout=subprocess.PIPE, check=True).stdout


def exif_app1(orientation, little=True, ifd_offset=8, count=1):
    e = "<" if little else ">"
    tiff = (b"II" if little else b"MM") + struct.pack(e + "HI", 42, ifd_offset)
    tiff += struct.pack(e + "H", count) + struct.pack(e + "HHIHH", 0x0112, 3, 1, orientation, 0) + b"\x00\x00\x00\x00"
    body = b"Exif\x00\x00" + tiff
    return b"\xFF\xE1" + struct.pack(">H", len(body) + 2) + body


def make_jpeg():
    t = "jpeg_decode"
    fresh(t)
    colour = ppm(16, 16, lambda x, y: bytes([x * 16, y * 16, (x ^ y) * 16]))
    small = ppm(9, 7, lambda x, y: bytes([255 - x * 20, y * 30, 90]))
    baseline = run(["cjpeg", "-quality", "60"], colour)
    write(t, "ok-baseline-16x16.jpg", baseline)
    write(t, "ok-grey-9x7.jpg", run(["cjpeg", "-grayscale", "-quality", "50"], small))
    write(t, "ok-444-9x7.jpg", run(["cjpeg", "-sample", "1x1", "-quality", "50"], small))
    write(t, "ok-progressive-16x16.jpg", run(["jpegtran", "-progressive"], baseline))
    write(t, "ok-restart-16x16.jpg", run(["cjpeg", "-restart", "1B", "-quality", "40"], colour))
    write(t, "ok-arithmetic-9x7.jpg", run(["cjpeg", "-arithmetic", "-quality", "50"], small))
    write(t, "ok-optimized-9x7.jpg", run(["cjpeg", "-optimize", "-quality", "50"], small))
    write(t, "ok-exif-right-9x7.jpg", baseline[:2] + exif_app1(6) + baseline[2:])
    write(t, "ok-exif-big-endian.jpg", baseline[:2] + exif_app1(8, little=False) + baseline[2:])
    write(t, "ok-exif-bad-offset.jpg", baseline[:2] + exif_app1(6, ifd_offset=0xFFFFFF00) + baseline[2:])
    write(t, "ok-exif-bad-count.jpg", baseline[:2] + exif_app1(3, count=0xFFFF) + baseline[2:])
    write(t, "bad-truncated.jpg", baseline[: len(baseline) // 2])
    sos = baseline.index(b"\xFF\xDA")
    write(t, "bad-header-only.jpg", baseline[:sos] + b"\xFF\xD9")
    # The frame header claims 60000 x 60000: refused by the pixel cap before any allocation.
    sof = baseline.index(b"\xFF\xC0")
    huge = bytearray(baseline)
    huge[sof + 5:sof + 9] = struct.pack(">HH", 60000, 60000)
    write(t, "bad-huge-dimensions.jpg", bytes(huge))
    write(t, "bad-soi-only.jpg", b"\xFF\xD8\xFF\xD9")
    write(t, "bad-segment-length.jpg", b"\xFF\xD8\xFF\xE0\xFF\xFF" + b"JFIF\x00")


# --- replies and "info.json" -------------------------------------------------------------

def make_replies():
    t = "reply_values"
    fresh(t)
    write(t, "ok-feed.json", json.dumps({
        "errno": 0, "errmsg": "", "data": {"page": "2", "count": 3.7, "more": "YES", "list": [
            {"id": 12, "uid": "0012abc", "title": "小熊", "pic_list": [{"url": "http://h/1.jpg", "w": "640", "h": 480}]},
            {"id": "-9223372036854775809", "liked": "t", "score": "12.5px", "tags": None}]}},
        ensure_ascii=False))
    write(t, "ok-numbers.json", '{"big": 18446744073709551615, "bigger": 18446744073709551616, "neg": -0,'
          ' "tiny": 4.9e-324, "half": 0.5, "texts": [" +42", "-0x10", "  007", "", "NaN", "inf"]}')
    write(t, "ok-escapes.json", r'{"s": "\u00e9\ud83d\ude00\n\t\"\\", "key with \u0000 nul": true, "": false}')
    write(t, "ok-top-list.json", '[1, "2", [3], {"4": 4}, null, true]')
    write(t, "ok-top-text.json", '"just a text"')
    write(t, "ok-duplicate-keys.json", '{"a": 1, "a": "2"}')
    write(t, "ok-deep-512.json", "[" * 512 + "]" * 512)
    write(t, "bad-deep-513.json", "[" * 513 + "]" * 513)
    # The text ends at a NUL byte for every reader: nothing after it is read, brackets included.
    write(t, "ok-text-ends-at-nul.json", b"44\x00\x00" + b"[" * 600)
    write(t, "bad-truncated.json", '{"errno": 0, "data": {"list": [1, 2')
    write(t, "bad-invalid-utf8.json", b'{"name": "\xff\xfe bad"}')
    write(t, "bad-lone-surrogate.json", r'{"s": "\ud800"}')
    write(t, "bad-trailing.json", '{"a": 1} {"b": 2}')
    write(t, "bad-empty.json", b"")
    # A number no double holds reads as null, and the rest of the text is read.
    write(t, "ok-number-overflow.json", '{"exp": 1e400, "id": ' + "9" * 400 + ', "tiny": -1e-999999, "name": "kept"}')
    write(t, "bad-bracket-in-text.json", '{"s": "[[[[\\"]]]", "t": [}')


def make_infos():
    t = "sticker_info"
    fresh(t)
    entries = [{"order": i, "path": "images/%d.png" % i, "path_thumb": "images/%d_t.png" % i, "path_thumb_url": ""}
               for i in (2, 1, 3)]
    write(t, "ok-package.json", json.dumps(
        {"order_index": 1, "name": "小熊", "icon": "images/icon.png", "version": 3, "entries": entries},
        ensure_ascii=False))
    write(t, "ok-texts-for-numbers.json", json.dumps(
        {"order_index": "7", "name": 12, "icon": "", "version": "2.5",
         "entries": [{"order": "4", "path": "a.png", "path_thumb": "a_t.png"}, {"order": 4.9, "path": "b.png"}]}))
    write(t, "ok-duplicate-orders.json", json.dumps(
        {"name": "x", "entries": [{"order": 1, "path": "a.png"}, {"order": 1, "path": "b.png"}, {}, 5, None]}))
    write(t, "ok-hostile-paths.json", json.dumps(
        {"name": "x", "icon": "../../icon.png", "entries": [
            {"order": 1, "path": "../../../etc/passwd", "path_thumb": "/abs.png"},
            {"order": 2, "path": "images/./2.png", "path_thumb": "images//2.png"},
            {"order": 3, "path": "images/\u0000.png"}, {"order": 4, "path": ["images/4.png"]}]}))
    write(t, "ok-empty-entries.json", '{"entries": []}')
    write(t, "bad-entries-object.json", '{"entries": {"order": 1}}')
    write(t, "bad-no-entries.json", '{"name": "x"}')
    write(t, "bad-top-list.json", '[{"entries": []}]')
    write(t, "bad-truncated.json", json.dumps({"entries": entries})[:60])
    write(t, "bad-invalid-utf8.json", b'{"name": "\xc3\x28", "entries": []}')
    write(t, "bad-deep.json", '{"entries": [' + "[" * 600 + "]" * 600 + "]}")


# --- web pages ----------------------------------------------------------------------------

def make_pages():
    t = "html_document"
    fresh(t)
    write(t, "ok-article.html", """<!DOCTYPE html><html><head><meta charset="utf-8"><title>活动规则</title>
<base href="/webApp/vote/"><style>
body { margin: 8px; font: 15px/1.5 "PingFang SC", sans-serif; color: #333 }
h1 { font-size: 20px; text-align: center } .note { color: #f57b6e; text-transform: uppercase }
@media (max-width: 320px) { h1 { font-size: 16px } }
ol li:nth-child(2n) { background: #eee } a[href^="http"] { text-decoration: none }
</style></head><body><h1 id="top">第一届漫画大赛</h1>
<p class="note">Rules：（一）每人限投三票；《作品》须为原创。</p>
<ol start="3"><li>报名<li>投票<li>公布</ol><ul><li>一<ul><li>二</ul></ul>
<p><a href="stick.html?value=1#rules">规则</a> <a href="#top">顶部</a> <a href="javascript:alert(1)">x</a></p>
<img src="../pics/banner.png" width="300" height="120" alt="横幅"><br>
<div style="background:url(//cdn.example.org/bg.png) repeat-x;height:40px;border:1px solid #ccc;border-radius:4px">底</div>
<pre>  两个   空格
	制表符</pre><hr><small>©2015</small></body></html>""")
    write(t, "ok-table-spans.html", "<table border=1><tr><td colspan=2147483647>a</td><td rowspan=99999>b</td></tr>"
          "<tr><td colspan=' +00999'>c<td rowspan=-3>d</tr><tr><th colspan=0>e</table>")
    # Spans of 0, as browsers read them: a colspan of 0 is one column, a rowspan of 0 reaches to
    # the end of its row group (head, body, foot, the group a table's bare rows are put in, or
    # the engine's own around rows of CSS tables); words, nothing and "-0" among them.
    write(t, "ok-zero-spans.html", "<table border=1><thead><tr><th rowspan=0>h<th colspan=0>i<tr><td>j</thead>"
          "<tbody><tr><td colspan=0 rowspan=0>a<td rowspan=0>b<td>c<tr><td>d<tr><td colspan=0>e</tbody>"
          "<tfoot><tr><td rowspan=0>f<td colspan=x>g</tfoot></table>"
          "<table><tr><td rowspan=0>k<td rowspan=' -0'>l<tr><td colspan=''>m<td rowspan=wide>n</table>"
          "<table><tr><td rowspan=0><table><tr><td colspan=0 rowspan=0>o</table><td>p</table>"
          '<div style="display:table"><p style="display:table-row"><i style="display:table-cell" rowspan=0>q</i>'
          '<b style="display:table-cell" colspan=0>r</b></p><p style="display:table-row"><i style="display:table-cell">s'
          '</i></p></div><table><tr><td rowspan=0>t</table>')
    write(t, "ok-nested-tables.html", "<table><tr><td>" * 20 + "格")
    write(t, "ok-css-tables.html", '<div style="display:table-cell">' * 20 + "x" +
          '<span style="display:table-row"><i style="display:table-cell" colspan=3000>y</i></span>'
          '<li style="display:table-cell" colspan=70000>z</li><div style="display:inline-table">w</div>')
    write(t, "ok-long-selector.html", "<style>span " + "div " * 30 + "{color:red} p div > a + b ~ i {color:blue}"
          " div:not(.x):first-child::before { content: 'x'; display: table-cell }</style>" + "<div>" * 60 + "字")
    write(t, "ok-floats.html", '<div style="float:left;width:3px;height:3px"></div>' * 40 +
          '<p style="float:right;width:50%">右</p><p style="clear:both;position:absolute;left:-5px;top:1e9px">绝</p>')
    write(t, "ok-grid.html", "<table><tr>" + "<td>" * 60 + "<tr><td rowspan=65534>x" * 60 + "</table>")
    write(t, "ok-tag-soup.html", '<html><body><div><p><b><i>粗斜</div></b><table><td>格<tr></p><<<>>>'
          '<a href="x"<img src=><font size=99999999999>大</font><div style="width:-5px;height:1e30px;'
          'font-size:999999px">巨</div><!-- 没有结束的注释 <p>')
    write(t, "ok-long-word.html", "<p>" + "a" * 3000 + " " + "字" * 300 + "，" * 5 + "（" * 5 + "</p>")
    write(t, "ok-entities.html", "<p>&lt;b&gt; &amp;amp; &#x5b57; &#0; &#xD800; &nbsp;&copy;&unknown; &#99999999;</p>")
    write(t, "ok-deep-inline.html", "<span><b>" * 12 + "深" + '<i style="display:inline-block">' * 4 + "x")
    write(t, "ok-generated-text.html", '<style>i::before{content:"a b " attr(title) " c"} b::after{content:"字字"}'
          ' q::before{content:open-quote}</style>' + '<i title="t u v"><b>x</b></i><q>y</q>' * 20)
    # Style sheets the engine's CSS parser would take quadratic time over: the limits drop those
    # rules before it sees them, and the rest applies.
    write(t, "ok-css-long-selector.html", "<style>span " + "div " * 900 + "{color:red} p{color:blue}</style>" +
          "<div>" * 40 + "<p>字</p>")
    write(t, "ok-css-not-nest.html", "<style>div" + ":not(" * 300 + "a" + ")" * 300 +
          "{color:red} div:not(.x){height:5px} li:nth-child(2n+1) b{color:red}</style>" + "<div>x</div>" * 5 +
          "<ul><li><b>b</b><li><b>b</b></ul>")
    write(t, "ok-css-media-nest.html", "<style>" + "@media screen{" * 100 + "p{color:red}" + "}" * 100 +
          "@media screen and (max-width: 100px){p{margin:0}} @media (min-width:1px){@media screen{i{color:red}}}"
          "</style><p>x<i>y</i></p>")
    write(t, "ok-css-braces.html", '<style><!-- a{content:"}"} /* { */ b{color:red} }}} c{height:3px} d\\{e{x:2} '
          'f[title="x\n]{x:3} @import url(x.css); @charset "utf-8"; @font-face{src:url(f)} '
          '@keyframes k{0%{top:0} to{top:1px}} --></style><style>g{color:blue</style><style>\n\tul\n  li{x:1}'
          '/* not closed</style><a>a</a><b>b</b><c>c</c><g>g</g><ul><li>l</ul>')
    doubling = "--a0:xxxxxxxx;" + "".join("--a%d:var(--a%d) var(--a%d);" % (i, i - 1, i - 1) for i in range(1, 27))
    write(t, "ok-css-variables.html", '<style>body{--h:20px} p{height:var(--h)} i::before{--a:b;content:"x"} b{' +
          doubling + '}</style><div style="' + doubling + 'height:9px"><p></p><i>i</i><b>b</b></div>')
    write(t, "ok-css-group.html", "<style>" + "a," * 300 + "b{color:red} p{" + "color:red;" * 250 +
          "} *{margin:0}</style><p>x</p><a>y</a><b>z</b>")
    write(t, "ok-style-attributes.html", '<div style="height:/* tall */10px;color:red">a</div>'
          '<div style="' + "color:red;" * 200 + '">b</div><p style="/* only a comment */">c</p>'
          '<p style="content:\'/* kept */\';margin:0 /* cut">d</p>')
    # Bytes that are no UTF-8 reach the sheet as U+FFFD, three bytes each.
    write(t, "ok-css-invalid-utf8.html", b"<style>i" + b"\xe2" * 300 + b"::before{content:'x'</style><i>i</i>")
    # A page wider than the view (scaled to fit, its text too small to read), a flood of
    # direction marks (runs of nothing to draw), and more pictures than the page fetches.
    write(t, "ok-wide-page.html", '<body style="margin:0"><div style="width:60000px;height:40px;background:#f00">'
          '</div>' + "<p>字字字 word <u>线</u></p>" * 60 + '<p style="font-size:400px">大</p>')
    write(t, "ok-direction-marks.html", "<p>" + "\u202e\u202d" * 400 + " 字 <u>" + "\u202e" * 100 + "</u> a\u200b\ufeffb"
          "</p><pre>" + "\u2066\u2069" * 60 + "</pre>")
    write(t, "ok-many-pictures.html", "".join('<img src="/p/%d.png" width="%d">' % (i, i % 7) for i in range(40)) +
          '<div style="background:url(/bg.png) repeat;height:30px"></div><ul style="list-style-image:url(/m.png)">'
          '<li>x</ul>' + '<img src="/p/1.png">' * 5)
    # Repeated backgrounds: tiles of a point or none, along x, y or neither, boxes 60,000 points
    # square; each box is one fill of what shows of it.
    write(t, "ok-tiled-backgrounds.html", "<style>div{height:3px;background:url(t.png)} .a{background-size:1px 1px}"
          " .b{background-repeat:repeat-x;background-position:-7px 3px} .c{background-repeat:repeat-y;"
          "background-size:0 5px} .d{background-repeat:no-repeat;background-position:100% 50%}"
          " .e{width:60000px;height:60000px;background-size:1px} .f{background-size:1px 99999px}</style>"
          '<body style="background:url(b.png) 3px 4px;background-size:1px 2px"><div class=a></div><div class=b></div>'
          '<div class=c></div><div class=d></div><div class=e></div><div class="e f" style="border-radius:5px"></div>')
    write(t, "ok-huge-tiled-boxes.html",
          '<div style="width:60000px;height:60000px;background:url(p.png);background-size:1px"></div>' * 20)
    # Many selectors over many elements: the engine offers each selector to each element (768
    # selectors over 300 paragraphs), until the page's matching budget is spent.
    write(t, "ok-selector-flood.html", "<style>" + ("p.c," * 255 + "p.c{x:1}") * 3 + "</style>" + "<p>" * 300)
    write(t, "bad-deep-nesting.html", "<div>" * 300)
    write(t, "bad-deep-inline.html", "<b><i>" * 150 + "x")


if __name__ == "__main__":
    make_png()
    make_gif()
    make_jpeg()
    make_replies()
    make_infos()
    make_pages()
