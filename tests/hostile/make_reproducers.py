#!/usr/bin/env python3
"""Writes the hand-made hostile EMFs of reproducers/ (run it from anywhere).
Each is a minimal picture of one kind of record that once cost unbounded work or ran into undefined behaviour:

  arcto-box-edges-overflow.emf   EMR_ARCTO whose box edges sum past 2^31
  widepen-sheared-disc.emf       a cosmetic-width pen widened to ~1e29 device
                                 units by a world-transform shear (round pieces)
  dashed-widepen-huge-shear.emf  a dashed geometric pen stroked along a path
                                 under a shear of 6.5e22, three times
  insideframe-hugepen-pie.emf    a PS_INSIDEFRAME pen 40,000,000 wide on
                                 EMR_PIE inside a small clip
  patternbrush-claims-1gib.wmf   META_CREATEPATTERNBRUSH whose Bitmap16 claims
                                 8190 x 30000 pixels of 32 bits over no bits
  dibbrushes-padded-rows.emf     400 EMR_CREATEDIBPATTERNBRUSHPT, each a 1-bit
                                 DIB claiming 4096 x 2048 pixels over 4 bytes
  halftone-stretch-tiny-frame.emf  EMR_STRETCHDIBITS of a 10 x 10 DIB under
                                 HALFTONE, 40 times, in a frame of 2.4 mm that
                                 a host renders at any size
  arabic-marks-30000.emf         EMR_EXTTEXTOUTW of 30,000 characters, lam
                                 and fatha in turn, shaped right to left
  escapement-int-min-mirrored.emf  a font turned by an escapement of -2^31
                                 tenths in a frame that runs right to left
"""
import os
import struct

EMR_HEADER, EMR_EOF = 1, 14
EMR_POLYLINE, EMR_MOVETOEX, EMR_INTERSECTCLIPRECT = 4, 27, 30
EMR_MODIFYWORLDTRANSFORM, EMR_SELECTOBJECT, EMR_CREATEPEN = 36, 37, 38
EMR_PIE, EMR_LINETO, EMR_ARCTO = 47, 54, 55
EMR_BEGINPATH, EMR_ENDPATH, EMR_STROKEPATH, EMR_EXTCREATEPEN = 59, 60, 64, 95
EMR_CREATEDIBPATTERNBRUSHPT = 94
EMR_EXTCREATEFONTINDIRECTW, EMR_EXTTEXTOUTW = 82, 84
EMR_SETSTRETCHBLTMODE, EMR_STRETCHDIBITS = 21, 81
MWT_LEFTMULTIPLY = 2
META_SELECTOBJECT, META_RECTANGLE, META_CREATEPATTERNBRUSH = 0x012D, 0x041B, 0x01F9


def record(kind, fmt="", *values):
    body = struct.pack("<" + fmt, *values)
    return struct.pack("<II", kind, 8 + len(body)) + body


def emf(records, handles):
    body = b"".join(records) + record(EMR_EOF, "III", 0, 16, 20)
    size = 108 + len(body)
    header = struct.pack("<II4i4iIIIIHHIII2i2iIII2i", EMR_HEADER, 108,
                         0, 0, 199, 149,          # bounds, device pixels
                         0, 0, 5291, 3968,        # frame, 0.01 mm
                         0x464D4520, 0x10000, size, len(records) + 2, handles, 0,
                         0, 0, 0,                 # no description, no palette
                         1024, 768, 270, 203,     # reference device
                         0, 0, 0,                 # no pixel format, no OpenGL
                         270000, 203000)
    return header + body


def emf_framed(records, handles, frame):
    """An EMF whose frame is `frame` hundredths of a millimetre square."""
    return emf_frame(records, handles, (0, 0, frame, frame))


def emf_frame(records, handles, frame):
    """An EMF whose frame is `frame` (left, top, right, bottom) in hundredths of a millimetre."""
    data = emf(records, handles)
    return data[:24] + struct.pack("<4i", *frame) + data[40:]


def wmf(records, objects):
    """A placeable WMF of 2000 x 2000 units at 96 to the inch."""
    body = b"".join(records) + struct.pack("<IH", 3, 0)
    header = struct.pack("<HHHIHIH", 1, 9, 0x300, 9 + len(body) // 2, objects,
                         max(len(r) for r in records) // 2, 0)
    place = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 2000, 2000, 96, 0)
    check = 0
    for i in range(0, 20, 2):
        check ^= struct.unpack("<H", place[i:i + 2])[0]
    return place + struct.pack("<H", check) + header + body


