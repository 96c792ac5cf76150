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
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# The PNG reader and the tolerant pixel measure of the conformance tools.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "conformance"))
import diffview  # noqa: E402

SAMPLES = ["shapes.wmf", "shapes.emf"]
# Most pixels without a counterpart within the tolerance in the other
# picture's 3x3 neighbourhood.
MAX_MISMATCH = 0.002


def mismatch(shown, ours):
    """Share of the pixels that the tolerant measure does not forgive."""
    return sum(diffview.difference(shown, ours).values()) / float(ours.width * ours.height)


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
            picture = diffview.read_png(ours)
            width, height = picture.width, picture.height
            screenshot(browser, svg, shot, width, height, os.path.join(work, "profile"))
            shown = diffview.read_png(shot)
            w, h = shown.width, shown.height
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
