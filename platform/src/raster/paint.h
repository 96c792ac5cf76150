// Writing pixels: spans through a clip region with a binary raster operation
// and a paint (a solid pixel value or a pattern tiled from an origin).
// Everything here is in device pixels; the device context resolves colours,
// brushes and the clip before it calls in.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "raster/fast_paths.h"
#include "raster/region.h"
#include "raster/surface.h"
#include "util/memory_budget.h"
#include "util/work_budget.h"

namespace zeph {

// Where pixels go: a surface and the region they may touch.  `clip` is
// already cut to the surface; a null clip means the whole surface.
struct RasterTarget {
    const Surface *surface = nullptr;
    const Region *clip = nullptr;
};

struct Paint {
    int rop2 = 13;  // R2_COPYPEN
    // Solid: the stored pixel value (see RgbToPixel).
    uint32_t pixel = 0;
    // Pattern: stored pixel values, patWidth * patHeight, row 0 at the top,
    // tiled so that pattern pixel (0, 0) falls on device pixel (originX, originY).
    bool pattern = false;
    int32_t patWidth = 0, patHeight = 0;
    int32_t originX = 0, originY = 0;
    BudgetVector<uint32_t> patPixels;
    BudgetVector<uint8_t> patMask;  // empty, or 0 where the pattern is transparent
};

// The binary raster operation on stored pixel values (bitwise, as the platform
// does it, so on an indexed surface it works on the index bits).
inline uint32_t ApplyRop2(int rop2, uint32_t pen, uint32_t dst) {
    uint32_t t = static_cast<uint32_t>(rop2 - 1) & 15u;
    uint32_t r = 0;
    if (t & 1) r |= ~pen & ~dst;
    if (t & 2) r |= ~pen & dst;
    if (t & 4) r |= pen & ~dst;
    if (t & 8) r |= pen & dst;
    return r;
}

// Where the band of the last row starts among a clip's rectangles, kept by
// a caller whose spans come row by row down the clip.
struct ClipBand {
    const Region *clip = nullptr;
    int32_t y = 0;
    BudgetVector<IRect>::const_iterator first;
    WorkState *work = nullptr;  // the thread's work counter, once looked up
};

// Calls fn(a, b) for each run a <= x < b of pixels x0 <= x < x1 of row y
// that lies inside the target's surface and clip, left to right.
template <typename Fn>
void ForEachClipSpan(const RasterTarget &t, int32_t y, int32_t x0, int32_t x1, Fn &&fn,
                     ClipBand *band = nullptr) {
    if (!t.surface || !t.surface->Valid()) return;
    const Surface &s = *t.surface;
    if (y < 0 || y >= s.height) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, s.width);
    if (x0 >= x1) return;
    if (!t.clip) {
        fn(x0, x1);
        return;
    }
    const Region &c = *t.clip;
    if (y < c.bounds.top || y >= c.bounds.bottom) return;
    // The first rectangle whose bottom lies below row y starts its band.
    auto below = [](int32_t v, const IRect &r) { return v < r.bottom; };
    BudgetVector<IRect>::const_iterator it;
    if (band && band->clip == &c && band->y <= y) {
        // Rows come down the clip: its band is at most a few rectangles on.
        it = band->first;
        for (int steps = 0; it != c.rects.end() && it->bottom <= y; ++it)
            if (++steps == 8) {
                it = std::upper_bound(it, c.rects.end(), y, below);
                break;
            }
    } else {
        it = std::upper_bound(c.rects.begin(), c.rects.end(), y, below);
    }
    if (band) {
        band->clip = &c;
        band->y = y;
        band->first = it;
    }
    for (; it != c.rects.end() && it->top <= y; ++it) {
        if (it->left >= x1) break;
        int32_t a = std::max(x0, it->left), b = std::min(x1, it->right);
        if (a < b) fn(a, b);
    }
}

