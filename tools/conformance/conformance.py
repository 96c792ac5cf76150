#!/usr/bin/env python3
"""Renders every metafile of a folder with zephwmf and with the reference
renderer, compares the pictures and prints a table with a summary.

    tools/conformance/conformance.py [FOLDER] [--dpi N] [--class WMF] [--jobs N] ...

For each file: our render (`zephwmf render F -o OUT.png --dpi N`, wall-clock
time of the whole process), the reference render (a cached PNG when there is
one, otherwise the reference renderer in batch mode; its time is the playback
time it reports, without start-up; the ratio takes the start-up of our
program, measured on `zephwmf --help`, off our times), and what the reference
comparer measures: the share of identical pixels (exact) and the share of
pixels without a counterpart within 64 levels in the other picture's 3x3
neighbourhood (mismatch; a picture of another size counts as 100 %).

The reference renderer and the corpus are found beside the repository, in
../shared/reference and ../shared/corpus/files (from the main checkout when
this is a linked worktree); --reference and FOLDER choose others.

The reference works out an EMF's resolution with x87 extended precision, so
where szlDevice / szlMillimeters * 25.4 is a whole number in double precision
(960 px over 254 mm) it may take one dot per inch less and draw a slightly
larger picture; --ref-at-our-size renders the reference at our size instead.

The summary has a line per format (WMF, EMF with EMF+), with and without text:
files compared, share of pixel-identical pictures, share with at least 99.9 %
identical pixels, median exact, share with a mismatch of at most 2 %, median
mismatch; then how many of our pictures are blank (all white) where the
reference draws something, and the median ratio of our time to the
reference's.  --baseline TSV compares each file with a table written earlier
(--tsv) and lists the files whose mismatch grew or whose exact share fell.

Without the reference renderer and without cached reference renders the
tool says so and exits with 0: there is nothing to compare.  Only the Python
standard library is used.
"""
import argparse
import concurrent.futures
import csv
import os
import re
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import diffview  # noqa: E402


def shared_dir():
    """../shared beside the repository; for a linked worktree, beside the
    main checkout (found through git's common directory)."""
    candidates = [os.path.join(os.path.dirname(ROOT), "shared")]
    try:
        common = subprocess.run(["git", "-C", ROOT, "rev-parse", "--path-format=absolute", "--git-common-dir"],
                                capture_output=True, text=True, timeout=10).stdout.strip()
        if common:
            candidates.append(os.path.join(os.path.dirname(os.path.dirname(common)), "shared"))
    except (OSError, subprocess.TimeoutExpired):
        pass
    for c in candidates:
        if os.path.isdir(c):
            return c
    return candidates[0]


SHARED = shared_dir()
DEFAULT_CORPUS = os.path.join(SHARED, "corpus", "files")
DEFAULT_REFERENCE = os.path.join(SHARED, "reference")
RESULT_RE = re.compile(r"^(ok|error)\s")


# ---- PNG: is the picture all white? -------------------------------------------

def _white_rows(length, bpp, first):
    """The filtered bytes that an all-white row has under each filter type,
    when the row above is white (or, for the first row, absent)."""
    white = b"\xff" * length
    zeros = b"\x00" * length
    sub = b"\xff" * bpp + b"\x00" * (length - bpp)
    if first:
        up = white
        avg = b"\xff" * bpp + b"\x80" * (length - bpp)
        paeth = sub
    else:
        up = zeros
        avg = b"\x80" * bpp + b"\x00" * (length - bpp)
        paeth = zeros
    return {0: white, 1: sub, 2: up, 3: avg, 4: paeth}


