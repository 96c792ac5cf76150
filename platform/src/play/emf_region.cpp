// EMF records of regions and clipping.
#include <algorithm>
#include <cmath>

#include "play/emf_internal.h"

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
    std::vector<uint64_t> store((bytes + 7) / 8);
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

struct RegionHolder {
    HRGN region;
    ~RegionHolder() {
        if (region) DeleteObject(region);
    }
};

}  // namespace

bool PlayRegionRecord(Playback &pb, const Record &r) {
    HDC dc = pb.dc;
    LeCursor c = r.at(8);
    switch (r.type) {
        case FMT_EMR_EXTSELECTCLIPRGN: {
            uint32_t size = c.u32le();
            int mode = c.i32le();
            if (mode < RGN_AND || mode > RGN_COPY) return false;
            // RGN_COPY without a region, or with one of no rectangles, takes the
            // clip away (the platform draws everything after it).
            if (mode == RGN_COPY && (size == 0 || (r.holds(16, 32) && r.view.u32(24) == 0)))
                return ExtSelectClipRgn(dc, nullptr, RGN_COPY) != ERROR;
            // The region is in device units of the recording device.
            RegionHolder region{ReadRegion(r, 16, size, &pb.frameToDevice)};
            if (!region.region) return false;
            return ExtSelectClipRgn(dc, region.region, mode) != ERROR;
        }
        case FMT_EMR_FILLRGN:
        case FMT_EMR_FRAMERGN: {
            c.skip(16);
            uint32_t size = c.u32le();
            HGDIOBJ brush = LookupObject(pb, c.u32le());
            if (!brush) return false;
            if (r.type == FMT_EMR_FILLRGN) {
                RegionHolder region{ReadRegion(r, 32, size, nullptr)};
                return region.region && FillRgn(dc, region.region, static_cast<HBRUSH>(brush));
            }
            int32_t w = c.i32le(), h = c.i32le();
            RegionHolder region{ReadRegion(r, 40, size, nullptr)};
            return region.region && FrameRgn(dc, region.region, static_cast<HBRUSH>(brush), w, h);
        }
        case FMT_EMR_INVERTRGN:
        case FMT_EMR_PAINTRGN: {
            c.skip(16);
            uint32_t size = c.u32le();
            RegionHolder region{ReadRegion(r, 28, size, nullptr)};
            if (!region.region) return false;
            if (r.type == FMT_EMR_INVERTRGN) return InvertRgn(dc, region.region) != 0;
            return PaintRgn(dc, region.region) != 0;
        }
        case FMT_EMR_OFFSETCLIPRGN: {
            int32_t x = c.i32le(), y = c.i32le();
            return OffsetClipRgn(dc, x, y) != ERROR;
        }
        case FMT_EMR_EXCLUDECLIPRECT:
        case FMT_EMR_INTERSECTCLIPRECT: {
            RECT b = ReadRect(c);
            if (r.type == FMT_EMR_EXCLUDECLIPRECT)
                return ExcludeClipRect(dc, b.left, b.top, b.right, b.bottom) != ERROR;
            return IntersectClipRect(dc, b.left, b.top, b.right, b.bottom) != ERROR;
        }
        case FMT_EMR_SETMETARGN: return SetMetaRgn(dc) != ERROR;
        case FMT_EMR_SELECTCLIPPATH: return SelectClipPath(dc, c.i32le()) != 0;
        default: return false;
    }
}

}  // namespace zeph::emf
