// Span filling through the clip: the plain path, with a fast path for the
// most common case (solid copy onto 24 or 32 bits) that writes the same pixels.
#include "raster/paint.h"

#include <algorithm>
#include <cstring>

#include "util/limits.h"
#include "util/work_budget.h"

namespace zeph {

namespace {

inline int32_t Mod(int64_t a, int32_t m) {
    int64_t r = a % m;
    return static_cast<int32_t>(r < 0 ? r + m : r);
}

void FillRun(const Surface &s, int32_t y, int32_t x0, int32_t x1, const Paint &p) {
    const uint32_t valueMask = PixelValueMask(s);
    const bool fast = FastPaths();
    if (!p.pattern) {
        if (fast && p.rop2 == 13 && s.bpp == 24) {
            NoteWritten(s, y, x0, x1);
            uint8_t *q = s.Row(y) + 3 * static_cast<int64_t>(x0);
            uint8_t b0 = static_cast<uint8_t>(p.pixel), b1 = static_cast<uint8_t>(p.pixel >> 8),
                    b2 = static_cast<uint8_t>(p.pixel >> 16);
            int32_t n = x1 - x0;
            if (n >= 32) {
                // Long runs copy a block of 16 pixels (48 bytes) at a time.
                uint8_t block[48];
                for (int k = 0; k < 48; k += 3) block[k] = b0, block[k + 1] = b1, block[k + 2] = b2;
                for (; n >= 16; n -= 16, q += 48) std::memcpy(q, block, 48);
                std::memcpy(q, block, 3 * static_cast<size_t>(n));
                return;
            }
            for (; n > 0; --n, q += 3) {
                q[0] = b0;
                q[1] = b1;
                q[2] = b2;
            }
            return;
        }
        if (fast && p.rop2 == 13 && s.bpp == 32) {
            NoteWritten(s, y, x0, x1);
            uint32_t *q = reinterpret_cast<uint32_t *>(s.Row(y)) + x0;
            std::fill(q, q + (x1 - x0), p.pixel & valueMask);
            return;
        }
        for (int32_t x = x0; x < x1; ++x) {
            uint32_t d = ReadPixelValue(s, x, y);
            WritePixelValue(s, x, y, ApplyRop2(p.rop2, p.pixel, d) & valueMask);
        }
        return;
    }
    if (p.patWidth <= 0 || p.patHeight <= 0) return;
    int32_t py = Mod(int64_t{y} - p.originY, p.patHeight);
    const uint32_t *prow = p.patPixels.data() + static_cast<size_t>(py) * p.patWidth;
    const uint8_t *mrow =
        p.patMask.empty() ? nullptr : p.patMask.data() + static_cast<size_t>(py) * p.patWidth;
    int32_t px = Mod(int64_t{x0} - p.originX, p.patWidth);
    for (int32_t x = x0; x < x1; ++x) {
        if (!mrow || mrow[px]) {
            uint32_t d = p.rop2 == 13 ? 0 : ReadPixelValue(s, x, y);
            WritePixelValue(s, x, y, ApplyRop2(p.rop2, prow[px], d) & valueMask);
        }
        if (++px == p.patWidth) px = 0;
    }
}

}  // namespace


void FillSpan(const RasterTarget &t, int32_t y, int32_t x0, int32_t x1, const Paint &p) {
    if (t.surface) ChargeWork(1 + uint64_t(std::max(0, std::min(x1, t.surface->width) - std::max(x0, 0))));
    ForEachClipSpan(t, y, x0, x1, [&](int32_t a, int32_t b) { FillRun(*t.surface, y, a, b, p); });
}

void FillRectangle(const RasterTarget &t, const IRect &r, const Paint &p) {
    if (!t.surface || r.Empty()) return;
    int32_t top = std::max(r.top, 0), bottom = std::min(r.bottom, t.surface->height);
    for (int32_t y = top; y < bottom; ++y) FillSpan(t, y, r.left, r.right, p);
}

void FillRegionArea(const RasterTarget &t, const Region &r, const Paint &p) {
    if (!t.surface) return;
    for (const IRect &x : r.rects) {
        int32_t top = std::max(x.top, 0), bottom = std::min(x.bottom, t.surface->height);
        for (int32_t y = top; y < bottom; ++y) FillSpan(t, y, x.left, x.right, p);
    }
}

void PaintPixel(const RasterTarget &t, int32_t x, int32_t y, const Paint &p) {
    if (x == INT32_MAX) return;
    FillSpan(t, y, x, x + 1, p);
}

bool TargetContains(const RasterTarget &t, int32_t x, int32_t y) {
    if (!t.surface || !t.surface->Valid()) return false;
    if (x < 0 || y < 0 || x >= t.surface->width || y >= t.surface->height) return false;
    return !t.clip || t.clip->Contains(x, y);
}

Paint SolidPaint(const Surface &s, uint32_t rgb, int rop2) {
    Paint p;
    p.rop2 = rop2;
    p.pixel = RgbToPixel(s, rgb);
    return p;
}

void RegionSink::Span(int32_t y, int32_t x0, int32_t x1) {
    if (x0 >= x1 || overflow_) return;
    if (spans_.size() >= PlatformLimits::kMaxRegionRects || !ChargeWork(1)) {
        overflow_ = true;
        return;
    }
    spans_.push_back(S{y, x0, x1});
}

Region RegionSink::Finish() {
    std::sort(spans_.begin(), spans_.end(), [](const S &a, const S &b) {
        return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
    });
    RegionBuilder b;
    for (const S &s : spans_) b.AddSpan(s.y, s.x0, s.x1);
    spans_.clear();
    return b.Finish();
}

}  // namespace zeph
