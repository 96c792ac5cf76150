// Region operations by a sweep over the bands of both operands.
#include "raster/region.h"

#include <algorithm>

#include "util/limits.h"

namespace zeph {

IRect IntersectRects(const IRect &a, const IRect &b) {
    IRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
    if (r.Empty()) return IRect{};
    return r;
}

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

bool Region::Contains(int32_t x, int32_t y) const {
    if (rects.empty() || x < bounds.left || x >= bounds.right || y < bounds.top ||
        y >= bounds.bottom)
        return false;
    // First rectangle whose bottom is below y.
    auto it = std::upper_bound(rects.begin(), rects.end(), y,
                               [](int32_t v, const IRect &r) { return v < r.bottom; });
    for (; it != rects.end() && it->top <= y; ++it)
        if (x >= it->left && x < it->right) return true;
    return false;
}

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
    if (!row_.empty() && x0 <= row_.back()) {
        row_.back() = std::max(row_.back(), x1);
        return;
    }
    row_.push_back(x0);
    row_.push_back(x1);
}

void RegionBuilder::AddBand(int32_t top, int32_t bottom, const int32_t *xs, size_t pairCount) {
    if (haveRow_) FlushRow();
    if (top >= bottom || pairCount == 0) return;
    // Coalesce with the previous band when it touches and has the same spans.
    if (haveBand_) {
        size_t n = out_.size() - lastBandStart_;
        if (out_[lastBandStart_].bottom == top && n == pairCount) {
            bool same = true;
            for (size_t i = 0; i < n && same; ++i)
                same = out_[lastBandStart_ + i].left == xs[2 * i] &&
                       out_[lastBandStart_ + i].right == xs[2 * i + 1];
            if (same) {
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
    haveRow_ = false;
    if (row_.empty()) return;
    std::vector<int32_t> row;
    row.swap(row_);
    AddBand(rowY_, rowY_ + 1, row.data(), row.size() / 2);
}

Region RegionBuilder::Finish() {
    if (haveRow_) FlushRow();
    Region r;
    r.rects.swap(out_);
    UpdateBounds(&r);
    haveBand_ = false;
    return r;
}

// ---- Combination ----------------------------------------------------------

namespace {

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
                  std::vector<int32_t> *out) {
    out->clear();
    size_t ia = 0, ib = 0;
    bool inA = false, inB = false;
    bool inOut = false;
    while (ia < 2 * na || ib < 2 * nb) {
        int32_t xa = ia < 2 * na ? ((ia & 1) ? a[ia / 2].right : a[ia / 2].left) : INT32_MAX;
        int32_t xb = ib < 2 * nb ? ((ib & 1) ? b[ib / 2].right : b[ib / 2].left) : INT32_MAX;
        int32_t x = std::min(xa, xb);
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
    if (op == RegionOp::kDiff && (a.Empty() || b.Empty())) return a;
    if ((op == RegionOp::kOr || op == RegionOp::kXor) && b.Empty()) return a;
    if ((op == RegionOp::kOr || op == RegionOp::kXor) && a.Empty()) return b;

    BandCursor ca{&a}, cb{&b};
    ca.Load();
    cb.Load();
    RegionBuilder builder;
    std::vector<int32_t> spans;
    int32_t y = std::min(a.bounds.top, b.bounds.top);
    while (!ca.Done() || !cb.Done()) {
        // Skip bands that end at or above y.
        while (!ca.Done() && ca.Bottom() <= y) ca.Next();
        while (!cb.Done() && cb.Bottom() <= y) cb.Next();
        if (ca.Done() && cb.Done()) break;
        bool aHere = !ca.Done() && ca.Top() <= y;
        bool bHere = !cb.Done() && cb.Top() <= y;
        if (!aHere && !bHere) {
            int32_t next = INT32_MAX;
            if (!ca.Done()) next = std::min(next, ca.Top());
            if (!cb.Done()) next = std::min(next, cb.Top());
            y = next;
            continue;
        }
        int32_t end = INT32_MAX;
        if (aHere) end = std::min(end, ca.Bottom());
        else if (!ca.Done()) end = std::min(end, ca.Top());
        if (bHere) end = std::min(end, cb.Bottom());
        else if (!cb.Done()) end = std::min(end, cb.Top());
        CombineSpans(aHere ? &a.rects[ca.pos] : nullptr, aHere ? ca.count : 0,
                     bHere ? &b.rects[cb.pos] : nullptr, bHere ? cb.count : 0, op, &spans);
        builder.AddBand(y, end, spans.data(), spans.size() / 2);
        y = end;
    }
    return builder.Finish();
}

}  // namespace zeph
