#!/usr/bin/env python3
"""Renders metafiles with the project and with the reference renderer and
compares the pictures.

    conformance.py [--dpi N] [--zephwmf PATH] [--reference DIR] [--ref-cache DIR]
                   [--out DIR] [--jobs N] [--timeout S] FILE_OR_DIR...

For every WMF/EMF file: `zephwmf render FILE -o OURS.png --dpi N`, the
reference picture (from --ref-cache, named rel/path with / as _ plus .png, or
rendered now with the reference renderer's render-ref), and the reference's
compare tool.  Prints one row per file (file, size, mismatch, our time, the
reference's playback time) and a summary line: files, median mismatch, share
at most 2%, blank pictures where the reference draws one, and the median
ratio of our time to the reference's.
"""
import argparse
import concurrent.futures
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time


def find_files(paths):
    out = []
    for p in paths:
        if os.path.isdir(p):
            for root, _, names in os.walk(p):
                out += [os.path.join(root, n) for n in sorted(names) if n.lower().endswith(('.wmf', '.emf'))]
        else:
            out.append(p)
    return out


def cache_name(path, corpus_root):
    rel = os.path.relpath(path, corpus_root) if corpus_root else os.path.basename(path)
    return rel.replace('/', '_') + '.png'


def ours(args, path, png):
    t0 = time.monotonic()
    try:
        r = subprocess.run([args.zephwmf, 'render', path, '-o', png, '--dpi', str(args.dpi)],
                           capture_output=True, text=True, timeout=args.timeout)
        status = 'ok' if r.returncode == 0 else 'error: ' + (r.stderr.strip().splitlines() or ['?'])[-1]
    except subprocess.TimeoutExpired:
        status = 'timeout'
    return status, (time.monotonic() - t0) * 1000.0


def reference(args, path, png):
    """Renders with render-ref; returns (status, play milliseconds)."""
    try:
        r = subprocess.run([os.path.join(args.reference, 'render-ref'), path, png, str(args.dpi)],
                           capture_output=True, text=True, timeout=max(args.timeout, 120))
    except subprocess.TimeoutExpired:
        return 'timeout', None
    line = next((l for l in r.stdout.splitlines() if l.startswith(('ok', 'error'))), 'error none')
    m = re.match(r'ok \w+ \d+ \d+ ([\d.]+)', line)
    return ('ok', float(m.group(1))) if m else (line, None)


def white_png(path, w, h):
    import struct, zlib
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    raw = (b'\0' + b'\xff' * (3 * w)) * h
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def is_blank(args, png, white):
    return compare(args, png, white)[0] == 0.0


def compare(args, a, b):
    """(mismatch, (width, height) or None)."""
    r = subprocess.run([os.path.join(args.reference, 'compare'), a, b], capture_output=True, text=True)
    m = re.search(r'mismatch=([\d.eE+-]+)', r.stdout)
    size = re.match(r'(\d+)x(\d+) exact', r.stdout)
    return (float(m.group(1)) if m else 1.0), ((int(size.group(1)), int(size.group(2))) if size else None)


def run_one(args, path, workdir):
    base = os.path.join(workdir, cache_name(path, args.corpus_root))
    mine = base + '.ours.png'
    status, ms = ours(args, path, mine)
    ref_png, ref_ms = None, None
    if args.ref_cache:
        cand = os.path.join(args.ref_cache, cache_name(path, args.corpus_root))
        if os.path.exists(cand):
            ref_png = cand
    if ref_png is None and args.reference and not args.no_render:
        ref_png = base + '.ref.png'
        rstatus, ref_ms = reference(args, path, ref_png)
        if rstatus != 'ok':
            ref_png = None
    mismatch, lost = None, False
    if status == 'ok' and ref_png is not None and os.path.exists(mine):
        mismatch, size = compare(args, mine, ref_png)
        if size and mismatch > 0:
            white = base + '.white.png'
            white_png(white, *size)
            lost = is_blank(args, mine, white) and not is_blank(args, ref_png, white)
            os.remove(white)
    if lost:
        status = 'blank'
    return path, os.path.getsize(path), status, mismatch, ms, ref_ms, lost


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('paths', nargs='+')
    ap.add_argument('--dpi', type=int, default=96)
    ap.add_argument('--zephwmf', default=os.path.join(os.path.dirname(__file__), '..', 'build', 'bin', 'zephwmf'))
    ap.add_argument('--reference', default=os.environ.get('ZEPH_REFERENCE', '../shared/reference'))
    ap.add_argument('--ref-cache', help='folder of reference PNGs named rel/path with / as _ plus .png')
    ap.add_argument('--corpus-root', help='folder the cache names are relative to')
    ap.add_argument('--no-render', action='store_true', help='never run the reference renderer')
    ap.add_argument('--out', help='keep the pictures here')
    ap.add_argument('--jobs', type=int, default=4)
    ap.add_argument('--timeout', type=float, default=60)
    args = ap.parse_args()
    files = find_files(args.paths)
    workdir = args.out or tempfile.mkdtemp(prefix='conformance-')
    os.makedirs(workdir, exist_ok=True)
    rows = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for row in pool.map(lambda p: run_one(args, p, workdir), files):
            rows.append(row)
            path, size, status, mismatch, ms, ref_ms, _ = row
            mm = '%.4f' % mismatch if mismatch is not None else '-'
            rms = '%.1f' % ref_ms if ref_ms is not None else '-'
            print('%s\t%d\t%s\t%.1f\t%s\t%s' % (path, size, mm, ms, rms, status), flush=True)
    measured = [r[3] for r in rows if r[3] is not None]
    ratios = [r[4] / r[5] for r in rows if r[5]]
    if measured:
        within = sum(1 for m in measured if m <= 0.02) / len(measured)
        print('# files %d, compared %d, median mismatch %.4f, at most 2%%: %.1f%%, failed renders %d, blank %d%s' % (
            len(rows), len(measured), statistics.median(measured), 100 * within,
            sum(1 for r in rows if r[2] not in ('ok', 'blank')), sum(1 for r in rows if r[6]),
            ', median time ratio %.2f' % statistics.median(ratios) if ratios else ''))
    else:
        print('# files %d, nothing compared' % len(rows))


if __name__ == '__main__':
    main()
