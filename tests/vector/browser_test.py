#!/usr/bin/env python3
"""Opens SVGs that `zephwmf render --vector` makes of the bundled samples in
headless Chromium and compares its screenshots with our own pictures of the
same files (`zephwmf render` to PNG), so that the SVG is right in a browser
and not only in librsvg.  The SVG must also be well-formed XML.

    browser_test.py ZEPHWMF SAMPLES_DIR

Exits 77 (skipped) when no Chromium is installed.  Only the Python standard
library is used.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

SAMPLES = ["shapes.wmf", "shapes.emf"]
# Most pixels without a counterpart within 64 per channel in the other
# picture's 3x3 neighbourhood.
MAX_MISMATCH = 0.002


def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, (path, depth, colour, interlace)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, len(rows), rows


def mismatch(a, b):
    h, w = len(a), len(a[0])

    def near(x, y, px, py):
        p = x[py][px]
        for qy in range(max(0, py - 1), min(h, py + 2)):
            for qx in range(max(0, px - 1), min(w, px + 2)):
                q = y[qy][qx]
                if max(abs(p[0] - q[0]), abs(p[1] - q[1]), abs(p[2] - q[2])) <= 64:
                    return True
        return False

    bad = 0
    for py in range(h):
        for px in range(w):
            if a[py][px] != b[py][px] and (not near(a, b, px, py) or not near(b, a, px, py)):
                bad += 1
    return bad / (w * h)


def chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def screenshot(browser, svg, png, width, height, profile):
    args = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--hide-scrollbars", "--user-data-dir=" + profile, "--window-size=%d,%d" % (width, height),
            "--screenshot=" + png, "file://" + svg]
    # Chromium does not start as root without this (which turns its sandbox off).
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        args.insert(1, "--no-sandbox")
    subprocess.run(args, capture_output=True, timeout=120, check=True)


def main():
    tool, samples = sys.argv[1], sys.argv[2]
    browser = chromium()
    if not browser:
        print("no Chromium installed: skipped")
        return 77
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for name in SAMPLES:
            source = os.path.join(samples, name)
            svg = os.path.join(work, name + ".svg")
            ours = os.path.join(work, name + ".png")
            shot = os.path.join(work, name + ".chromium.png")
            subprocess.run([tool, "render", "--vector", "--dpi", "96", source, "-o", svg], check=True)
            subprocess.run([tool, "render", "--dpi", "96", source, "-o", ours], check=True)
            ET.parse(svg)  # well-formed XML
            width, height, picture = read_png(ours)
            screenshot(browser, svg, shot, width, height, os.path.join(work, "profile"))
            w, h, shown = read_png(shot)
            if (w, h) != (width, height):
                print("%s: Chromium's screenshot is %dx%d, our picture %dx%d" % (name, w, h, width, height))
                failures += 1
                continue
            m = mismatch(shown, picture)
            print("%s: %.4f of the pixels differ from our picture" % (name, m))
            if m > MAX_MISMATCH:
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
