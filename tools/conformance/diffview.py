#!/usr/bin/env python3
"""The difference view of two pictures: ours, the reference's and a map of the
pixels that differ, side by side in one PNG.

    tools/conformance/diffview.py OURS.png REFERENCE.png OUT.png [--zoom N] [--crop]

In the map, identical pixels are the reference's, faded; a pixel that differs
is orange where the tolerant measure of the reference comparer forgives it (a
pixel within 64 levels in the other picture's 3x3 neighbourhood, both ways)
and red where it does not.  --crop cuts all three panels to the box of the
differing pixels (with a margin); --zoom enlarges every pixel to N x N (by
default small pictures are enlarged up to about 600 pixels across).  Prints
one line: size, differing pixels, exact share, mismatch share, box of the
differences.  Python standard library only.
"""
import argparse
import struct
import sys
import zlib

TOLERANCE = 64


class Picture:
    """An RGB picture: width, height and rows of bytes (3 a pixel)."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """Reads an 8-bit PNG (grey, RGB, palette, with or without alpha; not
    interlaced) into an RGB picture; alpha is laid onto white."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG" % path)
    pos, idat, palette = 8, [], b""
    width = height = depth = colour = interlace = 0
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError("%s: only 8-bit, non-interlaced PNGs are read" % path)
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            line = bytearray((x + y) & 255 for x, y in zip(line, previous))
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                upleft = previous[i - channels] if i >= channels else 0
                line[i] = (line[i] + _paeth(left, previous[i], upleft)) & 255
        previous = line
        rows.append(_to_rgb(line, colour, palette))
    return Picture(width, height, rows)


def _to_rgb(line, colour, palette):
    if colour == 2:
        return bytes(line)
    out = bytearray()
    if colour == 0:
        for v in line:
            out += bytes((v, v, v))
    elif colour == 3:
        for v in line:
            out += palette[3 * v:3 * v + 3]
    else:
        step = 2 if colour == 4 else 4
        for i in range(0, len(line), step):
            px = (line[i],) * 3 if colour == 4 else tuple(line[i:i + 3])
            a = line[i + step - 1]
            out += bytes((v * a + 255 * (255 - a)) // 255 for v in px)
    return bytes(out)


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def _unmatched(x, y, px, py):
    """No pixel of y's 3x3 neighbourhood around (px, py) is within the
    tolerance of x's pixel there."""
    a = x.rows[py][3 * px:3 * px + 3]
    for qy in range(max(0, py - 1), min(y.height, py + 2)):
        row = y.rows[qy]
        for qx in range(max(0, px - 1), min(y.width, px + 2)):
            b = row[3 * qx:3 * qx + 3]
            if max(abs(a[0] - b[0]), abs(a[1] - b[1]), abs(a[2] - b[2])) <= TOLERANCE:
                return False
    return True


def difference(ours, ref):
    """Differing pixels as {(x, y): missed by the tolerant measure too}."""
    diffs = {}
    for y in range(ref.height):
        a, b = ours.rows[y], ref.rows[y]
        if a == b:
            continue
        for x in range(ref.width):
            if a[3 * x:3 * x + 3] != b[3 * x:3 * x + 3]:
                diffs[(x, y)] = _unmatched(ours, ref, x, y) or _unmatched(ref, ours, x, y)
    return diffs


def view(ours, ref, diffs, zoom, box):
    """The three panels side by side (within box, enlarged by zoom), as rows."""
    x0, y0, x1, y1 = box
    gap = bytes((128, 128, 128)) * 4
    rows = []
    for y in range(y0, y1):
        a = ours.rows[y][3 * x0:3 * x1]
        b = ref.rows[y][3 * x0:3 * x1]
        m = bytearray()
        for x in range(x0, x1):
            miss = diffs.get((x, y))
            if miss is None:
                m += bytes(192 + v // 4 for v in ref.rows[y][3 * x:3 * x + 3])
            else:
                m += b"\xff\x00\x00" if miss else b"\xff\xa0\x00"
        line = bytearray()
        for panel in (a, b, m):
            if zoom > 1:
                panel = b"".join(panel[i:i + 3] * zoom for i in range(0, len(panel), 3))
            line += panel
            line += gap
        rows += [bytes(line[:-len(gap)])] * zoom
    return rows


def describe(ours, ref, diffs):
    total = ref.width * ref.height
    missed = sum(1 for v in diffs.values() if v)
    text = "%dx%d differing=%d exact=%.6f mismatch=%.6f" % (
        ref.width, ref.height, len(diffs), 1 - len(diffs) / total, missed / total)
    if diffs:
        xs = [x for x, _ in diffs]
        ys = [y for _, y in diffs]
        text += " box=%d,%d-%d,%d" % (min(xs), min(ys), max(xs) + 1, max(ys) + 1)
    return text


def make_view(ours_path, ref_path, out_path, zoom=0, crop=False):
    """Writes the view of two PNGs to out_path; returns the description line."""
    ours, ref = read_png(ours_path), read_png(ref_path)
    if (ours.width, ours.height) != (ref.width, ref.height):
        return "size %dx%d != %dx%d" % (ours.width, ours.height, ref.width, ref.height)
    diffs = difference(ours, ref)
    box = (0, 0, ref.width, ref.height)
    if crop and diffs:
        margin = 8
        xs = [x for x, _ in diffs]
        ys = [y for _, y in diffs]
        box = (max(0, min(xs) - margin), max(0, min(ys) - margin),
               min(ref.width, max(xs) + 1 + margin), min(ref.height, max(ys) + 1 + margin))
    if zoom <= 0:
        zoom = max(1, min(8, 600 // max(box[2] - box[0], box[3] - box[1])))
    rows = view(ours, ref, diffs, zoom, box)
    write_png(out_path, len(rows[0]) // 3, len(rows), rows)
    return describe(ours, ref, diffs)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("ours")
    p.add_argument("reference")
    p.add_argument("out")
    p.add_argument("--zoom", type=int, default=0)
    p.add_argument("--crop", action="store_true")
    args = p.parse_args()
    print(make_view(args.ours, args.reference, args.out, args.zoom, args.crop))
    return 0


if __name__ == "__main__":
    sys.exit(main())
