// Active-edge scan conversion with exact integer crossings.
#include "raster/polygon.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <vector>

#include "util/work_budget.h"
#include "util/memory_budget.h"

namespace zeph {

namespace {

struct Edge {
    int64_t x0, y0, x1, y1;  // y0 < y1
    int dir;                 // +1 downwards in the source order, -1 upwards
};

// ceil(num / den) for den > 0.
inline int64_t CeilDiv(int64_t num, int64_t den) {
    int64_t q = num / den;
    if ((num % den) != 0 && num > 0) ++q;
    return q;
}

// num = q * den + r with 0 <= r < den, for den > 0 and a quotient inside
// 64 bits.
inline void FloorDivMod(__int128 num, int64_t den, int64_t *q, int64_t *r) {
    __int128 d = num / den, m = num % den;
    if (m < 0) {
        --d;
        m += den;
    }
    *q = static_cast<int64_t>(d);
    *r = static_cast<int64_t>(m);
}

// The same in 64 bits.
inline void FloorDivMod64(int64_t num, int64_t den, int64_t *q, int64_t *r) {
    int64_t d = num / den, m = num % den;
    if (m < 0) {
        --d;
        m += den;
    }
    *q = d;
    *r = m;
}

// Coordinates past this are clamped before the arithmetic (products of two
// stay inside 64 bits).
constexpr int64_t kCoordLimit = int64_t{1} << 31;

inline int64_t ClampC(int64_t v) { return v < -kCoordLimit ? -kCoordLimit : v > kCoordLimit ? kCoordLimit : v; }

// Upper bound of crossing computations before a hostile polygon is cut off.
constexpr uint64_t kMaxCrossings = uint64_t{1} << 28;

// What sorting a row's crossings costs of the playback's budget: some
// pixels' worth each, more on rows with many.
inline uint64_t RowCharge(size_t crossings) { return crossings * (4 + 2 * std::bit_width(crossings)) + 1; }

// The few elements a small polygon's conversion holds (its edges, its
// active edges, a row's crossings and spans), in place: what the
// conversion uses of a vector, with room for N and no more.
template <typename T, size_t N>
class InPlace {
public:
    void reserve(size_t) {}
    void push_back(const T &v) { items_[size_++] = v; }
    void clear() { size_ = 0; }
    void resize(size_t n) { size_ = n; }  // shorter only
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T *data() { return items_; }
    T *begin() { return items_; }
    T *end() { return items_ + size_; }
    T &front() { return items_[0]; }
    T &operator[](size_t i) { return items_[i]; }

private:
    T items_[N];
    size_t size_ = 0;
};

// Polygons of at most this many corners convert with their elements in
// place; larger ones in vectors (N = 0).
constexpr size_t kInPlaceCorners = 16;

template <typename T, size_t N>
struct Held {
    using Type = InPlace<T, N>;
};
template <typename T>
struct Held<T, 0> {
    using Type = BudgetVector<T>;
};

// Coordinates up to this size keep the products that start an edge's
// crossings inside 64 bits.
constexpr int64_t kNarrowCoord = int64_t{1} << 29;

}  // namespace

namespace {

template <size_t N>
void Fill(const IPoint *points, const size_t *counts, size_t polygons, FillRule rule,
          int32_t rowMin, int32_t rowMax, int shift, SpanSink *sink) {
    const int64_t unit = int64_t{1} << shift;
    typename Held<Edge, N>::Type edges;
    // Small polygons (the pieces of wide lines) allocate their edges once.
    size_t total = 0;
    for (size_t p = 0; p < polygons && total < 256; ++p) total += counts[p];
    edges.reserve(std::min<size_t>(total, 256));
    size_t base = 0;
    bool narrow = true;  // every corner within kNarrowCoord
    for (size_t p = 0; p < polygons; ++p) {
        size_t n = counts[p];
        for (size_t i = 0; i < n; ++i) {
            const IPoint &a = points[base + i];
            const IPoint &b = points[base + (i + 1 == n ? 0 : i + 1)];
            narrow = narrow && std::abs(int64_t{a.x}) <= kNarrowCoord && std::abs(int64_t{a.y}) <= kNarrowCoord;
            if (a.y == b.y) continue;
            if (a.y < b.y) edges.push_back(Edge{ClampC(a.x), ClampC(a.y), ClampC(b.x), ClampC(b.y), 1});
            else edges.push_back(Edge{ClampC(b.x), ClampC(b.y), ClampC(a.x), ClampC(a.y), -1});
        }
        base += n;
    }
    if (edges.empty() || !ChargeWork(4 * edges.size())) return;
    std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.y0 < b.y0; });
    // Rows whose sample line y * unit lies in [y0, y1) of some edge.
    int64_t top = edges.front().y0, bottom = top;
    for (const Edge &e : edges) bottom = std::max(bottom, e.y1);
    top = std::max<int64_t>(CeilDiv(top, unit), rowMin);
    bottom = std::min<int64_t>(CeilDiv(bottom, unit), rowMax);

