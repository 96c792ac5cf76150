// Regions as banded rectangles (as X11 and pixman keep them): rectangles
// sorted by top then left; the rectangles of a band share top and bottom and
// do not touch; a band never equals its neighbour when they touch (they are
// merged).  So two equal point sets always have the same representation.
// Rectangles include left/top and exclude right/bottom.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "util/memory_budget.h"

namespace zeph {

struct IRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
    bool operator==(const IRect &o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

IRect IntersectRects(const IRect &a, const IRect &b);

enum class RegionOp { kAnd, kOr, kXor, kDiff };

// What the API calls a region's complexity.
enum class RegionKind { kNull = 1, kSimple = 2, kComplex = 3 };

struct Region {
    BudgetVector<IRect> rects;  // banded, see above
    IRect bounds;              // all zero when empty

    bool Empty() const { return rects.empty(); }
    RegionKind Kind() const {
        return rects.empty() ? RegionKind::kNull
                             : rects.size() == 1 ? RegionKind::kSimple : RegionKind::kComplex;
    }
    void Clear() {
        rects.clear();
        bounds = IRect{};
    }
    void SetRect(const IRect &r);  // an empty rectangle makes an empty region
    bool Contains(int32_t x, int32_t y) const;
    bool operator==(const Region &o) const { return rects == o.rects; }
};

Region RectRegion(const IRect &r);
Region CombineRegions(const Region &a, const Region &b, RegionOp op);
// *a = a op b, rebuilding only the bands of a that b's rows touch, so a long
// run of small operands on a big region costs what they touch (plus moving
// the rectangles after them), not the whole region each time.
void CombineInPlace(Region *a, const Region &b, RegionOp op);
// Moves every rectangle; false (region unchanged) when a coordinate would leave
// the coordinate space.
bool OffsetRegion(Region *r, int64_t dx, int64_t dy);
// Recomputes bounds after rects changed.
void UpdateBounds(Region *r);

// Builds a region from horizontal spans given row by row, top to bottom, each
// row's spans sorted and not overlapping (touching spans are merged).
class RegionBuilder {
public:
    void AddSpan(int32_t y, int32_t x0, int32_t x1);
    // Adds a band of height > 1 whose spans are those given.
    void AddBand(int32_t top, int32_t bottom, const int32_t *xs, size_t pairCount);
    Region Finish();

private:
    void FlushRow();
    BudgetVector<IRect> out_;
    BudgetVector<int32_t> row_;  // pairs x0, x1 of the row being gathered
    int32_t rowY_ = 0;
    bool haveRow_ = false;
    size_t lastBandStart_ = 0;  // index in out_ of the previous band
    bool haveBand_ = false;
};

// The spans of one band of a region: calls fn(top, bottom, first, count).
template <typename Fn>
void ForEachBand(const Region &r, Fn fn) {
    size_t i = 0;
    while (i < r.rects.size()) {
        size_t j = i + 1;
        while (j < r.rects.size() && r.rects[j].top == r.rects[i].top) ++j;
        fn(r.rects[i].top, r.rects[i].bottom, &r.rects[i], j - i);
        i = j;
    }
}

}  // namespace zeph
