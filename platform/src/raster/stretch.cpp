// Source-pixel mapping of stretched blits.
#include "raster/stretch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "raster/paint.h"
#include "util/limits.h"
#include "util/work_budget.h"

namespace zeph {

bool NormaliseStretchAxis(int32_t dst, int32_t dstExtent, int32_t src, int32_t srcExtent,
                          StretchAxis *out) {
    if (dstExtent == 0 || srcExtent == 0) return false;
    // INT32_MIN has no positive twin; such an extent draws nothing anyway.
    if (dstExtent == INT32_MIN || srcExtent == INT32_MIN) return false;
    // Extents past the coordinate space are bogus; refusing them keeps every
    // product of the mappings below well inside 64 bits.
    if (std::abs(int64_t{dstExtent}) > PlatformLimits::kMaxCoordinate ||
        std::abs(int64_t{srcExtent}) > PlatformLimits::kMaxCoordinate)
        return false;
    int64_t d0 = dst, dn = dstExtent, s0 = src, sn = srcExtent;
    bool dMirror = dn < 0, sMirror = sn < 0;
    if (dMirror) d0 = d0 + dn + 1, dn = -dn;
    if (sMirror) s0 = s0 + sn + 1, sn = -sn;
    if (d0 < INT32_MIN || d0 + dn > INT32_MAX || s0 < INT32_MIN || s0 + sn > INT32_MAX)
        return false;
    out->dstStart = static_cast<int32_t>(d0);
    out->dstCount = static_cast<int32_t>(dn);
    out->srcStart = static_cast<int32_t>(s0);
    out->srcCount = static_cast<int32_t>(sn);
    out->mirror = dMirror != sMirror;
    return true;
}

namespace {

// Smallest integer >= num/den for den > 0.
inline int64_t CeilDiv(int64_t num, int64_t den) {
    int64_t q = num / den;
    return (num % den != 0 && num > 0) ? q + 1 : q;
}

// The first source pixel that lands on destination pixel i when shrinking m
// pixels to n: the least s with floor(((2s+1)n - 1) / 2m) >= i.
inline int64_t FirstOfGroup(int64_t i, int64_t n, int64_t m) {
    return std::max<int64_t>(0, CeilDiv(2 * m * i + 1 - n, 2 * n));
}

// Smallest integer <= num/den for den > 0.
inline int64_t FloorDiv(int64_t num, int64_t den) {
    int64_t q = num / den;
    return (num % den != 0 && num < 0) ? q - 1 : q;
}

// HALFTONE on one axis.  The part of the destination that shows,
// [v0, v0 + dn), is stretched from the source pixels [s0, s0 + sn) under it
// at the scale sn / dn, which the platform keeps as a float.  A mirrored axis
// runs left to right (or top down) over the source reversed.
struct HalftoneFrame {
    int64_t v0 = 0, s0 = 0, sn = 1;
    float scale = 1;
    // A source rectangle past the picture's edge: only destination pixels
    // v0 .. v1-1 show, the part of the picture it covers.
    bool sourceCut = false;
    int64_t v1 = 0;
};

HalftoneFrame FrameOf(const StretchAxis &a) {
    const int64_t n = a.dstCount, m = a.srcCount;
    int64_t v0 = 0, v1 = n;
    if (a.visCount >= 0) {
        v0 = std::clamp<int64_t>(a.visStart, 0, n);
        v1 = std::clamp<int64_t>(int64_t{a.visStart} + a.visCount, v0, n);
    }
    HalftoneFrame h;
    h.v0 = v0;
    if (!a.mirror && a.picCount >= 0 && v0 == 0 && v1 == n) {
        // A source rectangle that reaches past the picture is cut to it,
        // source pixels c0 .. c1-1 of the rectangle, and those are
        // stretched onto the destination pixels under them, one more at
        // each end that was cut.
        const int64_t c0 = std::clamp<int64_t>(-int64_t{a.srcStart}, 0, m);
        const int64_t c1 = std::clamp<int64_t>(int64_t{a.picCount} - a.srcStart, c0, m);
        if (c1 > c0 && (c0 > 0 || c1 < m)) {
            const int64_t d0 = c0 > 0 ? std::max<int64_t>(0, FloorDiv(c0 * n, m) - 1) : 0;
            const int64_t d1 = c1 < m ? std::min<int64_t>(n, FloorDiv(c1 * n, m) + 1) : n;
            if (d1 > d0) {
                h.sourceCut = true;
                h.v0 = d0;
                h.v1 = d1;
                h.s0 = c0;
                h.sn = c1 - c0;
                h.scale = static_cast<float>(static_cast<double>(h.sn) / static_cast<double>(d1 - d0));
                return h;
            }
        }
    }
    // The source part is found in the source's own orientation: a mirrored
    // axis takes it from the destination part as the unmirrored mapping
    // puts it (the far end of the destination first), and keeps its start
    // counted from the reversed source's first pixel.
    const int64_t f0 = a.mirror ? n - v1 : v0, f1 = a.mirror ? n - v0 : v1;
    int64_t s0 = f0 > 0 ? std::max<int64_t>(0, FloorDiv(f0 * m, n) - 1) : 0;
    int64_t s1 = f1 < n ? std::min<int64_t>(m, FloorDiv(f1 * m, n) + 1) : m;
    int64_t dn = std::max<int64_t>(1, v1 - v0);
    h.sn = std::max<int64_t>(1, s1 - s0);
    h.s0 = a.mirror ? std::max<int64_t>(0, m - s1) : s0;
    h.scale = static_cast<float>(static_cast<double>(h.sn) / static_cast<double>(dn));
    return h;
}

// The two source pixels a destination pixel blends, at `pos` source pixels
// from the frame's first, and the weight of the second.
inline void HalftoneAt(const StretchAxis &a, const HalftoneFrame &h, double pos, int32_t *p0,
                       int32_t *p1, double *f) {
    const int64_t m = a.srcCount;
    double whole = std::floor(pos);
    *f = pos - whole;
    int64_t w = h.s0 + static_cast<int64_t>(whole);
    const int64_t end = h.sourceCut ? h.s0 + h.sn : m;
    if (w > end - 1) {
        w = end - 1;
        *f = 0;
    }
    w = std::max<int64_t>(w, 0);
    int64_t next = std::min<int64_t>(w + 1, h.s0 + h.sn - 1);
    if (a.mirror) {
        *p0 = static_cast<int32_t>(a.srcStart + a.srcCount - 1 - w);
        *p1 = static_cast<int32_t>(a.srcStart + a.srcCount - 1 - next);
    } else {
        *p0 = static_cast<int32_t>(a.srcStart + w);
        *p1 = static_cast<int32_t>(a.srcStart + next);
    }
}

// The same for the rows of a mirrored blit, at `pos` source rows from the
// source's first (the sum runs down from the frame's last row): the row
// under the sample blends with the one below it, up to the frame's last.
inline void HalftoneDownAt(const StretchAxis &a, const HalftoneFrame &h, double pos, int32_t *p0,
                           int32_t *p1, double *f) {
    double whole = std::floor(pos);
    *f = pos - whole;
    int64_t w = static_cast<int64_t>(whole);
    const int64_t first = std::max<int64_t>(0, a.srcCount - h.s0 - h.sn);
    if (w < first) {
        w = first;
        *f = 0;
    }
    const int64_t last = a.srcCount - 1 - h.s0;
    w = std::min(w, last);
    *p0 = static_cast<int32_t>(a.srcStart + w);
    *p1 = static_cast<int32_t>(a.srcStart + std::min(w + 1, last));
}

}  // namespace

void BuildAxisMap(const StretchAxis &axis, int32_t from, int32_t to, AxisMap *out, bool halftone) {
    const int64_t n = axis.dstCount, m = axis.srcCount;
    from = std::max(from, 0);
    to = std::min<int32_t>(to, axis.dstCount);
    out->from = from;
    out->lo.clear();
    out->hi.clear();
    if (from >= to) return;
    out->lo.resize(static_cast<size_t>(to - from));
    out->hi.resize(static_cast<size_t>(to - from));
    const size_t samples = halftone ? static_cast<size_t>(to - from) : 0;
    out->near0.resize(samples);
    out->near1.resize(samples);
    out->weight.resize(samples);
    if (IsIdentityAxis(axis) && FastPaths()) {
        // What the rules below give at 1:1: source pixel i, blended (weight
        // 0) with the next one inside the picture.
        for (int32_t i = from; i < to; ++i) {
            const size_t k = static_cast<size_t>(i - from);
            out->lo[k] = out->hi[k] = axis.srcStart + i;
            if (!halftone) continue;
            out->near0[k] = axis.srcStart + i;
            out->near1[k] = axis.srcStart + std::min(i + 1, axis.srcCount - 1);
            out->weight[k] = 0;
        }
        return;
    }
    for (int64_t i = from; i < to; ++i) {
        // Mirroring walks the destination backwards over the source.
        int64_t j = axis.mirror ? n - 1 - i : i;
        int64_t lo, hi;
        if (m <= n) {
            lo = hi = ((2 * j + 1) * m - 1) / (2 * n);
        } else {
            lo = FirstOfGroup(j, n, m);
            hi = j + 1 < n ? FirstOfGroup(j + 1, n, m) - 1 : m - 1;
        }
        const size_t k = static_cast<size_t>(i - from);
        out->lo[k] = static_cast<int32_t>(axis.srcStart + lo);
        out->hi[k] = static_cast<int32_t>(axis.srcStart + hi);
    }
    // HALFTONE positions: a column's is its index times the scale (in
    // double).  Rows run a sum of the scale that is kept in float, but each
    // row samples at the sum before that rounding: the float sum of the rows
    // above plus the scale, exactly (two floats of like size add exactly in
    // double).  The sum starts at 0, or for `rowsFromFrame` at the frame's
    // first source row; a mirrored blit's rows run it down the source from
    // the frame's last row instead.
    if (!halftone) return;
    const HalftoneFrame h = FrameOf(axis);
    const bool down = axis.rows && axis.mirror;
    const int32_t a_end = std::max(axis.picCount, 0);
    const double start = static_cast<double>(down ? axis.srcCount - 1 - h.s0 : axis.rowsFromFrame ? int64_t{axis.srcOrigin} + axis.srcStart + h.s0 : 0);
    const double step = down ? -static_cast<double>(h.scale) : static_cast<double>(h.scale);
    float acc = static_cast<float>(start);
    double exact = start;
    for (int64_t at = h.v0 + 1; axis.rows && at < from; ++at) {
        exact = static_cast<double>(acc) + step;
        acc = static_cast<float>(exact);
    }
    for (int64_t i = from; i < to; ++i) {
        const size_t k = static_cast<size_t>(i - from);
        double pos;
        if (axis.rows) {
            if (i > h.v0) {
                exact = static_cast<double>(acc) + step;
                acc = static_cast<float>(exact);
            }
            pos = i > h.v0 ? exact : start;
        } else {
            pos = static_cast<double>(i - h.v0) * static_cast<double>(h.scale);
        }
        if (h.sourceCut && (i < h.v0 || i >= h.v1)) {
            // Outside the part of the picture the blit covers: no source pixel.
            out->near0[k] = out->near1[k] = i < h.v0 ? -1 : a_end;
            out->weight[k] = 0;
        } else if (down)
            HalftoneDownAt(axis, h, pos, &out->near0[k], &out->near1[k], &out->weight[k]);
        else
            HalftoneAt(axis, h, axis.rows ? pos - start : pos, &out->near0[k], &out->near1[k], &out->weight[k]);
    }
}

void CutGroupsToPicture(const StretchAxis &axis, int32_t size, AxisMap *map) {
    if (axis.mirror || axis.srcCount <= axis.dstCount) return;
    for (size_t k = 0; k < map->lo.size(); ++k) {
        int32_t &lo = map->lo[k], &hi = map->hi[k];
        if (hi < 0 || lo >= size) continue;
        lo = std::max(lo, 0);
        hi = std::min(hi, size - 1);
    }
}

namespace {

inline bool Exists(const SourceImage &s, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return false;
    return !s.coverage || s.coverage[static_cast<size_t>(y) * s.pitch + x];
}

inline uint32_t At(const SourceImage &s, int32_t x, int32_t y) {
    return s.pixels[static_cast<size_t>(y) * s.pitch + x];
}

// a (1 - f) + b f per channel, rounded to nearest (halves up).
inline uint32_t Lerp(uint32_t a, uint32_t b, double f) {  // f in [0, 1)
    if (f == 0) return a;
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        const double ca = (a >> sh) & 0xFF, cb = (b >> sh) & 0xFF;
        // The sum is at least 0.5, so truncation is its floor.
        const auto v = static_cast<uint32_t>(ca * (1 - f) + cb * f + 0.5);
        out |= v << sh;
    }
    return out;
}

// Pixels x .. x+n-1 of source row y into out, mask 1 where a pixel exists.
void CopySourceRow(const SourceImage &s, int32_t y, int32_t x, int32_t n, uint32_t *out, uint8_t *mask) {
    if (y < 0 || y >= s.height || n <= 0) {
        std::fill(mask, mask + std::max(n, 0), uint8_t{0});
        return;
    }
    // The part of the run inside the picture: [a, b) as offsets into the run.
    const int32_t a = static_cast<int32_t>(std::clamp<int64_t>(-int64_t{x}, 0, n));
    const int32_t b = static_cast<int32_t>(std::clamp<int64_t>(int64_t{s.width} - x, a, n));
    std::fill(mask, mask + a, uint8_t{0});
    std::fill(mask + b, mask + n, uint8_t{0});
    const size_t at = static_cast<size_t>(y) * s.pitch + static_cast<size_t>(int64_t{x} + a);
    std::copy(s.pixels + at, s.pixels + at + (b - a), out + a);
    if (s.coverage)
        std::copy(s.coverage + at, s.coverage + at + (b - a), mask + a);
    else
        std::fill(mask + a, mask + b, uint8_t{1});
}

}  // namespace

