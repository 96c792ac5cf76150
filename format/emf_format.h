// The Enhanced Metafile format as its readers and writers share it: record
// types, the layout of the header and of the records written here, and the
// sizes of the fixed parts.  All values are little-endian; sizes count bytes.
//
// Record types carry the format's names behind an FMT_ prefix: the Windows
// headers, which the module includes on Windows, define the bare EMR_ names
// as macros.  Field offsets are named as the format spells the fields and
// count bytes from the start of the record (its type and size included).
#pragma once
#include <cstdint>

enum EmfRecordType : uint32_t {
    FMT_EMR_HEADER = 1,
    FMT_EMR_POLYBEZIER = 2,
    FMT_EMR_POLYGON = 3,
    FMT_EMR_POLYLINE = 4,
    FMT_EMR_POLYBEZIERTO = 5,
    FMT_EMR_POLYLINETO = 6,
    FMT_EMR_POLYPOLYLINE = 7,
    FMT_EMR_POLYPOLYGON = 8,
    FMT_EMR_SETWINDOWEXTEX = 9,
    FMT_EMR_SETWINDOWORGEX = 10,
    FMT_EMR_SETVIEWPORTEXTEX = 11,
    FMT_EMR_SETVIEWPORTORGEX = 12,
    FMT_EMR_SETBRUSHORGEX = 13,
    FMT_EMR_EOF = 14,
    FMT_EMR_SETPIXELV = 15,
    FMT_EMR_SETMAPPERFLAGS = 16,
    FMT_EMR_SETMAPMODE = 17,
    FMT_EMR_SETBKMODE = 18,
    FMT_EMR_SETPOLYFILLMODE = 19,
    FMT_EMR_SETROP2 = 20,
    FMT_EMR_SETSTRETCHBLTMODE = 21,
    FMT_EMR_SETTEXTALIGN = 22,
    FMT_EMR_SETCOLORADJUSTMENT = 23,
    FMT_EMR_SETTEXTCOLOR = 24,
    FMT_EMR_SETBKCOLOR = 25,
    FMT_EMR_OFFSETCLIPRGN = 26,
    FMT_EMR_MOVETOEX = 27,
    FMT_EMR_SETMETARGN = 28,
    FMT_EMR_EXCLUDECLIPRECT = 29,
    FMT_EMR_INTERSECTCLIPRECT = 30,
    FMT_EMR_SCALEVIEWPORTEXTEX = 31,
    FMT_EMR_SCALEWINDOWEXTEX = 32,
    FMT_EMR_SAVEDC = 33,
    FMT_EMR_RESTOREDC = 34,
    FMT_EMR_SETWORLDTRANSFORM = 35,
    FMT_EMR_MODIFYWORLDTRANSFORM = 36,
    FMT_EMR_SELECTOBJECT = 37,
    FMT_EMR_CREATEPEN = 38,
    FMT_EMR_CREATEBRUSHINDIRECT = 39,
    FMT_EMR_DELETEOBJECT = 40,
    FMT_EMR_ANGLEARC = 41,
    FMT_EMR_ELLIPSE = 42,
    FMT_EMR_RECTANGLE = 43,
    FMT_EMR_ROUNDRECT = 44,
    FMT_EMR_ARC = 45,
    FMT_EMR_CHORD = 46,
    FMT_EMR_PIE = 47,
    FMT_EMR_SELECTPALETTE = 48,
    FMT_EMR_CREATEPALETTE = 49,
    FMT_EMR_SETPALETTEENTRIES = 50,
    FMT_EMR_RESIZEPALETTE = 51,
    FMT_EMR_REALIZEPALETTE = 52,
    FMT_EMR_EXTFLOODFILL = 53,
    FMT_EMR_LINETO = 54,
    FMT_EMR_ARCTO = 55,
    FMT_EMR_POLYDRAW = 56,
    FMT_EMR_SETARCDIRECTION = 57,
    FMT_EMR_SETMITERLIMIT = 58,
    FMT_EMR_BEGINPATH = 59,
    FMT_EMR_ENDPATH = 60,
    FMT_EMR_CLOSEFIGURE = 61,
    FMT_EMR_FILLPATH = 62,
    FMT_EMR_STROKEANDFILLPATH = 63,
    FMT_EMR_STROKEPATH = 64,
    FMT_EMR_FLATTENPATH = 65,
    FMT_EMR_WIDENPATH = 66,
    FMT_EMR_SELECTCLIPPATH = 67,
    FMT_EMR_ABORTPATH = 68,
    FMT_EMR_GDICOMMENT = 70,
    FMT_EMR_FILLRGN = 71,
    FMT_EMR_FRAMERGN = 72,
    FMT_EMR_INVERTRGN = 73,
    FMT_EMR_PAINTRGN = 74,
    FMT_EMR_EXTSELECTCLIPRGN = 75,
    FMT_EMR_BITBLT = 76,
    FMT_EMR_STRETCHBLT = 77,
    FMT_EMR_MASKBLT = 78,
    FMT_EMR_PLGBLT = 79,
    FMT_EMR_SETDIBITSTODEVICE = 80,
    FMT_EMR_STRETCHDIBITS = 81,
    FMT_EMR_EXTCREATEFONTINDIRECTW = 82,
    FMT_EMR_EXTTEXTOUTA = 83,
    FMT_EMR_EXTTEXTOUTW = 84,
    FMT_EMR_POLYBEZIER16 = 85,
    FMT_EMR_POLYGON16 = 86,
    FMT_EMR_POLYLINE16 = 87,
    FMT_EMR_POLYBEZIERTO16 = 88,
    FMT_EMR_POLYLINETO16 = 89,
    FMT_EMR_POLYPOLYLINE16 = 90,
    FMT_EMR_POLYPOLYGON16 = 91,
    FMT_EMR_POLYDRAW16 = 92,
    FMT_EMR_CREATEMONOBRUSH = 93,
    FMT_EMR_CREATEDIBPATTERNBRUSHPT = 94,
    FMT_EMR_EXTCREATEPEN = 95,
    FMT_EMR_POLYTEXTOUTA = 96,
    FMT_EMR_POLYTEXTOUTW = 97,
    FMT_EMR_SETICMMODE = 98,
    FMT_EMR_CREATECOLORSPACE = 99,
    FMT_EMR_SETCOLORSPACE = 100,
    FMT_EMR_DELETECOLORSPACE = 101,
    FMT_EMR_GLSRECORD = 102,
    FMT_EMR_GLSBOUNDEDRECORD = 103,
    FMT_EMR_PIXELFORMAT = 104,
    FMT_EMR_DRAWESCAPE = 105,
    FMT_EMR_EXTESCAPE = 106,
    FMT_EMR_SMALLTEXTOUT = 108,
    FMT_EMR_FORCEUFIMAPPING = 109,
    FMT_EMR_NAMEDESCAPE = 110,
    FMT_EMR_COLORCORRECTPALETTE = 111,
    FMT_EMR_SETICMPROFILEA = 112,
    FMT_EMR_SETICMPROFILEW = 113,
    FMT_EMR_ALPHABLEND = 114,
    FMT_EMR_SETLAYOUT = 115,
    FMT_EMR_TRANSPARENTBLT = 116,
    FMT_EMR_GRADIENTFILL = 118,
    FMT_EMR_SETLINKEDUFIS = 119,
    FMT_EMR_SETTEXTJUSTIFICATION = 120,
    FMT_EMR_COLORMATCHTOTARGETW = 121,
    FMT_EMR_CREATECOLORSPACEW = 122,
};

