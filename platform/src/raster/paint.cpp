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

// 24-bit runs of a solid paint under any binary raster operation.  The
// operation maps each stored bit through the pen's bit: a result bit is F's
// where the destination bit is 0 and K's where it is 1, so a byte becomes
// F ^ (d & (K ^ F)), three byte patterns for the three channels.
// The F and K ^ F of that operation and pen; false when it leaves the
// destination as it is.
bool SolidBits24(int rop2, uint32_t pen, uint32_t *f, uint32_t *x) {
    const uint32_t t = static_cast<uint32_t>(rop2 - 1) & 15u;
    const uint32_t k = ((t & 2) ? ~pen : 0u) | ((t & 8) ? pen : 0u);
    *f = ((t & 1) ? ~pen : 0u) | ((t & 4) ? pen : 0u);
    *x = (k ^ *f) & 0xFFFFFF;
    return *x != 0xFFFFFF || (*f & 0xFFFFFF) != 0;
}

void SolidRun24(uint8_t *q, int32_t n, int rop2, uint32_t pen) {
    uint32_t f, x;
    if (SolidBits24(rop2, pen, &f, &x)) BitRun24(f, x).Apply(q, n);
}

inline uint32_t Load24(const uint8_t *p) { return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)); }
inline void Store24(uint8_t *p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
}

// Pattern rows up to this many pixels are copied a period at a time.
constexpr int32_t kMaxPeriod = 64;