void SampleStretchRow(const SourceImage &src, const StretchAxis &ax, const AxisMap &mx,
                      const StretchAxis &ay, const AxisMap &my, int mode, int32_t dy,
                      int32_t dx0, int32_t dx1, uint32_t *out, uint8_t *mask) {
    if (IsIdentityAxis(ax) && IsIdentityAxis(ay) && FastPaths()) {
        // 1:1 every mode shows the pixel under each destination pixel (a
        // bilinear sample at weight 0 is that pixel): copy the row.
        CopySourceRow(src, ay.srcStart + dy, ax.srcStart + dx0, dx1 - dx0, out, mask);
        return;
    }
    if (mode == kStretchHalftone) {
        // Four samples blended per channel cost more than a pixel painted.
        if (!ChargeWork(16 * uint64_t(dx1 - dx0))) {
            std::fill(mask, mask + (dx1 - dx0), uint8_t{0});
            return;
        }
        const size_t yk = static_cast<size_t>(dy - my.from);
        const int32_t y0 = my.near0[yk], y1 = my.near1[yk];
        const double fy = my.weight[yk];
        for (int32_t i = dx0; i < dx1; ++i) {
            const size_t xk = static_cast<size_t>(i - mx.from);
            const int32_t x0 = mx.near0[xk], x1 = mx.near1[xk];
            const double fx = mx.weight[xk];
            size_t k = static_cast<size_t>(i - dx0);
            if (!Exists(src, x0, y0)) {
                mask[k] = 0;
                continue;
            }
            uint32_t p00 = At(src, x0, y0);
            uint32_t p10 = Exists(src, x1, y0) ? At(src, x1, y0) : p00;
            uint32_t p01 = Exists(src, x0, y1) ? At(src, x0, y1) : p00;
            uint32_t p11 = Exists(src, x1, y1) ? At(src, x1, y1) : p01;
            out[k] = Lerp(Lerp(p00, p10, fx), Lerp(p01, p11, fx), fy);
            mask[k] = 1;
        }
        return;
    }
    const int32_t ylo = my.Lo(dy), yhi = my.Hi(dy);
    const bool combine = mode == kStretchBlackOnWhite || mode == kStretchWhiteOnBlack;
    if (!combine || ylo == yhi) {
        // One source row: pick along it (the common, enlarging or 1:1 case).
        const bool rowIn = ylo >= 0 && ylo < src.height;
        const uint32_t *row = rowIn ? src.pixels + static_cast<size_t>(ylo) * src.pitch : nullptr;
        const uint8_t *cov = rowIn && src.coverage ? src.coverage + static_cast<size_t>(ylo) * src.pitch : nullptr;
        bool simple = !combine;
        if (!simple) {
            simple = true;
            for (int32_t i = dx0; i < dx1 && simple; ++i) simple = mx.Lo(i) == mx.Hi(i);
        }
        if (simple) {
            for (int32_t i = dx0; i < dx1; ++i) {
                size_t k = static_cast<size_t>(i - dx0);
                int32_t x = mx.Hi(i);
                if (rowIn && x >= 0 && x < src.width && (!cov || cov[x])) {
                    out[k] = row[x];
                    mask[k] = 1;
                } else {
                    mask[k] = 0;
                }
            }
            return;
        }
    }
    if (combine && dx0 < dx1) {
        // Shrinking combines every source pixel under the row: that block
        // (cut to the picture) is what the row costs.
        const int64_t ys = int64_t{std::min(yhi, src.height - 1)} - std::max(ylo, 0) + 1;
        const int64_t xs = int64_t{std::min(std::max(mx.Hi(dx0), mx.Hi(dx1 - 1)), src.width - 1)} -
                           std::max(std::min(mx.Lo(dx0), mx.Lo(dx1 - 1)), 0) + 1;
        if (ys > 0 && xs > 0 && !ChargeWork(uint64_t(ys) * uint64_t(xs))) {
            std::fill(mask, mask + (dx1 - dx0), uint8_t{0});
            return;
        }
    }
    // The rows under the destination row, inside the picture, combined
    // column by column once (one row is its own combination): each pixel
    // then combines its columns.  Without coverage every column exists.
    const bool isAnd = mode == kStretchBlackOnWhite;
    const int32_t y0 = std::max(ylo, 0), y1 = std::min(yhi, src.height - 1);
    BudgetVector<uint32_t> columns;
    BudgetVector<uint8_t> columnExists;
    const uint32_t *colPixels = nullptr;  // column x at colPixels[x - firstColumn]
    const uint8_t *colExists = nullptr;
    int32_t firstColumn = 0;
    if (combine && y0 <= y1) {
        int32_t a = INT32_MAX, b = INT32_MIN;
        for (int32_t i = dx0; i < dx1; ++i) {
            a = std::min(a, std::max(mx.Lo(i), 0));
            b = std::max(b, std::min(mx.Hi(i), src.width - 1));
        }
        if (a <= b && y0 == y1) {
            firstColumn = a;
            colPixels = src.pixels + static_cast<size_t>(y0) * src.pitch + a;
            colExists = src.coverage ? src.coverage + static_cast<size_t>(y0) * src.pitch + a : nullptr;
        } else if (a <= b) {
            firstColumn = a;
            columns.assign(static_cast<size_t>(b - a) + 1, isAnd ? 0xFFFFFFFFu : 0);
            if (src.coverage) columnExists.assign(columns.size(), 0);
            const size_t n = columns.size();
            uint32_t *acc = columns.data();
            for (int32_t y = y0; y <= y1; ++y) {
                const uint32_t *row = src.pixels + static_cast<size_t>(y) * src.pitch + a;
                if (src.coverage) {
                    const uint8_t *cov = src.coverage + static_cast<size_t>(y) * src.pitch + a;
                    for (size_t c = 0; c < n; ++c) {
                        if (!cov[c]) continue;
                        acc[c] = isAnd ? (acc[c] & row[c]) : (acc[c] | row[c]);
                        columnExists[c] = 1;
                    }
                } else if (isAnd) {
                    for (size_t c = 0; c < n; ++c) acc[c] &= row[c];
                } else {
                    for (size_t c = 0; c < n; ++c) acc[c] |= row[c];
                }
            }
            colPixels = columns.data();
            colExists = src.coverage ? columnExists.data() : nullptr;
        }
    }
    for (int32_t i = dx0; i < dx1; ++i) {
        size_t k = static_cast<size_t>(i - dx0);
        const int32_t xlo = mx.Lo(i), xhi = mx.Hi(i);
        if (!combine || (ylo == yhi && xlo == xhi)) {
            int32_t x = xhi, y = ylo;
            if (Exists(src, x, y)) {
                out[k] = At(src, x, y);
                mask[k] = 1;
            } else {
                mask[k] = 0;
            }
            continue;
        }
        uint32_t acc = isAnd ? 0xFFFFFFFFu : 0;
        bool any = false;
        // Only pixels inside the picture count; the range is cut to it first.
        const int32_t x0 = std::max(xlo, 0), x1 = std::min(xhi, src.width - 1);
        for (int32_t x = x0; x <= x1 && colPixels; ++x) {
            const size_t c = static_cast<size_t>(x - firstColumn);
            if (colExists && !colExists[c]) continue;
            acc = isAnd ? (acc & colPixels[c]) : (acc | colPixels[c]);
            any = true;
        }
        out[k] = acc;
        mask[k] = any ? 1 : 0;
    }
}

}  // namespace zeph
