// Bezier curves and PolyDraw: added to an open path as curves, otherwise
// flattened in logical units (as the platform flattens them, whole units)
// and stroked with the selected pen as a polyline of the flattened points.
#include <cmath>
#include <vector>

#include "dc/dc.h"
#include "raster/bezier.h"
#include "util/limits.h"
#include "zephwin.h"
#include "util/memory_budget.h"

using namespace zeph;

namespace {

DPoint Dev(DeviceContext &d, const POINT &p) { return DcTransform(d, p.x, p.y); }

// Appends the flattened curve from `from` through the next three points, in
// logical units.
void Flatten(POINT from, const POINT *c, BudgetVector<POINT> *out) {
    FlattenBezierUnits(from, c[0], c[1], c[2], out);
}

// The flattened points go to whole device pixels; points that land on the
// one before are dropped.
void StrokeLogical(DeviceContext &d, const BudgetVector<POINT> &line) {
    BudgetVector<DPoint> dev;
    dev.reserve(line.size());
    for (const POINT &p : line) {
        DPoint q = Dev(d, p);
        q = DPoint{std::floor(q.x + 0.5), std::floor(q.y + 0.5)};
        if (dev.empty() || q.x != dev.back().x || q.y != dev.back().y) dev.push_back(q);
    }
    if (dev.size() == 1) dev.push_back(dev[0]);
    DcStrokeDevice(d, dev.data(), dev.size(), false, 0, true);
}

// Draws or records the curves after `start` (count a multiple of three).
void Curves(DeviceContext &d, POINT start, const POINT *points, size_t count, bool startsFigure) {
    if (DcPathRecording(d)) {
        BudgetVector<DPoint> dev(count);
        for (size_t i = 0; i < count; i++) dev[i] = Dev(d, points[i]);
        if (startsFigure) DcPathMoveTo(d, Dev(d, start));
        for (size_t i = 0; i + 2 < count; i += 3) DcPathBezierTo(d, dev[i], dev[i + 1], dev[i + 2]);
        return;
    }
    BudgetVector<POINT> line{start};
    for (size_t i = 0; i + 2 < count; i += 3) Flatten(line.back(), &points[i], &line);
    StrokeLogical(d, line);
}

}  // namespace

extern "C" {

BOOL WINAPI PolyBezier(HDC dc, const POINT *points, DWORD count) {
    auto d = LookupDc(dc);
    if (!d || !points || count < 4 || (count - 1) % 3 != 0 || count > PlatformLimits::kMaxPoints)
        return FALSE;
    Curves(*d, points[0], points + 1, count - 1, true);
    return TRUE;
}

BOOL WINAPI PolyBezierTo(HDC dc, const POINT *points, DWORD count) {
    auto d = LookupDc(dc);
    if (!d || !points || count == 0 || count % 3 != 0 || count > PlatformLimits::kMaxPoints)
        return FALSE;
    if (DcPathRecording(*d)) {
        // The path starts a figure at the current position itself when it needs one.
        BudgetVector<DPoint> dev(count);
        for (DWORD i = 0; i < count; i++) dev[i] = Dev(*d, points[i]);
        for (DWORD i = 0; i + 2 < count; i += 3) DcPathBezierTo(*d, dev[i], dev[i + 1], dev[i + 2]);
    } else {
        Curves(*d, d->s.curPos, points, count, false);
    }
    d->s.curPos = points[count - 1];
    return TRUE;
}

BOOL WINAPI PolyDraw(HDC dc, const POINT *points, const BYTE *types, int count) {
    auto d = LookupDc(dc);
    if (!d || !points || !types || count <= 0 || uint64_t(count) > PlatformLimits::kMaxPoints) return FALSE;
    size_t n = size_t(count);
    // A bad sequence of types draws nothing.
    for (size_t i = 0; i < n; i++) {
        BYTE t = types[i] & ~PT_CLOSEFIGURE;
        if (t == PT_BEZIERTO) {
            if (i + 2 >= n || (types[i + 1] & ~PT_CLOSEFIGURE) != PT_BEZIERTO ||
                (types[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO)
                return FALSE;
            i += 2;
        } else if (t != PT_MOVETO && t != PT_LINETO) {
            return FALSE;
        }
    }
    bool recording = DcPathRecording(*d);
    BudgetVector<POINT> line{d->s.curPos};
    POINT figureStart = line[0];
    auto flush = [&] {
        if (line.size() > 1) StrokeLogical(*d, line);
    };
    for (size_t i = 0; i < n; i++) {
        BYTE t = types[i] & ~PT_CLOSEFIGURE;
        size_t last = i;
        if (t == PT_MOVETO) {
            if (recording) {
                DcPathMoveTo(*d, Dev(*d, points[i]));
            } else {
                flush();
                line.assign(1, points[i]);
            }
            figureStart = points[i];
        } else if (t == PT_LINETO) {
            if (recording) DcPathLineTo(*d, Dev(*d, points[i]));
            else line.push_back(points[i]);
        } else {
            if (recording) DcPathBezierTo(*d, Dev(*d, points[i]), Dev(*d, points[i + 1]), Dev(*d, points[i + 2]));
            else Flatten(line.back(), &points[i], &line);
            last = i + 2;
            i += 2;
        }
        d->s.curPos = points[last];
        if (types[last] & PT_CLOSEFIGURE) {
            if (recording) {
                DcPathCloseFigure(*d);
            } else {
                line.push_back(figureStart);
                flush();
                line.assign(1, figureStart);
            }
        }
    }
    if (!recording) flush();
    return TRUE;
}

}  // extern "C"
