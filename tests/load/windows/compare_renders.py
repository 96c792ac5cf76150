#!/usr/bin/env python3
"""Renders metafiles with zephwmf.exe under Wine (the module on the real
graphics interface) and with the Linux zephwmf (our own player), and
compares the two pictures pixel by pixel.

    compare_renders.py --wine WINE --windows-tool ZEPHWMF.EXE --linux-tool ZEPHWMF
                       --out DIR [--max-mismatch FRACTION] FILE...

Each picture must have the same size from both, and at most FRACTION of its
pixels may differ (anti-aliasing-free drawing differs only along edges).
Exits with 1 when any file fails.  Python standard library only.
"""
import argparse
import os
import struct
import subprocess
import sys
import zlib


def read_png(path):
    """Width, height and the RGB rows of an 8-bit RGB PNG without interlace."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    at, idat = 8, []
    width = height = None
    while at < len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + size]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 2, 0):
                raise ValueError(f"{path}: not 8-bit RGB without interlace")
        elif kind == b"IDAT":
            idat.append(body)
        at += 12 + size
    raw = zlib.decompress(b"".join(idat))
    stride = 3 * width
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - 3] if i >= 3 else 0
            up = previous[i]
            upleft = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - upleft
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upleft)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else upleft)) & 0xFF
        rows.append(bytes(row))
        previous = row
    return width, height, rows


def windows_path(path):
    """The path as a Windows program under Wine names it (drive Z: is /)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--windows-tool", required=True)
    parser.add_argument("--linux-tool", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--max-mismatch", type=float, default=0.01)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    if not os.access(args.linux_tool, os.X_OK):
        print(f"no Linux zephwmf at {args.linux_tool}: build the default preset first")
        return 1
    os.makedirs(args.out, exist_ok=True)
    failed = 0
    for path in args.files:
        name = os.path.basename(path)
        ours = os.path.join(args.out, name + ".linux.png")
        system = os.path.join(args.out, name + ".windows.png")
        for out in (ours, system):
            if os.path.exists(out):
                os.remove(out)
        runs = [
            [args.linux_tool, "render", "--dpi", "96", path, "-o", ours],
            [args.wine, args.windows_tool, "render", "--dpi", "96", windows_path(path), "-o", windows_path(system)],
        ]
        problem = None
        for run in runs:
            done = subprocess.run(run, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
            if done.returncode != 0:
                problem = f"{' '.join(run)} exited with {done.returncode}: {done.stdout.strip()}"
                break
        if not problem:
            w1, h1, a = read_png(ours)
            w2, h2, b = read_png(system)
            if (w1, h1) != (w2, h2):
                problem = f"sizes differ: {w1}x{h1} here, {w2}x{h2} on the system"
            else:
                differ = sum(1 for ra, rb in zip(a, b) for x in range(w1) if ra[3 * x:3 * x + 3] != rb[3 * x:3 * x + 3])
                share = differ / float(w1 * h1)
                verdict = "ok" if share <= args.max_mismatch else "FAILED"
                print(f"{name}: {w1}x{h1}, {differ} pixels differ ({share:.4%}) {verdict}")
                if share > args.max_mismatch:
                    problem = f"{share:.4%} of the pixels differ, more than {args.max_mismatch:.4%}"
        if problem:
            print(f"{name}: {problem}")
            failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