void FillRun(const Surface &s, int32_t y, int32_t x0, int32_t x1, const Paint &p) {
    const uint32_t valueMask = PixelValueMask(s);
    const bool fast = FastPaths();
    if (!p.pattern) {
        if (fast && p.rop2 == 13 && s.bpp == 24) {
            NoteWritten(s, y, x0, x1);
            StoreRun24(s.Row(y) + 3 * static_cast<int64_t>(x0), x1 - x0, p.pixel);
            return;
        }
        if (fast && s.bpp == 24) {
            NoteWritten(s, y, x0, x1);
            SolidRun24(s.Row(y) + 3 * static_cast<int64_t>(x0), x1 - x0, p.rop2, p.pixel);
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
    if (fast && s.bpp == 24) {
        // The same pixels as below, read and written in place; a run with a
        // transparent pattern pixel in it is noted pixel by pixel.
        uint8_t *q = s.Row(y) + 3 * static_cast<int64_t>(x0);
        if (!s.observer && p.rop2 == 13) {
            if (!mrow && p.patWidth <= kMaxPeriod && x1 - x0 >= 2 * p.patWidth) {
                // The row as stored repeats every `step` bytes (whole
                // periods, at least 16 bytes): a tile of it one block
                // longer, then copies of 16 bytes from where the row is in
                // its period.
                const size_t period = 3 * static_cast<size_t>(p.patWidth);
                const size_t step = period * ((16 + period - 1) / period);
                uint8_t tile[3 * kMaxPeriod + 32];
                for (size_t k = 0; k < step + 16; k += 3) Store24(tile + k, prow[(px + k / 3) % p.patWidth]);
                const size_t bytes = 3 * static_cast<size_t>(x1 - x0);
                size_t at = 0, off = 0;
                for (; at + 16 <= bytes; at += 16) {
                    std::memcpy(q + at, tile + off, 16);
                    off += 16;
                    if (off >= step) off -= step;
                }
                std::memcpy(q + at, tile + off, bytes - at);
                return;
            }
            for (int32_t x = x0; x < x1; ++x, q += 3) {
                if (!mrow || mrow[px]) Store24(q, prow[px]);
                if (++px == p.patWidth) px = 0;
            }
            return;
        }
        if (!mrow) NoteWritten(s, y, x0, x1);
        for (int32_t x = x0; x < x1; ++x, q += 3) {
            if (!mrow || mrow[px]) {
                if (mrow) NoteWritten(s, y, x, x + 1);
                Store24(q, p.rop2 == 13 ? prow[px] : ApplyRop2(p.rop2, prow[px], Load24(q)));
            }
            if (++px == p.patWidth) px = 0;
        }
        return;
    }
    for (int32_t x = x0; x < x1; ++x) {
        if (!mrow || mrow[px]) {
            uint32_t d = p.rop2 == 13 ? 0 : ReadPixelValue(s, x, y);
            WritePixelValue(s, x, y, ApplyRop2(p.rop2, prow[px], d) & valueMask);
        }
        if (++px == p.patWidth) px = 0;
    }
}

// Whether spans of the paint on the surface are plain copies of one 24-bit
// value, stored without telling an observer.
bool SolidCopy24(const Surface &s, const Paint &p) {
    return s.bpp == 24 && !s.observer && !p.pattern && p.rop2 == 13;
}

// Calls fn(y, a, b) for the pieces a <= x < b of the rows of r (inside the
// surface) that the clip lets through: for each band of the clip the
// rectangle meets, row by row, each row's pieces left to right.
template <typename Fn>
void ForEachClipPiece(const RasterTarget &t, const IRect &r, Fn &&fn) {
    if (!t.clip) {
        for (int32_t y = r.top; y < r.bottom; ++y) fn(y, r.left, r.right);
        return;
    }
    const BudgetVector<IRect> &rects = t.clip->rects;
    auto band = std::upper_bound(rects.begin(), rects.end(), r.top,
                                 [](int32_t v, const IRect &c) { return v < c.bottom; });
    while (band != rects.end() && band->top < r.bottom) {
        auto end = band;
        while (end != rects.end() && end->top == band->top) ++end;
        const int32_t top = std::max(r.top, band->top), bottom = std::min(r.bottom, band->bottom);
        for (int32_t y = top; y < bottom; ++y)
            for (auto c = band; c != end && c->left < r.right; ++c) {
                const int32_t a = std::max(r.left, c->left), b = std::min(r.right, c->right);
                if (a < b) fn(y, a, b);
            }
        band = end;
    }
}

// Rows top .. bottom of columns r.left .. r.right filled as FillSpan fills
// each row; with the fast paths the work is charged once (a row charges 1
// plus its pixels on the surface) and the rows painted as a block.
void FillRows(const RasterTarget &t, const IRect &r, const Paint &p) {
    const int32_t top = std::max(r.top, 0), bottom = std::min(r.bottom, t.surface->height);
    if (top >= bottom) return;
    if (!FastPaths()) {
        ClipBand band;
        for (int32_t y = top; y < bottom; ++y) FillSpan(t, y, r.left, r.right, p, &band);
        return;
    }
    ChargeWork(uint64_t(bottom - top) * SpanWork(t, r.left, r.right));
    PaintBlock(t, IRect{r.left, top, r.right, bottom}, p);
}

}  // namespace

int32_t SpanSink::Rows(int32_t y, int32_t count, const int32_t *x, size_t n, uint64_t rowCharge) {
    for (int32_t k = 0; k < count; ++k) {
        if (k > 0 && (Done() || !ChargeWork(rowCharge))) return k;
        for (size_t i = 0; i < n; ++i) Span(y + k, x[2 * i], x[2 * i + 1]);
    }
    return count;
}

PaintSink::PaintSink(const RasterTarget &t, const Paint &p) : t_(t), p_(p) {
    const Surface *s = t.surface;
    if (!s || !s->Valid() || s->bpp != 24 || s->observer || p.pattern || !FastPaths()) return;
    band_.work = &ThreadWork();
    uint32_t f, x;
    if (p.rop2 == 13) {
        stored_ = Stored::kCopy;
        copy_ = PixelRun24(p.pixel);
    } else if (SolidBits24(p.rop2, p.pixel, &f, &x)) {
        stored_ = Stored::kBits;
        bits_ = BitRun24(f, x);
    } else {
        stored_ = Stored::kNothing;
    }
}

void PaintSink::Span(int32_t y, int32_t x0, int32_t x1) {
    if (stored_ == Stored::kThroughFillSpan) {
        FillSpan(t_, y, x0, x1, p_, &band_);
        return;
    }
    ChargeWorkTo(*band_.work, SpanWork(t_, x0, x1));
    if (stored_ == Stored::kNothing) return;
    ForEachClipSpan(t_, y, x0, x1, [&](int32_t a, int32_t b) {
        uint8_t *q = t_.surface->Row(y) + 3 * static_cast<int64_t>(a);
        if (stored_ == Stored::kCopy)
            copy_.Store(q, b - a);
        else
            bits_.Apply(q, b - a);
    }, &band_);
}

int32_t PaintSink::Rows(int32_t y, int32_t count, const int32_t *x, size_t n, uint64_t rowCharge) {
    if (!FastPaths()) return SpanSink::Rows(y, count, x, n, rowCharge);
    // The first row's spans, then for each later row the producer's charge
    // (which may end the rows) and its spans' (FillSpan's for each).
    uint64_t spans = 0;
    for (size_t i = 0; i < n; ++i) spans += SpanWork(t_, x[2 * i], x[2 * i + 1]);
    ChargeWork(spans);
    const int32_t rows = 1 + static_cast<int32_t>(ChargeWorkSteps(uint64_t(count - 1), rowCharge, spans));
    for (size_t i = 0; i < n; ++i) PaintBlock(t_, IRect{x[2 * i], y, x[2 * i + 1], y + rows}, p_);
    return rows;
}

void PaintRun(const Surface &s, int32_t y, int32_t x0, int32_t x1, const Paint &p) { FillRun(s, y, x0, x1, p); }

void FillSpan(const RasterTarget &t, int32_t y, int32_t x0, int32_t x1, const Paint &p, ClipBand *band) {
    if (t.surface) {
        if (!band) {
            ChargeWork(SpanWork(t, x0, x1));
        } else {
            if (!band->work) band->work = &ThreadWork();
            ChargeWorkTo(*band->work, SpanWork(t, x0, x1));
        }
    }
    ForEachClipSpan(t, y, x0, x1, [&](int32_t a, int32_t b) { FillRun(*t.surface, y, a, b, p); }, band);
}

void PaintBlock(const RasterTarget &t, const IRect &r, const Paint &p) {
    if (!t.surface || !t.surface->Valid()) return;
    const Surface &s = *t.surface;
    const IRect a{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, s.width), std::min(r.bottom, s.height)};
    if (a.Empty()) return;
    if (SolidCopy24(s, p) && FastPaths()) {
        const PixelRun24 run(p.pixel);
        ForEachClipPiece(t, a, [&](int32_t y, int32_t x0, int32_t x1) {
            run.Store(s.Row(y) + 3 * static_cast<int64_t>(x0), x1 - x0);
        });
        return;
    }
    ForEachClipPiece(t, a, [&](int32_t y, int32_t x0, int32_t x1) { FillRun(s, y, x0, x1, p); });
}

