#!/usr/bin/env python3
"""Writes the small metafiles that zephwmf.exe under Wine and the Linux
zephwmf both render for comparison: pens, brushes, mapping and a stretched
bitmap, each a few records.  Standard library only, with the record
writers of samples/make_samples.py:

    python3 tests/load/windows/pictures/make_pictures.py tests/load/windows/pictures/
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "samples"))
from make_samples import colorref, emr, split32, wmf_record  # noqa: E402


def placeable_wmf(records, right, bottom, inch, objects):
    body = b"".join(records + [wmf_record(0x0000)])
    max_record = max(len(r) for r in records) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(body)) // 2, objects, max_record, 0)
    head = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, right, bottom, inch, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", head):
        checksum ^= word
    return head + struct.pack("<H", checksum) + header + body


def emf(records, width, height, handles):
    eof = emr(14, struct.pack("<III", 0, 16, 20))
    total = 108 + sum(len(r) for r in records) + len(eof)
    header = struct.pack(
        "<II iiii iiii I I I I HH I I I ii ii I I I ii",
        1, 108, 0, 0, width - 1, height - 1, 0, 0, (width * 2540 + 95) // 96, (height * 2540 + 95) // 96,
        0x464D4520, 0x00010000, total, len(records) + 2, handles, 0, 0, 0, 0,
        960, 960, 254, 254, 0, 0, 0, 254000, 254000)
    return header + b"".join(records) + eof


BLACK, RED, BLUE = colorref(0, 0, 0), colorref(200, 20, 20), colorref(20, 40, 200)
GREEN, YELLOW = colorref(20, 150, 40), colorref(240, 220, 40)


def pens():
    """Pens of several widths and styles on lines, a polyline and an arc; 200 x 120 pixels."""
    return placeable_wmf([
        wmf_record(0x020C, 120, 200),                       # META_SETWINDOWEXT
        wmf_record(0x02FA, 0, 1, 0, *split32(BLACK)),       # solid, 1 wide: object 0
        wmf_record(0x02FA, 1, 1, 0, *split32(BLUE)),        # PS_DASH: object 1
        wmf_record(0x02FA, 0, 5, 0, *split32(RED)),         # solid, 5 wide: object 2
        wmf_record(0x012D, 0),
        wmf_record(0x0214, 10, 10), wmf_record(0x0213, 110, 190),   # META_MOVETO, META_LINETO (y, x)
        wmf_record(0x012D, 1),
        wmf_record(0x0214, 110, 10), wmf_record(0x0213, 10, 190),
        wmf_record(0x012D, 2),
        wmf_record(0x0325, 4, 20, 60, 60, 20, 100, 60, 140, 20),    # META_POLYLINE
        wmf_record(0x012D, 0),
        wmf_record(0x0817, 60, 40, 100, 180, 110, 190, 30, 110),    # META_ARC
    ], 200, 120, 96, 3)


def brushes():
    """A hatched rectangle, a round rectangle, a pie and a star filled by winding; 200 x 120 pixels."""
    return emf([
        emr(39, struct.pack("<IIII", 1, 2, GREEN, 5)),      # BS_HATCHED, HS_DIAGCROSS: ih 1
        emr(39, struct.pack("<IIII", 2, 0, YELLOW, 0)),     # solid: ih 2
        emr(37, struct.pack("<I", 1)),
        emr(43, struct.pack("<iiii", 10, 10, 90, 60)),      # EMR_RECTANGLE
        emr(37, struct.pack("<I", 2)),
        emr(44, struct.pack("<iiiiii", 110, 10, 190, 60, 20, 20)),  # EMR_ROUNDRECT
        emr(47, struct.pack("<iiiiiiii", 10, 65, 90, 115, 90, 90, 50, 65)),  # EMR_PIE
        emr(19, struct.pack("<I", 2)),                      # EMR_SETPOLYFILLMODE WINDING
        emr(86, struct.pack("<iiiiI", 110, 65, 190, 115, 5)  # EMR_POLYGON16: a star
            + struct.pack("<10h", 150, 65, 174, 115, 110, 84, 190, 84, 126, 115)),
    ], 200, 120, 3)


def mapping():
    """Logical units at 1440 per inch from a window origin of (-720, -360): an
    ellipse, a chord and a hatched rectangle on an opaque background colour;
    240 x 144 pixels."""
    return placeable_wmf([
        wmf_record(0x020B, -360, -720),                     # META_SETWINDOWORG (y, x)
        wmf_record(0x020C, 2160, 3600),                     # META_SETWINDOWEXT
        wmf_record(0x0201, *split32(YELLOW)),               # META_SETBKCOLOR
        wmf_record(0x0102, 2),                              # META_SETBKMODE OPAQUE
        wmf_record(0x02FC, 2, *split32(BLUE), 3),           # BS_HATCHED, HS_FDIAGONAL: object 0
        wmf_record(0x02FC, 0, *split32(RED), 0),            # solid: object 1
        wmf_record(0x012D, 0),
        wmf_record(0x041B, 1500, 600, -200, -600),          # META_RECTANGLE (bottom, right, top, left)
        wmf_record(0x012D, 1),
        wmf_record(0x0418, 700, 2800, -300, 800),           # META_ELLIPSE
        wmf_record(0x0830, 1200, 2800, 800, 900, 1750, 2800, 800, 900),  # META_CHORD
    ], 3600, 2160, 1440, 2)


def bitmap():
    """A 4 x 3 bitmap stretched 30 times onto 120 x 90 pixels."""
    colours = [RED, GREEN, BLUE, YELLOW, BLACK, colorref(255, 255, 255), RED, BLUE,
               GREEN, YELLOW, colorref(128, 128, 128), BLACK]
    bits = b""
    for y in range(3):  # bottom row first
        row = colours[4 * (2 - y):4 * (2 - y) + 4]
        bits += b"".join(struct.pack("<BBB", c >> 16 & 255, c >> 8 & 255, c & 255) for c in row)
    info = struct.pack("<IiiHHIIiiII", 40, 4, 3, 1, 24, 0, len(bits), 0, 0, 0, 0)
    record = struct.pack("<iiii iiiiii IIII II ii", 0, 0, 119, 89, 0, 0, 0, 0, 4, 3,
                         80, len(info), 80 + len(info), len(bits), 0, 0x00CC0020, 120, 90)
    return emf([emr(81, record + info + bits)], 120, 90, 1)    # EMR_STRETCHDIBITS, SRCCOPY


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, data in (("pens.wmf", pens()), ("brushes.emf", brushes()), ("mapping.wmf", mapping()),
                       ("bitmap.emf", bitmap())):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
