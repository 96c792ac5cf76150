#!/usr/bin/env python3
"""Copies metafiles with the records of some kinds made into comments, to
find which kind of drawing makes a picture differ from the reference's.

    tools/conformance/ablate.py --drop text[,bitmap] IN... --out DIR

Each record of a dropped kind keeps its size and becomes a comment that every
player skips (a META_ESCAPE MFCOMMENT in a WMF, an EMR_GDICOMMENT in an EMF),
so the rest of the file plays as before (a WMF record longer than 65,535 bytes
keeps its size, which players skip by; its comment's byte count says 65,535).
Kinds: text (text output records),
bitmap (bit-block and DIB transfers), fill (region, flood and gradient fills).
The copies are named as the conformance tool names renders, with .wmf or .emf
kept, so that a conformance run over DIR compares them.  Python standard
library only.
"""
import argparse
import os
import struct
import sys

WMF_KINDS = {
    "text": {0x0521, 0x0A32},  # TEXTOUT, EXTTEXTOUT
    "bitmap": {0x0922, 0x0B23, 0x0940, 0x0B41, 0x0F43, 0x0D33},  # BITBLT, STRETCHBLT, DIB forms, SETDIBTODEV
    "fill": {0x0228, 0x0429, 0x012B, 0x012A, 0x0419, 0x0548},  # FILL/FRAME/PAINT/INVERTREGION, FLOODFILLs
}
EMF_KINDS = {
    "text": {83, 84, 96, 97, 108},  # EXTTEXTOUTA/W, POLYTEXTOUTA/W, SMALLTEXTOUT
    "bitmap": {76, 77, 78, 79, 80, 81, 114, 116},  # BITBLT ... STRETCHDIBITS, ALPHABLEND, TRANSPARENTBLT
    "fill": {53, 71, 72, 118},  # EXTFLOODFILL, FILLRGN, FRAMERGN, GRADIENTFILL
}
META_ESCAPE, MFCOMMENT, EMR_GDICOMMENT, EMR_EOF = 0x0626, 15, 70, 14


def ablate(data, kinds):
    """The file with the records of the given kinds made into comments, and
    how many were; None when it is neither a WMF nor an EMF."""
    out = bytearray(data)
    count = 0
    if len(data) >= 44 and struct.unpack_from("<I", data, 0)[0] == 1 and data[40:44] == b" EMF":
        drop = set().union(*(EMF_KINDS[k] for k in kinds))
        at = 0
        while at + 8 <= len(data):
            kind, size = struct.unpack_from("<II", data, at)
            if size < 8 or size % 4 or at + size > len(data):
                break
            if kind in drop and size >= 12:
                struct.pack_into("<III", out, at, EMR_GDICOMMENT, size, size - 12)
                count += 1
            if kind == EMR_EOF:
                break
            at += size
        return bytes(out), count
    at = 22 if data[:4] == b"\xd7\xcd\xc6\x9a" else 0
    if len(data) < at + 18 or struct.unpack_from("<H", data, at)[0] not in (1, 2):
        return None
    drop = set().union(*(WMF_KINDS[k] for k in kinds))
    at += 2 * struct.unpack_from("<H", data, at + 2)[0]
    while at + 6 <= len(data):
        size, function = struct.unpack_from("<IH", data, at)
        if size < 3 or at + 2 * size > len(data) or function == 0:
            break
        if function in drop and size >= 5:
            # The escape's byte count is 16 bits; players skip a record by its
            # 32-bit size, so a longer record keeps its size and says 65535.
            struct.pack_into("<HHH", out, at + 4, META_ESCAPE, MFCOMMENT, min(2 * size - 10, 0xFFFF))
            count += 1
        at += 2 * size
    return bytes(out), count


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("files", nargs="+")
    p.add_argument("--drop", required=True, help="kinds to drop, comma-separated: " + ", ".join(sorted(WMF_KINDS)))
    p.add_argument("--out", required=True)
    p.add_argument("--root", help="name copies by their path under this folder (as the conformance tool does)")
    args = p.parse_args()
    kinds = [k for k in args.drop.split(",") if k]
    for k in kinds:
        if k not in WMF_KINDS:
            p.error("unknown kind %s" % k)
    os.makedirs(args.out, exist_ok=True)
    failed = 0
    for path in args.files:
        with open(path, "rb") as f:
            result = ablate(f.read(), kinds)
        if result is None:
            print("%s: not a metafile" % path, file=sys.stderr)
            continue
        data, count = result
        name = os.path.relpath(path, args.root) if args.root else os.path.basename(path)
        try:
            with open(os.path.join(args.out, name.replace("/", "_")), "wb") as f:
                f.write(data)
        except OSError as e:  # a name too long for the file system, among others
            print("%s: %s" % (path, e.strerror), file=sys.stderr)
            failed += 1
            continue
        print("%s\t%d" % (path, count))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
