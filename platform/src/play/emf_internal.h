// Internals of the EMF player shared by its record decoders.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "play/record_view.h"
#include "util/le_cursor.h"
#include "zephwin.h"

namespace zeph {
// A hook of the platform with no Windows counterpart, for the EMF player:
// while set, text drawn on `dc` picks its grey levels at its size on the
// device, as text of a compatible-mode record does; playback itself runs in
// advanced mode, where text picks them at its logical size.
void SetCompatibleText(HDC dc, bool on);
}  // namespace zeph

namespace zeph::emf {

enum : uint32_t {
    EMR_HEADER = 1,
    EMR_POLYBEZIER = 2,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_SETBRUSHORGEX = 13,
    EMR_EOF = 14,
    EMR_SETPIXELV = 15,
    EMR_SETMAPPERFLAGS = 16,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20,
    EMR_SETSTRETCHBLTMODE = 21,
    EMR_SETTEXTALIGN = 22,
    EMR_SETCOLORADJUSTMENT = 23,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_OFFSETCLIPRGN = 26,
    EMR_MOVETOEX = 27,
    EMR_SETMETARGN = 28,
    EMR_EXCLUDECLIPRECT = 29,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SCALEVIEWPORTEXTEX = 31,
    EMR_SCALEWINDOWEXTEX = 32,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SETWORLDTRANSFORM = 35,
    EMR_MODIFYWORLDTRANSFORM = 36,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ANGLEARC = 41,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_ARC = 45,
    EMR_CHORD = 46,
    EMR_PIE = 47,
    EMR_SELECTPALETTE = 48,
    EMR_CREATEPALETTE = 49,
    EMR_SETPALETTEENTRIES = 50,
    EMR_RESIZEPALETTE = 51,
    EMR_REALIZEPALETTE = 52,
    EMR_EXTFLOODFILL = 53,
    EMR_LINETO = 54,
    EMR_ARCTO = 55,
    EMR_POLYDRAW = 56,
    EMR_SETARCDIRECTION = 57,
    EMR_SETMITERLIMIT = 58,
    EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61,
    EMR_FILLPATH = 62,
    EMR_STROKEANDFILLPATH = 63,
    EMR_STROKEPATH = 64,
    EMR_FLATTENPATH = 65,
    EMR_WIDENPATH = 66,
    EMR_SELECTCLIPPATH = 67,
    EMR_ABORTPATH = 68,
    EMR_GDICOMMENT = 70,
    EMR_FILLRGN = 71,
    EMR_FRAMERGN = 72,
    EMR_INVERTRGN = 73,
    EMR_PAINTRGN = 74,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_BITBLT = 76,
    EMR_STRETCHBLT = 77,
    EMR_MASKBLT = 78,
    EMR_PLGBLT = 79,
    EMR_SETDIBITSTODEVICE = 80,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTA = 83,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90,
    EMR_POLYPOLYGON16 = 91,
    EMR_POLYDRAW16 = 92,
    EMR_CREATEMONOBRUSH = 93,
    EMR_CREATEDIBPATTERNBRUSHPT = 94,
    EMR_EXTCREATEPEN = 95,
    EMR_POLYTEXTOUTA = 96,
    EMR_POLYTEXTOUTW = 97,
    EMR_SETICMMODE = 98,
    EMR_CREATECOLORSPACE = 99,
    EMR_SETCOLORSPACE = 100,
    EMR_DELETECOLORSPACE = 101,
    EMR_GLSRECORD = 102,
    EMR_GLSBOUNDEDRECORD = 103,
    EMR_PIXELFORMAT = 104,
    EMR_DRAWESCAPE = 105,
    EMR_EXTESCAPE = 106,
    EMR_SMALLTEXTOUT = 108,
    EMR_FORCEUFIMAPPING = 109,
    EMR_NAMEDESCAPE = 110,
    EMR_COLORCORRECTPALETTE = 111,
    EMR_SETICMPROFILEA = 112,
    EMR_SETICMPROFILEW = 113,
    EMR_ALPHABLEND = 114,
    EMR_SETLAYOUT = 115,
    EMR_TRANSPARENTBLT = 116,
    EMR_GRADIENTFILL = 118,
    EMR_SETLINKEDUFIS = 119,
    EMR_SETTEXTJUSTIFICATION = 120,
    EMR_COLORMATCHTOTARGETW = 121,
    EMR_CREATECOLORSPACEW = 122,
};

// One record, bounded to its declared size (type and size included).
struct Record {
    uint32_t type = 0;
    RecordView view;
    ByteView bytes;
    // A cursor over the record from `offset` (8 = first parameter).
    LeCursor at(size_t offset) const { return view.cursor(offset); }
    // True when [offset, offset + length) lies inside the record.
    bool holds(uint64_t offset, uint64_t length) const { return view.has(offset, length); }
    size_t size() const { return view.size(); }
};

// The metafile's own mapping: mapping mode, window and viewport, world
// transform.  The player composes it with the frame transform and sets the
// result as the DC's world transform; the DC's own mapping stays the caller's.
struct MapState {
    int mode = MM_TEXT;
    POINT windowOrg{0, 0};
    SIZE windowExt{1, 1};
    POINT viewportOrg{0, 0};
    SIZE viewportExt{1, 1};
    XFORM world{1, 0, 0, 1, 0, 0};
};

struct Playback {
    HDC dc = nullptr;
    // Size of the device in pixels and millimetres that the fixed mapping
    // modes (MM_LOMETRIC ... MM_TWIPS) and MM_ISOTROPIC measure with.  The
    // platform takes them from the DC it plays on, not from the header.
    SIZE deviceSize{0, 0};
    SIZE millimeters{0, 0};
    // Reference-device pixels to the destination DC's logical units, then
    // the DC's world transform as the caller left it.
    XFORM frame{1, 0, 0, 1, 0, 0};
    // The above followed by the DC's own window-to-viewport mapping: device
    // units of the recording device to device units of the destination.
    XFORM frameToDevice{1, 0, 0, 1, 0, 0};
    MapState map;
    std::vector<MapState> saved;  // one per EMR_SAVEDC still open
    std::vector<HGDIOBJ> handles;  // the EMF's object table; slot 0 is the metafile itself
    std::vector<HGDIOBJ> orphans;  // objects whose slot was reused while selected
    HPALETTE palette = nullptr;    // palette selected by the metafile, if any
};

// Composition of transforms: first a, then b.
XFORM Combine(const XFORM &a, const XFORM &b);
// Sets the DC's world transform from the metafile's mapping and the frame.
void UpdateTransform(Playback &pb);

// Stores a new object into a slot of the handle table (deleting what the
// slot held); false (and the object deleted) when the slot is not valid.
bool StoreObject(Playback &pb, uint32_t index, HGDIOBJ object);
// The object of a slot or a stock object (high bit set), null when none.
HGDIOBJ LookupObject(const Playback &pb, uint32_t index);

// Point arrays as the records carry them: 32-bit POINTL or 16-bit POINTS.
bool ReadPoints(const Record &r, size_t offset, uint64_t count, bool small,
                std::vector<POINT> *out);
RECT ReadRect(LeCursor &c);
XFORM ReadXform(LeCursor &c);
float ReadFloat(LeCursor &c);

// A DIB carried in a record, decoded into aligned memory: `info` holds a
// BITMAPINFOHEADER and its colour table (or masks), `bits` the pixel data,
// padded with zeros to what the header describes.
struct Dib {
    std::vector<uint64_t> infoStore;  // 8-byte aligned storage for BITMAPINFO
    size_t infoSize = 0;
    std::vector<uint8_t> bits;
    int32_t width = 0;
    int32_t height = 0;  // as in the header: negative for top-down
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    const BITMAPINFO *info() const { return reinterpret_cast<const BITMAPINFO *>(infoStore.data()); }
    BITMAPINFO *info() { return reinterpret_cast<BITMAPINFO *>(infoStore.data()); }
};
// Decodes the bitmap at [offBmi, offBmi + cbBmi) and [offBits, offBits + cbBits)
// of the record; false when it is absent, out of the record or over budget.
bool ReadDib(const Record &r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
             uint32_t usage, Dib *out);
// The DIB as one packed block (header, colours, bits) as pattern brushes take it.
std::vector<uint64_t> PackDib(const Dib &dib);

// Record decoders, one family per file.
using Handler = bool (*)(Playback &, const Record &);
bool PlayStateRecord(Playback &pb, const Record &r);    // emf_state.cpp
bool PlayDrawRecord(Playback &pb, const Record &r);     // emf_draw.cpp
bool PlayObjectRecord(Playback &pb, const Record &r);   // emf_objects.cpp
bool PlayBitmapRecord(Playback &pb, const Record &r);   // emf_bitmap.cpp
bool PlayTextRecord(Playback &pb, const Record &r);     // emf_text.cpp
bool PlayRegionRecord(Playback &pb, const Record &r);   // emf_region.cpp

}  // namespace zeph::emf
