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
import subprocess
import sys

# The PNG reader and pixel difference of the conformance tools.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "conformance"))
import diffview  # noqa: E402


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
            a, b = diffview.read_png(ours), diffview.read_png(system)
            w1, h1, w2, h2 = a.width, a.height, b.width, b.height
            if (w1, h1) != (w2, h2):
                problem = f"sizes differ: {w1}x{h1} here, {w2}x{h2} on the system"
            else:
                differ = len(diffview.difference(a, b))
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
