// Bezier curves and PolyDraw: added to an open path as curves, otherwise
// flattened in device space and stroked with the selected pen.
#include <vector>

#include "dc/dc.h"
#include "raster/bezier.h"
#include "util/limits.h"
#include "zephwin.h"

using namespace zeph;

namespace {

DPoint Dev(DeviceContext &d, const POINT &p) { return DcTransform(d, p.x, p.y); }

// Appends the flattened curve from `from` through the next three points.
void Flatten(DPoint from, const DPoint *c, std::vector<DPoint> *out) {
    std::vector<DevPoint> pts;
    FlattenBezier(DevPoint{from.x, from.y}, DevPoint{c[0].x, c[0].y}, DevPoint{c[1].x, c[1].y},
                  DevPoint{c[2].x, c[2].y}, &pts);
    for (const DevPoint &p : pts) out->push_back(DPoint{p.x, p.y});
}

// Draws or records the curves after `start` (count a multiple of three).
void Curves(DeviceContext &d, DPoint start, const POINT *points, size_t count, bool startsFigure) {
    std::vector<DPoint> dev(count);
    for (size_t i = 0; i < count; i++) dev[i] = Dev(d, points[i]);
    if (DcPathRecording(d)) {
        if (startsFigure) DcPathMoveTo(d, start);
        for (size_t i = 0; i + 2 < count; i += 3) DcPathBezierTo(d, dev[i], dev[i + 1], dev[i + 2]);
        return;
    }
    std::vector<DPoint> line{start};
    for (size_t i = 0; i + 2 < count; i += 3) Flatten(line.back(), &dev[i], &line);
    DcStrokeDevice(d, line.data(), line.size(), false);
}

}  // namespace

extern "C" {

BOOL WINAPI PolyBezier(HDC dc, const POINT *points, DWORD count) {
    auto d = LookupDc(dc);
    if (!d || !points || count < 4 || (count - 1) % 3 != 0 || count > PlatformLimits::kMaxPoints)
        return FALSE;
    Curves(*d, Dev(*d, points[0]), points + 1, count - 1, true);
    return TRUE;
}

BOOL WINAPI PolyBezierTo(HDC dc, const POINT *points, DWORD count) {
    auto d = LookupDc(dc);
    if (!d || !points || count == 0 || count % 3 != 0 || count > PlatformLimits::kMaxPoints)
        return FALSE;
    DPoint start = DcTransform(*d, d->s.curPos.x, d->s.curPos.y);
    if (DcPathRecording(*d)) {
        // The path starts a figure at the current position itself when it needs one.
        std::vector<DPoint> dev(count);
        for (DWORD i = 0; i < count; i++) dev[i] = Dev(*d, points[i]);
        for (DWORD i = 0; i + 2 < count; i += 3) DcPathBezierTo(*d, dev[i], dev[i + 1], dev[i + 2]);
    } else {
        Curves(*d, start, points, count, false);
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
    std::vector<DPoint> line{DcTransform(*d, d->s.curPos.x, d->s.curPos.y)};
    DPoint figureStart = line[0];
    auto flush = [&] {
        if (line.size() > 1) DcStrokeDevice(*d, line.data(), line.size(), false);
    };
    for (size_t i = 0; i < n; i++) {
        BYTE t = types[i] & ~PT_CLOSEFIGURE;
        DPoint p = Dev(*d, points[i]);
        size_t last = i;
        if (t == PT_MOVETO) {
            if (recording) {
                DcPathMoveTo(*d, p);
            } else {
                flush();
                line.assign(1, p);
            }
            figureStart = p;
        } else if (t == PT_LINETO) {
            if (recording) DcPathLineTo(*d, p);
            else line.push_back(p);
        } else {
            DPoint c[3] = {p, Dev(*d, points[i + 1]), Dev(*d, points[i + 2])};
            if (recording) DcPathBezierTo(*d, c[0], c[1], c[2]);
            else Flatten(line.back(), c, &line);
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
