#!/usr/bin/env python3
"""Writes EMFs and WMFs of hostile text for the fuzzers to start from:
  make_text_inputs.py OUT_DIR
Right-to-left strings (Arabic, Hebrew, embeddings and overrides, isolates,
unpaired surrogates, marks alone, long strings), dx arrays shorter than the
string, the reading-order, glyph-index and pdy options, the Arabic, Hebrew and
Shift-JIS character sets, faces with and without Arabic, escapements and
unequal axis scales.  EMFs go to OUT_DIR/emf, placeable WMFs to OUT_DIR/wmf.
The kept inputs corpus/emf/text-* and corpus/render/text-* are some of them.
"""
import os
import struct
import sys

from make_reproducers import wmf

EMR_HEADER, EMR_EOF, EMR_SETMAPMODE, EMR_SETTEXTALIGN = 1, 14, 17, 22
EMR_SETWINDOWEXTEX, EMR_SETVIEWPORTEXTEX = 9, 11
EMR_SCALEVIEWPORTEXTEX, EMR_SCALEWINDOWEXTEX = 31, 32
EMR_SELECTOBJECT, EMR_EXTCREATEFONTINDIRECTW = 37, 82
EMR_EXTTEXTOUTA, EMR_EXTTEXTOUTW = 83, 84
MM_ANISOTROPIC = 8
ETO_OPAQUE, ETO_CLIPPED, ETO_GLYPH_INDEX, ETO_RTLREADING, ETO_PDY = 2, 4, 0x10, 0x80, 0x2000
TA_RTLREADING = 256
META_SETTEXTALIGN, META_SELECTOBJECT, META_CREATEFONTINDIRECT = 0x012E, 0x012D, 0x02FB
META_TEXTOUT, META_EXTTEXTOUT = 0x0521, 0x0A32
ARABIC, HEBREW, SHIFTJIS, DEFAULT = 178, 177, 128, 1

ARABIC_TEXT = "\u0628\u0633\u0645 \u0627\u0644\u0644\u0647 \u0644\u0627 \u0645\u064e\u0651\u0627 123"
HEBREW_TEXT = "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd (abc) 45"
STRINGS = {
    "arabic": ARABIC_TEXT,
    "hebrew": HEBREW_TEXT,
    "controls": "a\u202bb\u0627c\u202ed\u05d0\u202ce\u2066f\u0628\u2069\u202a\u202b\u202b\u200f",
    "surrogates": "\u0627\ud800\u0628\udc00\ud83d\ude00\u05d0\ud800",
    "marks": "\u064e\u0651\u0654\u05b8\u0300" * 3,
    "nesting": "\u202b" * 70 + "\u0627(" * 70 + "\u202e" * 70 + "x\u202c" * 80,
    "long-arabic": "\u0644\u064e\u0627\u0645\u0651" * 400,
    "long-mixed": ("abc \u0627\u0644\u0639 123 \u05d0\u05d1 ") * 200,
}
FACES = ["Arial", "Tahoma", "Courier New", "MS Sans Serif", "Symbol", "MS Gothic", "Times New Roman"]


def record(kind, body):
    return struct.pack("<II", kind, 8 + len(body)) + body


def emf(records, handles=2):
    body = b"".join(records) + record(EMR_EOF, struct.pack("<III", 0, 16, 20))
    size = 108 + len(body)
    header = struct.pack("<II4i4iIIIIHHIII2i2iIII2i", EMR_HEADER, 108, 0, 0, 199, 149, 0, 0, 5291, 3968,
                         0x464D4520, 0x10000, size, len(records) + 2, handles, 0, 0, 0, 0,
                         1024, 768, 270, 203, 0, 0, 0, 270000, 203000)
    return header + body


def emf_font(face, charset, height=-24, escapement=0, handle=1):
    name = face.encode("utf-16-le")[:62].ljust(64, b"\0")
    logfont = struct.pack("<5i8B", height, 0, escapement, escapement, 400, 0, 0, 0, charset, 0, 0, 0, 0) + name
    return [record(EMR_EXTCREATEFONTINDIRECTW, struct.pack("<I", handle) + logfont),
            record(EMR_SELECTOBJECT, struct.pack("<I", handle))]


def emf_text(kind, text, options=0, dx_count=None, x=20, y=40, count=None):
    """EMR_EXTTEXTOUTW (or A with bytes): the string, then dx_count entries."""
    data = text if isinstance(text, bytes) else text.encode("utf-16-le", "surrogatepass")
    units = len(data) if kind == EMR_EXTTEXTOUTA else len(data) // 2
    data += b"\0" * (-len(data) % 4)
    entries = units * (2 if options & ETO_PDY else 1) if dx_count is None else dx_count
    dx = struct.pack("<%di" % entries, *[(7 + 3 * i) % 19 - 2 for i in range(entries)])
    fixed = 8 + 16 + 12 + 40
    body = struct.pack("<4iIff", 0, 0, -1, -1, 1, 0.0, 0.0)
    body += struct.pack("<2iIII4iI", x, y, units if count is None else count, fixed, options,
                        0, 0, 150, 60, fixed + len(data) if entries else 0)
    return record(kind, body + data + dx)