// Every record starts with iType and nSize.
constexpr uint32_t FMT_EMF_RECORD_HEAD_BYTES = 8;

// ENHMETAHEADER.  Readers need the fields through szlMillimeters; the header
// that writers put out runs through bOpenGL.
constexpr uint32_t FMT_EMF_HEADER_MIN_BYTES = 88;
constexpr uint32_t FMT_EMF_HEADER_BYTES = 100;
constexpr uint32_t FMT_EMF_SIGNATURE = 0x464D4520u;  // dSignature: " EMF"
constexpr uint32_t FMT_EMF_VERSION = 0x00010000u;
struct EmfHeaderAt {
    static constexpr uint32_t rclBounds = 8;
    static constexpr uint32_t rclFrame = 24;
    static constexpr uint32_t dSignature = 40;
    static constexpr uint32_t nVersion = 44;
    static constexpr uint32_t nBytes = 48;
    static constexpr uint32_t nRecords = 52;
    static constexpr uint32_t nHandles = 56;
    static constexpr uint32_t nDescription = 60;
    static constexpr uint32_t offDescription = 64;
    static constexpr uint32_t nPalEntries = 68;
    static constexpr uint32_t szlDevice = 72;
    static constexpr uint32_t szlMillimeters = 80;
    static constexpr uint32_t cbPixelFormat = 88;
    static constexpr uint32_t offPixelFormat = 92;
    static constexpr uint32_t bOpenGL = 96;
};

