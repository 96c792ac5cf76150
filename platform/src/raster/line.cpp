// Cosmetic line stepping with direct computation of each step, so clipping
// skips invisible steps without changing which pixels the visible ones hit.
#include "raster/line.h"

#include <algorithm>

#include "util/work_budget.h"

namespace zeph {

bool LineStyle::On() const {
    if (!dashes || total == 0) return true;
    uint64_t p = position % total;
    for (int i = 0; i < count; ++i) {
        if (p < dashes[i]) return (i & 1) == 0;
        p -= dashes[i];
    }
    return true;
}

namespace {

// floor(a / b) for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return q;
}

inline int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

}  // namespace

void TraceCosmeticLine(IPoint a, IPoint b, const IRect &bounds, LineStyle *style,
                       LinePixels *out) {
    int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
    int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int64_t steps = std::max(adx, ady);
    if (steps == 0) return;
    bool xMajor = adx >= ady;
    int64_t major0 = xMajor ? a.x : a.y;
    int64_t minor0 = xMajor ? a.y : a.x;
    int64_t smaj = (xMajor ? dx : dy) < 0 ? -1 : 1;
    int64_t smin = (xMajor ? dy : dx) < 0 ? -1 : 1;
    int64_t amin = xMajor ? ady : adx;
    // A minor coordinate exactly half-way between two pixels goes to the
    // smaller one (up for x-major lines, left for y-major ones), whichever
    // way the line runs, as the platform draws it.  With offsets counted
    // from the start that is "down" for a rising minor axis and "up" otherwise.
    const int64_t bias = smin > 0 ? steps - 1 : steps;
    // Steps whose major coordinate lies within the bounds.
    int64_t lo = xMajor ? bounds.left : bounds.top;
    int64_t hi = (xMajor ? bounds.right : bounds.bottom) - 1;
    int64_t iFirst, iLast;
    if (smaj > 0) {
        iFirst = lo - major0;
        iLast = hi - major0;
    } else {
        iFirst = major0 - hi;
        iLast = major0 - lo;
    }
    // Also the steps whose minor coordinate can lie within the bounds: the
    // minor offset at step i is round(i * amin / steps), monotonic in i.
    if (amin > 0) {
        int64_t mlo = xMajor ? bounds.top : bounds.left;
        int64_t mhi = (xMajor ? bounds.bottom : bounds.right) - 1;
        int64_t offLo = smin > 0 ? mlo - minor0 : minor0 - mhi;  // offsets in range
        int64_t offHi = smin > 0 ? mhi - minor0 : minor0 - mlo;
        // offset(i) = floor((2*i*amin + bias) / (2*steps)); offset(i) >= offLo
        // from i >= (offLo*2*steps - bias) / (2*amin), rounded up, and
        // offset(i) <= offHi up to i <= ((offHi+1)*2*steps - bias - 1) / (2*amin).
        int64_t iMin = CeilDiv(offLo * 2 * steps - bias, 2 * amin);
        int64_t iMax = FloorDiv((offHi + 1) * 2 * steps - bias - 1, 2 * amin);
        iFirst = std::max(iFirst, iMin);
        iLast = std::min(iLast, iMax);
    } else {
        int64_t m = minor0;
        int64_t mlo = xMajor ? bounds.top : bounds.left;
        int64_t mhi = (xMajor ? bounds.bottom : bounds.right) - 1;
        if (m < mlo || m > mhi) iFirst = iLast + 1;
    }
    iFirst = std::max<int64_t>(iFirst, 0);
    iLast = std::min<int64_t>(iLast, steps - 1);  // the last point is not drawn
    if (!style && amin == 0 && iFirst <= iLast) {
        const int64_t first = smaj > 0 ? major0 + iFirst : major0 - iLast;
        const auto m = static_cast<int32_t>(minor0), f = static_cast<int32_t>(first),
                   e = static_cast<int32_t>(first + (iLast - iFirst) + 1);
        if (xMajor ? out->Row(m, f, e) : out->Column(m, f, e)) return;
    }
    uint64_t basePos = style ? style->position : 0;
    // off(i) = floor((2*i*amin + bias) / (2*steps)), stepped: the remainder
    // grows by 2*amin <= 2*steps a step, so the offset moves at most one.
    const int64_t den = 2 * steps;
    int64_t off = 0, rem = 0;
    if (iFirst <= iLast) {
        off = FloorDiv(2 * iFirst * amin + bias, den);
        rem = 2 * iFirst * amin + bias - off * den;
    }
    for (int64_t i = iFirst; i <= iLast; ++i, rem += 2 * amin) {
        if (rem >= den) {
            rem -= den;
            ++off;
        }
        int64_t major = major0 + smaj * i;
        int64_t minor = minor0 + smin * off;
        bool on = true;
        if (style) {
            style->position = basePos + static_cast<uint64_t>(i);
            on = style->On();
        }
        int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
        out->Pixel(static_cast<int32_t>(x), static_cast<int32_t>(y), on);
    }
    if (style) style->position = basePos + static_cast<uint64_t>(steps);
}

