// Stroking and filling in device space with the DC's pen and brush.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "dc/dc.h"
#include "device/device.h"
#include "raster/line.h"
#include "raster/wide_line.h"
#include "util/limits.h"
#include "util/memory_budget.h"
#include "util/work_budget.h"

namespace zeph {

namespace {

// Dash patterns of the styled cosmetic pens, in pixels (dash, gap, ...).
const uint32_t kDash[] = {18, 6};
const uint32_t kDot[] = {3, 3};
const uint32_t kDashDot[] = {9, 6, 3, 6};
const uint32_t kDashDotDot[] = {9, 3, 3, 3, 3, 3};
const uint32_t kAlternate[] = {1, 1};
// A geometric pen one pixel wide keeps its own pattern, in multiples of that
// pixel whatever its caps.
const uint32_t kGeometricDash[] = {3, 1};
const uint32_t kGeometricDot[] = {1, 1};
const uint32_t kGeometricDashDot[] = {3, 1, 1, 1};
const uint32_t kGeometricDashDotDot[] = {3, 1, 1, 1, 1, 1};

// The gaps of a styled pen take the background colour in OPAQUE mode; those
// of a pen made by ExtCreatePen, cosmetic or geometric, stay as they are.
bool GapsFilled(const DeviceContext &dc) { return dc.s.bkMode == OPAQUE && !dc.s.pen->extended; }

bool CosmeticStyle(const PenObject &pen, BudgetVector<uint32_t> *user, LineStyle *out) {
    const uint32_t *d = nullptr;
    int n = 0;
    const bool geometric = pen.extended && pen.Geometric();
    switch (pen.Style()) {
    case PS_DASH: d = geometric ? kGeometricDash : kDash; n = 2; break;
    case PS_DOT: d = geometric ? kGeometricDot : kDot; n = 2; break;
    case PS_DASHDOT: d = geometric ? kGeometricDashDot : kDashDot; n = 4; break;
    case PS_DASHDOTDOT: d = geometric ? kGeometricDashDotDot : kDashDotDot; n = 6; break;
    case PS_ALTERNATE: d = kAlternate; n = 2; break;
    case PS_USERSTYLE: {
        // A cosmetic pen's entries count style units of three pixels (the
        // unit the standard styles above are made of); a geometric pen one
        // pixel wide counts them in pixels.
        const uint64_t unit = geometric ? 1 : 3;
        uint64_t sum = 0;
        for (DWORD v : pen.userStyle) sum += v * unit;
        if (sum > UINT32_MAX / 2) return false;
        user->clear();
        for (DWORD v : pen.userStyle) user->push_back(static_cast<uint32_t>(v * unit));
        if (user->size() & 1) {
            const size_t half = user->size();
            for (size_t i = 0; i < half; ++i) user->push_back((*user)[i]);
        }
        d = user->data();
        n = static_cast<int>(user->size());
        break;
    }
    default: return false;
    }
    uint64_t total = 0;
    for (int i = 0; i < n; ++i) total += d[i];
    if (total == 0 || total > UINT32_MAX) return false;
    out->dashes = d;
    out->count = n;
    out->total = static_cast<uint32_t>(total);
    out->position = 0;
    return true;
}

// Dash and gap lengths of a geometric pen in device units.  The standard
// styles are lengths seen on the device, in multiples of the pen's width;
// round and square caps reach half a width past each end of a dash, so the
// dash itself is a width shorter and the gap a width longer (a dot of a
// round-capped pen is a dash of length 0: only its caps show).  User styles
// are device pixels: neither the mapping nor the world transform scales
// them, though both scale the width.
void GeometricDashes(const PenObject &pen, double width, BudgetVector<double> *out) {
    out->clear();
    // The multiples are of the width rounded to whole pixels: a pen 5.35
    // pixels wide dashes 15 on, 5 off.
    double w = std::max(1.0, std::round(width));
    switch (pen.Style()) {
    case PS_DASH: *out = {3 * w, w}; break;
    case PS_DOT: *out = {w, w}; break;
    case PS_DASHDOT: *out = {3 * w, w, w, w}; break;
    case PS_DASHDOTDOT: *out = {3 * w, w, w, w, w, w}; break;
    case PS_USERSTYLE:
        for (DWORD v : pen.userStyle) out->push_back(double(v));
        if (out->size() & 1) {
            size_t n = out->size();
            for (size_t i = 0; i < n; ++i) out->push_back((*out)[i]);
        }
        break;
    default: break;
    }
    if (pen.Style() != PS_USERSTYLE && (pen.style & PS_ENDCAP_MASK) != PS_ENDCAP_FLAT) {
        for (size_t i = 0; i < out->size(); ++i) (*out)[i] += (i & 1) ? w : -w;
    }
    double total = 0;
    for (double v : *out) total += v;
    // A pattern with no length draws solid.
    if (!(total > 0.01)) out->clear();
}

struct DRectBox {
    double left, top, right, bottom;
};

// The distances along a -> b (of length len) between which the segment is
// inside `box`; false when it misses the box.
bool SegmentInBox(DPoint a, DPoint b, double len, const DRectBox &box, double *from, double *to) {
    double t0 = 0, t1 = 1;
    const double d[2] = {b.x - a.x, b.y - a.y};
    const double p[2] = {a.x, a.y};
    const double lo[2] = {box.left, box.top}, hi[2] = {box.right, box.bottom};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0) {
            if (p[k] < lo[k] || p[k] > hi[k]) return false;
            continue;
        }
        double ta = (lo[k] - p[k]) / d[k], tb = (hi[k] - p[k]) / d[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (!(t0 <= t1)) return false;
    *from = t0 * len;
    *to = t1 * len;
    return true;
}

// What a dash costs the playback's work budget as it is cut (each is then
// stroked as a figure of its own).
constexpr uint64_t kDashPieceWork = 16;

// A step along a segment, well within the grid tolerance of the wide pen:
// the direction of a dot, or of a dash's first piece of no length.
constexpr double kStep = kDashGridTolerance / 8;

// Cuts a polyline into its dashes (each an open polyline; a dash of length 0
// is a single point).  The pattern runs on across the segments.  Where a
// segment leaves `box` (the clip bounds grown by what a pen's caps and joins
// can reach), the walk jumps to where it comes back, advancing the pattern
// by whole periods, so dashes nobody sees cost nothing; a dash cut there
// ends or starts outside the box, where its cap cannot show.
//
// `firstDotOnly` is the platform's way with a pattern of two entries whose
// dash has no length (dots and gaps: a user style, or PS_DOT with round or
// square caps): each segment shows only its first dot, and none at all where
// that dot falls on the segment's start (past the figure's first point).
void SplitDashes(const DPoint *pts, size_t count, bool closed, const BudgetVector<double> &dashes,
                 const DRectBox *box, bool firstDotOnly, BudgetVector<BudgetVector<DPoint>> *out) {
    size_t segs = closed ? count : count - 1;
    double total = 0;
    for (double d : dashes) total += d;
    size_t di = 0;
    double left = dashes[0];  // length left in the current dash or gap
    bool on = true;
    BudgetVector<DPoint> cur;
    cur.push_back(pts[0]);
    uint64_t pieces = 0;
    bool nextDotsDone = false;
    for (size_t i = 0; i < segs; ++i) {
        DPoint a = pts[i], b = pts[(i + 1) % count];
        bool dotsDone = nextDotsDone;  // firstDotOnly: this segment shows no more dots
        nextDotsDone = false;
        // The pattern runs on by each segment's length between its ends on
        // the pixel grid, cut to whole pixels (a flattened curve's many short
        // pieces each fall short), while a dash's end lies at its distance
        // along the exact segment, so a segment's last length past the cut
        // belongs to no dash or gap.  The wide pen puts such an end on whole
        // pixels (toward the segment's start) and keeps the segment's
        // direction for its body; a lone dot gets there here.
        double len = std::floor(std::hypot(double(RoundCoord(b.x)) - RoundCoord(a.x),
                                           double(RoundCoord(b.y)) - RoundCoord(a.y)) + 1e-9);
        const double exact = std::hypot(b.x - a.x, b.y - a.y);
        double pos = 0;
        auto at = [&](double q) {
            const double f = exact > 0 ? q / exact : 0;
            return DPoint{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
        };
        auto whole = [&](double q) {
            auto cut = [&](double d) {
                const double v = exact > 0 ? d * q / exact : 0;
                return std::trunc(v + (v > 0 ? kDashGridTolerance : -kDashGridTolerance));
            };
            return DPoint{a.x + cut(b.x - a.x), a.y + cut(b.y - a.y)};
        };
        // The visible stretch [from, to) of this segment; all of it without a box.
        double from = 0, to = len;
        if (box && !(std::isfinite(len) && SegmentInBox(a, b, len, *box, &from, &to))) from = to = len;
        while (true) {
            if (box && (pos < from || pos >= to) && len - pos > 0) {
                double target = pos < from ? from : len;
                if (target - pos > left) {
                    // Jump: end the current dash here, out of sight, and find
                    // the entry the pattern is in at `target`.
                    if (on && !cur.empty()) {
                        cur.push_back(at(pos));
                        out->push_back(cur);
                        if (++pieces > PlatformLimits::kMaxPoints || !ChargeWork(kDashPieceWork)) return;
                    }
                    cur.clear();
                    double d = target - pos - left;
                    di = (di + 1) % dashes.size();
                    on = !on;
                    d = std::fmod(d, total);
                    while (d >= dashes[di]) {
                        d -= dashes[di];
                        di = (di + 1) % dashes.size();
                        on = !on;
                    }
                    left = dashes[di] - d;
                    pos = target;
                    if (on) cur.push_back(at(pos));
                    continue;
                }
            }
            // Zero-length entries end at once.
            if (left <= 0) {
                // A dot at the cut length ends this segment and starts the
                // next, which then shows none.
                if (on && firstDotOnly && pos == len && len > 0 && (closed || i + 1 < segs)) nextDotsDone = true;
                if (on && firstDotOnly && (dotsDone || (i > 0 && pos == 0))) {
                    dotsDone = true;
                } else if (on) {
                    dotsDone = true;
                    cur.push_back(at(pos));
                    // A dash of no length is a dot on whole pixels, a step of
                    // kStep along the segment so that square caps turn with
                    // it.
                    if (cur.size() == 2 && cur[0].x == cur[1].x && cur[0].y == cur[1].y) {
                        const DPoint p = whole(pos);
                        cur.assign(1, p);
                        if (exact > 0)
                            cur.push_back(DPoint{p.x + (b.x - a.x) / exact * kStep, p.y + (b.y - a.y) / exact * kStep});
                    }
                    out->push_back(cur);
                    if (++pieces > PlatformLimits::kMaxPoints || !ChargeWork(kDashPieceWork)) return;
                }
                cur.clear();
                on = !on;
                di = (di + 1) % dashes.size();
                left = dashes[di];
                if (on) {
                    // A dash that starts at the cut length just on the
                    // segment's end still has its first piece on this segment
                    // (of no length), so it joins the next one there.
                    const DPoint p = at(pos);
                    if (pos == len && exact > 0 && p.x == b.x && p.y == b.y)
                        cur.push_back(DPoint{b.x - (b.x - a.x) / exact * kStep, b.y - (b.y - a.y) / exact * kStep});
                    else
                        cur.push_back(p);
                }
                continue;
            }
            // A dash or gap that ends just at the cut length ends there, not
            // at the segment's end.
            if (len - pos < left) {
                left -= len - pos;
                if (on) cur.push_back(b);
                break;
            }
            pos += left;
            left = 0;
        }
    }
    if (on && cur.size() > 1 && closed && !out->empty() && out->front().size() > 1 &&
        out->front()[0].x == pts[0].x && out->front()[0].y == pts[0].y) {
        // A closed figure whose last dash runs into its start joins the first.
        BudgetVector<DPoint> &first = out->front();
        cur.insert(cur.end(), first.begin() + 1, first.end());
        first = cur;
    } else if (on && cur.size() > 1) {
        out->push_back(cur);
    } else if (!on && left <= 0 && !closed && !firstDotOnly && segs > 0) {
        // The next dash would start just where the open figure ends: its
        // caps show there as a dot.
        cur.assign(1, pts[count - 1]);
        out->push_back(cur);
    }
}

}  // namespace

double DcPenDeviceWidth(DeviceContext &dc) {
    if (!dc.s.pen) return 1;
    const Affine &m = DcToDevice(dc);
    double w = dc.s.pen->width;
    // The width is a length along x in logical units, measured on the device
    // between the pixels that the logical points (0, 0) and (w, 0) round to:
    // a pen one unit wide under a scale of 1.18 is two pixels wide where
    // those points straddle a pixel boundary and one pixel wide elsewhere.
    // Turned or sheared, that distance is cut to whole pixels.
    DPoint a = Apply(m, 0, 0), b = Apply(m, w, 0);
    // A width past the coordinate space stays as it is: an overflow of the
    // transform, which draws nothing.
    const double exact = std::hypot(b.x - a.x, b.y - a.y);
    if (!(exact <= PlatformLimits::kMaxCoordinate)) return exact;
    double dw = std::floor(
        std::hypot(double(RoundCoord(b.x)) - RoundCoord(a.x), double(RoundCoord(b.y)) - RoundCoord(a.y)));
    return dw < 1 ? 1 : dw;
}

bool DcPenFramesInside(const DeviceContext &dc) {
    return dc.s.pen && dc.s.pen->Style() == PS_INSIDEFRAME && dc.s.graphicsMode != GM_ADVANCED;
}

void DcStrokeDevice(DeviceContext &dc, const DPoint *points, size_t count, bool closed, uint64_t stylePos,
                    bool paintEnd) {
    if (count < 2 && !(closed && count == 1)) return;
    if (!dc.s.pen || dc.s.pen->Style() == PS_NULL) return;
    RasterTarget t = DcTarget(dc);
    // Nothing visible: the wide pen's pieces take an empty clip for no limit.
    if (!t.surface || !t.clip || t.clip->Empty()) return;
    Paint pen;
    if (!DcPenPaint(dc, &pen)) return;
    const PenObject &po = *dc.s.pen;
    double width = DcPenDeviceWidth(dc);
    // A pen wider than the coordinate space is an overflow of the transform:
    // the platform draws nothing with it.
    if (!(width <= PlatformLimits::kMaxCoordinate)) return;
    if (po.extended && po.Geometric()) width = std::max(1.0, width);
    if (std::getenv("ZEPH_DBG_STROKE")) {
        fprintf(stderr, "stroke w=%g closed=%d n=%zu:", width, int(closed), count);
        for (size_t i = 0; i < count; ++i) fprintf(stderr, " %g,%g", points[i].x, points[i].y);
        fprintf(stderr, "\n");
    }
    bool thin = (!po.Geometric() && po.extended) || RoundCoord(width) <= 1;
    if (thin) {
        LineStyle style;
        BudgetVector<uint32_t> user;
        bool styled = CosmeticStyle(po, &user, &style);
        style.position = stylePos;
        Paint gap;
        bool haveGap = false;
        if (styled && GapsFilled(dc)) {
            gap = SolidPaint(*t.surface, DcResolveColor(dc, dc.s.bkColor), dc.s.rop2);
            haveGap = true;
        }
        BudgetVector<IPoint> ip(count);
        for (size_t i = 0; i < count; ++i) ip[i] = IPoint{RoundCoord(points[i].x), RoundCoord(points[i].y)};
        TargetDevices devices(t);
        auto line = [&](IPoint a, IPoint b) {
            devices.CosmeticLine(a, b, styled ? &style : nullptr, pen, haveGap ? &gap : nullptr);
        };
        for (size_t i = 0; i + 1 < count; ++i) line(ip[i], ip[i + 1]);
        if (closed && count > 1) line(ip[count - 1], ip[0]);
        // A solid geometric pen one pixel wide paints the last point of an
        // open figure too, where the figure's last segment is slanted.
        if (paintEnd && !closed && !styled && po.extended && po.Geometric()) {
            const IPoint e = ip[count - 1];
            size_t k = count - 1;
            while (k > 0 && ip[k - 1].x == e.x && ip[k - 1].y == e.y) --k;
            if (k > 0 && ip[k - 1].x != e.x && ip[k - 1].y != e.y)
                devices.FillRectangle(IRect{e.x, e.y, e.x + 1, e.y + 1}, pen);
        }
        return;
    }
    WidePen wp;
    wp.width = width;
    bool ext = po.extended && po.Geometric();
    wp.cap = ext ? (po.style & PS_ENDCAP_MASK) : PS_ENDCAP_ROUND;
    wp.join = ext ? (po.style & PS_JOIN_MASK) : PS_JOIN_ROUND;
    wp.miterLimit = dc.s.miterLimit;
    // A geometric pen paints with its brush.
    if (ext && po.brushStyle != BS_SOLID) {
        BrushObject b;
        b.style = po.brushStyle;
        b.color = po.color;
        b.hatch = po.hatch;
        b.pattern = po.pattern;
        if (po.brushStyle == BS_DIBPATTERNPT || po.brushStyle == BS_DIBPATTERN) b.style = BS_DIBPATTERN;
        if (!DcPenBrushPaint(dc, b, &pen)) return;
    }
    const IRect clipBounds = t.clip->bounds;
    BudgetVector<double> dashes;
    if (ext) GeometricDashes(po, width, &dashes);
    PageStroke ps;
    ps.width = width;
    ps.cap = wp.cap == PS_ENDCAP_SQUARE ? PageStroke::kSquareCap
             : wp.cap == PS_ENDCAP_FLAT ? PageStroke::kFlatCap
                                        : PageStroke::kRoundCap;
    ps.join = wp.join == PS_JOIN_BEVEL ? PageStroke::kBevelJoin
              : wp.join == PS_JOIN_MITER ? PageStroke::kMiterJoin
                                         : PageStroke::kRoundJoin;
    ps.miterLimit = wp.miterLimit;
    static_assert(sizeof(DPoint) == sizeof(DevPoint), "points of two doubles");
    // The pen strokes the points as they land on whole device pixels, as a
    // path keeps them.
    std::vector<DPoint> whole(count);
    for (size_t i = 0; i < count; ++i) whole[i] = DPoint{double(RoundCoord(points[i].x)), double(RoundCoord(points[i].y))};
    points = whole.data();
    if (dashes.empty()) {
        DevLine line{reinterpret_cast<const DevPoint *>(points), count};
        TargetDevices(t).StrokeLines(&line, 1, closed, ps, pen);
        return;
    }
    // The clip bounds (or the surface) grown by the reach of a cap or a
    // miter join past the centre line, and a margin for rounding.
    IRect bounds = clipBounds.Empty() ? IRect{0, 0, t.surface->width, t.surface->height} : clipBounds;
    double reach = width * std::max(1.0, double(dc.s.miterLimit)) + 4;
    DRectBox box{bounds.left - reach, bounds.top - reach, bounds.right + reach, bounds.bottom + reach};
    BudgetVector<BudgetVector<DPoint>> pieces;
    const bool firstDotOnly = dashes.size() == 2 && dashes[0] <= 0;
    SplitDashes(points, count, closed, dashes, &box, firstDotOnly, &pieces);
    BudgetVector<DevLine> lines(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i)
        lines[i] = DevLine{reinterpret_cast<const DevPoint *>(pieces[i].data()), pieces[i].size()};
    TargetDevices(t).StrokeLines(lines.data(), lines.size(), false, ps, pen);
}

bool DcStylePixels(DeviceContext &dc, const IPoint *pixels, size_t count, uint64_t stylePos) {
    if (!dc.s.pen) return false;
    LineStyle style;
    BudgetVector<uint32_t> user;
    if (!CosmeticStyle(*dc.s.pen, &user, &style)) return false;
    style.position = stylePos;
    RasterTarget t = DcTarget(dc);
    if (!t.surface) return true;
    Paint pen, gap;
    if (!DcPenPaint(dc, &pen)) return true;
    bool haveGap = GapsFilled(dc);
    if (haveGap) gap = SolidPaint(*t.surface, DcResolveColor(dc, dc.s.bkColor), dc.s.rop2);
    PaintPixelRun(t, pixels, count, &style, pen, haveGap ? &gap : nullptr);
    return true;
}

void DcFillDevice(DeviceContext &dc, const IPoint *points, const size_t *counts, size_t polygons,
                  FillRule rule, const BrushObject *brush) {
    RasterTarget t = DcTarget(dc);
    if (!t.surface || !t.clip || t.clip->Empty()) return;
    Paint paint;
    bool ok = brush ? DcBrushPaint(dc, *brush, &paint) : DcSelectedBrushPaint(dc, &paint);
    if (!ok) return;
    TargetDevices(t).FillPolygons(points, counts, polygons, rule, paint);
}

}  // namespace zeph
