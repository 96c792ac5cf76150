// Internals of the EMF player shared by its record decoders.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "play/dib_view.h"
#include "play/record_view.h"
#include "emf_format.h"
#include "le_cursor.h"
#include "zephwin.h"
#include "util/memory_budget.h"

namespace zeph::emf {

// Offsets of a record's fields count from the start of the record (type and
// size included).  Most records start their fields right after the type and
// size, the drawing records after their rclBounds.
constexpr size_t kRecordParams = FMT_EMF_RECORD_HEAD_BYTES;
constexpr size_t kAfterBounds = kRecordParams + 16;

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
    // The transform last set on the DC (world, mapping and frame), in floats.
    XFORM placed{1, 0, 0, 1, 0, 0};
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
                BudgetVector<POINT> *out);
RECT ReadRect(LeCursor &c);
XFORM ReadXform(LeCursor &c);
float ReadFloat(LeCursor &c);

// The DIB at [offBmi, offBmi + cbBmi) and [offBits, offBits + cbBits) of the
// record, normalised as both players pass DIBs on (`rows` and `mode` as
// PrepareDib takes them); false when it is absent, out of the record or not
// a bitmap the platform draws.
bool ReadDib(const Record &r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
             uint32_t usage, uint32_t rows, DibRows mode, PreparedDib *out);