void FillRectangle(const RasterTarget &t, const IRect &r, const Paint &p) {
    if (!t.surface || r.Empty()) return;
    FillRows(t, r, p);
}

void FillRegionArea(const RasterTarget &t, const Region &r, const Paint &p) {
    if (!t.surface) return;
    for (const IRect &x : r.rects) FillRows(t, x, p);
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
    if (!work_) work_ = &ThreadWork();
    if (received_ >= PlatformLimits::kMaxRegionRects || !ChargeWorkTo(*work_, 1)) {
        overflow_ = true;
        return;
    }
    ++received_;
    // Overlapping pieces (the discs and bodies of a wide line) give the same
    // rows over and over: their union is one span.
    uint32_t &recent = recent_[static_cast<uint32_t>(y) % kRecentRows];
    if (recent < spans_.size()) {
        S &s = spans_[recent];
        if (s.y == y && x0 <= s.x1 && x1 >= s.x0) {
            s.x0 = std::min(s.x0, x0);
            s.x1 = std::max(s.x1, x1);
            return;
        }
    }
    recent = static_cast<uint32_t>(spans_.size());
    spans_.push_back(S{y, x0, x1});
}

Region RegionSink::Finish() {
    // The builder takes spans row by row, left ends in order (spans with
    // the same left end merge whatever their order).
    const auto byX = [](const S &a, const S &b) { return a.x0 < b.x0; };
    RegionBuilder b;
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    for (const S &s : spans_) top = std::min(top, s.y), bottom = std::max(bottom, s.y);
    const uint64_t rows = spans_.empty() ? 0 : uint64_t(int64_t{bottom} - top) + 1;
    if (rows != 0 && rows <= 4 * spans_.size() + 1024) {
        // Spread over their rows (a counting sort), then each row in order.
        BudgetVector<uint32_t> start(rows + 1, 0);
        for (const S &s : spans_) ++start[size_t(s.y - top) + 1];
        for (size_t r = 1; r <= rows; ++r) start[r] += start[r - 1];
        BudgetVector<S> sorted(spans_.size());
        BudgetVector<uint32_t> at(start.begin(), start.end() - 1);
        for (const S &s : spans_) sorted[at[size_t(s.y - top)]++] = s;
        for (size_t r = 0; r < rows; ++r) {
            S *first = sorted.data() + start[r], *last = sorted.data() + start[r + 1];
            if (last - first <= 16) {
                for (S *k = first + 1; k < last; ++k)
                    for (S *j = k; j > first && byX(*j, j[-1]); --j) std::swap(*j, j[-1]);
            } else {
                std::sort(first, last, byX);
            }
            for (S *k = first; k < last; ++k) b.AddSpan(k->y, k->x0, k->x1);
        }
    } else {
        std::sort(spans_.begin(), spans_.end(), [](const S &a, const S &b) {
            return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
        });
        for (const S &s : spans_) b.AddSpan(s.y, s.x0, s.x1);
    }
    spans_.clear();
    received_ = 0;
    return b.Finish();
}

}  // namespace zeph
