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

namespace zeph {
// A hook of the platform with no Windows counterpart, for the EMF player:
// while set, text drawn on `dc` picks its grey levels at its size on the
// device, as text of a compatible-mode record does; playback itself runs in
// advanced mode, where text picks them at its logical size.
void SetCompatibleText(HDC dc, bool on);
}  // namespace zeph

namespace zeph::emf {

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

// The DIB at [offBmi, offBmi + cbBmi) and [offBits, offBits + cbBits) of the
// record, normalised as both players pass DIBs on (`rows` and `mode` as
// PrepareDib takes them); false when it is absent, out of the record or not
// a bitmap the platform draws.
bool ReadDib(const Record &r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
             uint32_t usage, uint32_t rows, DibRows mode, PreparedDib *out);

// Record decoders, one family per file.
using Handler = bool (*)(Playback &, const Record &);
bool PlayStateRecord(Playback &pb, const Record &r);    // emf_state.cpp
bool PlayDrawRecord(Playback &pb, const Record &r);     // emf_draw.cpp
bool PlayObjectRecord(Playback &pb, const Record &r);   // emf_objects.cpp
bool PlayBitmapRecord(Playback &pb, const Record &r);   // emf_bitmap.cpp
bool PlayTextRecord(Playback &pb, const Record &r);     // emf_text.cpp
bool PlayRegionRecord(Playback &pb, const Record &r);   // emf_region.cpp

}  // namespace zeph::emf