def png_is_blank(path):
    """True when every pixel of the PNG is white, False when one is not, None
    when this reader cannot tell (a kind of PNG it does not handle)."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    pos, width, height, colour, depth, interlace = 8, 0, 0, -1, 0, 0
    inflater = zlib.decompressobj()
    pending = b""
    row = 0
    patterns = None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            # Only what our renders and the reference's are: 8-bit RGB, not interlaced.
            if depth != 8 or colour != 2 or interlace != 0:
                return None
            bpp = 3
            stride = width * bpp
        elif kind == b"IDAT":
            if width == 0:
                return None
            pending += inflater.decompress(body)
            at = 0
            while len(pending) - at >= stride + 1 and row < height:
                if row <= 1:
                    patterns = _white_rows(stride, bpp, row == 0)
                expected = patterns.get(pending[at])
                if expected is None or pending[at + 1:at + 1 + stride] != expected:
                    return False
                at += stride + 1
                row += 1
            pending = pending[at:]
        elif kind == b"IEND":
            break
    return row == height if height else None


# ---- Helpers -------------------------------------------------------------------

def cache_name(rel):
    return rel.replace("/", "_") + ".png"


def load_manifest(folder):
    """{rel_path: (class, has text)} from the corpus manifest beside FOLDER."""
    manifest = os.path.join(os.path.dirname(folder.rstrip("/")), "MANIFEST.tsv")
    classes = {}
    if os.path.isfile(manifest):
        with open(manifest, newline="") as f:
            for row in csv.DictReader(f, delimiter="\t"):
                notes = (row.get("notes") or "").split(";")
                classes[row["rel_path"]] = (row["class"], "text" in (n.strip() for n in notes))
    return classes


WMF_TEXT_RECORDS = {0x0521, 0x0A32}              # META_TEXTOUT, META_EXTTEXTOUT
EMF_TEXT_RECORDS = {83, 84, 96, 97, 108}        # EXTTEXTOUTA/W, POLYTEXTOUTA/W, SMALLTEXTOUT


def sniff(path):
    """(class, has text) of a file outside the manifest, from its records."""
    try:
        with open(path, "rb") as f:
            data = f.read(64 << 20)
    except OSError:
        return "other", False
    if len(data) >= 44 and struct.unpack_from("<I", data, 0)[0] == 1 and data[40:44] == b" EMF":
        at, text = 0, False
        while at + 8 <= len(data) and not text:
            kind, size = struct.unpack_from("<II", data, at)
            text = kind in EMF_TEXT_RECORDS
            if size < 8 or kind == 14:
                break
            at += size
        return "EMF", text
    at = 22 if data[:4] == b"\xd7\xcd\xc6\x9a" else 0
    if len(data) < at + 18:
        return "other", False
    at += 2 * struct.unpack_from("<H", data, at + 2)[0]
    text = False
    while at + 6 <= len(data) and not text:
        size, kind = struct.unpack_from("<IH", data, at)
        text = kind in WMF_TEXT_RECORDS
        if size < 3 or kind == 0:
            break
        at += 2 * size
    return "WMF", text


def load_reference_times(cache_dir, index_path):
    """Playback times (ms) of cached reference renders, by input path."""
    times = {}
    logs = []
    parent = os.path.dirname(cache_dir.rstrip("/"))
    if os.path.isdir(parent):
        logs += [os.path.join(parent, n) for n in sorted(os.listdir(parent)) if n.endswith(".log")]
    if os.path.isfile(index_path):
        logs.append(index_path)
    for log in logs:
        try:
            with open(log, errors="replace") as f:
                for line in f:
                    parts = line.rstrip("\n").split("\t")
                    if len(parts) != 2 or not RESULT_RE.match(parts[1]):
                        continue
                    words = parts[1].split()
                    times[parts[0]] = float(words[4]) if words[0] == "ok" and len(words) >= 5 else None
        except OSError:
            pass
    return times


def run_reference_batch(reference, items, dpi, index_path, sizes=None):
    """Renders items [(input, output png)] with the reference renderer in
    batches, at the given sizes {input: "WxH"} or its own; returns {input:
    result line} and appends them to the index.  The renderer answers one
    line per input in order; when it dies on a file, that file is recorded
    as a crash and the rest go into a new batch."""
    results = {}
    sizes = sizes or {}
    with open(index_path, "a") as index:
        while items:
            listing = "".join("%s\t%s\t%d\t%s\n" % (i, o, dpi, sizes.get(i, "-")) for i, o in items)
            try:
                proc = subprocess.run([os.path.join(reference, "render-ref"), "--batch"], input=listing,
                                      capture_output=True, text=True, timeout=max(600, 30 * len(items)))
                lines = [l for l in proc.stdout.splitlines() if RESULT_RE.match(l)]
            except (OSError, subprocess.TimeoutExpired) as e:
                print("conformance: reference batch failed: %s" % e, file=sys.stderr)
                return results
            for (i, _), line in zip(items, lines):
                results[i] = line
                index.write("%s\t%s\n" % (i, line))
            if len(lines) >= len(items):
                break
            crashed = items[len(lines)][0]
            results[crashed] = "error ? crash"
            index.write("%s\t%s\n" % (crashed, "error ? crash"))
            items = items[len(lines) + 1:]
    return results


def our_size(tool, path, dpi):
    """The picture size that zephwmf info reports, as "WxH", or None."""
    try:
        proc = subprocess.run([tool, "info", "--json", "--dpi", str(dpi), path],
                              capture_output=True, text=True, timeout=60)
        w = re.search(r'"width":(-?\d+)', proc.stdout)
        h = re.search(r'"height":(-?\d+)', proc.stdout)
        if w and h and int(w.group(1)) > 0 and int(h.group(1)) > 0:
            return "%sx%s" % (w.group(1), h.group(1))
    except (OSError, subprocess.TimeoutExpired):
        pass
    return None


def rasterise(document, out_png, timeout):
    """Draws our SVG (with librsvg) or PDF (with poppler: shapes aliased as the
    pictures draw them, text smooth) at its own size, 96 dots per inch, into out_png; None when
    that worked, else why not."""
    if document.endswith(".svg"):
        args = ["rsvg-convert", "-o", out_png, document]
    else:
        args = ["pdftoppm", "-r", "96", "-aa", "yes", "-aaVector", "no", "-png", "-singlefile",
                document, out_png[:-4]]
    try:
        proc = subprocess.run(args, capture_output=True, text=True, timeout=timeout)
    except (OSError, subprocess.TimeoutExpired) as e:
        return "%s: %s" % (args[0], e)
    if proc.returncode != 0 or not os.path.isfile(out_png):
        return "%s: %s" % (args[0], (proc.stderr.strip().splitlines() or ["exit %d" % proc.returncode])[-1])
    return None


def run_ours(tool, path, out_png, dpi, timeout, vector=None):
    start = time.monotonic()
    try:
        out = out_png[:-4] + "." + vector if vector else out_png
        command = [tool, "render", path, "-o", out, "--dpi", str(dpi)]
        if vector:
            command.insert(2, "--vector")
        proc = subprocess.run(command, capture_output=True, text=True, timeout=timeout)
        elapsed = (time.monotonic() - start) * 1000.0
        if proc.returncode != 0 or not os.path.isfile(out):
            message = (proc.stderr.strip().splitlines() or ["exit %d" % proc.returncode])[-1]
            return "error", elapsed, message
        if vector:
            why = rasterise(out, out_png, timeout)
            if why:
                return "error", elapsed, why
        return "ok", elapsed, ""
    except subprocess.TimeoutExpired:
        return "timeout", (time.monotonic() - start) * 1000.0, "over %d s" % timeout
    except OSError as e:
        return "error", (time.monotonic() - start) * 1000.0, str(e)


def compare(reference, ours, ref, diff):
    """(mismatch, exact) that the reference comparer measures, None where it
    did not answer."""
    args = [os.path.join(reference, "compare"), ours, ref]
    if diff:
        args.append(diff)
    try:
        proc = subprocess.run(args, capture_output=True, text=True, timeout=600)
    except (OSError, subprocess.TimeoutExpired):
        return None, None
    m = re.search(r"mismatch=([0-9.]+)", proc.stdout)
    e = re.search(r"exact=([0-9.]+)", proc.stdout)
    mismatch = float(m.group(1)) if m else None
    exact = float(e.group(1)) if e else (0.0 if mismatch == 1.0 else None)
    return mismatch, exact


def png_size(path):
    try:
        with open(path, "rb") as f:
            head = f.read(24)
        if head[:8] == b"\x89PNG\r\n\x1a\n":
            w, h = struct.unpack(">II", head[16:24])
            return "%dx%d" % (w, h)
    except OSError:
        pass
    return "-"


# ---- Summary -------------------------------------------------------------------

def share(values, test):
    return 100.0 * sum(1 for v in values if test(v)) / len(values) if values else 0.0


def summary_lines(rows):
    """One line per format, with and without text, then for each format and
    all files: identical share, share at least 99.9 % identical, median
    exact, share of at most 2 % mismatch, median mismatch."""
    groups = [("WMF with text", lambda r: r["format"] == "WMF" and r["text"]),
              ("WMF without text", lambda r: r["format"] == "WMF" and not r["text"]),
              ("EMF with text", lambda r: r["format"] == "EMF" and r["text"]),
              ("EMF without text", lambda r: r["format"] == "EMF" and not r["text"]),
              ("all WMF", lambda r: r["format"] == "WMF"),
              ("all EMF", lambda r: r["format"] == "EMF"),
              ("all", lambda r: True)]
    lines = ["%-17s %6s %10s %10s %13s %10s %16s" % ("format", "files", "identical", ">=99.9%",
                                                     "median exact", "mm <= 2%", "median mismatch")]
    for name, keep in groups:
        chosen = [r for r in rows if r["mismatch"] is not None and r["exact"] is not None and keep(r)]
        if not chosen:
            continue
        exact = [r["exact"] for r in chosen]
        mism = [r["mismatch"] for r in chosen]
        lines.append("%-17s %6d %9.1f%% %9.1f%% %12.2f%% %9.1f%% %15.3f%%" % (
            name, len(chosen), share(exact, lambda v: v >= 1.0), share(exact, lambda v: v >= 0.999),
            100.0 * statistics.median(exact), share(mism, lambda v: v <= 0.02), 100.0 * statistics.median(mism)))
    return lines


def read_table(path):
    """{file: (mismatch, exact)} of a table written with --tsv (fractions)."""
    table = {}
    with open(path, newline="") as f:
        for row in csv.DictReader(f, delimiter="\t"):
            def num(key):
                v = row.get(key, "-")
                return None if v in (None, "", "-") else float(v) / 100.0
            table[row["file"]] = (num("mismatch_%"), num("exact_%"))
    return table


def baseline_lines(rows, baseline):
    """Files whose mismatch grew or whose exact share fell against the
    baseline table, and how many got better."""
    worse, better, lines = [], 0, []
    for r in rows:
        old = baseline.get(r["file"])
        if not old or r["mismatch"] is None:
            continue
        old_mm, old_exact = old
        # as precise as the table keeps them
        mm = round(100.0 * r["mismatch"], 3) / 100.0
        exact = None if r["exact"] is None else round(100.0 * r["exact"], 4) / 100.0
        grew = old_mm is not None and mm > old_mm + 1e-12
        fell = old_exact is not None and exact is not None and exact < old_exact - 1e-12
        if grew or fell:
            worse.append((r, old_mm, old_exact))
        elif (old_exact is not None and exact is not None and exact > old_exact + 1e-12) or \
                (old_mm is not None and mm < old_mm - 1e-12):
            better += 1
    for r, old_mm, old_exact in worse:
        lines.append("worse: %s mismatch %s -> %.3f%%, exact %s -> %s" % (
            r["file"], "-" if old_mm is None else "%.3f%%" % (100 * old_mm), 100 * r["mismatch"],
            "-" if old_exact is None else "%.4f%%" % (100 * old_exact),
            "-" if r["exact"] is None else "%.4f%%" % (100 * r["exact"])))
    lines.append("baseline: %d files better, %d worse" % (better, len(worse)))
    return lines


# ---- Main ----------------------------------------------------------------------

def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("folder", nargs="?", default=DEFAULT_CORPUS, help="folder of metafiles (searched recursively; "
                   "default ../shared/corpus/files beside the repository)")
    p.add_argument("--dpi", type=int, default=96)
    p.add_argument("--tool", default=os.path.join(ROOT, "build", "bin", "zephwmf"))
    p.add_argument("--reference", default=DEFAULT_REFERENCE, help="folder of render-ref and compare "
                   "(default ../shared/reference beside the repository)")
    p.add_argument("--cache", help="folder of reference renders to use and add to (default OUT/reference)")
    p.add_argument("--read-cache", action="append", default=[], metavar="DIR",
                   help="a further folder of reference renders, only read (repeatable; default "
                        "$ZEPH_REFCACHE/DPI where that variable is set)")
    p.add_argument("--ours", metavar="DIR", help="compare our renders already in DIR (named as OUT's) "
                   "instead of rendering")
    p.add_argument("--out", help="where our renders and the differences go (default build/conformance/DPI)")
    p.add_argument("--class", dest="klass", help="only files whose corpus class starts with this (WMF, EMF)")
    p.add_argument("--match", help="only files whose path contains this text")
    p.add_argument("--limit", type=int, default=0, help="at most this many files")
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--timeout", type=int, default=120, help="seconds for one render of ours")
    p.add_argument("--diffs", action="store_true", help="write the reference comparer's difference PNG per file")
    p.add_argument("--views", action="store_true",
                   help="write the difference view (ours, the reference's, the differing pixels) of every "
                        "file that is not identical, as OUT/NAME.view.png")
    p.add_argument("--ref-at-our-size", action="store_true",
                   help="render the reference at the size zephwmf info reports where its own "
                        "render has another size, so that such pictures are compared too")
    p.add_argument("--tsv", help="also write the table as TSV to this file")
    p.add_argument("--vector", choices=["svg", "pdf"],
                   help="render to an SVG or a PDF (render --vector) and compare that drawn by "
                        "rsvg-convert or pdftoppm; times are of our conversion alone")
    p.add_argument("--baseline", help="a TSV written earlier with --tsv: list the files that got worse")
    args = p.parse_args()

    folder = os.path.abspath(args.folder)
    read_only = list(args.read_cache)
    if not read_only and os.environ.get("ZEPH_REFCACHE"):
        read_only.append(os.path.join(os.environ["ZEPH_REFCACHE"], str(args.dpi)))
    have_reference = os.path.isfile(os.path.join(args.reference, "render-ref")) and \
        os.path.isfile(os.path.join(args.reference, "compare"))
    if not os.path.isdir(folder):
        print("conformance: skipped: no folder %s" % folder)
        return 0
    if not have_reference:
        print("conformance: skipped: the reference renderer and comparer (%s) are not installed; "
              "nothing to compare" % args.reference)
        return 0
    if not args.ours and not os.access(args.tool, os.X_OK):
        print("conformance: %s is not built (run scripts/setup.sh)" % args.tool, file=sys.stderr)
        return 2
    out_dir = os.path.abspath(args.out or os.path.join(ROOT, "build", "conformance", str(args.dpi)))
    os.makedirs(out_dir, exist_ok=True)
    # Reference renders are read from our own folder (or --cache) and from the
    # read-only caches; new ones are written only to our own folder.
    own_cache = os.path.abspath(args.cache or os.path.join(out_dir, "reference"))
    os.makedirs(own_cache, exist_ok=True)
    read_caches = [own_cache] + [os.path.abspath(d) for d in read_only
                                 if os.path.abspath(d) != own_cache and os.path.isdir(d)]
    index_path = os.path.join(own_cache, "index.tsv")

    sizes = {}

    def reference_png(rel):
        path = os.path.join(folder, rel)
        if path in sizes:
            # renders at a forced size are ours alone, named by the size
            return os.path.join(own_cache, cache_name(rel)[:-4] + "." + sizes[path] + ".png")
        for d in read_caches:
            candidate = os.path.join(d, cache_name(rel))
            if os.path.isfile(candidate):
                return candidate
        return os.path.join(own_cache, cache_name(rel))

    classes = load_manifest(folder)
    from_manifest = bool(classes)
    files = []
    for base, _, names in os.walk(folder):
        for n in names:
            full = os.path.join(base, n)
            rel = os.path.relpath(full, folder)
            if rel not in classes:
                if from_manifest:
                    continue  # a corpus's own listings, not metafiles
                classes[rel] = sniff(full)
            if args.klass and not classes[rel][0].startswith(args.klass):
                continue
            if args.match and args.match not in rel:
                continue
            files.append(rel)
    files.sort()
    if args.limit:
        files = files[:args.limit]
    if not files:
        print("conformance: no files")
        return 0

    if args.ref_at_our_size:
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            paths = [os.path.join(folder, r) for r in files]
            for rel, path, size in zip(files, paths, pool.map(lambda q: our_size(args.tool, q, args.dpi), paths)):
                # A cached reference of the same size serves as it is.
                if size and png_size(reference_png(rel)) != size:
                    sizes[path] = size
    ref_times = {}
    for d in reversed(read_caches):
        ref_times.update(load_reference_times(d, os.path.join(d, "index.tsv")))
    # A file the reference already failed on (it is in a log, without a
    # picture) is not tried again.
    missing = [(os.path.join(folder, r), reference_png(r)) for r in files
               if not os.path.isfile(reference_png(r))
               and (os.path.join(folder, r) in sizes or os.path.join(folder, r) not in ref_times)]
    if missing:
        print("conformance: rendering %d reference pictures..." % len(missing), file=sys.stderr)
        for path, line in run_reference_batch(args.reference, missing, args.dpi, index_path, sizes).items():
            words = line.split()
            ref_times[path] = float(words[4]) if words[0] == "ok" and len(words) >= 5 else None

    def one(rel):
        path = os.path.join(folder, rel)
        ref = reference_png(rel)
        klass, text = classes[rel]
        if args.ours:
            ours = os.path.join(os.path.abspath(args.ours), cache_name(rel))
            status, ms, message = ("ok" if os.path.isfile(ours) else "error"), None, ""
        else:
            ours = os.path.join(out_dir, cache_name(rel))
            if os.path.exists(ours):
                os.unlink(ours)
            status, ms, message = run_ours(args.tool, path, ours, args.dpi, args.timeout, args.vector)
        row = {"file": rel, "status": status, "ours_ms": ms, "ref_ms": ref_times.get(path),
               "message": message, "mismatch": None, "exact": None, "size": "-", "ref_size": "-",
               "blank_where_ref_draws": False, "ref": os.path.isfile(ref),
               "format": "EMF" if klass.startswith("EMF") else "WMF" if klass.startswith("WMF") else klass,
               "text": text}
        row["ref_size"] = png_size(ref) if row["ref"] else "-"
        if status == "ok":
            row["size"] = png_size(ours)
        if not row["ref"]:
            row["status"] = status if status != "ok" else "no-ref"
            return row
        ref_blank = png_is_blank(ref)
        if status != "ok":
            row["mismatch"], row["exact"] = 1.0, 0.0
            row["blank_where_ref_draws"] = ref_blank is False
            return row
        diff = os.path.join(out_dir, cache_name(rel)[:-4] + ".diff.png") if args.diffs else None
        row["mismatch"], row["exact"] = compare(args.reference, ours, ref, diff)
        if args.views and row["exact"] is not None and row["exact"] < 1.0 and row["size"] == row["ref_size"]:
            try:
                diffview.make_view(ours, ref, os.path.join(out_dir, cache_name(rel)[:-4] + ".view.png"))
            except (OSError, ValueError) as e:
                row["message"] = "no view: %s" % e
        if png_is_blank(ours) and ref_blank is False:
            row["blank_where_ref_draws"] = True
        return row

    # What starting the program costs, measured on a run that renders nothing;
    # taken off our times for the ratio, since the reference's time is its
    # playback alone.
    startup_ms = 0.0
    if not args.ours:
        startup = []
        for _ in range(5):
            t0 = time.monotonic()
            subprocess.run([args.tool, "--help"], capture_output=True)
            startup.append((time.monotonic() - t0) * 1000.0)
        startup_ms = statistics.median(startup)

    rows = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for row in pool.map(one, files):
            rows.append(row)

    def fmt_ms(v):
        return "-" if v is None else "%.1f" % v

    header = ["file", "size", "ref_size", "mismatch_%", "exact_%", "ours_ms", "ref_ms", "status"]
    table = []
    for r in rows:
        mm = "-" if r["mismatch"] is None else "%.3f" % (100.0 * r["mismatch"])
        ex = "-" if r["exact"] is None else "%.4f" % (100.0 * r["exact"])
        status = r["status"] + (" BLANK" if r["blank_where_ref_draws"] else "")
        if r["message"]:
            m = r["message"]
            status += " (" + (m if len(m) <= 80 else "..." + m[-77:]) + ")"
        table.append([r["file"], r["size"], r["ref_size"], mm, ex, fmt_ms(r["ours_ms"]), fmt_ms(r["ref_ms"]), status])
    width = min(90, max(len(t[0]) for t in table))
    print("%-*s %11s %11s %10s %9s %9s %9s  %s" % (width, *header))
    for t in table:
        name = t[0] if len(t[0]) <= width else "..." + t[0][-(width - 3):]
        print("%-*s %11s %11s %10s %9s %9s %9s  %s" % (width, name, *t[1:]))
    if args.tsv:
        with open(args.tsv, "w") as f:
            f.write("\t".join(header) + "\n")
            for t in table:
                f.write("\t".join(t) + "\n")

    compared = [r for r in rows if r["mismatch"] is not None]
    ratios = [max(r["ours_ms"] - startup_ms, 0.1) / r["ref_ms"] for r in compared
              if r["status"] == "ok" and r["ours_ms"] is not None and r["ref_ms"] and r["ref_ms"] > 0]
    failed = sum(1 for r in rows if r["status"] in ("error", "timeout"))
    no_ref = sum(1 for r in rows if not r["ref"])
    blank = sum(1 for r in rows if r["blank_where_ref_draws"])
    if args.baseline:
        for line in baseline_lines(rows, read_table(args.baseline)):
            print(line)
    if compared:
        for line in summary_lines(rows):
            print(line)
        print("summary: %d files, %d compared, %d blank where the reference draws, median time ratio %s "
              "(ours, less %.1f ms of start-up, over the reference's playback), %d of ours failed, "
              "%d without reference"
              % (len(rows), len(compared), blank, "%.2f" % statistics.median(ratios) if ratios else "-",
                 startup_ms, failed, no_ref))
    else:
        print("summary: %d files, none compared (%d of ours failed, %d without reference)"
              % (len(rows), failed, no_ref))
    return 0


if __name__ == "__main__":
    sys.exit(main())
