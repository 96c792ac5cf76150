// Ellipses, round rectangles, arcs, chords, pies and Bezier curves.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dc/dc.h"
#include "device/vector_page.h"
#include "raster/bezier.h"
#include "raster/ellipse.h"
#include "raster/outline.h"
#include "util/limits.h"
#include "zephwin.h"
#include "util/memory_budget.h"

using namespace zeph;

namespace {

bool PenVisible(const DeviceContext &d) { return d.s.pen && d.s.pen->Style() != PS_NULL; }

// A one-pixel pen with dashes (cosmetic styles draw their pattern).
bool StyledThinPen(const DeviceContext &d) {
    switch (d.s.pen->Style()) {
    case PS_DASH:
    case PS_DOT:
    case PS_DASHDOT:
    case PS_DASHDOTDOT:
    case PS_ALTERNATE:
    case PS_USERSTYLE: return true;
    default: return false;
    }
}

// The device box of a shape given by logical corners, when the transform
// keeps it axis-aligned.  Unlike a rectangle's, an ellipse's box keeps its
// right and bottom edges out in the advanced graphics mode too (so the
// reference draws it).
IRect DeviceBox(DeviceContext &d, int l, int t, int r, int b) {
    POINT a = DcToDevicePoint(d, l, t), c = DcToDevicePoint(d, r, b);
    return NormalRect(a.x, a.y, c.x, c.y);
}

// A logical width and height as device lengths: the distances between the
// pixels that the logical points (0, 0) and (w, h) round to.  The platform
// sizes an ellipse's curve (and a round rectangle's corners) this way, apart
// from its box, so under a fractional scale the two can differ by a pixel.
void DeviceExtent(DeviceContext &d, int64_t w, int64_t h, int64_t *dw, int64_t *dh) {
    POINT o = DcToDevicePoint(d, 0, 0), e = DcToDevicePoint(d, double(w), double(h));
    *dw = std::llabs(int64_t{e.x} - o.x);
    *dh = std::llabs(int64_t{e.y} - o.y);
}

// Shapes up to this size stroke a wide pen along their outline pixels.
constexpr int64_t kRingLimit = int64_t{1} << 16;
constexpr int64_t kRingBudget = int64_t{1} << 24;

// A shape of rows in a device box: an ellipse, or a round rectangle whose
// corners are quarter ellipses of cornerW x cornerH.
struct RowsShape {
    IRect box;
    int64_t cornerW = 0, cornerH = 0;
    bool ellipse = false;
};

// The brush over the shape's rows, its outline included: a one-pixel pen
// then paints the outline over the brush (which a raster operation such as
// R2_NOT shows).
void FillShapeRows(const RasterTarget &t, const RowsShape &shape, const EllipseRows &rows,
                   const Paint &brush) {
    VectorPage *page = PageOf(t.surface);
    VectorPage::Hold hold(page, page && page->RoundRect(shape.box, shape.cornerW, shape.cornerH, false,
                                                        brush, t.clip));
    PaintSink sink(t, brush);
    RowsSpans(rows, &sink);
}

// A one-pixel pen with dashes: the pattern runs along the outline pixels
// counter-clockwise from the rightmost one, a step per pixel; beyond the
// size the pixel walk is taken for, along the curve traced through the
// outermost pixels' centres, drawn as a styled polyline.
void StrokeStyledOutline(DeviceContext &d, const RowsShape &shape) {
    const IRect &box = shape.box;
    BudgetVector<IPoint> ring;
    int64_t bw = int64_t{box.right} - box.left, bh = int64_t{box.bottom} - box.top;
    bool walked = bw <= kRingLimit && bh <= kRingLimit;
    if (shape.ellipse && bw >= 3 && bh >= 3 && walked && EllipsePixelRing(box, &ring)) {
        DcStylePixels(d, ring.data(), ring.size());
        return;
    }
    if (!shape.ellipse && walked && RoundRectPixelRing(box, shape.cornerW, shape.cornerH, &ring)) {
        DcStylePixels(d, ring.data(), ring.size());
        return;
    }
    BudgetVector<DevPoint> q;
    double l = box.left, tp = box.top, r = box.right - 1.0, b = box.bottom - 1.0;
    if (shape.ellipse) {
        EllipsePolygon(l, tp, r, b, &q);
    } else {
        double rx = std::min<double>(shape.cornerW, box.right - box.left) / 2.0;
        double ry = std::min<double>(shape.cornerH, box.bottom - box.top) / 2.0;
        RoundRectPolygon(l, tp, r, b, rx, ry, &q);
    }
    BudgetVector<DPoint> dp(q.size());
    for (size_t i = 0; i < q.size(); ++i) dp[i] = DPoint{q[i].x, q[i].y};
    DcStrokeDevice(d, dp.data(), dp.size(), true);
}

// A solid one-pixel pen paints the outline pixels of the rows.
void StrokeOutlinePixels(DeviceContext &d, const RasterTarget &t, const RowsShape &shape,
                         const EllipseRows &rows) {
    Paint pp;
    if (!DcPenPaint(d, &pp)) return;
    VectorPage *page = PageOf(t.surface);
    VectorPage::Hold hold(page, page && page->RoundRect(shape.box, shape.cornerW, shape.cornerH, true,
                                                        pp, t.clip));
    PaintSink sink(t, pp);
    RowsOutlineSpans(rows, &sink);
}

// A geometric pen with dashes (of a style, not solid).
bool DashedWidePen(const DeviceContext &d) {
    const PenObject &p = *d.s.pen;
    return p.extended && p.Geometric() && p.Style() != PS_SOLID && p.Style() != PS_INSIDEFRAME;
}

// The dashes of a wide pen run around the outline pixels counter-clockwise
// from the rightmost pixel of row top + ⌊(h − 1)/2⌋, h the height of the
// ellipse or of a round rectangle's corner: the upper of two middle rows,
// or the end of the right side under the top right corner.
void StartAtRightSide(const IRect &box, int64_t h, BudgetVector<DevPoint> *ring) {
    h = std::min<int64_t>(h, int64_t{box.bottom} - box.top);
    const double row = double(box.top) + double((h - 1) / 2) + 0.5;
    size_t start = ring->size();
    for (size_t i = 0; i < ring->size(); ++i)
        if ((*ring)[i].y == row && (start == ring->size() || (*ring)[i].x > (*ring)[start].x)) start = i;
    if (start < ring->size()) std::rotate(ring->begin(), ring->begin() + static_cast<std::ptrdiff_t>(start), ring->end());
}

// A round rectangle's straight runs of pixels, level or upright, as single
// segments: a pattern of dots shows one dot on each of its sides.
void MergeStraightRuns(BudgetVector<DevPoint> *ring) {
    BudgetVector<DevPoint> out;
    out.reserve(ring->size());
    for (const DevPoint &q : *ring) {
        if (out.size() >= 2) {
            const DevPoint &p0 = out[out.size() - 2], &p1 = out.back();
            if ((p0.y == p1.y && p1.y == q.y) || (p0.x == p1.x && p1.x == q.x)) {
                out.back() = q;
                continue;
            }
        }
        out.push_back(q);
    }
    *ring = std::move(out);
}

// The line a wide pen's centre follows: through the outermost pixels'
// centres, pulled in for PS_INSIDEFRAME so that the pen stays inside the box.
BudgetVector<DevPoint> WidePenCentreLine(DeviceContext &d, const IRect &box, int64_t cw, int64_t ch,
                                        bool ellipse, int32_t w) {
    const bool insideFrame = d.s.pen->Style() == PS_INSIDEFRAME;
    IRect ringBox = insideFrame ? InsideFrameBox(box, w) : box;
    int64_t ringW = ellipse ? int64_t{ringBox.right} - ringBox.left : cw;
    int64_t ringH = ellipse ? int64_t{ringBox.bottom} - ringBox.top : ch;
    // Each outline pixel becomes a vertex with a pen-wide round join: the
    // walk is taken while the outline's length times the pen's width stays
    // within a budget (beyond it the flattened outline costs far less).
    int64_t ringBW = int64_t{ringBox.right} - ringBox.left, ringBH = int64_t{ringBox.bottom} - ringBox.top;
    if (!ringBox.Empty() && !RoundRectIsRectangle(ringBox, ringW, ringH) && ringBW <= kRingLimit &&
        ringBH <= kRingLimit && 2 * (ringBW + ringBH) * std::max(1, w) <= kRingBudget) {
        // Through the shape's own outline pixels (those a one-pixel pen
        // draws), in order around the centre.
        BudgetVector<DevPoint> ring = OutlinePixelCentres(ringBox, ringW, ringH);
        if (DashedWidePen(d)) {
            StartAtRightSide(ringBox, ringH, &ring);
            if (!ellipse) MergeStraightRuns(&ring);
        }
        return ring;
    }
    double l = box.left + 0.5, tp = box.top + 0.5, r = box.right - 0.5, b = box.bottom - 0.5;
    if (insideFrame) {
        double in = (w - 1) / 2.0;
        l += in;
        tp += in;
        r -= in;
        b -= in;
        if (r < l) r = l = (l + r) / 2;
        if (b < tp) b = tp = (tp + b) / 2;
    }
    BudgetVector<DevPoint> outline;
    if (ellipse) {
        EllipsePolygon(l, tp, r, b, &outline);
    } else {
        // Round rectangle: four quarter ellipses joined by straight sides.
        double rx = std::min<double>(cw, box.right - box.left) / 2.0, ry = std::min<double>(ch, box.bottom - box.top) / 2.0;
        RoundRectPolygon(l, tp, r, b, rx, ry, &outline);
    }
    return outline;
}

// A wide pen: the brush fills the polygon of the centre line, the pen
// strokes it.
void DrawWidePenShape(DeviceContext &d, const IRect &box, int64_t cw, int64_t ch, bool ellipse,
                      int32_t w, bool haveBrush) {
    BudgetVector<DevPoint> outline = WidePenCentreLine(d, box, cw, ch, ellipse, w);
    if (haveBrush) {
        BudgetVector<IPoint> ip(outline.size());
        for (size_t i = 0; i < outline.size(); ++i)
            ip[i] = IPoint{RoundCoord(outline[i].x), RoundCoord(outline[i].y)};
        size_t n = ip.size();
        DcFillDevice(d, ip.data(), &n, 1, FillRule::kAlternate);
    }
    BudgetVector<DPoint> dp(outline.size());
    for (size_t i = 0; i < outline.size(); ++i) dp[i] = DPoint{outline[i].x - 0.5, outline[i].y - 0.5};
    DcStrokeDevice(d, dp.data(), dp.size(), true);
}

// Draws a shape given as rows (ellipse, round rectangle) in a device box:
// brush inside, then a one-pixel pen on its outline pixels or a wide pen
// along its centre line.
void DrawRowsShape(DeviceContext &d, const IRect &box, int64_t cw, int64_t ch, bool ellipse) {
    RasterTarget t = DcTarget(d);
    if (!t.surface || t.clip->Empty()) return;
    bool pen = PenVisible(d);
    int32_t w = RoundCoord(DcPenDeviceWidth(d));
    bool thin = pen && (w <= 1 || (d.s.pen->extended && !d.s.pen->Geometric()));
    Paint brush;
    bool haveBrush = DcSelectedBrushPaint(d, &brush);
    if (pen && !thin) {
        DrawWidePenShape(d, box, cw, ch, ellipse, w, haveBrush);
        return;
    }
    // Unlike a rectangle, the shape keeps its size without a pen.
    RowsShape shape{box, ellipse ? int64_t{box.right} - box.left : cw,
                    ellipse ? int64_t{box.bottom} - box.top : ch, ellipse};
    EllipseRows rows;
    RoundRectRowsOf(box, shape.cornerW, shape.cornerH, t.clip->bounds.top - 1, t.clip->bounds.bottom + 1,
                    &rows);
    if (haveBrush) FillShapeRows(t, shape, rows, brush);
    if (!pen) return;
    if (StyledThinPen(d)) StrokeStyledOutline(d, shape);
    else StrokeOutlinePixels(d, t, shape, rows);
}

// An ellipse in a path is four beziers of the device box between the two
// mapped corners (whatever the transform: a turned or mirrored ellipse is
// the upright one of that box), counter-clockwise on the device from the
// right end of its middle row, their control points 4/3 tan(pi/8) of the
// radii from the ends.
constexpr double kKappa = 0.55228474983079339840;

void PathEllipse(DeviceContext &d, int l, int t, int r, int b) {
    const IRect box = DeviceBox(d, l, t, r, b);
    const double left = box.left, right = box.right, top = box.top, bottom = box.bottom;
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double kx = (right - left) / 2 * kKappa, ky = (bottom - top) / 2 * kKappa;
    DcPathMoveTo(d, DPoint{right, cy});
    DcPathBezierTo(d, DPoint{right, cy - ky}, DPoint{cx + kx, top}, DPoint{cx, top});
    DcPathBezierTo(d, DPoint{cx - kx, top}, DPoint{left, cy - ky}, DPoint{left, cy});
    DcPathBezierTo(d, DPoint{left, cy + ky}, DPoint{cx - kx, bottom}, DPoint{cx, bottom});
    // The last quarter ends at the angle of a whole turn taken in single
    // precision (6.2831855, a little past it), whose sine is 1.7e-7: a hair
    // above the middle row, so a middle row on a half pixel ends on the row
    // above the start.
    const double turn = double(float(2 * M_PI));
    const double ry = (bottom - top) / 2;
    DcPathBezierTo(d, DPoint{cx + kx, bottom}, DPoint{right, cy + ky}, DPoint{right, cy - ry * std::sin(turn)});
    DcPathCloseFigure(d);
}

// A round rectangle in a path: in the device box between the two mapped
// corners (upright under a turn, as RoundRect itself), counter-clockwise on
// the device from the top of its right side, each corner a quarter ellipse
// of the corner's radii (the corner size mapped as RoundRect maps it, at
// most the box's) as one bezier, the sides lines between them.
void PathRoundRect(DeviceContext &d, int l, int t, int r, int b, int width, int height) {
    const IRect box = DeviceBox(d, l, t, r, b);
    const double left = box.left, right = box.right, top = box.top, bottom = box.bottom;
    int64_t cw, ch;
    DeviceExtent(d, width, height, &cw, &ch);
    const double rx = std::min(double(cw), right - left) / 2;
    const double ry = std::min(double(ch), bottom - top) / 2;
    const double kx = rx * kKappa, ky = ry * kKappa;
    auto at = [](double x, double y) { return DPoint{x, y}; };  // device pixels
    DcPathMoveTo(d, at(right, top + ry));
    DcPathBezierTo(d, at(right, top + ry - ky), at(right - rx + kx, top), at(right - rx, top));
    DcPathLineTo(d, at(left + rx, top));
    DcPathBezierTo(d, at(left + rx - kx, top), at(left, top + ry - ky), at(left, top + ry));
    DcPathLineTo(d, at(left, bottom - ry));
    DcPathBezierTo(d, at(left, bottom - ry + ky), at(left + rx - kx, bottom), at(left + rx, bottom));
    DcPathLineTo(d, at(right - rx, bottom));
    DcPathBezierTo(d, at(right - rx + kx, bottom), at(right, bottom - ry + ky), at(right, bottom - ry));
    DcPathCloseFigure(d);
}

// In the advanced graphics mode a PS_INSIDEFRAME pen on a box less than its
// width plus two pixels wide or high draws the shape as Rectangle draws it:
// the frame centred on the box's edges, the right and bottom ones included.
bool InsideFrameTooSmall(DeviceContext &d, const IRect &box) {
    if (d.s.graphicsMode != GM_ADVANCED || !d.s.pen || d.s.pen->Style() != PS_INSIDEFRAME) return false;
    const int64_t w = RoundCoord(DcPenDeviceWidth(d));
    return int64_t{box.right} - box.left < w + 2 || int64_t{box.bottom} - box.top < w + 2;
}

}  // namespace

