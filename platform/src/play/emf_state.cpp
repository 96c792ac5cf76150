// EMF records that change DC state: attributes, the metafile's mapping and
// world transform, saved states.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "play/emf_internal.h"

namespace zeph::emf {

namespace {

bool Scalable(int mode) { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }

// Extents of a fixed mapping mode on the playback device: window in the
// mode's units, viewport in device pixels, y growing upwards.
void FixedExtents(const Playback &pb, int mode, MapState *m) {
    double wx = pb.millimeters.cx, wy = pb.millimeters.cy;
    switch (mode) {
        case MM_LOMETRIC: wx *= 10; wy *= 10; break;
        case MM_HIMETRIC: wx *= 100; wy *= 100; break;
        case MM_LOENGLISH: wx = wx * 1000 / 254; wy = wy * 1000 / 254; break;
        case MM_HIENGLISH: wx = wx * 10000 / 254; wy = wy * 10000 / 254; break;
        case MM_TWIPS: wx = wx * 14400 / 254; wy = wy * 14400 / 254; break;
        default: return;
    }
    m->windowExt = SIZE{LONG(std::lround(wx)), LONG(std::lround(wy))};
    m->viewportExt = SIZE{pb.deviceSize.cx, -pb.deviceSize.cy};
}

// MM_ISOTROPIC keeps one unit equally long on both axes, measured on the
// playback device: the viewport extent of the longer axis is shrunk.
void FixIsotropic(const Playback &pb, MapState *m) {
    if (m->mode != MM_ISOTROPIC) return;
    if (!m->windowExt.cx || !m->windowExt.cy || !pb.deviceSize.cx || !pb.deviceSize.cy) return;
    double xdim = double(m->viewportExt.cx) * pb.millimeters.cx /
                  (double(pb.deviceSize.cx) * m->windowExt.cx);
    double ydim = double(m->viewportExt.cy) * pb.millimeters.cy /
                  (double(pb.deviceSize.cy) * m->windowExt.cy);
    if (xdim == 0 || ydim == 0) return;
    if (std::fabs(xdim) > std::fabs(ydim)) {
        double v = std::floor(m->viewportExt.cx * std::fabs(ydim / xdim) + 0.5);
        m->viewportExt.cx = v != 0 ? LONG(v) : (m->viewportExt.cx < 0 ? -1 : 1);
    } else {
        double v = std::floor(m->viewportExt.cy * std::fabs(xdim / ydim) + 0.5);
        m->viewportExt.cy = v != 0 ? LONG(v) : (m->viewportExt.cy < 0 ? -1 : 1);
    }
}

void SetMode(Playback &pb, int mode) {
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return;
    MapState &m = pb.map;
    if (mode == MM_TEXT) {
        m.windowExt = SIZE{1, 1};
        m.viewportExt = SIZE{1, 1};
    } else if (mode == MM_ISOTROPIC) {
        FixedExtents(pb, MM_LOMETRIC, &m);
    } else if (mode != MM_ANISOTROPIC) {
        FixedExtents(pb, mode, &m);
    }
    // MM_ANISOTROPIC keeps the extents of the mode before it.
    m.mode = mode;
    FixIsotropic(pb, &m);
    UpdateTransform(pb);
}

// a * num / den for the Scale*ExtEx records; false when the result is not usable.
bool ScaleExtent(LONG *value, int32_t num, int32_t den) {
    if (num == 0 || den == 0) return false;
    int64_t v = int64_t(*value) * num / den;
    if (v == 0 || v > INT32_MAX || v < INT32_MIN) return false;
    *value = LONG(v);
    return true;
}

bool SaneTransform(const XFORM &x) {
    const float v[] = {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy};
    for (float f : v)
        if (!std::isfinite(f)) return false;
    return double(x.eM11) * x.eM22 - double(x.eM12) * x.eM21 != 0;
}

}  // namespace

bool PlayStateRecord(Playback &pb, const Record &r) {
    LeCursor c = r.at(8);
    HDC dc = pb.dc;
    MapState &m = pb.map;
    switch (r.type) {
        case FMT_EMR_SETMAPMODE: SetMode(pb, c.i32le()); return true;
        case FMT_EMR_SETWINDOWEXTEX:
        case FMT_EMR_SETVIEWPORTEXTEX: {
            int32_t x = c.i32le(), y = c.i32le();
            if (!Scalable(m.mode) || x == 0 || y == 0) return false;
            (r.type == FMT_EMR_SETWINDOWEXTEX ? m.windowExt : m.viewportExt) = SIZE{x, y};
            FixIsotropic(pb, &m);
            UpdateTransform(pb);
            return true;
        }
        case FMT_EMR_SETWINDOWORGEX:
        case FMT_EMR_SETVIEWPORTORGEX: {
            int32_t x = c.i32le(), y = c.i32le();
            (r.type == FMT_EMR_SETWINDOWORGEX ? m.windowOrg : m.viewportOrg) = POINT{x, y};
            UpdateTransform(pb);
            return true;
        }
        case FMT_EMR_SCALEVIEWPORTEXTEX:
        case FMT_EMR_SCALEWINDOWEXTEX: {
            int32_t xn = c.i32le(), xd = c.i32le(), yn = c.i32le(), yd = c.i32le();
            if (!Scalable(m.mode)) return false;
            SIZE e = r.type == FMT_EMR_SCALEWINDOWEXTEX ? m.windowExt : m.viewportExt;
            if (!ScaleExtent(&e.cx, xn, xd) || !ScaleExtent(&e.cy, yn, yd)) return false;
            (r.type == FMT_EMR_SCALEWINDOWEXTEX ? m.windowExt : m.viewportExt) = e;
            FixIsotropic(pb, &m);
            UpdateTransform(pb);
            return true;
        }
        case FMT_EMR_SETWORLDTRANSFORM: {
            XFORM x = ReadXform(c);
            if (!SaneTransform(x)) return false;
            m.world = x;
            UpdateTransform(pb);
            return true;
        }
        case FMT_EMR_MODIFYWORLDTRANSFORM: {
            XFORM x = ReadXform(c);
            uint32_t mode = c.u32le();
            switch (mode) {
                case MWT_IDENTITY: m.world = XFORM{1, 0, 0, 1, 0, 0}; break;
                case MWT_LEFTMULTIPLY:
                    if (!SaneTransform(x)) return false;
                    m.world = Combine(x, m.world);
                    break;
                case MWT_RIGHTMULTIPLY:
                    if (!SaneTransform(x)) return false;
                    m.world = Combine(m.world, x);
                    break;
                case MWT_SET:
                    if (!SaneTransform(x)) return false;
                    m.world = x;
                    break;
                default: return false;
            }
            UpdateTransform(pb);
            return true;
        }
        case FMT_EMR_SAVEDC:
            if (!SaveDC(dc)) return false;
            pb.saved.push_back(m);
            return true;
        case FMT_EMR_RESTOREDC: {
            int32_t which = c.i32le();
            int64_t depth = int64_t(pb.saved.size());
            // Negative: that many states back.  Positive: the state saved at
            // that depth, counted from the start of this playback.
            int64_t pop = which < 0 ? -int64_t(which) : depth - which + 1;
            if (which == 0 || pop <= 0 || pop > depth) return false;
            if (!RestoreDC(dc, int(-pop))) return false;
            m = pb.saved[size_t(depth - pop)];
            pb.saved.resize(size_t(depth - pop));
            UpdateTransform(pb);
            return true;
        }
        case FMT_EMR_SETBRUSHORGEX: {
            int32_t x = c.i32le(), y = c.i32le();
            return SetBrushOrgEx(dc, x, y, nullptr) != 0;
        }
        case FMT_EMR_SETMAPPERFLAGS: SetMapperFlags(dc, c.u32le()); return true;
        case FMT_EMR_SETBKMODE: return SetBkMode(dc, c.i32le()) != 0;
        case FMT_EMR_SETPOLYFILLMODE: return SetPolyFillMode(dc, c.i32le()) != 0;
        case FMT_EMR_SETROP2: return SetROP2(dc, c.i32le()) != 0;
        case FMT_EMR_SETSTRETCHBLTMODE: return SetStretchBltMode(dc, c.i32le()) != 0;
        case FMT_EMR_SETTEXTALIGN: SetTextAlign(dc, c.u32le()); return true;
        case FMT_EMR_SETTEXTCOLOR: SetTextColor(dc, c.u32le()); return true;
        case FMT_EMR_SETBKCOLOR: SetBkColor(dc, c.u32le()); return true;
        case FMT_EMR_SETARCDIRECTION: return SetArcDirection(dc, c.i32le()) != 0;
        case FMT_EMR_SETMITERLIMIT: {
            // The field is a FLOAT as the platform writes it; a few writers store
            // an integer there instead, which reads as a denormal float.
            uint32_t raw = c.u32le();
            float limit;
            std::memcpy(&limit, &raw, sizeof limit);
            if (raw != 0 && raw < 0x00800000u) limit = float(raw);
            if (!std::isfinite(limit)) return false;
            return SetMiterLimit(dc, limit, nullptr) != 0;
        }
        case FMT_EMR_SETLAYOUT: SetLayout(dc, c.u32le()); return true;
        case FMT_EMR_SETTEXTJUSTIFICATION: {
            int32_t extra = c.i32le(), count = c.i32le();
            return SetTextJustification(dc, extra, count) != 0;
        }
        default: return false;
    }
}

}  // namespace zeph::emf
