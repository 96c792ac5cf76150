// Region operations by a sweep over the bands of both operands.
#include "raster/region.h"

#include <algorithm>

#include "util/limits.h"
#include "util/memory_budget.h"

namespace zeph {

// Disjoint inputs leave crossed edges after the max and min: columns [0, 10) and [20, 30) give
// left 20, right 10. Such a result is replaced by a default IRect, so callers do not get stray
// coordinates.
IRect IntersectRects(const IRect &a, const IRect &b) {
    IRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
    if (r.Empty()) return IRect{};
    return r;
}

// Must run after any direct change to `rects`, because Contains, OffsetRegion and CombineRegions
// trust `bounds` without looking at the rectangles.
void UpdateBounds(Region *r) {
    if (r->rects.empty()) {
        r->bounds = IRect{};
        return;
    }
    IRect b = r->rects.front();
    for (const IRect &x : r->rects) {
        b.left = std::min(b.left, x.left);
        b.right = std::max(b.right, x.right);
    }
    // Bands are stored top to bottom, so the first and last rectangles give the vertical extent.
    // Left and right can come from any band, hence the scan.
    b.top = r->rects.front().top;
    b.bottom = r->rects.back().bottom;
    r->bounds = b;
}

void Region::SetRect(const IRect &r) {
    rects.clear();
    if (!r.Empty()) rects.push_back(r);
    UpdateBounds(this);
}

Region RectRegion(const IRect &r) {
    Region g;
    g.SetRect(r);
    return g;
}

// Relies on the storage order: bands descend the surface without overlapping, and the rectangles
// of one band share top and bottom. Bottoms therefore never decrease along the vector, which the
// binary search needs.
bool Region::Contains(int32_t x, int32_t y) const {
    if (rects.empty() || x < bounds.left || x >= bounds.right || y < bounds.top ||
        y >= bounds.bottom)
        return false;
    // First rectangle whose bottom is below y.
    auto it = std::upper_bound(rects.begin(), rects.end(), y,
                               [](int32_t v, const IRect &r) { return v < r.bottom; });
    // Walks only the band holding y. If y falls in a gap between bands, the rectangle found
    // already has top > y and the loop ends at once.
    for (; it != rects.end() && it->top <= y; ++it)
        if (x >= it->left && x < it->right) return true;
    return false;
}

// Returns false when the moved region would pass the coordinate limit. The bounds enclose every
// rectangle, so one test covers them all, and it comes before the first is moved: a refusal leaves
// the region unchanged. An empty region accepts any offset.
bool OffsetRegion(Region *r, int64_t dx, int64_t dy) {
    if (r->rects.empty()) return true;
    const int64_t lim = PlatformLimits::kMaxCoordinate;
    if (r->bounds.left + dx < -lim || r->bounds.right + dx > lim || r->bounds.top + dy < -lim ||
        r->bounds.bottom + dy > lim)
        return false;
    for (IRect &x : r->rects) {
        x.left = static_cast<int32_t>(x.left + dx);
        x.right = static_cast<int32_t>(x.right + dx);
        x.top = static_cast<int32_t>(x.top + dy);
        x.bottom = static_cast<int32_t>(x.bottom + dy);
    }
    UpdateBounds(r);
    return true;
}

// ---- Builder --------------------------------------------------------------

void RegionBuilder::AddSpan(int32_t y, int32_t x0, int32_t x1) {
    if (x0 >= x1) return;
    if (haveRow_ && y != rowY_) FlushRow();
    if (!haveRow_) {
        haveRow_ = true;
        rowY_ = y;
    }
    // Overlapping or touching spans join: [2, 5) followed by [5, 9) is kept as [2, 9). This keeps
    // the row's list sorted and disjoint, as AddBand expects.
    if (!row_.empty() && x0 <= row_.back()) {
        row_.back() = std::max(row_.back(), x1);
        return;
    }
    row_.push_back(x0);
    row_.push_back(x1);
}

// `xs` holds pairCount left/right pairs, sorted and disjoint, and bands must come in descending
// screen order. A row still being gathered by AddSpan is flushed first so that it lands above this
// band.
void RegionBuilder::AddBand(int32_t top, int32_t bottom, const int32_t *xs, size_t pairCount) {
    if (haveRow_) FlushRow();
    if (top >= bottom || pairCount == 0) return;
    // Coalesce with the previous band when it touches and has the same spans.
    if (haveBand_) {
        // The previous band runs from lastBandStart_ to the end of out_, so this is its rectangle
        // count.
        size_t n = out_.size() - lastBandStart_;
        if (out_[lastBandStart_].bottom == top && n == pairCount) {
            bool same = true;
            for (size_t i = 0; i < n && same; ++i)
                same = out_[lastBandStart_ + i].left == xs[2 * i] &&
                       out_[lastBandStart_ + i].right == xs[2 * i + 1];
            if (same) {
                // Growing the old band downwards replaces adding a new one: rows 3 and 4 that both
                // hold [2, 5) become one rectangle with top 3 and bottom 5.
                for (size_t i = lastBandStart_; i < out_.size(); ++i) out_[i].bottom = bottom;
                return;
            }
        }
    }
    lastBandStart_ = out_.size();
    haveBand_ = true;
    for (size_t i = 0; i < pairCount; ++i) out_.push_back(IRect{xs[2 * i], top, xs[2 * i + 1], bottom});
}

void RegionBuilder::FlushRow() {
    // Cleared before AddBand is called, because AddBand flushes a pending row itself and the two
    // would otherwise call each other without end.
    haveRow_ = false;
    if (row_.empty()) return;
    // The row's storage is kept for the next row, emptied however AddBand ends.
    struct Empty {
        BudgetVector<int32_t> &row;
        ~Empty() { row.clear(); }
    } empty{row_};
    AddBand(rowY_, rowY_ + 1, row_.data(), row_.size() / 2);
}

Region RegionBuilder::Finish() {
    if (haveRow_) FlushRow();
    Region r;
    r.rects.swap(out_);
    UpdateBounds(&r);
    // lastBandStart_ indexes the storage just handed to the result. Without this reset, a later
    // AddBand would compare against rectangles that are gone.
    haveBand_ = false;
    return r;
}

// ---- Combination ----------------------------------------------------------

namespace {

// Every operation yields false when both inputs are false, so nothing is produced outside both
// operands and each span opened in CombineSpans gets closed.
bool Apply(RegionOp op, bool a, bool b) {
    switch (op) {
    case RegionOp::kAnd: return a && b;
    case RegionOp::kOr: return a || b;
    case RegionOp::kXor: return a != b;
    case RegionOp::kDiff: return a && !b;
    }
    return false;
}

// One-dimensional combination of two sorted, disjoint interval lists.
void CombineSpans(const IRect *a, size_t na, const IRect *b, size_t nb, RegionOp op,
                  BudgetVector<int32_t> *out) {
    // Sweeps the edges of both lists from left to right and writes an x wherever the combined
    // state flips, giving left/right pairs. For kDiff with a = [0, 10) and b = [4, 6), the flips
    // fall at 0, 4, 6 and 10: the spans [0, 4) and [6, 10).
    out->clear();
    size_t ia = 0, ib = 0;
    bool inA = false, inB = false;
    bool inOut = false;
    while (ia < 2 * na || ib < 2 * nb) {
        // ia and ib count edges, not rectangles: an even index is the left edge of rectangle index
        // / 2, an odd one its right edge. A finished list offers INT32_MAX so that the other one
        // sets x.
        int32_t xa = ia < 2 * na ? ((ia & 1) ? a[ia / 2].right : a[ia / 2].left) : INT32_MAX;
        int32_t xb = ib < 2 * nb ? ((ib & 1) ? b[ib / 2].right : b[ib / 2].left) : INT32_MAX;
        int32_t x = std::min(xa, xb);
        // All edges at x are consumed before the operation is evaluated. Touching rectangles [0,
        // 5) and [5, 9) toggle twice at 5 and leave no seam in the output.
        while (ia < 2 * na && ((ia & 1) ? a[ia / 2].right : a[ia / 2].left) == x) {
            inA = !inA;
            ++ia;
        }
        while (ib < 2 * nb && ((ib & 1) ? b[ib / 2].right : b[ib / 2].left) == x) {
            inB = !inB;
            ++ib;
        }
        bool now = Apply(op, inA, inB);
        if (now != inOut) {
            out->push_back(x);
            inOut = now;
        }
    }
}

// Steps through a region one band at a time, a band being the run of rectangles with equal top.
// Load must run once before `count` is read; Next then keeps it current.
struct BandCursor {
    const Region *r;
    size_t pos = 0;  // first rectangle of the current band
    size_t count = 0;
    void Load() {
        count = 0;
        if (pos >= r->rects.size()) return;
        size_t j = pos;
        while (j < r->rects.size() && r->rects[j].top == r->rects[pos].top) ++j;
        count = j - pos;
    }
    bool Done() const { return pos >= r->rects.size(); }
    // Top and Bottom index the vector directly, so they may be called only while Done() is false.
    int32_t Top() const { return r->rects[pos].top; }
    int32_t Bottom() const { return r->rects[pos].bottom; }
    void Next() {
        pos += count;
        Load();
    }
};

}  // namespace

Region CombineRegions(const Region &a, const Region &b, RegionOp op) {
    // Quick answers that keep the common cases cheap.
    if (op == RegionOp::kAnd && (a.Empty() || b.Empty())) return Region{};
    // Subtracting from nothing and subtracting nothing both leave `a` as it was.
    if (op == RegionOp::kDiff && (a.Empty() || b.Empty())) return a;
    if ((op == RegionOp::kOr || op == RegionOp::kXor) && b.Empty()) return a;
    if ((op == RegionOp::kOr || op == RegionOp::kXor) && a.Empty()) return b;

    // Cuts the rows into strips within which neither operand changes, and combines the spans of
    // each strip. With `a` on rows 0 to 10 and `b` on rows 5 to 15, the strips are [0, 5), [5, 10)
    // and [10, 15).
    BandCursor ca{&a}, cb{&b};
    ca.Load();
    cb.Load();
    RegionBuilder builder;
    BudgetVector<int32_t> spans;
    // Both operands are non-empty past the quick answers, so both tops are real.
    int32_t y = std::min(a.bounds.top, b.bounds.top);
    while (!ca.Done() || !cb.Done()) {
        // Skip bands that end at or above y.
        while (!ca.Done() && ca.Bottom() <= y) ca.Next();
        while (!cb.Done() && cb.Bottom() <= y) cb.Next();
        if (ca.Done() && cb.Done()) break;
        bool aHere = !ca.Done() && ca.Top() <= y;
        bool bHere = !cb.Done() && cb.Top() <= y;
        // y lies in a gap of both operands: jump to the nearest band below. One cursor at least is
        // not done here, so `next` is a real row.
        if (!aHere && !bHere) {
            int32_t next = INT32_MAX;
            if (!ca.Done()) next = std::min(next, ca.Top());
            if (!cb.Done()) next = std::min(next, cb.Top());
            y = next;
            continue;
        }
        // The strip ends where a current band ends or a waiting one begins, whichever comes first.
        // That is below y in each case, so the sweep advances.
        int32_t end = INT32_MAX;
        if (aHere) end = std::min(end, ca.Bottom());
        else if (!ca.Done()) end = std::min(end, ca.Top());
        if (bHere) end = std::min(end, cb.Bottom());
        else if (!cb.Done()) end = std::min(end, cb.Top());
        CombineSpans(aHere ? &a.rects[ca.pos] : nullptr, aHere ? ca.count : 0,
                     bHere ? &b.rects[cb.pos] : nullptr, bHere ? cb.count : 0, op, &spans);
        // A strip with no spans adds nothing, and strips with equal spans are merged again by the
        // builder, so the cuts made here do not split the result needlessly.
        builder.AddBand(y, end, spans.data(), spans.size() / 2);
        y = end;
    }
    return builder.Finish();
}

namespace {

// [first, last) of the rectangles of `r` in whole bands that overlap rows
// [top, bottom), widened by one band on each side (those stay as they are
// but may merge with the bands that change).
void TouchedBands(const Region &r, int32_t top, int32_t bottom, size_t *first, size_t *last) {
    // With one-rectangle bands on rows 0-10, 10-20, 20-30 and 30-40, the rows [12, 15) touch only
    // index 1; widening gives [0, 3).
    const BudgetVector<IRect> &v = r.rects;
    // Bands do not overlap, so tops and bottoms both ascend.
    size_t i0 = static_cast<size_t>(
        std::upper_bound(v.begin(), v.end(), top, [](int32_t y, const IRect &x) { return y < x.bottom; }) -
        v.begin());
    size_t i1 = static_cast<size_t>(
        std::lower_bound(v.begin(), v.end(), bottom, [](const IRect &x, int32_t y) { return x.top < y; }) -
        v.begin());
    if (i0 > 0) {
        const int32_t t = v[i0 - 1].top;
        while (i0 > 0 && v[i0 - 1].top == t) --i0;
    }
    if (i1 < v.size()) {
        const int32_t t = v[i1].top;
        while (i1 < v.size() && v[i1].top == t) ++i1;
    }
    *first = i0;
    *last = std::max(i0, i1);
}

}  // namespace

// Gives the region CombineRegions would, but for a small `b` against a large `a` it recombines
// only the bands near `b` and splices them back.
void CombineInPlace(Region *a, const Region &b, RegionOp op) {
    if (op == RegionOp::kAnd && (a->Empty() || b.Empty())) {
        a->Clear();
        return;
    }
    if (b.Empty()) return;
    // An intersection also removes the bands outside b's rows, which the splice below would keep,
    // so it takes the full sweep.
    if (a->Empty() || op == RegionOp::kAnd) {
        *a = CombineRegions(*a, b, op);
        return;
    }
    size_t first = 0, last = 0;
    // Outside b's rows, union, exclusive or and difference leave `a` as it is, so only this range
    // needs recombining.
    TouchedBands(*a, b.bounds.top, b.bounds.bottom, &first, &last);
    // Small regions or operands that touch most of them: one sweep.
    if (last - first + 64 >= a->rects.size()) {
        *a = CombineRegions(*a, b, op);
        return;
    }
    Region middle;
    middle.rects.assign(a->rects.begin() + static_cast<std::ptrdiff_t>(first),
                        a->rects.begin() + static_cast<std::ptrdiff_t>(last));
    // CombineRegions starts its sweep at bounds.top, and the tests on the extremes below read
    // these bounds too.
    UpdateBounds(&middle);
    Region changed = CombineRegions(middle, b, op);
    const IRect old = a->bounds;
    BudgetVector<IRect> &v = a->rects;
    const auto at = v.begin() + static_cast<std::ptrdiff_t>(first);
    // The slots both lists share are overwritten, and a single erase or insert settles the rest,
    // so the tail moves at most once. Replacing 3 rectangles by 5 overwrites 3 and inserts 2.
    const size_t removed = last - first, added = changed.rects.size();
    if (added <= removed) {
        std::copy(changed.rects.begin(), changed.rects.end(), at);
        v.erase(at + static_cast<std::ptrdiff_t>(added), at + static_cast<std::ptrdiff_t>(removed));
    } else {
        std::copy(changed.rects.begin(), changed.rects.begin() + static_cast<std::ptrdiff_t>(removed), at);
        v.insert(at + static_cast<std::ptrdiff_t>(removed), changed.rects.begin() + static_cast<std::ptrdiff_t>(removed),
                 changed.rects.end());
    }
    if (v.empty()) {
        a->bounds = IRect{};
        return;
    }
    // An extreme on x is known without a scan when the changed bands still
    // reach it, or when the old one lay outside them (so it is still there).
    const bool leftKnown = (!changed.Empty() && changed.bounds.left <= old.left) || middle.bounds.left > old.left;
    const bool rightKnown =
        (!changed.Empty() && changed.bounds.right >= old.right) || middle.bounds.right < old.right;
    // If the old left was 0, the replaced bands reached 0 and the new ones start at 3, only a scan
    // can tell whether another band still reaches 0.
    if (!leftKnown || !rightKnown) {
        UpdateBounds(a);
        return;
    }
    // Each old extreme either still stands or is matched or passed by the changed bands, so
    // widening the old bounds is exact: old left 0 with changed left -4 gives -4.
    IRect nb = old;
    if (!changed.Empty()) {
        nb.left = std::min(nb.left, changed.bounds.left);
        nb.right = std::max(nb.right, changed.bounds.right);
    }
    nb.top = v.front().top;
    nb.bottom = v.back().bottom;
    a->bounds = nb;
}

}  // namespace zeph
