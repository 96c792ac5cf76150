// Internals of the WMF player shared by its record decoders.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "play/record_view.h"
#include "wmf_format.h"
#include "zephwin.h"
#include "util/memory_budget.h"

namespace zeph::wmf {

constexpr uint64_t kRecordHeaderBytes = FMT_WMF_RECORD_HEAD_BYTES;

// State of one playback.
struct Player {
    HDC dc = nullptr;
    // The metafile's object table: mtNoObjects slots, filled lowest free first.
    std::vector<HGDIOBJ> objects;
    // No free slot lies below this one (keeps a long run of creations linear).
    size_t firstFree = 0;
    // Objects a META_DELETEOBJECT named while they were selected into the DC;
    // the platform leaves those alive (its deletion of a selected object
    // fails), so they are deleted once the player has put the original
    // objects back.
    std::vector<HGDIOBJ> lateDeletes;
};

// Parameter word `i` of a record (byte 6 + 2i), as unsigned or as a
// sign-extended 16-bit coordinate.
inline uint16_t ParamU(const RecordView &r, uint64_t i) { return r.u16(kRecordHeaderBytes + 2 * i); }
inline int ParamI(const RecordView &r, uint64_t i) { return r.i16(kRecordHeaderBytes + 2 * i); }
// Two parameter words from `i` as one 32-bit value, low word first.
inline uint32_t ParamU32(const RecordView &r, uint64_t i) { return r.u32(kRecordHeaderBytes + 2 * i); }

// Object table.
void AddObject(Player &p, HGDIOBJ object);
// Empties a slot (the caller deletes or keeps the object).
void ClearSlot(Player &p, uint32_t index);
HGDIOBJ ObjectAt(const Player &p, uint32_t index);

// The rows of a Bitmap16's bits (`widthBytes` apart in the record) as
// CreateBitmap takes them, `rowBytes` each; rows the record lacks are zeros
// and cost the playback's work budget.  False when that is spent.
bool Bitmap16Rows(ByteView bits, uint64_t widthBytes, uint64_t rowBytes, int width, int height,
                  BudgetVector<uint8_t> *rows);

using Handler = void (*)(Player &p, const RecordView &r);

// Handlers, one per record (wmf_state.cpp, wmf_objects.cpp, wmf_draw.cpp,
// wmf_bitmaps.cpp).
#define ZEPH_WMF_HANDLER(name) void Play_##name(Player &p, const RecordView &r)
ZEPH_WMF_HANDLER(SAVEDC);
ZEPH_WMF_HANDLER(RESTOREDC);
ZEPH_WMF_HANDLER(SETBKCOLOR);
ZEPH_WMF_HANDLER(SETBKMODE);
ZEPH_WMF_HANDLER(SETTEXTCOLOR);
ZEPH_WMF_HANDLER(SETROP2);
ZEPH_WMF_HANDLER(SETRELABS);
ZEPH_WMF_HANDLER(SETPOLYFILLMODE);
ZEPH_WMF_HANDLER(SETSTRETCHBLTMODE);
ZEPH_WMF_HANDLER(SETTEXTALIGN);
ZEPH_WMF_HANDLER(SETTEXTCHAREXTRA);
ZEPH_WMF_HANDLER(SETTEXTJUSTIFICATION);
ZEPH_WMF_HANDLER(SETMAPPERFLAGS);
ZEPH_WMF_HANDLER(SETLAYOUT);
ZEPH_WMF_HANDLER(SETMAPMODE);
ZEPH_WMF_HANDLER(SETWINDOWORG);
ZEPH_WMF_HANDLER(SETWINDOWEXT);
ZEPH_WMF_HANDLER(SETVIEWPORTORG);
ZEPH_WMF_HANDLER(SETVIEWPORTEXT);
ZEPH_WMF_HANDLER(OFFSETWINDOWORG);
ZEPH_WMF_HANDLER(OFFSETVIEWPORTORG);
ZEPH_WMF_HANDLER(SCALEWINDOWEXT);
ZEPH_WMF_HANDLER(SCALEVIEWPORTEXT);
ZEPH_WMF_HANDLER(INTERSECTCLIPRECT);
ZEPH_WMF_HANDLER(EXCLUDECLIPRECT);
ZEPH_WMF_HANDLER(OFFSETCLIPRGN);
ZEPH_WMF_HANDLER(SELECTCLIPREGION);

ZEPH_WMF_HANDLER(CREATEPENINDIRECT);
ZEPH_WMF_HANDLER(CREATEBRUSHINDIRECT);
ZEPH_WMF_HANDLER(CREATEFONTINDIRECT);
ZEPH_WMF_HANDLER(CREATEPALETTE);
ZEPH_WMF_HANDLER(CREATEREGION);
ZEPH_WMF_HANDLER(DIBCREATEPATTERNBRUSH);
ZEPH_WMF_HANDLER(CREATEPATTERNBRUSH);
ZEPH_WMF_HANDLER(SELECTOBJECT);
ZEPH_WMF_HANDLER(DELETEOBJECT);
ZEPH_WMF_HANDLER(SELECTPALETTE);
ZEPH_WMF_HANDLER(REALIZEPALETTE);
ZEPH_WMF_HANDLER(SETPALENTRIES);
ZEPH_WMF_HANDLER(ANIMATEPALETTE);
ZEPH_WMF_HANDLER(RESIZEPALETTE);

ZEPH_WMF_HANDLER(MOVETO);
ZEPH_WMF_HANDLER(LINETO);
ZEPH_WMF_HANDLER(POLYLINE);
ZEPH_WMF_HANDLER(POLYGON);
ZEPH_WMF_HANDLER(POLYPOLYGON);
ZEPH_WMF_HANDLER(RECTANGLE);
ZEPH_WMF_HANDLER(ROUNDRECT);
ZEPH_WMF_HANDLER(ELLIPSE);
ZEPH_WMF_HANDLER(ARC);
ZEPH_WMF_HANDLER(CHORD);
ZEPH_WMF_HANDLER(PIE);
ZEPH_WMF_HANDLER(SETPIXEL);
ZEPH_WMF_HANDLER(FLOODFILL);
ZEPH_WMF_HANDLER(EXTFLOODFILL);
ZEPH_WMF_HANDLER(FILLREGION);
ZEPH_WMF_HANDLER(FRAMEREGION);
ZEPH_WMF_HANDLER(INVERTREGION);
ZEPH_WMF_HANDLER(PAINTREGION);
ZEPH_WMF_HANDLER(TEXTOUT);
ZEPH_WMF_HANDLER(EXTTEXTOUT);

ZEPH_WMF_HANDLER(PATBLT);
ZEPH_WMF_HANDLER(BITBLT);
ZEPH_WMF_HANDLER(STRETCHBLT);
ZEPH_WMF_HANDLER(DIBBITBLT);
ZEPH_WMF_HANDLER(DIBSTRETCHBLT);
ZEPH_WMF_HANDLER(STRETCHDIB);
ZEPH_WMF_HANDLER(SETDIBTODEV);
#undef ZEPH_WMF_HANDLER

}  // namespace zeph::wmf