def wmf_record(function, payload):
    return struct.pack("<IH", 3 + len(payload) // 2, function) + payload


def transform(e11, e12, e21, e22, dx, dy):
    return record(EMR_MODIFYWORLDTRANSFORM, "6fI", e11, e12, e21, e22, dx, dy, MWT_LEFTMULTIPLY)


def pictures():
    yield "arcto-box-edges-overflow.emf", emf([
        record(EMR_ARCTO, "8i", 10, 2147483600, 90, 2147483640, 0, 0, 40, 40)], 1)
    yield "widepen-sheared-disc.emf", emf([
        transform(1.0, -3.0e29, 0.0, 1.0, 0.0, 0.0),
        record(EMR_CREATEPEN, "IIiiI", 1, 0, 6, 0, 0x0000FF),
        record(EMR_SELECTOBJECT, "I", 1),
        record(EMR_POLYLINE, "4iI6i", 100, 1000, 300, 1600, 3, 100, 1000, 300, 1400, 100, 1600)], 2)
    stroke = [record(EMR_BEGINPATH), record(EMR_MOVETOEX, "2i", 0, 0),
              record(EMR_LINETO, "2i", 14000, 7000), record(EMR_ENDPATH),
              record(EMR_STROKEPATH, "4i", 0, 0, 199, 149)]
    yield "dashed-widepen-huge-shear.emf", emf([
        transform(1.0, 6.5e22, 0.0, 1.0, 9500.0, 9400.0),
        # PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_USERSTYLE, 12 wide, dashes of 30 and 50
        record(EMR_EXTCREATEPEN, "IIIIIIIIIIIII", 1, 0, 0, 0, 0, 0x10107, 12, 0, 0x404040, 0, 2, 30, 50),
        record(EMR_SELECTOBJECT, "I", 1)] + stroke * 3, 2)
    yield "insideframe-hugepen-pie.emf", emf([
        record(EMR_INTERSECTCLIPRECT, "4i", -900, -50, -400, 300),
        record(EMR_CREATEPEN, "IIiiI", 1, 6, 40000000, 0, 0x123456),   # PS_INSIDEFRAME
        record(EMR_SELECTOBJECT, "I", 1),
        record(EMR_PIE, "8i", -600, 50, -350, 200, -340, 180, -380, 50)], 2)
    # Bitmap16: type, width, height, width in bytes, planes, bits per pixel, a
    # pointer slot, then 18 unused bytes and the bits (none here).
    brush = wmf_record(META_CREATEPATTERNBRUSH,
                       struct.pack("<hhhhBBI", 0, 8190, 30000, 32760, 1, 32, 0) + bytes(18))
    yield "patternbrush-claims-1gib.wmf", wmf([
        brush, wmf_record(META_SELECTOBJECT, struct.pack("<H", 0)),
        wmf_record(META_RECTANGLE, struct.pack("<4h", 1900, 1900, 0, 0))], 1)
    # BITMAPINFOHEADER of 4096 x 2048 at 1 bit, two colours, then the bits.
    dib = struct.pack("<IiiHHIIiiII", 40, 4096, 2048, 1, 1, 0, 0, 0, 0, 2, 0) + \
        struct.pack("<II", 0, 0xFFFFFF) + struct.pack("<I", 0x55555555)
    # BITMAPINFOHEADER of 10 x 10 at 1 bit, two colours, rows of 4 bytes.
    dib = struct.pack("<IiiHHIIiiII", 40, 10, 10, 1, 1, 0, 40, 0, 0, 2, 0) + \
        struct.pack("<II", 0xFF0000, 0x00FF00)
    bits = bytes((0x55 if y % 2 else 0xAA, 0x40, 0, 0)[i] for y in range(10) for i in range(4))
    # rclBounds, dest x y, src x y cx cy, offBmi cbBmi offBits cbBits,
    # iUsage, dwRop, dest cx cy
    stretch = record(EMR_STRETCHDIBITS, "4i6i4I2I2i%ds%ds" % (len(dib), len(bits)),
                     0, 0, 9, 9, 0, 0, 0, 0, 10, 10, 80, len(dib), 80 + len(dib), len(bits),
                     0, 0x00CC0020, 10, 10, dib, bits)
    yield "halftone-stretch-tiny-frame.emf", emf_framed(
        [record(EMR_SETSTRETCHBLTMODE, "I", 4)] + [stretch] * 40, 1, 238)
    yield "dibbrushes-padded-rows.emf", emf([
        record(EMR_CREATEDIBPATTERNBRUSHPT, "6I%ds" % len(dib), i, 0, 32, 48, 80, 4, dib)
        for i in range(1, 401)], 401)
    # LOGFONTW of Arial, 12 pixels high, ARABIC_CHARSET.
    font = struct.pack("<5i8B64s", -12, 0, 0, 0, 400, 0, 0, 0, 178, 0, 0, 0, 0, "Arial".encode("utf-16-le"))
    text = "\u0644\u064e".encode("utf-16-le") * 15000
    # rclBounds, graphics mode, scales; reference, count, offString, options, rcl, offDx
    yield "arabic-marks-30000.emf", emf([
        record(EMR_EXTCREATEFONTINDIRECTW, "I92s", 1, font), record(EMR_SELECTOBJECT, "I", 1),
        record(EMR_EXTTEXTOUTW, "4iIff2iIII4iI%ds" % len(text), 0, 0, -1, -1, 1, 0, 0,
               10, 60, len(text) // 2, 76, 0, 0, 0, 0, 0, 0, text)], 2)
    turned = struct.pack("<5i8B64s", -12, 0, -2 ** 31, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial".encode("utf-16-le"))
    # The frame runs right to left: the picture is mirrored.
    yield "escapement-int-min-mirrored.emf", emf_frame([
        record(EMR_EXTCREATEFONTINDIRECTW, "I92s", 1, turned), record(EMR_SELECTOBJECT, "I", 1),
        record(EMR_EXTTEXTOUTW, "4iIff2iIII4iI4s", 0, 0, -1, -1, 1, 0, 0,
               10, 60, 2, 76, 0, 0, 0, 0, 0, 0, "ab".encode("utf-16-le"))], 2, (5291, 0, 0, 3968))


if __name__ == "__main__":
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reproducers")
    for name, data in pictures():
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)