extern "C" {

BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom) {
    auto d = LookupDc(dc);
    if (!d) return FALSE;
    if (DcPathRecording(*d)) {
        PathEllipse(*d, left, top, right, bottom);
        return TRUE;
    }
    IRect box = DeviceBox(*d, left, top, right, bottom);
    if (box.right - box.left < 1 || box.bottom - box.top < 1) return TRUE;
    // Boxes under 3 pixels wide or high are drawn as Rectangle draws them
    // (smaller without a pen, larger in GM_ADVANCED).  A turning or shearing
    // transform maps the two corners alone: the ellipse is the upright one of
    // the box between them (its curve sized as below), such a Rectangle
    // turned.
    if (RoundRectIsRectangle(box, box.right - box.left, box.bottom - box.top) || InsideFrameTooSmall(*d, box))
        return Rectangle(dc, left, top, right, bottom);
    // The curve has the size of the logical extents on the device; where
    // that is less than the box, the box keeps straight sides between its
    // quarters, as a round rectangle of that corner size.
    int64_t cw, ch;
    DeviceExtent(*d, int64_t{right} - left, int64_t{bottom} - top, &cw, &ch);
    if (cw < int64_t{box.right} - box.left || ch < int64_t{box.bottom} - box.top) {
        if (RoundRectIsRectangle(box, cw, ch)) return Rectangle(dc, left, top, right, bottom);
        DrawRowsShape(*d, box, cw, ch, false);
        return TRUE;
    }
    DrawRowsShape(*d, box, 0, 0, true);
    return TRUE;
}

BOOL WINAPI RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
    auto d = LookupDc(dc);
    if (!d) return FALSE;
    if (DcPathRecording(*d)) {
        PathRoundRect(*d, left, top, right, bottom, width, height);
        return TRUE;
    }
    IRect box = DeviceBox(*d, left, top, right, bottom);
    if (box.right - box.left < 1 || box.bottom - box.top < 1) return TRUE;
    int64_t cw, ch;
    DeviceExtent(*d, width, height, &cw, &ch);
    // Corners under 3 pixels make a rectangle, drawn as Rectangle draws it.
    if (RoundRectIsRectangle(box, cw, ch) || InsideFrameTooSmall(*d, box))
        return Rectangle(dc, left, top, right, bottom);
    DrawRowsShape(*d, box, cw, ch, false);
    return TRUE;
}

}  // extern "C"
