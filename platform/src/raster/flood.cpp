/*
 * Gathers a connected area from an explicit stack of seeds rather than by recursion. Each popped
 * seed is widened to a horizontal run, the run goes to a region sink, and the rows directly above
 * and below it are searched for new seeds. A byte map over the clip's bounds marks the pixels
 * already in a run, so the loop ends once no unmarked match is reachable.
 */
#include "raster/flood.h"

#include <vector>

#include "util/limits.h"
#include "util/memory_budget.h"

namespace zeph {
namespace {

struct Seed {
    int32_t x, y;
};

}  // namespace

bool FloodArea(const RasterTarget &t, int32_t x, int32_t y, uint32_t value, bool surface, Region *out) {
    const Surface &s = *t.surface;
    const uint32_t want = value & PixelValueMask(s);
    auto inside = [&](int32_t px, int32_t py) {
        uint32_t v = ReadPixelValue(s, px, py) & PixelValueMask(s);
        return surface ? v == want : v != want;
    };
    if (!inside(x, y)) return false;
    // A scan-line seed fill over a visited map.
    const IRect &cb = t.clip->bounds;
    int32_t w = cb.right - cb.left, h = cb.bottom - cb.top;
    uint64_t area = uint64_t(w) * uint64_t(h);
    if (area > PlatformLimits::kMaxFloodPixels) return false;
    BudgetVector<uint8_t> seen(static_cast<size_t>(area), 0);
    RegionSink spans;
    BudgetVector<Seed> stack{Seed{x, y}};
    while (!stack.empty()) {
        Seed q = stack.back();
        stack.pop_back();
        auto idx = [&](int32_t px, int32_t py) {
            return static_cast<size_t>(py - cb.top) * w + static_cast<size_t>(px - cb.left);
        };
        // Another run may have covered a seed while it waited on the stack, so it is tested again
        // here.
        if (seen[idx(q.x, q.y)] || !TargetContains(t, q.x, q.y) || !inside(q.x, q.y)) continue;
        int32_t l = q.x, r = q.x;
        while (l - 1 >= cb.left && TargetContains(t, l - 1, q.y) && !seen[idx(l - 1, q.y)] && inside(l - 1, q.y)) --l;
        while (r + 1 < cb.right && TargetContains(t, r + 1, q.y) && !seen[idx(r + 1, q.y)] && inside(r + 1, q.y)) ++r;
        for (int32_t i = l; i <= r; ++i) seen[idx(i, q.y)] = 1;
        spans.Span(q.y, l, r + 1);
        for (int dy = -1; dy <= 1; dy += 2) {
            int32_t ny = q.y + dy;
            if (ny < cb.top || ny >= cb.bottom) continue;
            // One seed per open stretch: for a run 2..9 over open pixels 3..5 and 8, the seeds are
            // 3 and 8.
            for (int32_t i = l; i <= r; ++i)
                if (!seen[idx(i, ny)] && TargetContains(t, i, ny) && inside(i, ny)) {
                    stack.push_back(Seed{i, ny});
                    while (i + 1 <= r && !seen[idx(i + 1, ny)] && inside(i + 1, ny)) ++i;
                }
        }
    }
    *out = spans.Finish();
    return true;
}

}  // namespace zeph
