// The Windows Metafile format as its readers and writers share it: record
// functions, the placeable header, the METAHEADER and the record head.  All
// values are little-endian; the METAHEADER's and the records' sizes count
// 16-bit words.
//
// Record functions carry the format's names behind an FMT_ prefix: the
// Windows headers, which the module includes on Windows, define the bare
// META_ names as macros.  Field offsets are named as the format spells the
// fields and count bytes from the start of their structure.
#pragma once
#include <cstdint>

enum WmfRecordFunction : uint16_t {
    FMT_META_EOF = 0x0000,
    FMT_META_SAVEDC = 0x001E,
    FMT_META_REALIZEPALETTE = 0x0035,
    FMT_META_SETPALENTRIES = 0x0037,
    FMT_META_CREATEPALETTE = 0x00F7,
    FMT_META_SETBKMODE = 0x0102,
    FMT_META_SETMAPMODE = 0x0103,
    FMT_META_SETROP2 = 0x0104,
    FMT_META_SETRELABS = 0x0105,
    FMT_META_SETPOLYFILLMODE = 0x0106,
    FMT_META_SETSTRETCHBLTMODE = 0x0107,
    FMT_META_SETTEXTCHAREXTRA = 0x0108,
    FMT_META_RESTOREDC = 0x0127,
    FMT_META_INVERTREGION = 0x012A,
    FMT_META_PAINTREGION = 0x012B,
    FMT_META_SELECTCLIPREGION = 0x012C,
    FMT_META_SELECTOBJECT = 0x012D,
    FMT_META_SETTEXTALIGN = 0x012E,
    FMT_META_RESIZEPALETTE = 0x0139,
    FMT_META_DIBCREATEPATTERNBRUSH = 0x0142,
    FMT_META_SETLAYOUT = 0x0149,
    FMT_META_DELETEOBJECT = 0x01F0,
    FMT_META_CREATEPATTERNBRUSH = 0x01F9,
    FMT_META_SETBKCOLOR = 0x0201,
    FMT_META_SETTEXTCOLOR = 0x0209,
    FMT_META_SETTEXTJUSTIFICATION = 0x020A,
    FMT_META_SETWINDOWORG = 0x020B,
    FMT_META_SETWINDOWEXT = 0x020C,
    FMT_META_SETVIEWPORTORG = 0x020D,
    FMT_META_SETVIEWPORTEXT = 0x020E,
    FMT_META_OFFSETWINDOWORG = 0x020F,
    FMT_META_OFFSETVIEWPORTORG = 0x0211,
    FMT_META_LINETO = 0x0213,
    FMT_META_MOVETO = 0x0214,
    FMT_META_OFFSETCLIPRGN = 0x0220,
    FMT_META_FILLREGION = 0x0228,
    FMT_META_SETMAPPERFLAGS = 0x0231,
    FMT_META_SELECTPALETTE = 0x0234,
    FMT_META_CREATEPENINDIRECT = 0x02FA,
    FMT_META_CREATEFONTINDIRECT = 0x02FB,
    FMT_META_CREATEBRUSHINDIRECT = 0x02FC,
    FMT_META_CREATEBITMAPINDIRECT = 0x02FD,
    FMT_META_POLYGON = 0x0324,
    FMT_META_POLYLINE = 0x0325,
    FMT_META_SCALEWINDOWEXT = 0x0410,
    FMT_META_SCALEVIEWPORTEXT = 0x0412,
    FMT_META_EXCLUDECLIPRECT = 0x0415,
    FMT_META_INTERSECTCLIPRECT = 0x0416,
    FMT_META_ELLIPSE = 0x0418,
    FMT_META_FLOODFILL = 0x0419,
    FMT_META_RECTANGLE = 0x041B,
    FMT_META_SETPIXEL = 0x041F,
    FMT_META_FRAMEREGION = 0x0429,
    FMT_META_ANIMATEPALETTE = 0x0436,
    FMT_META_TEXTOUT = 0x0521,
    FMT_META_POLYPOLYGON = 0x0538,
    FMT_META_EXTFLOODFILL = 0x0548,
    FMT_META_ROUNDRECT = 0x061C,
    FMT_META_PATBLT = 0x061D,
    FMT_META_ESCAPE = 0x0626,
    FMT_META_DRAWTEXT = 0x062F,
    FMT_META_CREATEBITMAP = 0x06FE,
    FMT_META_CREATEREGION = 0x06FF,
    FMT_META_ARC = 0x0817,
    FMT_META_PIE = 0x081A,
    FMT_META_CHORD = 0x0830,
    FMT_META_BITBLT = 0x0922,
    FMT_META_DIBBITBLT = 0x0940,
    FMT_META_EXTTEXTOUT = 0x0A32,
    FMT_META_STRETCHBLT = 0x0B23,
    FMT_META_DIBSTRETCHBLT = 0x0B41,
    FMT_META_SETDIBTODEV = 0x0D33,
    FMT_META_STRETCHDIB = 0x0F43,
};

// The placeable header that may come before the METAHEADER.
constexpr uint32_t FMT_WMF_PLACEABLE_KEY = 0x9AC6CDD7u;
constexpr uint32_t FMT_WMF_PLACEABLE_BYTES = 22;
struct WmfPlaceableAt {
    static constexpr uint32_t Key = 0;
    static constexpr uint32_t Hmf = 4;
    static constexpr uint32_t BoundingBox = 6;  // left, top, right, bottom: 16 bits each
    static constexpr uint32_t Inch = 14;
    static constexpr uint32_t Reserved = 16;
    static constexpr uint32_t Checksum = 20;     // XOR of the ten words before it
};

// METAHEADER.
constexpr uint32_t FMT_WMF_HEADER_BYTES = 18;
constexpr uint16_t FMT_WMF_HEADER_WORDS = 9;        // mtHeaderSize
constexpr uint16_t FMT_WMF_VERSION_1 = 0x0100;      // mtVersion
constexpr uint16_t FMT_WMF_VERSION_3 = 0x0300;
struct WmfHeaderAt {
    static constexpr uint32_t mtType = 0;
    static constexpr uint32_t mtHeaderSize = 2;
    static constexpr uint32_t mtVersion = 4;
    static constexpr uint32_t mtSize = 6;
    static constexpr uint32_t mtNoObjects = 10;
    static constexpr uint32_t mtMaxRecord = 12;
    static constexpr uint32_t mtNoParameters = 16;
};

// Every record starts with rdSize (32 bits, in words) and rdFunction; its
// parameters follow as 16-bit words.
constexpr uint32_t FMT_WMF_RECORD_HEAD_BYTES = 6;
constexpr uint32_t FMT_WMF_RECORD_HEAD_WORDS = 3;