namespace {

struct PaintPixels : LinePixels {
    const RasterTarget *t;
    const Paint *pen;
    const Paint *gap;
    // With a clip of one rectangle every traced pixel lies inside it (the
    // trace keeps to the bounds), so pixels go straight to the surface.
    bool direct = false;
    void Put(int32_t x, int32_t y, const Paint &p) {
        if (!direct || p.pattern) {
            PaintPixel(*t, x, y, p);
            return;
        }
        const Surface &s = *t->surface;
        if (s.bpp == 24) {
            NoteWritten(s, y, x, x + 1);
            uint8_t *q = s.Row(y) + 3 * static_cast<int64_t>(x);
            uint32_t v = p.pixel;
            if (p.rop2 != 13) v = ApplyRop2(p.rop2, v, static_cast<uint32_t>(q[0] | (q[1] << 8) | (q[2] << 16)));
            q[0] = static_cast<uint8_t>(v);
            q[1] = static_cast<uint8_t>(v >> 8);
            q[2] = static_cast<uint8_t>(v >> 16);
            return;
        }
        uint32_t v = p.rop2 == 13 ? p.pixel : ApplyRop2(p.rop2, p.pixel, ReadPixelValue(s, x, y));
        WritePixelValue(s, x, y, v & PixelValueMask(s));
    }
    void Pixel(int32_t x, int32_t y, bool on) override {
        if (on) Put(x, y, *pen);
        else if (gap) Put(x, y, *gap);
    }
    // The pixels Put would write one by one, as one run (with no observer
    // to tell them to pixel by pixel).
    bool Row(int32_t y, int32_t x0, int32_t x1) override {
        if (t->surface->observer) return false;
        if (!direct) {
            // Through the clip as one span, charged as its pixels one by one
            // would be (each a span of one pixel).
            ChargeWork(static_cast<uint64_t>(x1 - x0) - 1);
            FillSpan(*t, y, x0, x1, *pen);
            return true;
        }
        if (pen->pattern) return false;
        PaintRun(*t->surface, y, x0, x1, *pen);
        return true;
    }
    bool Column(int32_t x, int32_t y0, int32_t y1) override {
        if (t->surface->observer) return false;
        if (!direct) {
            // Each pixel through the clip as before, the rows taken downwards
            // so that each finds its band of the clip from the row above.
            ClipBand band;
            for (int32_t y = y0; y < y1; ++y) FillSpan(*t, y, x, x + 1, *pen, &band);
            return true;
        }
        if (pen->pattern) return false;
        const Surface &s = *t->surface;
        if (s.bpp != 24) {
            for (int32_t y = y0; y < y1; ++y) Put(x, y, *pen);
            return true;
        }
        // Bottom-up storage walks the rows downwards in memory.
        const int64_t step = s.topDown ? s.stride : -s.stride;
        uint8_t *q = s.Row(y0) + 3 * static_cast<int64_t>(x);
        const uint32_t v = pen->pixel;
        const auto b0 = static_cast<uint8_t>(v), b1 = static_cast<uint8_t>(v >> 8), b2 = static_cast<uint8_t>(v >> 16);
        if (pen->rop2 == 13) {
            for (int32_t y = y0; y < y1; ++y, q += step) q[0] = b0, q[1] = b1, q[2] = b2;
            return true;
        }
        for (int32_t y = y0; y < y1; ++y, q += step) {
            const uint32_t w = ApplyRop2(pen->rop2, v, static_cast<uint32_t>(q[0] | (q[1] << 8) | (q[2] << 16)));
            q[0] = static_cast<uint8_t>(w);
            q[1] = static_cast<uint8_t>(w >> 8);
            q[2] = static_cast<uint8_t>(w >> 16);
        }
        return true;
    }
};

}  // namespace

void DrawCosmeticLine(const RasterTarget &t, IPoint a, IPoint b, LineStyle *style,
                      const Paint &pen, const Paint *gap) {
    if (!t.surface || !t.surface->Valid()) return;
    IRect bounds{0, 0, t.surface->width, t.surface->height};
    if (t.clip) bounds = IntersectRects(bounds, t.clip->bounds);
    PaintPixels pp;
    pp.t = &t;
    pp.pen = &pen;
    pp.gap = gap;
    pp.direct = FastPaths() && (!t.clip || t.clip->rects.size() == 1);
    if (bounds.Empty()) {
        // Nothing visible, but a styled line still moves on by its length.
        IRect none{0, 0, 0, 0};
        TraceCosmeticLine(a, b, none, style, &pp);
        return;
    }
    TraceCosmeticLine(a, b, bounds, style, &pp);
}

void PaintPixelRun(const RasterTarget &t, const IPoint *pixels, size_t count, LineStyle *style,
                 const Paint &pen, const Paint *gap) {
    for (size_t i = 0; i < count; ++i) {
        if (!style || style->On()) PaintPixel(t, pixels[i].x, pixels[i].y, pen);
        else if (gap) PaintPixel(t, pixels[i].x, pixels[i].y, *gap);
        if (style) style->position++;
    }
}

}  // namespace zeph
