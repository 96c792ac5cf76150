// EMF records of regions and clipping.
#include <algorithm>
#include <cmath>

#include "play/emf_internal.h"
#include "util/memory_budget.h"

namespace zeph::emf {

namespace {

constexpr int32_t kMaxCoordinate = (1 << 27) - 1;

// A region from the RGNDATA at `at` of `size` bytes; null when it does not fit.
HRGN ReadRegion(const Record &r, size_t at, uint32_t size, const XFORM *xform) {
    if (size < 32 || !r.holds(at, size)) return nullptr;
    LeCursor c = r.at(at);
    uint32_t headerSize = c.u32le();
    c.u32le();  // iType: only rectangles exist
    uint32_t count = c.u32le();
    c.u32le();  // nRgnSize
    RECT bound = ReadRect(c);
    if (headerSize < 32 || headerSize > size) return nullptr;
    uint64_t fit = (size - headerSize) / 16;
    if (count > fit) return nullptr;
    c = r.at(at + headerSize);
    // Under a transform that only scales and moves, the rectangles are
    // mapped here, each corner rounded, and clamped to the coordinate space,
    // so that a damaged rectangle of enormous size stays a rectangle instead
    // of a polygon scanned row by row.
    bool mapHere = xform && xform->eM12 == 0 && xform->eM21 == 0;
    auto map = [](double v) {
        v = std::floor(v + 0.5);
        return LONG(std::clamp(v, -double(kMaxCoordinate), double(kMaxCoordinate)));
    };
    size_t bytes = 32 + size_t(count) * 16;
    BudgetVector<uint64_t> store((bytes + 7) / 8);
    auto *data = reinterpret_cast<RGNDATA *>(store.data());
    data->rdh.dwSize = 32;
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = count;
    data->rdh.nRgnSize = count * 16;
    data->rdh.rcBound = bound;
    RECT *rects = reinterpret_cast<RECT *>(data->Buffer);
    for (uint32_t i = 0; i < count; i++) {
        RECT q = ReadRect(c);
        if (mapHere) {
            q = RECT{map(q.left * double(xform->eM11) + xform->eDx), map(q.top * double(xform->eM22) + xform->eDy),
                     map(q.right * double(xform->eM11) + xform->eDx),
                     map(q.bottom * double(xform->eM22) + xform->eDy)};
            if (q.left > q.right) std::swap(q.left, q.right);
            if (q.top > q.bottom) std::swap(q.top, q.bottom);
        }
        rects[i] = q;
    }
    if (mapHere) {
        data->rdh.rcBound = count ? rects[0] : RECT{0, 0, 0, 0};
        return ExtCreateRegion(nullptr, DWORD(bytes), data);
    }
    return ExtCreateRegion(xform, DWORD(bytes), data);
}

// The brush of FILLRGN and FRAMERGN is an entry of the handle table.  A
// stock object's index (high bit set) names no entry there: such a record
// draws nothing, as the reference plays it.
HGDIOBJ TableBrush(const Playback &pb, uint32_t index) {
    return index & 0x80000000u ? nullptr : LookupObject(pb, index);
}

struct RegionHolder {
    HRGN region;
    ~RegionHolder() {
        if (region) DeleteObject(region);
    }
};

}  // namespace

// cbRgnData, iMode, RgnData.
void Play_EXTSELECTCLIPRGN(Playback &pb, const Record &r) {
    constexpr size_t kRgnData = kRecordParams + 8;
    LeCursor c = r.at(kRecordParams);
    uint32_t size = c.u32le();
    int mode = c.i32le();
    if (mode < RGN_AND || mode > RGN_COPY) return;
    // RGN_COPY without a region, or with one of no rectangles (nCount, 8 bytes
    // into the RGNDATAHEADER), takes the clip away (the platform draws
    // everything after it).
    if (mode == RGN_COPY && (size == 0 || (r.holds(kRgnData, 32) && r.view.u32(kRgnData + 8) == 0))) {
        ExtSelectClipRgn(pb.dc, nullptr, RGN_COPY);
        return;
    }
    // The region is in device units of the recording device.
    RegionHolder region{ReadRegion(r, kRgnData, size, &pb.frameToDevice)};
    if (region.region) ExtSelectClipRgn(pb.dc, region.region, mode);
}

// rclBounds, cbRgnData, ihBrush, RgnData.
void Play_FILLRGN(Playback &pb, const Record &r) {
    LeCursor c = r.at(kAfterBounds);
    uint32_t size = c.u32le();
    HGDIOBJ brush = TableBrush(pb, c.u32le());
    if (!brush) return;
    RegionHolder region{ReadRegion(r, kAfterBounds + 8, size, nullptr)};
    if (region.region) FillRgn(pb.dc, region.region, static_cast<HBRUSH>(brush));
}

// rclBounds, cbRgnData, ihBrush, szlStroke, RgnData.
void Play_FRAMERGN(Playback &pb, const Record &r) {
    LeCursor c = r.at(kAfterBounds);
    uint32_t size = c.u32le();
    HGDIOBJ brush = TableBrush(pb, c.u32le());
    if (!brush) return;
    int32_t w = c.i32le(), h = c.i32le();
    RegionHolder region{ReadRegion(r, kAfterBounds + 16, size, nullptr)};
    if (region.region) FrameRgn(pb.dc, region.region, static_cast<HBRUSH>(brush), w, h);
}

// rclBounds, cbRgnData, RgnData.
void Play_INVERTRGN(Playback &pb, const Record &r) {
    RegionHolder region{ReadRegion(r, kAfterBounds + 4, r.view.u32(kAfterBounds), nullptr)};
    if (region.region) InvertRgn(pb.dc, region.region);
}
void Play_PAINTRGN(Playback &pb, const Record &r) {
    RegionHolder region{ReadRegion(r, kAfterBounds + 4, r.view.u32(kAfterBounds), nullptr)};
    if (region.region) PaintRgn(pb.dc, region.region);
}

// ptlOffset.
void Play_OFFSETCLIPRGN(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    int32_t x = c.i32le(), y = c.i32le();
    OffsetClipRgn(pb.dc, x, y);
}

// rclClip.
void Play_EXCLUDECLIPRECT(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    RECT b = ReadRect(c);
    ExcludeClipRect(pb.dc, b.left, b.top, b.right, b.bottom);
}
void Play_INTERSECTCLIPRECT(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    RECT b = ReadRect(c);
    IntersectClipRect(pb.dc, b.left, b.top, b.right, b.bottom);
}

void Play_SETMETARGN(Playback &pb, const Record &) { SetMetaRgn(pb.dc); }

// iMode.
void Play_SELECTCLIPPATH(Playback &pb, const Record &r) { SelectClipPath(pb.dc, r.view.i32(kRecordParams)); }

}  // namespace zeph::emf