def wmf_record(function, payload):
    payload += b"\0" * (len(payload) % 2)
    return struct.pack("<IH", 3 + len(payload) // 2, function) + payload


def wmf_font(face, charset, height=-200, escapement=0):
    name = face.encode("latin-1")[:31].ljust(32, b"\0")
    return [wmf_record(META_CREATEFONTINDIRECT,
                       struct.pack("<5h8B", height, 0, escapement, escapement, 400, 0, 0, 0, charset, 0, 0, 0, 0)
                       + name),
            wmf_record(META_SELECTOBJECT, struct.pack("<H", 0))]


def wmf_exttext(text, options=0, dx_count=None):
    data = text + b"\0" * (len(text) % 2)
    entries = len(text) if dx_count is None else dx_count
    rect = struct.pack("<4h", 0, 0, 1500, 600) if options & (ETO_OPAQUE | ETO_CLIPPED) else b""
    dx = struct.pack("<%dh" % entries, *[(40 + 7 * i) % 90 for i in range(entries)])
    return wmf_record(META_EXTTEXTOUT, struct.pack("<hhhH", 400, 200, len(text), options) + rect + data + dx)


def wmf_textout(text):
    data = text + b"\0" * (len(text) % 2)
    return wmf_record(META_TEXTOUT, struct.pack("<h", len(text)) + data + struct.pack("<hh", 600, 100))


def codepage_text(charset, text):
    codec = {ARABIC: "cp1256", HEBREW: "cp1255", SHIFTJIS: "shift_jis"}.get(charset, "cp1252")
    return text.encode(codec, "replace")


def emf_inputs():
    for name, text in STRINGS.items():
        for face, charset in (("Arial", ARABIC), ("Courier New", DEFAULT), ("MS Sans Serif", HEBREW),
                              ("Symbol", 2), ("MS Gothic", SHIFTJIS)):
            for options in (0, ETO_RTLREADING, ETO_PDY | ETO_CLIPPED, ETO_RTLREADING | ETO_OPAQUE):
                short = len(text) // 3 if options & ETO_PDY else None
                yield "%s-%s-%x.emf" % (name, face.replace(" ", ""), options), emf(
                    emf_font(face, charset) + [emf_text(EMR_EXTTEXTOUTW, text, options, short)])
    # Escaped and scaled: an extent scaled unequally on either axis.
    scaled = [record(EMR_SETMAPMODE, struct.pack("<I", MM_ANISOTROPIC)),
              record(EMR_SETWINDOWEXTEX, struct.pack("<2i", 100, 100)),
              record(EMR_SETVIEWPORTEXTEX, struct.pack("<2i", 100, 100)),
              record(EMR_SCALEVIEWPORTEXTEX, struct.pack("<4i", 3, 1, -1, 2)),
              record(EMR_SCALEWINDOWEXTEX, struct.pack("<4i", 1, 0x7fffffff, 7, 3))]
    for escapement in (450, 900, -1350, 3600 * 5 + 1):
        for face in ("Tahoma", "Times New Roman", "MS Gothic"):
            yield "turned-%d-%s.emf" % (escapement, face.replace(" ", "")), emf(
                scaled + emf_font(face, ARABIC, -30, escapement) +
                [record(EMR_SETTEXTALIGN, struct.pack("<I", TA_RTLREADING | 6)),
                 emf_text(EMR_EXTTEXTOUTW, ARABIC_TEXT + HEBREW_TEXT, ETO_PDY, 5)])
    # Glyph indices and code-page bytes, the count past the string.
    yield "glyphindex-rtl.emf", emf(emf_font("Arial", ARABIC) + [
        emf_text(EMR_EXTTEXTOUTW, ARABIC_TEXT, ETO_GLYPH_INDEX | ETO_RTLREADING)])
    yield "ansi-arabic.emf", emf(emf_font("Arial", ARABIC) + [
        emf_text(EMR_EXTTEXTOUTA, codepage_text(ARABIC, ARABIC_TEXT), ETO_RTLREADING, 3)])
    yield "ansi-shiftjis.emf", emf(emf_font("MS Gothic", SHIFTJIS) + [
        emf_text(EMR_EXTTEXTOUTA, "\u65e5\u672c\u8a9e\u30c6\u30ad\u30b9\u30c8".encode("shift_jis") + b"\x81", 0)])
    yield "count-past-string.emf", emf(emf_font("Arial", ARABIC) + [
        emf_text(EMR_EXTTEXTOUTW, ARABIC_TEXT, 0, 0, count=0x7fffffff)])


def wmf_inputs():
    for charset, text in ((ARABIC, ARABIC_TEXT), (HEBREW, HEBREW_TEXT), (SHIFTJIS, "\u65e5\u672c\u8a9e abc")):
        data = codepage_text(charset, text)
        for face in ("Arial", "Tahoma", "MS Sans Serif", "MS Gothic"):
            for escapement in (0, 450):
                yield "%d-%s-%d.wmf" % (charset, face.replace(" ", ""), escapement), wmf(
                    wmf_font(face, charset, escapement=escapement) + [
                        wmf_record(META_SETTEXTALIGN, struct.pack("<H", TA_RTLREADING)),
                        wmf_textout(data), wmf_exttext(data, ETO_RTLREADING | ETO_CLIPPED, len(data) // 2),
                        wmf_exttext(data * 40, ETO_OPAQUE)], 1)


def main():
    out = sys.argv[1]
    for folder, inputs in (("emf", emf_inputs()), ("wmf", wmf_inputs())):
        os.makedirs(os.path.join(out, folder), exist_ok=True)
        for name, data in inputs:
            with open(os.path.join(out, folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
