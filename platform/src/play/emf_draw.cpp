// EMF records that draw lines, curves and shapes, and the path brackets.
#include "play/emf_internal.h"

namespace zeph::emf {

namespace {

bool IsSmall(uint32_t type) { return type >= FMT_EMR_POLYBEZIER16 && type <= FMT_EMR_POLYDRAW16; }

// EMR_POLY* and EMR_POLY*16: rclBounds, count, points.
bool PlayPoly(Playback &pb, const Record &r, uint32_t base) {
    LeCursor c = r.at(24);
    uint32_t count = c.u32le();
    std::vector<POINT> pts;
    if (!ReadPoints(r, 28, count, IsSmall(r.type), &pts)) return false;
    HDC dc = pb.dc;
    const POINT *p = pts.data();
    switch (base) {
        case FMT_EMR_POLYBEZIER: return PolyBezier(dc, p, count) != 0;
        case FMT_EMR_POLYGON: return Polygon(dc, p, int(count)) != 0;
        case FMT_EMR_POLYLINE: return Polyline(dc, p, int(count)) != 0;
        case FMT_EMR_POLYBEZIERTO: return PolyBezierTo(dc, p, count) != 0;
        case FMT_EMR_POLYLINETO: return PolylineTo(dc, p, count) != 0;
        default: return false;
    }
}

// EMR_POLYPOLYLINE and EMR_POLYPOLYGON (and the 16-bit forms): rclBounds,
// number of figures, number of points, the counts, the points.
bool PlayPolyPoly(Playback &pb, const Record &r, bool polygon) {
    LeCursor c = r.at(24);
    uint32_t polys = c.u32le();
    uint32_t total = c.u32le();
    if (polys == 0 || polys > r.size() / 4 || !r.holds(32, uint64_t(polys) * 4)) return false;
    std::vector<DWORD> counts(polys);
    uint64_t sum = 0;
    for (DWORD &n : counts) {
        n = c.u32le();
        sum += n;
    }
    // The counts must not ask for more points than the record holds.
    if (sum > total) return false;
    std::vector<POINT> pts;
    if (!ReadPoints(r, 32 + size_t(polys) * 4, total, IsSmall(r.type), &pts)) return false;
    if (polygon) {
        std::vector<INT> ints(counts.begin(), counts.end());
        for (INT n : ints)
            if (n < 0) return false;
        return PolyPolygon(pb.dc, pts.data(), ints.data(), int(polys)) != 0;
    }
    return PolyPolyline(pb.dc, pts.data(), counts.data(), polys) != 0;
}

bool PlayPolyDraw(Playback &pb, const Record &r) {
    LeCursor c = r.at(24);
    uint32_t count = c.u32le();
    bool small = r.type == FMT_EMR_POLYDRAW16;
    std::vector<POINT> pts;
    if (!ReadPoints(r, 28, count, small, &pts)) return false;
    size_t typesAt = 28 + size_t(count) * (small ? 4 : 8);
    if (!r.holds(typesAt, count)) return false;
    std::vector<BYTE> types(r.bytes.data + typesAt, r.bytes.data + typesAt + count);
    return PolyDraw(pb.dc, pts.data(), types.data(), int(count)) != 0;
}

}  // namespace

bool PlayDrawRecord(Playback &pb, const Record &r) {
    HDC dc = pb.dc;
    LeCursor c = r.at(8);
    switch (r.type) {
        case FMT_EMR_POLYBEZIER:
        case FMT_EMR_POLYGON:
        case FMT_EMR_POLYLINE:
        case FMT_EMR_POLYBEZIERTO:
        case FMT_EMR_POLYLINETO: return PlayPoly(pb, r, r.type);
        case FMT_EMR_POLYBEZIER16:
        case FMT_EMR_POLYGON16:
        case FMT_EMR_POLYLINE16:
        case FMT_EMR_POLYBEZIERTO16:
        case FMT_EMR_POLYLINETO16: return PlayPoly(pb, r, r.type - (FMT_EMR_POLYBEZIER16 - FMT_EMR_POLYBEZIER));
        case FMT_EMR_POLYPOLYLINE:
        case FMT_EMR_POLYPOLYLINE16: return PlayPolyPoly(pb, r, false);
        case FMT_EMR_POLYPOLYGON:
        case FMT_EMR_POLYPOLYGON16: return PlayPolyPoly(pb, r, true);
        case FMT_EMR_POLYDRAW:
        case FMT_EMR_POLYDRAW16: return PlayPolyDraw(pb, r);
        case FMT_EMR_MOVETOEX: {
            int32_t x = c.i32le(), y = c.i32le();
            return MoveToEx(dc, x, y, nullptr) != 0;
        }
        case FMT_EMR_LINETO: {
            int32_t x = c.i32le(), y = c.i32le();
            return LineTo(dc, x, y) != 0;
        }
        case FMT_EMR_SETPIXELV: {
            int32_t x = c.i32le(), y = c.i32le();
            return SetPixelV(dc, x, y, c.u32le()) != 0;
        }
        case FMT_EMR_EXTFLOODFILL: {
            int32_t x = c.i32le(), y = c.i32le();
            COLORREF colour = c.u32le();
            return ExtFloodFill(dc, x, y, colour, c.u32le()) != 0;
        }
        case FMT_EMR_RECTANGLE:
        case FMT_EMR_ELLIPSE: {
            RECT b = ReadRect(c);
            if (r.type == FMT_EMR_RECTANGLE) return Rectangle(dc, b.left, b.top, b.right, b.bottom) != 0;
            return Ellipse(dc, b.left, b.top, b.right, b.bottom) != 0;
        }
        case FMT_EMR_ROUNDRECT: {
            RECT b = ReadRect(c);
            int32_t w = c.i32le(), h = c.i32le();
            return RoundRect(dc, b.left, b.top, b.right, b.bottom, w, h) != 0;
        }
        case FMT_EMR_ARC:
        case FMT_EMR_ARCTO:
        case FMT_EMR_CHORD:
        case FMT_EMR_PIE: {
            RECT b = ReadRect(c);
            int32_t xs = c.i32le(), ys = c.i32le(), xe = c.i32le(), ye = c.i32le();
            switch (r.type) {
                case FMT_EMR_ARC: return Arc(dc, b.left, b.top, b.right, b.bottom, xs, ys, xe, ye) != 0;
                case FMT_EMR_ARCTO: return ArcTo(dc, b.left, b.top, b.right, b.bottom, xs, ys, xe, ye) != 0;
                case FMT_EMR_CHORD: return Chord(dc, b.left, b.top, b.right, b.bottom, xs, ys, xe, ye) != 0;
                default: return Pie(dc, b.left, b.top, b.right, b.bottom, xs, ys, xe, ye) != 0;
            }
        }
        case FMT_EMR_ANGLEARC: {
            int32_t x = c.i32le(), y = c.i32le();
            uint32_t radius = c.u32le();
            float start = ReadFloat(c), sweep = ReadFloat(c);
            return AngleArc(dc, x, y, radius, start, sweep) != 0;
        }
        case FMT_EMR_BEGINPATH: return BeginPath(dc) != 0;
        case FMT_EMR_ENDPATH: return EndPath(dc) != 0;
        case FMT_EMR_CLOSEFIGURE: return CloseFigure(dc) != 0;
        case FMT_EMR_ABORTPATH: return AbortPath(dc) != 0;
        case FMT_EMR_FILLPATH: return FillPath(dc) != 0;
        case FMT_EMR_STROKEPATH: return StrokePath(dc) != 0;
        case FMT_EMR_STROKEANDFILLPATH: return StrokeAndFillPath(dc) != 0;
        case FMT_EMR_FLATTENPATH: return FlattenPath(dc) != 0;
        case FMT_EMR_WIDENPATH: return WidenPath(dc) != 0;
        default: return false;
    }
}

}  // namespace zeph::emf