// Pixels x0 <= x < x1 of row y, all inside the surface, painted with no
// clip and nothing charged to the work budget.
void PaintRun(const Surface &s, int32_t y, int32_t x0, int32_t x1, const Paint &p);
// Fills device pixels x0 <= x < x1 of row y (clipped by the target); `band`
// keeps the row's place in the clip for the next span.
void FillSpan(const RasterTarget &t, int32_t y, int32_t x0, int32_t x1, const Paint &p,
              ClipBand *band = nullptr);
// What FillSpan charges to the work budget for that span.
inline uint64_t SpanWork(const RasterTarget &t, int32_t x0, int32_t x1) {
    return t.surface ? 1 + uint64_t(std::max(0, std::min(x1, t.surface->width) - std::max(x0, 0))) : 0;
}
// The pixels of a rectangle (right and bottom excluded) inside the target's
// surface and clip, painted band by band of the clip, charging nothing.
void PaintBlock(const RasterTarget &t, const IRect &r, const Paint &p);
// Fills a rectangle (right and bottom excluded).
void FillRectangle(const RasterTarget &t, const IRect &r, const Paint &p);
// Fills every rectangle of a region.
void FillRegionArea(const RasterTarget &t, const Region &r, const Paint &p);
// One pixel (clipped).
void PaintPixel(const RasterTarget &t, int32_t x, int32_t y, const Paint &p);
// Whether (x, y) is inside the target's surface and clip.
bool TargetContains(const RasterTarget &t, int32_t x, int32_t y);

// A solid paint of that colour (0x00RRGGBB) on the surface.
Paint SolidPaint(const Surface &s, uint32_t rgb, int rop2);

// Collects spans and fills them; primitives that produce overlapping spans
// (wide lines, joins) go through a region first so no pixel is painted twice
// (which matters for XOR raster operations).
class SpanSink {
public:
    virtual ~SpanSink() = default;
    virtual void Span(int32_t y, int32_t x0, int32_t x1) = 0;
    // True once more spans would change nothing (a full region sink), so
    // producers can stop early.
    virtual bool Done() const { return false; }
    // The same `n` spans [x[2i], x[2i + 1]) on each of `count` rows from y
    // on, as a producer that goes row by row gives them: it has charged the
    // first row, and before each later row it stops once Done() or once the
    // work budget refuses `rowCharge`.  Returns the rows given.
    virtual int32_t Rows(int32_t y, int32_t count, const int32_t *x, size_t n, uint64_t rowCharge);
};

class PaintSink : public SpanSink {
public:
    PaintSink(const RasterTarget &t, const Paint &p);
    void Span(int32_t y, int32_t x0, int32_t x1) override;
    // Charges as the spans one by one would, then paints each span's block.
    int32_t Rows(int32_t y, int32_t count, const int32_t *x, size_t n, uint64_t rowCharge) override;

private:
    const RasterTarget &t_;
    const Paint &p_;
    ClipBand band_;
    // A solid paint on 24 bits without an observer, with the fast paths:
    // its spans are stored as a copy or as a bitwise operation worked out
    // once (FillSpan's pixels and charges), or change nothing.
    enum class Stored : uint8_t { kThroughFillSpan, kCopy, kBits, kNothing };
    Stored stored_ = Stored::kThroughFillSpan;
    PixelRun24 copy_{0};
    BitRun24 bits_{0, 0};
};

// Gathers spans into a region (spans may arrive in any order).
class RegionSink : public SpanSink {
public:
    void Span(int32_t y, int32_t x0, int32_t x1) override;
    Region Finish();
    bool Overflowed() const { return overflow_; }
    bool Done() const override { return overflow_; }

private:
    struct S {
        int32_t y, x0, x1;
    };
    BudgetVector<S> spans_;
    size_t received_ = 0;  // spans given, counting those merged into others
    // The last span kept for each of a few recent rows (by row modulo the
    // table's size): a span that overlaps or touches it widens it instead.
    static constexpr size_t kRecentRows = 64;
    uint32_t recent_[kRecentRows] = {};
    bool overflow_ = false;
    WorkState *work_ = nullptr;  // the thread's work counter, once looked up
};

}  // namespace zeph
