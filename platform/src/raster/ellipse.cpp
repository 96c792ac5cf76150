// Ellipse and round-rectangle rows.
#include "raster/ellipse.h"

#include <algorithm>
#include <cmath>

#include "util/limits.h"
#include "util/memory_budget.h"

namespace zeph {

namespace {

// Half-width at row y of the ellipse centred on cy with radii rx, ry, for the
// pixel centre y + 0.5; negative when the row misses it.
double HalfWidth(double y, double cy, double rx, double ry) {
    double dy = (y + 0.5) - cy;
    double t = 1 - (dy * dy) / (ry * ry);
    if (t < 0) return -1;
    return rx * std::sqrt(t);
}

// The pixels of a row whose centres lie within [cx - hw, cx + hw], with the
// half-width pulled in a little: the platform's ellipses are slightly
// slimmer than the exact curve near their flat ends (a fit over several
// hundred box sizes against reference renders; it matches most rows exactly
// and the rest to one pixel).
constexpr double kEllipseInset = 0.13;

void RowFrom(double cx, double hw, int32_t *l, int32_t *r) {
    hw -= kEllipseInset;
    if (hw < 0) {
        *l = *r = 0;
        return;
    }
    // x + 0.5 >= cx - hw  and  x + 0.5 <= cx + hw
    double a = std::ceil(cx - hw - 0.5 - 1e-9), b = std::floor(cx + hw - 0.5 + 1e-9);
    if (b < a) {
        *l = *r = 0;
        return;
    }
    *l = static_cast<int32_t>(a);
    *r = static_cast<int32_t>(b) + 1;
}

// Rows of a round rectangle from the exact curve (pixel centres inside it),
// for corners too large to walk.
void AnalyticRows(const IRect &box, int64_t cw, int64_t ch, int32_t first, EllipseRows *out) {
    size_t n = out->left.size();
    double rx = cw / 2.0, ry = ch / 2.0;
    double cxl = box.left + rx, cxr = box.right - rx;
    double cyt = box.top + ry, cyb = box.bottom - ry;
    for (size_t i = 0; i < n; ++i) {
        int32_t y = first + static_cast<int32_t>(i);
        double yc = y + 0.5;
        out->left[i] = box.left;
        out->right[i] = box.right;
        if (yc >= cyt && yc <= cyb) continue;
        double cy = yc < cyt ? cyt : cyb;
        double hw = HalfWidth(y, cy, rx, ry);
        out->left[i] = out->right[i] = 0;
        if (hw < 0) continue;
        int32_t l0, r0, l1, r1;
        RowFrom(cxl, hw, &l0, &r0);
        RowFrom(cxr, hw, &l1, &r1);
        if (l0 >= r0) continue;
        out->left[i] = l0;
        out->right[i] = std::max(r0, r1);
    }
}

// Corner ellipses up to this size are walked pixel by pixel; larger ones
// (far beyond any picture) use the analytic half-widths, which keeps the
// walk's error terms inside 64 bits and its cost bounded.
constexpr int64_t kWalkLimit = int64_t{1} << 16;

// The platform's ellipse of a w x h box (both >= 3) as the left inset of
// each row (-1: the row is empty).  It is the integer midpoint walk over the
// box's outermost pixels [0, w-1] x [0, h-1] (the error is evaluated at the
// next candidate steps, both steps allowed at once); one quadrant is walked
// and mirrored.  Very narrow boxes lose their pointed tips: the walk stops
// when x meets the centre and the rows beyond stay empty.
void WalkEllipse(int64_t w, int64_t h, BudgetVector<int32_t> *inset) {
    inset->assign(static_cast<size_t>(h), -1);
    int64_t a = w - 1, b = h - 1, b1 = b & 1;
    int64_t dx = 4 * (1 - a) * b * b, dy = 4 * (b1 + 1) * a * a;
    int64_t err = dx + dy + b1 * a * a;
    int64_t x0 = 0, x1 = a;
    int64_t y0 = (b + 1) / 2, y1 = y0 - b1;
    int64_t stepY = 8 * a * a, stepX = 8 * b * b;
    auto mark = [&](int64_t y, int64_t x) {
        if (y >= 0 && y < h && (*inset)[static_cast<size_t>(y)] < 0) (*inset)[static_cast<size_t>(y)] = static_cast<int32_t>(x);
    };
    do {
        mark(y0, x0);
        mark(y1, x0);
        int64_t e2 = 2 * err;
        if (e2 <= dy) {
            ++y0;
            --y1;
            dy += stepY;
            err += dy;
        }
        if (e2 >= dx) {
            ++x0;
            --x1;
            dx += stepX;
            err += dx;
        }
    } while (x0 <= x1);
}

}  // namespace

void EllipseRowsOf(const IRect &box, int32_t rowMin, int32_t rowMax, EllipseRows *out) {
    RoundRectRowsOf(box, int64_t{box.right} - box.left, int64_t{box.bottom} - box.top, rowMin, rowMax, out);
}

bool RoundRectIsRectangle(const IRect &box, int64_t cw, int64_t ch) {
    int64_t w = int64_t{box.right} - box.left, h = int64_t{box.bottom} - box.top;
    return std::min(cw, w) < 3 || std::min(ch, h) < 3;
}

void RoundRectRowsOf(const IRect &box, int64_t cw, int64_t ch, int32_t rowMin, int32_t rowMax,
                     EllipseRows *out) {
    out->left.clear();
    out->right.clear();
    out->bare.clear();
    out->top = box.top;
    if (box.Empty()) return;
    int64_t w = int64_t{box.right} - box.left, h = int64_t{box.bottom} - box.top;
    cw = std::min(cw, w);
    ch = std::min(ch, h);
    int32_t first = std::max(box.top, rowMin), last = std::min(box.bottom, rowMax);
    if (first >= last) return;
    out->top = first;
    size_t n = static_cast<size_t>(last - first);
    out->left.assign(n, box.left);
    out->right.assign(n, box.right);
    out->bare.assign(n, 0);
    // Corners smaller than 3 pixels make a plain rectangle.
    if (cw < 3 || ch < 3) return;
    if (cw > kWalkLimit || ch > kWalkLimit) {
        AnalyticRows(box, cw, ch, first, out);
        return;
    }
    BudgetVector<int32_t> inset;
    WalkEllipse(cw, ch, &inset);
    // Rows the corners leave empty (the tips of a narrow corner) still get
    // the straight part of the top or bottom side from the brush, but no pen.
    int64_t bareL = box.left + cw / 2, bareR = int64_t{box.right} - (cw - cw / 2);
    for (size_t i = 0; i < n; ++i) {
        int64_t y = int64_t{first} + static_cast<int64_t>(i) - box.top;
        int64_t cy;
        if (2 * y <= ch - 1) cy = y;                         // top corners
        else if (2 * (y - (h - ch)) >= ch - 1) cy = y - (h - ch);  // bottom corners
        else continue;                                       // straight sides
        int32_t e = inset[static_cast<size_t>(cy)];
        if (e >= 0) {
            out->left[i] = static_cast<int32_t>(box.left + e);
            out->right[i] = static_cast<int32_t>(box.right - e);
        } else if (bareL < bareR) {
            out->left[i] = static_cast<int32_t>(bareL);
            out->right[i] = static_cast<int32_t>(bareR);
            out->bare[i] = 1;
        } else {
            out->left[i] = out->right[i] = 0;
        }
    }
}

void RowsSpans(const EllipseRows &rows, SpanSink *sink) {
    for (size_t i = 0; i < rows.left.size(); ++i)
        if (rows.left[i] < rows.right[i])
            sink->Span(rows.top + static_cast<int32_t>(i), rows.left[i], rows.right[i]);
}

namespace {

// The part of row i's span that is inside both neighbours' spans (so not on
// the outline): pixels whose up and down neighbours are in the shape, and
// that are not the row's end pixels.  Bare rows have no outline and count
// as outside for their neighbours.
bool Solid(const EllipseRows &rows, int64_t j) {
    if (j < 0 || j >= static_cast<int64_t>(rows.left.size())) return false;
    size_t k = static_cast<size_t>(j);
    return rows.left[k] < rows.right[k] && !(k < rows.bare.size() && rows.bare[k]);
}

void InnerOf(const EllipseRows &rows, size_t i, int32_t *l, int32_t *r) {
    int32_t a = rows.left[i] + 1, b = rows.right[i] - 1;
    for (int k = -1; k <= 1; k += 2) {
        int64_t j = static_cast<int64_t>(i) + k;
        if (!Solid(rows, j)) {
            a = 0;
            b = 0;
            break;
        }
        a = std::max(a, rows.left[static_cast<size_t>(j)]);
        b = std::min(b, rows.right[static_cast<size_t>(j)]);
    }
    if (a >= b) a = b = rows.left[i];
    *l = a;
    *r = b;
}

bool Bare(const EllipseRows &rows, size_t i) { return i < rows.bare.size() && rows.bare[i]; }

}  // namespace

void RowsOutlineSpans(const EllipseRows &rows, SpanSink *sink) {
    for (size_t i = 0; i < rows.left.size(); ++i) {
        if (rows.left[i] >= rows.right[i] || Bare(rows, i)) continue;
        int32_t y = rows.top + static_cast<int32_t>(i);
        int32_t a, b;
        InnerOf(rows, i, &a, &b);
        if (a >= b) {
            sink->Span(y, rows.left[i], rows.right[i]);
        } else {
            sink->Span(y, rows.left[i], a);
            sink->Span(y, b, rows.right[i]);
        }
    }
}

BudgetVector<IPoint> RowsOutlinePixels(const EllipseRows &rows) {
    struct Pixels : SpanSink {
        BudgetVector<IPoint> pts;
        void Span(int32_t y, int32_t x0, int32_t x1) override {
            for (int32_t x = x0; x < x1; ++x) pts.push_back(IPoint{x, y});
        }
    } ring;
    RowsOutlineSpans(rows, &ring);
    return std::move(ring.pts);
}

void RowsInteriorSpans(const EllipseRows &rows, SpanSink *sink) {
    for (size_t i = 0; i < rows.left.size(); ++i) {
        if (rows.left[i] >= rows.right[i]) continue;
        int32_t a, b;
        if (Bare(rows, i)) {
            a = rows.left[i];
            b = rows.right[i];
        } else {
            InnerOf(rows, i, &a, &b);
        }
        if (a < b) sink->Span(rows.top + static_cast<int32_t>(i), a, b);
    }
}

void EllipseSpans(const IRect &box, SpanSink *sink) {
    RoundRectSpans(box, int64_t{box.right} - box.left, int64_t{box.bottom} - box.top, sink);
}

void RoundRectSpans(const IRect &box, int64_t cw, int64_t ch, SpanSink *sink) {
    // Row by row in slices, so a huge box does not need all rows at once.
    const int32_t kSlice = 4096;
    EllipseRows rows;
    for (int64_t y = box.top; y < box.bottom; y += kSlice) {
        int32_t y1 = static_cast<int32_t>(std::min<int64_t>(y + kSlice, box.bottom));
        RoundRectRowsOf(box, cw, ch, static_cast<int32_t>(y), y1, &rows);
        RowsSpans(rows, sink);
        if (auto *rs = dynamic_cast<RegionSink *>(sink); rs && rs->Overflowed()) return;
    }
}

}  // namespace zeph
