// The WMF record walk and its dispatch table.
//
// Walk rules, as the platform plays a metafile handle:
// - records start after the 18-byte METAHEADER; mtSize is not consulted,
//   the walk runs over the bytes the handle holds;
// - META_EOF (function 0) or an rdSize of 0 ends the walk;
// - a record whose rdSize runs past the end is played with the bytes that
//   are there, and the walk ends after it;
// - a record shorter than its function needs is skipped and drawing goes on;
//   an rdSize of 1 or 2 words still moves the walk on by that much;
// - unknown functions and escapes are skipped by their size.
// At the end the pen, brush, font and palette that were selected and the clip
// region are put back, and every object the metafile created is deleted.
// Other DC state (mapping, colours, modes, position, unbalanced SaveDC
// levels) is left as the records set it.
#include "play/wmf_player.h"

#include <array>
#include <new>
#include "play/wmf_internal.h"
#include "util/memory_budget.h"
#include "util/work_budget.h"

namespace zeph {
namespace wmf {

void AddObject(Player &p, HGDIOBJ object) {
    if (!object) return;
    for (size_t i = p.firstFree; i < p.objects.size(); ++i) {
        if (!p.objects[i]) {
            p.objects[i] = object;
            p.firstFree = i + 1;
            return;
        }
    }
    p.firstFree = p.objects.size();
    // A full table drops the object, as the platform does.
    DeleteObject(object);
}

void ClearSlot(Player &p, uint32_t index) {
    if (index >= p.objects.size()) return;
    p.objects[index] = nullptr;
    if (index < p.firstFree) p.firstFree = index;
}

HGDIOBJ ObjectAt(const Player &p, uint32_t index) {
    return index < p.objects.size() ? p.objects[index] : nullptr;
}

namespace {

struct RecordType {
    uint16_t function;
    const char *name;
    uint16_t minParams;  // parameter words the handler needs at least
    Handler handler;
};

#define ROW(fn, params) {FMT_META_##fn, "META_" #fn, params, Play_##fn}
#define SKIP(fn) {FMT_META_##fn, "META_" #fn, 0, nullptr}
constexpr RecordType kRecordTypes[] = {
    SKIP(EOF),
    ROW(SAVEDC, 0),
    ROW(REALIZEPALETTE, 0),
    ROW(SETPALENTRIES, 2),
    ROW(CREATEPALETTE, 2),
    ROW(SETBKMODE, 1),
    ROW(SETMAPMODE, 1),
    ROW(SETROP2, 1),
    ROW(SETRELABS, 1),
    ROW(SETPOLYFILLMODE, 1),
    ROW(SETSTRETCHBLTMODE, 1),
    ROW(SETTEXTCHAREXTRA, 1),
    ROW(RESTOREDC, 1),
    ROW(INVERTREGION, 1),
    ROW(PAINTREGION, 1),
    ROW(SELECTCLIPREGION, 1),
    ROW(SELECTOBJECT, 1),
    ROW(SETTEXTALIGN, 1),
    ROW(RESIZEPALETTE, 1),
    ROW(DIBCREATEPATTERNBRUSH, 2),
    ROW(SETLAYOUT, 1),
    ROW(DELETEOBJECT, 1),
    ROW(CREATEPATTERNBRUSH, 16),
    ROW(SETBKCOLOR, 2),
    ROW(SETTEXTCOLOR, 2),
    ROW(SETTEXTJUSTIFICATION, 2),
    ROW(SETWINDOWORG, 2),
    ROW(SETWINDOWEXT, 2),
    ROW(SETVIEWPORTORG, 2),
    ROW(SETVIEWPORTEXT, 2),
    ROW(OFFSETWINDOWORG, 2),
    ROW(OFFSETVIEWPORTORG, 2),
    ROW(LINETO, 2),
    ROW(MOVETO, 2),
    ROW(OFFSETCLIPRGN, 2),
    ROW(FILLREGION, 2),
    ROW(SETMAPPERFLAGS, 2),
    ROW(SELECTPALETTE, 1),
    ROW(CREATEPENINDIRECT, 5),
    ROW(CREATEFONTINDIRECT, 9),
    ROW(CREATEBRUSHINDIRECT, 4),
    SKIP(CREATEBITMAPINDIRECT),
    ROW(POLYGON, 1),
    ROW(POLYLINE, 1),
    ROW(SCALEWINDOWEXT, 4),
    ROW(SCALEVIEWPORTEXT, 4),
    ROW(EXCLUDECLIPRECT, 4),
    ROW(INTERSECTCLIPRECT, 4),
    ROW(ELLIPSE, 4),
    ROW(FLOODFILL, 4),
    ROW(RECTANGLE, 4),
    ROW(SETPIXEL, 4),
    ROW(FRAMEREGION, 4),
    ROW(ANIMATEPALETTE, 2),
    ROW(TEXTOUT, 1),
    ROW(POLYPOLYGON, 1),
    ROW(EXTFLOODFILL, 5),
    ROW(ROUNDRECT, 6),
    ROW(PATBLT, 6),
    SKIP(ESCAPE),
    // Drawn by the 16-bit system only; the 32-bit player skips it.
    SKIP(DRAWTEXT),
    SKIP(CREATEBITMAP),
    ROW(CREATEREGION, 11),
    ROW(ARC, 8),
    ROW(PIE, 8),
    ROW(CHORD, 8),
    ROW(BITBLT, 8),
    ROW(DIBBITBLT, 8),
    ROW(EXTTEXTOUT, 4),
    ROW(STRETCHBLT, 10),
    ROW(DIBSTRETCHBLT, 10),
    ROW(SETDIBTODEV, 9),
    ROW(STRETCHDIB, 11),
};
#undef ROW
#undef SKIP
constexpr size_t kRecordTypeCount = sizeof kRecordTypes / sizeof kRecordTypes[0];

// The low byte of a function number is unique among the known functions, so
// one 256-entry index finds a row; the full number is then compared.
struct Index {
    std::array<uint8_t, 256> row{};
    constexpr Index() {
        for (auto &r : row) r = 0xFF;
        for (size_t i = 0; i < kRecordTypeCount; ++i) row[kRecordTypes[i].function & 0xFF] = uint8_t(i);
    }
};
constexpr Index kIndex;
static_assert(kRecordTypeCount < 0xFF);

constexpr bool LowBytesUnique() {
    for (size_t i = 0; i < kRecordTypeCount; ++i)
        for (size_t j = i + 1; j < kRecordTypeCount; ++j)
            if ((kRecordTypes[i].function & 0xFF) == (kRecordTypes[j].function & 0xFF)) return false;
    return true;
}
static_assert(LowBytesUnique(), "two functions share a low byte");

const RecordType *FindRecordType(uint16_t function) {
    uint8_t i = kIndex.row[function & 0xFF];
    if (i == 0xFF || kRecordTypes[i].function != function) return nullptr;
    return &kRecordTypes[i];
}

void PlayRecord(Player &p, const RecordView &r, uint16_t function) {
    const RecordType *type = FindRecordType(function);
    if (!type || !type->handler) return;
    if (!r.has(kRecordHeaderBytes, uint64_t{type->minParams} * 2)) return;
    type->handler(p, r);
}

// What the DC had selected before playback, put back at the end.
struct Selection {
    HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr;
    HPALETTE palette = nullptr;
    HRGN clip = nullptr;
    bool hadClip = false;
};

// False when the clip cannot be copied (out of memory): `s` then holds no region.
bool SaveSelection(HDC dc, Selection *s) {
    s->pen = GetCurrentObject(dc, OBJ_PEN);
    s->brush = GetCurrentObject(dc, OBJ_BRUSH);
    s->font = GetCurrentObject(dc, OBJ_FONT);
    s->palette = static_cast<HPALETTE>(GetCurrentObject(dc, OBJ_PAL));
    s->clip = CreateRectRgn(0, 0, 0, 0);
    if (!s->clip) return true;
    try {
        s->hadClip = GetClipRgn(dc, s->clip) == 1;
    } catch (const std::bad_alloc &) {
        DeleteObject(s->clip);
        s->clip = nullptr;
        return false;
    }
    return true;
}

void RestoreSelection(HDC dc, Selection &s) {
    if (s.pen) SelectObject(dc, s.pen);
    if (s.brush) SelectObject(dc, s.brush);
    if (s.font) SelectObject(dc, s.font);
    if (s.palette) SelectPalette(dc, s.palette, FALSE);
    SelectClipRgn(dc, s.hadClip ? s.clip : nullptr);
}

}  // namespace
}  // namespace wmf

bool PlayWmfBytes(HDC dc, const uint8_t *data, size_t size) {
    using namespace wmf;
    if (!data || size < FMT_WMF_HEADER_BYTES) return false;
    RecordView header(MakeByteView(data, size));
    Player p;
    p.dc = dc;
    p.objects.assign(header.u16(WmfHeaderAt::mtNoObjects), nullptr);

    Selection selection;
    // Without a copy of the clip to put back the picture is not drawn.
    {
        MemoryBudgetLifted lifted;
        if (!SaveSelection(dc, &selection)) return true;
    }
    ByteView file = MakeByteView(data, size);
    // The walk also ends once the playback's work budget is spent.  A record
    // whose allocation fails (memory or the playback's memory budget) is
    // skipped, as the call it makes fails; the walk goes on.
    uint64_t pos = FMT_WMF_HEADER_BYTES;
    while (pos + kRecordHeaderBytes <= file.size && ChargeWork(1)) {
        RecordView head(SubView(file, pos, kRecordHeaderBytes));
        uint64_t words = head.u32(0);
        uint16_t function = head.u16(4);
        if (function == FMT_META_EOF || words == 0) break;
        uint64_t bytes = words * 2;
        RecordView record(SubView(file, pos, bytes));
        if (words >= FMT_WMF_RECORD_HEAD_WORDS) {
            try {
                PlayRecord(p, record, function);
            } catch (const std::bad_alloc &) {
            }
        }
        if (bytes > file.size - pos) break;
        pos += bytes;
    }

    // The objects are deleted whatever putting the selection back meets.
    MemoryBudgetLifted lifted;
    try {
        RestoreSelection(dc, selection);
    } catch (const std::bad_alloc &) {
    }
    if (selection.clip) DeleteObject(selection.clip);
    for (HGDIOBJ object : p.objects)
        if (object) DeleteObject(object);
    for (HGDIOBJ object : p.lateDeletes) DeleteObject(object);
    return true;
}

const char *WmfRecordName(uint16_t function) {
    const wmf::RecordType *type = wmf::FindRecordType(function);
    return type ? type->name : nullptr;
}

const WmfRecordInfo *WmfRecordTable(size_t *count) {
    static const auto table = [] {
        std::array<WmfRecordInfo, wmf::kRecordTypeCount> t{};
        for (size_t i = 0; i < wmf::kRecordTypeCount; ++i) {
            const wmf::RecordType &r = wmf::kRecordTypes[i];
            t[i] = WmfRecordInfo{r.function, r.name,
                                 uint16_t(wmf::kRecordHeaderBytes + 2 * r.minParams)};
        }
        return t;
    }();
    if (count) *count = table.size();
    return table.data();
}

}  // namespace zeph