// One handler per record the player draws from, as the record table
// (emf_player.cpp) names them; a record reaches its handler only when it is
// at least the table's minimum size.  What the drawing call returns is not
// looked at: a record that cannot be played is skipped and the picture goes
// on (emf_state.cpp, emf_draw.cpp, emf_objects.cpp, emf_region.cpp,
// emf_text.cpp, emf_bitmap.cpp).
using Handler = void (*)(Playback &, const Record &);
void Play_POLYBEZIER(Playback &pb, const Record &r);
void Play_POLYGON(Playback &pb, const Record &r);
void Play_POLYLINE(Playback &pb, const Record &r);
void Play_POLYBEZIERTO(Playback &pb, const Record &r);
void Play_POLYLINETO(Playback &pb, const Record &r);
void Play_POLYPOLYLINE(Playback &pb, const Record &r);
void Play_POLYPOLYGON(Playback &pb, const Record &r);
void Play_SETWINDOWEXTEX(Playback &pb, const Record &r);
void Play_SETWINDOWORGEX(Playback &pb, const Record &r);
void Play_SETVIEWPORTEXTEX(Playback &pb, const Record &r);
void Play_SETVIEWPORTORGEX(Playback &pb, const Record &r);
void Play_SETBRUSHORGEX(Playback &pb, const Record &r);
void Play_SETPIXELV(Playback &pb, const Record &r);
void Play_SETMAPPERFLAGS(Playback &pb, const Record &r);
void Play_SETMAPMODE(Playback &pb, const Record &r);
void Play_SETBKMODE(Playback &pb, const Record &r);
void Play_SETPOLYFILLMODE(Playback &pb, const Record &r);
void Play_SETROP2(Playback &pb, const Record &r);
void Play_SETSTRETCHBLTMODE(Playback &pb, const Record &r);
void Play_SETTEXTALIGN(Playback &pb, const Record &r);
void Play_SETTEXTCOLOR(Playback &pb, const Record &r);
void Play_SETBKCOLOR(Playback &pb, const Record &r);
void Play_OFFSETCLIPRGN(Playback &pb, const Record &r);
void Play_MOVETOEX(Playback &pb, const Record &r);
void Play_SETMETARGN(Playback &pb, const Record &r);
void Play_EXCLUDECLIPRECT(Playback &pb, const Record &r);
void Play_INTERSECTCLIPRECT(Playback &pb, const Record &r);
void Play_SCALEVIEWPORTEXTEX(Playback &pb, const Record &r);
void Play_SCALEWINDOWEXTEX(Playback &pb, const Record &r);
void Play_SAVEDC(Playback &pb, const Record &r);
void Play_RESTOREDC(Playback &pb, const Record &r);
void Play_SETWORLDTRANSFORM(Playback &pb, const Record &r);
void Play_MODIFYWORLDTRANSFORM(Playback &pb, const Record &r);
void Play_SELECTOBJECT(Playback &pb, const Record &r);
void Play_CREATEPEN(Playback &pb, const Record &r);
void Play_CREATEBRUSHINDIRECT(Playback &pb, const Record &r);
void Play_DELETEOBJECT(Playback &pb, const Record &r);
void Play_ANGLEARC(Playback &pb, const Record &r);
void Play_ELLIPSE(Playback &pb, const Record &r);
void Play_RECTANGLE(Playback &pb, const Record &r);
void Play_ROUNDRECT(Playback &pb, const Record &r);
void Play_ARC(Playback &pb, const Record &r);
void Play_CHORD(Playback &pb, const Record &r);
void Play_PIE(Playback &pb, const Record &r);
void Play_SELECTPALETTE(Playback &pb, const Record &r);
void Play_CREATEPALETTE(Playback &pb, const Record &r);
void Play_SETPALETTEENTRIES(Playback &pb, const Record &r);
void Play_RESIZEPALETTE(Playback &pb, const Record &r);
void Play_REALIZEPALETTE(Playback &pb, const Record &r);
void Play_EXTFLOODFILL(Playback &pb, const Record &r);
void Play_LINETO(Playback &pb, const Record &r);
void Play_ARCTO(Playback &pb, const Record &r);
void Play_POLYDRAW(Playback &pb, const Record &r);
void Play_SETARCDIRECTION(Playback &pb, const Record &r);
void Play_SETMITERLIMIT(Playback &pb, const Record &r);
void Play_BEGINPATH(Playback &pb, const Record &r);
void Play_ENDPATH(Playback &pb, const Record &r);
void Play_CLOSEFIGURE(Playback &pb, const Record &r);
void Play_FILLPATH(Playback &pb, const Record &r);
void Play_STROKEANDFILLPATH(Playback &pb, const Record &r);
void Play_STROKEPATH(Playback &pb, const Record &r);
void Play_FLATTENPATH(Playback &pb, const Record &r);
void Play_WIDENPATH(Playback &pb, const Record &r);
void Play_SELECTCLIPPATH(Playback &pb, const Record &r);
void Play_ABORTPATH(Playback &pb, const Record &r);
void Play_FILLRGN(Playback &pb, const Record &r);
void Play_FRAMERGN(Playback &pb, const Record &r);
void Play_INVERTRGN(Playback &pb, const Record &r);
void Play_PAINTRGN(Playback &pb, const Record &r);
void Play_EXTSELECTCLIPRGN(Playback &pb, const Record &r);
void Play_BITBLT(Playback &pb, const Record &r);
void Play_STRETCHBLT(Playback &pb, const Record &r);
void Play_MASKBLT(Playback &pb, const Record &r);
void Play_PLGBLT(Playback &pb, const Record &r);
void Play_SETDIBITSTODEVICE(Playback &pb, const Record &r);
void Play_STRETCHDIBITS(Playback &pb, const Record &r);
void Play_EXTCREATEFONTINDIRECTW(Playback &pb, const Record &r);
void Play_EXTTEXTOUTA(Playback &pb, const Record &r);
void Play_EXTTEXTOUTW(Playback &pb, const Record &r);
void Play_POLYBEZIER16(Playback &pb, const Record &r);
void Play_POLYGON16(Playback &pb, const Record &r);
void Play_POLYLINE16(Playback &pb, const Record &r);
void Play_POLYBEZIERTO16(Playback &pb, const Record &r);
void Play_POLYLINETO16(Playback &pb, const Record &r);
void Play_POLYPOLYLINE16(Playback &pb, const Record &r);
void Play_POLYPOLYGON16(Playback &pb, const Record &r);
void Play_POLYDRAW16(Playback &pb, const Record &r);
void Play_CREATEMONOBRUSH(Playback &pb, const Record &r);
void Play_CREATEDIBPATTERNBRUSHPT(Playback &pb, const Record &r);
void Play_EXTCREATEPEN(Playback &pb, const Record &r);
void Play_POLYTEXTOUTA(Playback &pb, const Record &r);
void Play_POLYTEXTOUTW(Playback &pb, const Record &r);
void Play_SMALLTEXTOUT(Playback &pb, const Record &r);
void Play_ALPHABLEND(Playback &pb, const Record &r);
void Play_SETLAYOUT(Playback &pb, const Record &r);
void Play_TRANSPARENTBLT(Playback &pb, const Record &r);
void Play_GRADIENTFILL(Playback &pb, const Record &r);
void Play_SETTEXTJUSTIFICATION(Playback &pb, const Record &r);

}  // namespace zeph::emf
