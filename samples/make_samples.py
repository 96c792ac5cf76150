#!/usr/bin/env python3
"""Writes the bundled sample metafiles: shapes.wmf (placeable) and shapes.emf.

Both draw the same picture, 320 x 240 pixels at 96 dots per inch: a red
rectangle, a blue ellipse and a green triangle with black outlines on a
white background.  Only the Python standard library is used:

    python3 samples/make_samples.py samples/
"""
import os
import struct
import sys


def wmf_record(function, *words):
    """A WMF record: rdSize (words, head included), rdFunction, 16-bit parameters."""
    return struct.pack("<IH", 3 + len(words), function) + b"".join(
        struct.pack("<H", w & 0xFFFF) for w in words)


def colorref(r, g, b):
    return r | (g << 8) | (b << 16)


def split32(value):
    return value & 0xFFFF, (value >> 16) & 0xFFFF


def make_wmf():
    inch = 1440
    right, bottom = 4800, 3600  # 320 x 240 pixels at 96 dpi
    black, red = colorref(0, 0, 0), colorref(220, 30, 30)
    blue, green = colorref(30, 60, 200), colorref(30, 160, 60)
    records = [
        wmf_record(0x020B, 0, 0),                    # META_SETWINDOWORG y, x
        wmf_record(0x020C, bottom, right),           # META_SETWINDOWEXT y, x
        wmf_record(0x02FA, 0, 45, 0, *split32(black)),  # META_CREATEPENINDIRECT: object 0
        wmf_record(0x02FC, 0, *split32(red), 0),     # META_CREATEBRUSHINDIRECT: object 1
        wmf_record(0x012D, 0),                       # META_SELECTOBJECT pen
        wmf_record(0x012D, 1),                       # META_SELECTOBJECT brush
        wmf_record(0x041B, 1800, 2100, 300, 300),    # META_RECTANGLE bottom, right, top, left
        wmf_record(0x02FC, 0, *split32(blue), 0),    # object 2
        wmf_record(0x012D, 2),
        wmf_record(0x01F0, 1),                       # META_DELETEOBJECT the red brush
        wmf_record(0x0418, 1800, 4500, 300, 2400),   # META_ELLIPSE bottom, right, top, left
        wmf_record(0x02FC, 0, *split32(green), 0),   # object 1 again (lowest free slot)
        wmf_record(0x012D, 1),
        wmf_record(0x01F0, 2),
        wmf_record(0x0324, 3, 1200, 3300, 3600, 3300, 2400, 2100),  # META_POLYGON
        wmf_record(0x01F0, 1),
        wmf_record(0x01F0, 0),
        wmf_record(0x0000),                          # META_EOF
    ]
    body = b"".join(records)
    max_record = max(len(r) for r in records) // 2
    size_words = (18 + len(body)) // 2
    meta_header = struct.pack("<HHHIHIH", 1, 9, 0x0300, size_words, 3, max_record, 0)
    head = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, right, bottom, inch, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", head):
        checksum ^= word
    return head + struct.pack("<H", checksum) + meta_header + body


def emr(kind, payload):
    return struct.pack("<II", kind, 8 + len(payload)) + payload


def make_emf():
    width, height = 320, 240
    black, red = colorref(0, 0, 0), colorref(220, 30, 30)
    blue, green = colorref(30, 60, 200), colorref(30, 160, 60)
    records = [
        emr(38, struct.pack("<IIiiI", 1, 0, 3, 0, black)),   # EMR_CREATEPEN ih 1, PS_SOLID, width 3
        emr(39, struct.pack("<IIII", 2, 0, red, 0)),         # EMR_CREATEBRUSHINDIRECT ih 2
        emr(37, struct.pack("<I", 1)),                       # EMR_SELECTOBJECT
        emr(37, struct.pack("<I", 2)),
        emr(43, struct.pack("<iiii", 20, 20, 140, 120)),     # EMR_RECTANGLE
        emr(39, struct.pack("<IIII", 3, 0, blue, 0)),
        emr(37, struct.pack("<I", 3)),
        emr(40, struct.pack("<I", 2)),                       # EMR_DELETEOBJECT
        emr(42, struct.pack("<iiii", 160, 20, 300, 120)),    # EMR_ELLIPSE
        emr(39, struct.pack("<IIII", 2, 0, green, 0)),
        emr(37, struct.pack("<I", 2)),
        emr(40, struct.pack("<I", 3)),
        emr(86, struct.pack("<iiiiI", 80, 140, 240, 220, 3)  # EMR_POLYGON16
            + struct.pack("<hhhhhh", 80, 220, 240, 220, 160, 140)),
        emr(40, struct.pack("<I", 2)),
        emr(40, struct.pack("<I", 1)),
    ]
    eof = emr(14, struct.pack("<III", 0, 16, 20))            # EMR_EOF, nSizeLast 20
    header_size = 108
    total = header_size + sum(len(r) for r in records) + len(eof)
    count = len(records) + 2
    # Reference device of 960 x 960 pixels over 254 x 254 mm: 96 dots per inch.
    frame_right = (width * 2540 + 95) // 96   # hundredths of a millimetre
    frame_bottom = (height * 2540 + 95) // 96
    header = struct.pack(
        "<II iiii iiii I I I I HH I I I ii ii I I I ii",
        1, header_size,
        0, 0, width - 1, height - 1,                # rclBounds
        0, 0, frame_right, frame_bottom,            # rclFrame
        0x464D4520, 0x00010000, total, count,       # dSignature, nVersion, nBytes, nRecords
        4, 0, 0, 0, 0,                              # nHandles, sReserved, description, palette
        960, 960, 254, 254,                         # szlDevice, szlMillimeters
        0, 0, 0,                                    # cbPixelFormat, offPixelFormat, bOpenGL
        254000, 254000)                             # szlMicrometers
    assert len(header) == header_size
    return header + b"".join(records) + eof


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(out, "shapes.wmf"), "wb") as f:
        f.write(make_wmf())
    with open(os.path.join(out, "shapes.emf"), "wb") as f:
        f.write(make_emf())


if __name__ == "__main__":
    main()