    struct Crossing {
        int64_t x;
        int dir;
    };
    // An edge crossing the rows: its x at the current sample line in
    // subpixels is num / den (den = dy * unit), held as q + r / den with
    // 0 <= r < den; the next row adds unit * dx, stepQ + stepR / den.  The
    // first pixel at or right of it is ceil(num / den), q + (r != 0).
    struct Active {
        size_t edge;
        int64_t den, q, r, stepQ, stepR;
    };
    typename Held<Active, N>::Type active;
    typename Held<Crossing, N>::Type xs;
    active.reserve(std::min<size_t>(edges.size(), 64));
    xs.reserve(std::min<size_t>(edges.size(), 64));
    typename Held<int32_t, 2 * N>::Type spans;  // a row's spans, when rows alike go out together
    WorkState &budget = ThreadWork();
    size_t next = 0;
    uint64_t work = 0;
    for (int64_t y = top; y < bottom; ++y) {
        const int64_t sy = y * unit;
        while (next < edges.size() && edges[next].y0 <= sy) {
            const Edge &e = edges[next];
            Active a;
            a.edge = next++;
            a.den = (e.y1 - e.y0) * unit;
            // Coordinates reach 2^31 and their differences 2^32, so the
            // starting products are worked out in 128 bits, unless every
            // corner is narrow; the step (at most 2^36) fits 64 bits.
            if (narrow) {
                FloorDivMod64(e.x0 * (e.y1 - e.y0) + (sy - e.y0) * (e.x1 - e.x0), a.den, &a.q, &a.r);
            } else {
                const __int128 num = static_cast<__int128>(e.x0) * (e.y1 - e.y0) +
                                     static_cast<__int128>(sy - e.y0) * (e.x1 - e.x0);
                FloorDivMod(num, a.den, &a.q, &a.r);
            }
            FloorDivMod64(unit * (e.x1 - e.x0), a.den, &a.stepQ, &a.stepR);
            active.push_back(a);
        }
        xs.clear();
        size_t keep = 0;
        // Rows stay alike while every edge is upright and none starts or ends.
        bool upright = true;
        int64_t change = next < edges.size() ? edges[next].y0 : INT64_MAX;
        for (size_t k = 0; k < active.size(); ++k) {
            Active &a = active[k];
            const Edge &e = edges[a.edge];
            if (e.y1 <= sy) continue;
            upright = upright && a.stepQ == 0 && a.stepR == 0;
            change = std::min(change, e.y1);
            xs.push_back(Crossing{a.q + (a.r != 0), e.dir});
            a.q += a.stepQ;
            a.r += a.stepR;
            // The carry, without a branch: it comes and goes with the slope.
            const bool carry = a.r >= a.den;
            a.r -= carry ? a.den : 0;
            a.q += carry;
            // An edge that stays where it is is not copied onto itself (the
            // copy would read back the fields just stored).
            if (keep != k) active[keep] = a;
            ++keep;
        }
        active.resize(keep);
        work += xs.size() + 1;
        // Sorting a row's crossings costs some pixels' worth of the
        // playback's budget each, more on rows with many.
        const uint64_t rowCharge = RowCharge(xs.size());
        if (work > kMaxCrossings || sink->Done() || !ChargeWorkTo(budget, rowCharge)) return;
        if (xs.size() < 2) {
            if (active.empty() && next >= edges.size()) break;
            continue;
        }
        // Crossings keep much of their order from row to row: a few are put
        // in place one by one, and their edges with them (xs[k] is the
        // crossing of active[k]), so that the next row's come out in order
        // and most rows move nothing.  (The order of equal crossings changes
        // no span.)
        if (xs.size() <= 16) {
            for (size_t k = 1; k < xs.size(); ++k)
                for (size_t j = k; j > 0 && xs[j].x < xs[j - 1].x; --j) {
                    std::swap(xs[j], xs[j - 1]);
                    std::swap(active[j], active[j - 1]);
                }
        } else {
            std::sort(xs.begin(), xs.end(), [](const Crossing &a, const Crossing &b) { return a.x < b.x; });
        }
        // The rows from this one on with the same crossings (the budget's
        // count of crossings is kept under its cap on each of them).
        int64_t alike = 1;
        if (upright) {
            alike = std::min(CeilDiv(change, unit), bottom) - y;
            alike = std::min<int64_t>(alike, int64_t((kMaxCrossings - work) / (xs.size() + 1)) + 1);
        }
        spans.clear();
        int wind = 0;
        for (size_t k = 0; k + 1 < xs.size(); ++k) {
            wind += rule == FillRule::kWinding ? xs[k].dir : 1;
            bool inside = rule == FillRule::kWinding ? wind != 0 : (wind & 1) != 0;
            if (!inside) continue;
            int64_t a = xs[k].x, b = xs[k + 1].x;
            if (a >= b) continue;
            a = std::max<int64_t>(a, INT32_MIN + 1);
            b = std::min<int64_t>(b, INT32_MAX);
            if (alike > 1) {
                spans.push_back(static_cast<int32_t>(a));
                spans.push_back(static_cast<int32_t>(b));
            } else {
                sink->Span(static_cast<int32_t>(y), static_cast<int32_t>(a), static_cast<int32_t>(b));
            }
        }
        if (alike > 1) {
            const int32_t given = sink->Rows(static_cast<int32_t>(y), static_cast<int32_t>(alike), spans.data(),
                                             spans.size() / 2, rowCharge);
            if (given < alike) return;
            y += alike - 1;
            work += uint64_t(alike - 1) * (xs.size() + 1);
        }
    }
}

}  // namespace

namespace {

void FillAny(const IPoint *points, const size_t *counts, size_t polygons, FillRule rule, int32_t rowMin,
             int32_t rowMax, int shift, SpanSink *sink) {
    size_t corners = 0;
    for (size_t p = 0; p < polygons && corners <= kInPlaceCorners; ++p) corners += counts[p];
    if (corners <= kInPlaceCorners)
        Fill<kInPlaceCorners>(points, counts, polygons, rule, rowMin, rowMax, shift, sink);
    else
        Fill<0>(points, counts, polygons, rule, rowMin, rowMax, shift, sink);
}

}  // namespace

void FillPolyPolygon(const IPoint *points, const size_t *counts, size_t polygons, FillRule rule,
                     int32_t rowMin, int32_t rowMax, SpanSink *sink) {
    FillAny(points, counts, polygons, rule, rowMin, rowMax, 0, sink);
}

void FillPolyPolygonSubpixel(const IPoint *points, const size_t *counts, size_t polygons,
                             FillRule rule, int32_t rowMin, int32_t rowMax, SpanSink *sink) {
    FillAny(points, counts, polygons, rule, rowMin, rowMax, kSubpixelShift, sink);
}

}  // namespace zeph