// Records of one or two 32-bit values: EMR_SETMAPMODE and the like, and the
// point and size records (EMR_SETWINDOWEXTEX, EMR_SETVIEWPORTORGEX, ...).
constexpr uint32_t FMT_EMR_ONE_VALUE_BYTES = 12;
constexpr uint32_t FMT_EMR_TWO_VALUES_BYTES = 16;

// EMR_STRETCHDIBITS: the fixed part; the bitmap's header and colours, then its
// bits, follow where offBmiSrc and offBitsSrc say.
constexpr uint32_t FMT_EMR_STRETCHDIBITS_FIXED_BYTES = 80;
struct EmrStretchDibitsAt {
    static constexpr uint32_t rclBounds = 8;
    static constexpr uint32_t xDest = 24;
    static constexpr uint32_t yDest = 28;
    static constexpr uint32_t xSrc = 32;
    static constexpr uint32_t ySrc = 36;
    static constexpr uint32_t cxSrc = 40;
    static constexpr uint32_t cySrc = 44;
    static constexpr uint32_t offBmiSrc = 48;
    static constexpr uint32_t cbBmiSrc = 52;
    static constexpr uint32_t offBitsSrc = 56;
    static constexpr uint32_t cbBitsSrc = 60;
    static constexpr uint32_t iUsageSrc = 64;
    static constexpr uint32_t dwRop = 68;
    static constexpr uint32_t cxDest = 72;
    static constexpr uint32_t cyDest = 76;
};

// EMR_EOF: nPalEntries, offPalEntries, the palette's 4-byte entries, then
// nSizeLast (the record's own size, so the file can be walked backwards).
constexpr uint32_t FMT_EMR_EOF_FIXED_BYTES = 16;
constexpr uint32_t FMT_EMR_EOF_PLAIN_BYTES = FMT_EMR_EOF_FIXED_BYTES + 4;
constexpr uint32_t EmfEofBytes(uint32_t palEntries) { return FMT_EMR_EOF_PLAIN_BYTES + 4 * palEntries; }

// Text records.  EMR_EXTTEXTOUTA and EMR_EXTTEXTOUTW carry one EMRTEXT after
// the graphics mode and scales; EMR_POLYTEXTOUTA and EMR_POLYTEXTOUTW carry
// cStrings of them.  An EMRTEXT's offString and offDx count from the start
// of the record, not of the EMRTEXT.
struct EmrExtTextOutAt {
    static constexpr uint32_t rclBounds = 8;
    static constexpr uint32_t iGraphicsMode = 24;
    static constexpr uint32_t exScale = 28;
    static constexpr uint32_t eyScale = 32;
    static constexpr uint32_t emrtext = 36;
};
struct EmrPolyTextOutAt {
    static constexpr uint32_t rclBounds = 8;
    static constexpr uint32_t iGraphicsMode = 24;
    static constexpr uint32_t exScale = 28;
    static constexpr uint32_t eyScale = 32;
    static constexpr uint32_t cStrings = 36;
    static constexpr uint32_t aemrtext = 40;
};
constexpr uint32_t FMT_EMRTEXT_BYTES = 40;
struct EmrTextAt {  // from the start of the EMRTEXT
    static constexpr uint32_t ptlReference = 0;
    static constexpr uint32_t nChars = 8;
    static constexpr uint32_t offString = 12;
    static constexpr uint32_t fOptions = 16;
    static constexpr uint32_t rcl = 20;
    static constexpr uint32_t offDx = 36;
};
// EMR_SMALLTEXTOUT: the clipping rectangle is there unless fuOptions has
// ETO_NO_RECT (0x100); the characters follow it, 8-bit with ETO_SMALL_CHARS
// (0x200), else 16-bit.
struct EmrSmallTextOutAt {
    static constexpr uint32_t x = 8;
    static constexpr uint32_t y = 12;
    static constexpr uint32_t cChars = 16;
    static constexpr uint32_t fuOptions = 20;
    static constexpr uint32_t iGraphicsMode = 24;
    static constexpr uint32_t exScale = 28;
    static constexpr uint32_t eyScale = 32;
    static constexpr uint32_t rclClip = 36;  // or the characters, without a rectangle
};
// EMR_EXTCREATEFONTINDIRECTW: the object index, then a LOGFONTW (whose
// extended forms may follow).
struct EmrExtCreateFontIndirectWAt {
    static constexpr uint32_t ihFont = 8;
    static constexpr uint32_t elfw = 12;
};
