// EMF records that draw lines, curves and shapes, and the path brackets.
#include "play/emf_internal.h"
#include "util/memory_budget.h"

namespace zeph::emf {

namespace {

// EMR_POLY* and EMR_POLY*16: rclBounds, cptl, then the points (POINTL, or
// POINTS in the 16-bit forms).
constexpr size_t kPolyCount = kAfterBounds;
// The points start at 24 + 4 = 28, so three 16-bit points fill bytes 28 to 39.
constexpr size_t kPolyPoints = kAfterBounds + 4;

// The count is taken from the record as it stands and not tested here; callers rely on the result
// of ReadPoints before they use pts.
bool ReadPoly(const Record &r, bool small, BudgetVector<POINT> *pts) {
    uint32_t count = r.view.u32(kPolyCount);
    return ReadPoints(r, kPolyPoints, count, small, pts);
}

// EMR_POLYPOLYLINE and EMR_POLYPOLYGON (and the 16-bit forms): rclBounds,
// nPolys, cptl, the nPolys counts, then the points.
constexpr size_t kPolyPolyCounts = kAfterBounds + 8;

void PlayPolyPoly(Playback &pb, const Record &r, bool polygon, bool small) {
    LeCursor c = r.at(kAfterBounds);
    uint32_t polys = c.u32le();
    uint32_t total = c.u32le();
    // The number of polygons is bounded by the record's size before it sizes the counts array, and
    // the product is formed in 64 bits so that it cannot wrap.
    if (polys == 0 || polys > r.size() / 4 || !r.holds(kPolyPolyCounts, uint64_t(polys) * 4)) return;
    BudgetVector<DWORD> counts(polys);
    // The sum is 64 bits wide because counts such as 0xFFFFFFFF and 2 would add up to 1 in 32 bits
    // and slip past the test against total.
    uint64_t sum = 0;
    for (DWORD &n : counts) {
        n = c.u32le();
        sum += n;
    }
    // The counts must not ask for more points than the record holds.
    if (sum > total) return;
    BudgetVector<POINT> pts;
    // The points follow the counts: with two polygons they start at 32 + 2 * 4 = 40.
    if (!ReadPoints(r, kPolyPolyCounts + size_t(polys) * 4, total, small, &pts)) return;
    if (polygon) {
        // PolyPolygon takes signed counts while PolyPolyline takes DWORDs, hence the converted
        // copy. A count of 0x80000000 or more would turn negative, and such a record is dropped.
        BudgetVector<INT> ints(counts.begin(), counts.end());
        for (INT n : ints)
            if (n < 0) return;
        PolyPolygon(pb.dc, pts.data(), ints.data(), int(polys));
        return;
    }
    PolyPolyline(pb.dc, pts.data(), counts.data(), polys);
}

// EMR_POLYDRAW and EMR_POLYDRAW16: as EMR_POLYLINE, then one type byte a point.
void PlayPolyDraw(Playback &pb, const Record &r, bool small) {
    BudgetVector<POINT> pts;
    if (!ReadPoly(r, small, &pts)) return;
    size_t count = pts.size();
    // The type bytes follow the points directly. Three 16-bit points end at 28 + 3 * 4 = 40, so
    // the types are bytes 40 to 42. ReadPoly does not cover them, which is why they get a range
    // test of their own.
    size_t typesAt = kPolyPoints + count * (small ? 4 : 8);
    if (!r.holds(typesAt, count)) return;
    BudgetVector<BYTE> types(r.bytes.data + typesAt, r.bytes.data + typesAt + count);
    PolyDraw(pb.dc, pts.data(), types.data(), int(count));
}

// EMR_ARC, EMR_ARCTO, EMR_CHORD, EMR_PIE: rclBox, ptlStart, ptlEnd.
template <BOOL(WINAPI *Draw)(HDC, int, int, int, int, int, int, int, int)>
void PlayArcLike(Playback &pb, const Record &r) {
    // These records have no rclBounds; the rectangle at the first parameter is the box of the
    // shape itself.
    LeCursor c = r.at(kRecordParams);
    RECT b = ReadRect(c);
    // Separate declarators are evaluated in order, so the four reads follow the record. Placed in
    // the argument list of Draw, their order would be unspecified.
    int32_t xs = c.i32le(), ys = c.i32le(), xe = c.i32le(), ye = c.i32le();
    Draw(pb.dc, b.left, b.top, b.right, b.bottom, xs, ys, xe, ye);
}

// Point lists: rclBounds, count, points.
template <BOOL(WINAPI *Draw)(HDC, const POINT *, DWORD), bool kSmall>
void PlayPointsDword(Playback &pb, const Record &r) {
    // A failed read leaves the record undrawn. The count goes to Draw without a test of whether it
    // suits the curve, which is left to the drawing call.
    BudgetVector<POINT> pts;
    if (ReadPoly(r, kSmall, &pts)) Draw(pb.dc, pts.data(), DWORD(pts.size()));
}
// A twin of PlayPointsDword is needed because a function pointer used as a template argument must
// match its parameter type exactly, and Polygon and Polyline take an int count.
template <BOOL(WINAPI *Draw)(HDC, const POINT *, int), bool kSmall>
void PlayPointsInt(Playback &pb, const Record &r) {
    BudgetVector<POINT> pts;
    if (ReadPoly(r, kSmall, &pts)) Draw(pb.dc, pts.data(), int(pts.size()));
}

// Records without parameters that act on the DC's path.
template <BOOL(WINAPI *Act)(HDC)>
void PlayPathRecord(Playback &pb, const Record &) {
    // The path lives in the DC, not in Playback, so the drawing handlers need no special case
    // between BeginPath and EndPath: their calls on the same DC add to the path.
    Act(pb.dc);
}

}  // namespace

void Play_POLYBEZIER(Playback &pb, const Record &r) { PlayPointsDword<PolyBezier, false>(pb, r); }
void Play_POLYGON(Playback &pb, const Record &r) { PlayPointsInt<Polygon, false>(pb, r); }
void Play_POLYLINE(Playback &pb, const Record &r) { PlayPointsInt<Polyline, false>(pb, r); }
void Play_POLYBEZIERTO(Playback &pb, const Record &r) { PlayPointsDword<PolyBezierTo, false>(pb, r); }
void Play_POLYLINETO(Playback &pb, const Record &r) { PlayPointsDword<PolylineTo, false>(pb, r); }
void Play_POLYBEZIER16(Playback &pb, const Record &r) { PlayPointsDword<PolyBezier, true>(pb, r); }
void Play_POLYGON16(Playback &pb, const Record &r) { PlayPointsInt<Polygon, true>(pb, r); }
void Play_POLYLINE16(Playback &pb, const Record &r) { PlayPointsInt<Polyline, true>(pb, r); }
void Play_POLYBEZIERTO16(Playback &pb, const Record &r) { PlayPointsDword<PolyBezierTo, true>(pb, r); }
void Play_POLYLINETO16(Playback &pb, const Record &r) { PlayPointsDword<PolylineTo, true>(pb, r); }
// The two flags are polygon, then small. They choose closed polygons over open lines, and 16-bit
// over 32-bit points.
void Play_POLYPOLYLINE(Playback &pb, const Record &r) { PlayPolyPoly(pb, r, false, false); }
void Play_POLYPOLYGON(Playback &pb, const Record &r) { PlayPolyPoly(pb, r, true, false); }
void Play_POLYPOLYLINE16(Playback &pb, const Record &r) { PlayPolyPoly(pb, r, false, true); }
void Play_POLYPOLYGON16(Playback &pb, const Record &r) { PlayPolyPoly(pb, r, true, true); }
void Play_POLYDRAW(Playback &pb, const Record &r) { PlayPolyDraw(pb, r, false); }
void Play_POLYDRAW16(Playback &pb, const Record &r) { PlayPolyDraw(pb, r, true); }

// ptl.
void Play_MOVETOEX(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    int32_t x = c.i32le(), y = c.i32le();
    // The current position is kept by the DC, where LineTo, PolylineTo, PolyBezierTo and ArcTo
    // pick it up, so these records must be played in order. The old position is not wanted, hence
    // the null.
    MoveToEx(pb.dc, x, y, nullptr);
}
void Play_LINETO(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    int32_t x = c.i32le(), y = c.i32le();
    LineTo(pb.dc, x, y);
}
// ptlPixel, crColor.
void Play_SETPIXELV(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    int32_t x = c.i32le(), y = c.i32le();
    // One read inside the call is fine, since x and y were already taken by the statement before
    // it.
    SetPixelV(pb.dc, x, y, c.u32le());
}
// ptlStart, crColor, iMode.
void Play_EXTFLOODFILL(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    int32_t x = c.i32le(), y = c.i32le();
    // The colour needs its own statement: two cursor reads in one argument list could happen in
    // either order and swap colour and mode.
    COLORREF colour = c.u32le();
    ExtFloodFill(pb.dc, x, y, colour, c.u32le());
}
// rclBox.
void Play_RECTANGLE(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    RECT b = ReadRect(c);
    Rectangle(pb.dc, b.left, b.top, b.right, b.bottom);
}
void Play_ELLIPSE(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    RECT b = ReadRect(c);
    Ellipse(pb.dc, b.left, b.top, b.right, b.bottom);
}
// rclBox, szlCorner.
void Play_ROUNDRECT(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    RECT b = ReadRect(c);
    int32_t w = c.i32le(), h = c.i32le();
    RoundRect(pb.dc, b.left, b.top, b.right, b.bottom, w, h);
}
void Play_ARC(Playback &pb, const Record &r) { PlayArcLike<Arc>(pb, r); }
void Play_ARCTO(Playback &pb, const Record &r) { PlayArcLike<ArcTo>(pb, r); }
void Play_CHORD(Playback &pb, const Record &r) { PlayArcLike<Chord>(pb, r); }
void Play_PIE(Playback &pb, const Record &r) { PlayArcLike<Pie>(pb, r); }
// ptlCenter, nRadius, eStartAngle, eSweepAngle.
void Play_ANGLEARC(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    int32_t x = c.i32le(), y = c.i32le();
    uint32_t radius = c.u32le();
    // The angles are stored as floats, so they go through ReadFloat, start before sweep.
    float start = ReadFloat(c), sweep = ReadFloat(c);
    AngleArc(pb.dc, x, y, radius, start, sweep);
}

void Play_BEGINPATH(Playback &pb, const Record &r) { PlayPathRecord<BeginPath>(pb, r); }
void Play_ENDPATH(Playback &pb, const Record &r) { PlayPathRecord<EndPath>(pb, r); }
void Play_CLOSEFIGURE(Playback &pb, const Record &r) { PlayPathRecord<CloseFigure>(pb, r); }
void Play_ABORTPATH(Playback &pb, const Record &r) { PlayPathRecord<AbortPath>(pb, r); }
void Play_FILLPATH(Playback &pb, const Record &r) { PlayPathRecord<FillPath>(pb, r); }
void Play_STROKEPATH(Playback &pb, const Record &r) { PlayPathRecord<StrokePath>(pb, r); }
// This cannot be replaced by a fill followed by a stroke, because FillPath discards the path once
// it has used it.
void Play_STROKEANDFILLPATH(Playback &pb, const Record &r) { PlayPathRecord<StrokeAndFillPath>(pb, r); }
// FlattenPath and WidenPath draw nothing. They change the path held in the DC, so they take effect
// through a later record that uses the path.
void Play_FLATTENPATH(Playback &pb, const Record &r) { PlayPathRecord<FlattenPath>(pb, r); }
void Play_WIDENPATH(Playback &pb, const Record &r) { PlayPathRecord<WidenPath>(pb, r); }

}  // namespace zeph::emf
