// Ellipse and round-rectangle rows.
#include "raster/ellipse.h"

#include <algorithm>
#include <cmath>

#include "util/limits.h"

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

}  // namespace

void EllipseRowsOf(const IRect &box, int32_t rowMin, int32_t rowMax, EllipseRows *out) {
    RoundRectRowsOf(box, int64_t{box.right} - box.left, int64_t{box.bottom} - box.top, rowMin, rowMax, out);
}

void RoundRectRowsOf(const IRect &box, int64_t cw, int64_t ch, int32_t rowMin, int32_t rowMax,
                     EllipseRows *out) {
    out->left.clear();
    out->right.clear();
    out->top = box.top;
    if (box.Empty()) return;
    int64_t w = int64_t{box.right} - box.left, h = int64_t{box.bottom} - box.top;
    cw = std::min(cw, w);
    ch = std::min(ch, h);
    int32_t first = std::max(box.top, rowMin), last = std::min(box.bottom, rowMax);
    if (first >= last) return;
    out->top = first;
    size_t n = static_cast<size_t>(last - first);
    out->left.assign(n, 0);
    out->right.assign(n, 0);
    double rx = cw / 2.0, ry = ch / 2.0;
    // Centres of the corner ellipses.
    double cxl = box.left + rx, cxr = box.right - rx;
    double cyt = box.top + ry, cyb = box.bottom - ry;
    for (size_t i = 0; i < n; ++i) {
        int32_t y = first + static_cast<int32_t>(i);
        double yc = y + 0.5;
        if (ch <= 0 || cw <= 0 || (yc >= cyt && yc <= cyb)) {
            out->left[i] = box.left;
            out->right[i] = box.right;
            continue;
        }
        double cy = yc < cyt ? cyt : cyb;
        double hw = HalfWidth(y, cy, rx, ry);
        if (hw < 0) continue;
        int32_t l0, r0, l1, r1;
        RowFrom(cxl, hw, &l0, &r0);
        RowFrom(cxr, hw, &l1, &r1);
        if (l0 >= r0) continue;
        out->left[i] = l0;
        out->right[i] = std::max(r0, r1);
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
// that are not the row's end pixels.
void InnerOf(const EllipseRows &rows, size_t i, int32_t *l, int32_t *r) {
    int32_t a = rows.left[i] + 1, b = rows.right[i] - 1;
    for (int k = -1; k <= 1; k += 2) {
        int64_t j = static_cast<int64_t>(i) + k;
        if (j < 0 || j >= static_cast<int64_t>(rows.left.size()) ||
            rows.left[static_cast<size_t>(j)] >= rows.right[static_cast<size_t>(j)]) {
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

}  // namespace

void RowsOutlineSpans(const EllipseRows &rows, SpanSink *sink) {
    for (size_t i = 0; i < rows.left.size(); ++i) {
        if (rows.left[i] >= rows.right[i]) continue;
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

void RowsInteriorSpans(const EllipseRows &rows, SpanSink *sink) {
    for (size_t i = 0; i < rows.left.size(); ++i) {
        if (rows.left[i] >= rows.right[i]) continue;
        int32_t a, b;
        InnerOf(rows, i, &a, &b);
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
