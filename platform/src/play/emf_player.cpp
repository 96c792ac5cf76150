// PlayEnhMetaFile: the record walk, the playback frame, the handle table and
// the dispatch of records to their decoders.
#include "play/emf_player.h"

#include <cmath>
#include <cstring>
#include <new>

#include "metafile/handles.h"
#include "play/emf_internal.h"
#include "util/work_budget.h"

namespace zeph {
namespace emf {

namespace {

struct RecordKind {
    uint32_t type;
    const char *name;
    uint32_t minSize;  // bytes, type and size included
    Handler handler;
};

// Records the player accepts.  A record shorter than its minimum is skipped;
// records of unknown type are skipped by their size, as the platform does.
// Records with a null handler are accepted and ignored: they carry nothing
// a bitmap device can show (colour management, OpenGL, escapes, comments;
// EMF+ content lives in comments, so a dual file plays its plain records).
constexpr RecordKind kRecords[] = {
    {FMT_EMR_HEADER, "EMR_HEADER", 8, nullptr},
    {FMT_EMR_POLYBEZIER, "EMR_POLYBEZIER", 28, PlayDrawRecord},
    {FMT_EMR_POLYGON, "EMR_POLYGON", 28, PlayDrawRecord},
    {FMT_EMR_POLYLINE, "EMR_POLYLINE", 28, PlayDrawRecord},
    {FMT_EMR_POLYBEZIERTO, "EMR_POLYBEZIERTO", 28, PlayDrawRecord},
    {FMT_EMR_POLYLINETO, "EMR_POLYLINETO", 28, PlayDrawRecord},
    {FMT_EMR_POLYPOLYLINE, "EMR_POLYPOLYLINE", 32, PlayDrawRecord},
    {FMT_EMR_POLYPOLYGON, "EMR_POLYPOLYGON", 32, PlayDrawRecord},
    {FMT_EMR_SETWINDOWEXTEX, "EMR_SETWINDOWEXTEX", 16, PlayStateRecord},
    {FMT_EMR_SETWINDOWORGEX, "EMR_SETWINDOWORGEX", 16, PlayStateRecord},
    {FMT_EMR_SETVIEWPORTEXTEX, "EMR_SETVIEWPORTEXTEX", 16, PlayStateRecord},
    {FMT_EMR_SETVIEWPORTORGEX, "EMR_SETVIEWPORTORGEX", 16, PlayStateRecord},
    {FMT_EMR_SETBRUSHORGEX, "EMR_SETBRUSHORGEX", 16, PlayStateRecord},
    {FMT_EMR_EOF, "EMR_EOF", 8, nullptr},
    {FMT_EMR_SETPIXELV, "EMR_SETPIXELV", 20, PlayDrawRecord},
    {FMT_EMR_SETMAPPERFLAGS, "EMR_SETMAPPERFLAGS", 12, PlayStateRecord},
    {FMT_EMR_SETMAPMODE, "EMR_SETMAPMODE", 12, PlayStateRecord},
    {FMT_EMR_SETBKMODE, "EMR_SETBKMODE", 12, PlayStateRecord},
    {FMT_EMR_SETPOLYFILLMODE, "EMR_SETPOLYFILLMODE", 12, PlayStateRecord},
    {FMT_EMR_SETROP2, "EMR_SETROP2", 12, PlayStateRecord},
    {FMT_EMR_SETSTRETCHBLTMODE, "EMR_SETSTRETCHBLTMODE", 12, PlayStateRecord},
    {FMT_EMR_SETTEXTALIGN, "EMR_SETTEXTALIGN", 12, PlayStateRecord},
    {FMT_EMR_SETCOLORADJUSTMENT, "EMR_SETCOLORADJUSTMENT", 8, nullptr},
    {FMT_EMR_SETTEXTCOLOR, "EMR_SETTEXTCOLOR", 12, PlayStateRecord},
    {FMT_EMR_SETBKCOLOR, "EMR_SETBKCOLOR", 12, PlayStateRecord},
    {FMT_EMR_OFFSETCLIPRGN, "EMR_OFFSETCLIPRGN", 16, PlayRegionRecord},
    {FMT_EMR_MOVETOEX, "EMR_MOVETOEX", 16, PlayDrawRecord},
    {FMT_EMR_SETMETARGN, "EMR_SETMETARGN", 8, PlayRegionRecord},
    {FMT_EMR_EXCLUDECLIPRECT, "EMR_EXCLUDECLIPRECT", 24, PlayRegionRecord},
    {FMT_EMR_INTERSECTCLIPRECT, "EMR_INTERSECTCLIPRECT", 24, PlayRegionRecord},
    {FMT_EMR_SCALEVIEWPORTEXTEX, "EMR_SCALEVIEWPORTEXTEX", 24, PlayStateRecord},
    {FMT_EMR_SCALEWINDOWEXTEX, "EMR_SCALEWINDOWEXTEX", 24, PlayStateRecord},
    {FMT_EMR_SAVEDC, "EMR_SAVEDC", 8, PlayStateRecord},
    {FMT_EMR_RESTOREDC, "EMR_RESTOREDC", 12, PlayStateRecord},
    {FMT_EMR_SETWORLDTRANSFORM, "EMR_SETWORLDTRANSFORM", 32, PlayStateRecord},
    {FMT_EMR_MODIFYWORLDTRANSFORM, "EMR_MODIFYWORLDTRANSFORM", 36, PlayStateRecord},
    {FMT_EMR_SELECTOBJECT, "EMR_SELECTOBJECT", 12, PlayObjectRecord},
    {FMT_EMR_CREATEPEN, "EMR_CREATEPEN", 28, PlayObjectRecord},
    {FMT_EMR_CREATEBRUSHINDIRECT, "EMR_CREATEBRUSHINDIRECT", 24, PlayObjectRecord},
    {FMT_EMR_DELETEOBJECT, "EMR_DELETEOBJECT", 12, PlayObjectRecord},
    {FMT_EMR_ANGLEARC, "EMR_ANGLEARC", 28, PlayDrawRecord},
    {FMT_EMR_ELLIPSE, "EMR_ELLIPSE", 24, PlayDrawRecord},
    {FMT_EMR_RECTANGLE, "EMR_RECTANGLE", 24, PlayDrawRecord},
    {FMT_EMR_ROUNDRECT, "EMR_ROUNDRECT", 32, PlayDrawRecord},
    {FMT_EMR_ARC, "EMR_ARC", 40, PlayDrawRecord},
    {FMT_EMR_CHORD, "EMR_CHORD", 40, PlayDrawRecord},
    {FMT_EMR_PIE, "EMR_PIE", 40, PlayDrawRecord},
    {FMT_EMR_SELECTPALETTE, "EMR_SELECTPALETTE", 12, PlayObjectRecord},
    {FMT_EMR_CREATEPALETTE, "EMR_CREATEPALETTE", 16, PlayObjectRecord},
    {FMT_EMR_SETPALETTEENTRIES, "EMR_SETPALETTEENTRIES", 20, PlayObjectRecord},
    {FMT_EMR_RESIZEPALETTE, "EMR_RESIZEPALETTE", 16, PlayObjectRecord},
    {FMT_EMR_REALIZEPALETTE, "EMR_REALIZEPALETTE", 8, PlayObjectRecord},
    {FMT_EMR_EXTFLOODFILL, "EMR_EXTFLOODFILL", 24, PlayDrawRecord},
    {FMT_EMR_LINETO, "EMR_LINETO", 16, PlayDrawRecord},
    {FMT_EMR_ARCTO, "EMR_ARCTO", 40, PlayDrawRecord},
    {FMT_EMR_POLYDRAW, "EMR_POLYDRAW", 28, PlayDrawRecord},
    {FMT_EMR_SETARCDIRECTION, "EMR_SETARCDIRECTION", 12, PlayStateRecord},
    {FMT_EMR_SETMITERLIMIT, "EMR_SETMITERLIMIT", 12, PlayStateRecord},
    {FMT_EMR_BEGINPATH, "EMR_BEGINPATH", 8, PlayDrawRecord},
    {FMT_EMR_ENDPATH, "EMR_ENDPATH", 8, PlayDrawRecord},
    {FMT_EMR_CLOSEFIGURE, "EMR_CLOSEFIGURE", 8, PlayDrawRecord},
    {FMT_EMR_FILLPATH, "EMR_FILLPATH", 8, PlayDrawRecord},
    {FMT_EMR_STROKEANDFILLPATH, "EMR_STROKEANDFILLPATH", 8, PlayDrawRecord},
    {FMT_EMR_STROKEPATH, "EMR_STROKEPATH", 8, PlayDrawRecord},
    {FMT_EMR_FLATTENPATH, "EMR_FLATTENPATH", 8, PlayDrawRecord},
    {FMT_EMR_WIDENPATH, "EMR_WIDENPATH", 8, PlayDrawRecord},
    {FMT_EMR_SELECTCLIPPATH, "EMR_SELECTCLIPPATH", 12, PlayRegionRecord},
    {FMT_EMR_ABORTPATH, "EMR_ABORTPATH", 8, PlayDrawRecord},
    {FMT_EMR_GDICOMMENT, "EMR_GDICOMMENT", 12, nullptr},
    {FMT_EMR_FILLRGN, "EMR_FILLRGN", 32, PlayRegionRecord},
    {FMT_EMR_FRAMERGN, "EMR_FRAMERGN", 40, PlayRegionRecord},
    {FMT_EMR_INVERTRGN, "EMR_INVERTRGN", 28, PlayRegionRecord},
    {FMT_EMR_PAINTRGN, "EMR_PAINTRGN", 28, PlayRegionRecord},
    {FMT_EMR_EXTSELECTCLIPRGN, "EMR_EXTSELECTCLIPRGN", 16, PlayRegionRecord},
    {FMT_EMR_BITBLT, "EMR_BITBLT", 100, PlayBitmapRecord},
    {FMT_EMR_STRETCHBLT, "EMR_STRETCHBLT", 108, PlayBitmapRecord},
    {FMT_EMR_MASKBLT, "EMR_MASKBLT", 128, PlayBitmapRecord},
    {FMT_EMR_PLGBLT, "EMR_PLGBLT", 140, PlayBitmapRecord},
    {FMT_EMR_SETDIBITSTODEVICE, "EMR_SETDIBITSTODEVICE", 76, PlayBitmapRecord},
    {FMT_EMR_STRETCHDIBITS, "EMR_STRETCHDIBITS", 80, PlayBitmapRecord},
    {FMT_EMR_EXTCREATEFONTINDIRECTW, "EMR_EXTCREATEFONTINDIRECTW", 104, PlayTextRecord},
    {FMT_EMR_EXTTEXTOUTA, "EMR_EXTTEXTOUTA", 76, PlayTextRecord},
    {FMT_EMR_EXTTEXTOUTW, "EMR_EXTTEXTOUTW", 76, PlayTextRecord},
    {FMT_EMR_POLYBEZIER16, "EMR_POLYBEZIER16", 28, PlayDrawRecord},
    {FMT_EMR_POLYGON16, "EMR_POLYGON16", 28, PlayDrawRecord},
    {FMT_EMR_POLYLINE16, "EMR_POLYLINE16", 28, PlayDrawRecord},
    {FMT_EMR_POLYBEZIERTO16, "EMR_POLYBEZIERTO16", 28, PlayDrawRecord},
    {FMT_EMR_POLYLINETO16, "EMR_POLYLINETO16", 28, PlayDrawRecord},
    {FMT_EMR_POLYPOLYLINE16, "EMR_POLYPOLYLINE16", 32, PlayDrawRecord},
    {FMT_EMR_POLYPOLYGON16, "EMR_POLYPOLYGON16", 32, PlayDrawRecord},
    {FMT_EMR_POLYDRAW16, "EMR_POLYDRAW16", 28, PlayDrawRecord},
    {FMT_EMR_CREATEMONOBRUSH, "EMR_CREATEMONOBRUSH", 32, PlayObjectRecord},
    {FMT_EMR_CREATEDIBPATTERNBRUSHPT, "EMR_CREATEDIBPATTERNBRUSHPT", 32, PlayObjectRecord},
    {FMT_EMR_EXTCREATEPEN, "EMR_EXTCREATEPEN", 52, PlayObjectRecord},
    {FMT_EMR_POLYTEXTOUTA, "EMR_POLYTEXTOUTA", 40, PlayTextRecord},
    {FMT_EMR_POLYTEXTOUTW, "EMR_POLYTEXTOUTW", 40, PlayTextRecord},
    {FMT_EMR_SETICMMODE, "EMR_SETICMMODE", 8, nullptr},
    {FMT_EMR_CREATECOLORSPACE, "EMR_CREATECOLORSPACE", 8, nullptr},
    {FMT_EMR_SETCOLORSPACE, "EMR_SETCOLORSPACE", 8, nullptr},
    {FMT_EMR_DELETECOLORSPACE, "EMR_DELETECOLORSPACE", 8, nullptr},
    {FMT_EMR_GLSRECORD, "EMR_GLSRECORD", 8, nullptr},
    {FMT_EMR_GLSBOUNDEDRECORD, "EMR_GLSBOUNDEDRECORD", 8, nullptr},
    {FMT_EMR_PIXELFORMAT, "EMR_PIXELFORMAT", 8, nullptr},
    {FMT_EMR_DRAWESCAPE, "EMR_DRAWESCAPE", 8, nullptr},
    {FMT_EMR_EXTESCAPE, "EMR_EXTESCAPE", 8, nullptr},
    {FMT_EMR_SMALLTEXTOUT, "EMR_SMALLTEXTOUT", 36, PlayTextRecord},
    {FMT_EMR_FORCEUFIMAPPING, "EMR_FORCEUFIMAPPING", 8, nullptr},
    {FMT_EMR_NAMEDESCAPE, "EMR_NAMEDESCAPE", 8, nullptr},
    {FMT_EMR_COLORCORRECTPALETTE, "EMR_COLORCORRECTPALETTE", 8, nullptr},
    {FMT_EMR_SETICMPROFILEA, "EMR_SETICMPROFILEA", 8, nullptr},
    {FMT_EMR_SETICMPROFILEW, "EMR_SETICMPROFILEW", 8, nullptr},
    {FMT_EMR_ALPHABLEND, "EMR_ALPHABLEND", 108, PlayBitmapRecord},
    {FMT_EMR_SETLAYOUT, "EMR_SETLAYOUT", 12, PlayStateRecord},
    {FMT_EMR_TRANSPARENTBLT, "EMR_TRANSPARENTBLT", 108, PlayBitmapRecord},
    {FMT_EMR_GRADIENTFILL, "EMR_GRADIENTFILL", 36, PlayBitmapRecord},
    {FMT_EMR_SETLINKEDUFIS, "EMR_SETLINKEDUFIS", 8, nullptr},
    {FMT_EMR_SETTEXTJUSTIFICATION, "EMR_SETTEXTJUSTIFICATION", 16, PlayStateRecord},
    {FMT_EMR_COLORMATCHTOTARGETW, "EMR_COLORMATCHTOTARGETW", 8, nullptr},
    {FMT_EMR_CREATECOLORSPACEW, "EMR_CREATECOLORSPACEW", 8, nullptr},
};

constexpr uint32_t kMaxType = 128;

struct KindTable {
    const RecordKind *byType[kMaxType] = {};
    constexpr KindTable() {
        for (const RecordKind &k : kRecords) byType[k.type] = &k;
    }
};
constexpr KindTable kKinds;

const RecordKind *FindKind(uint32_t type) {
    return type < kMaxType ? kKinds.byType[type] : nullptr;
}

double Div(double a, double b) { return b != 0 ? a / b : 0; }

XFORM MappingXform(const MapState &m) {
    if (m.mode == MM_TEXT) return XFORM{1, 0, 0, 1, float(m.viewportOrg.x - m.windowOrg.x),
                                        float(m.viewportOrg.y - m.windowOrg.y)};
    double sx = Div(m.viewportExt.cx, m.windowExt.cx);
    double sy = Div(m.viewportExt.cy, m.windowExt.cy);
    return XFORM{float(sx), 0, 0, float(sy), float(m.viewportOrg.x - m.windowOrg.x * sx),
                 float(m.viewportOrg.y - m.windowOrg.y * sy)};
}

}  // namespace

XFORM Combine(const XFORM &a, const XFORM &b) {
    // Row vectors: p' = p * a * b.  Computed in double, stored in float as the API keeps it.
    double m11 = double(a.eM11) * b.eM11 + double(a.eM12) * b.eM21;
    double m12 = double(a.eM11) * b.eM12 + double(a.eM12) * b.eM22;
    double m21 = double(a.eM21) * b.eM11 + double(a.eM22) * b.eM21;
    double m22 = double(a.eM21) * b.eM12 + double(a.eM22) * b.eM22;
    double dx = double(a.eDx) * b.eM11 + double(a.eDy) * b.eM21 + b.eDx;
    double dy = double(a.eDx) * b.eM12 + double(a.eDy) * b.eM22 + b.eDy;
    return XFORM{float(m11), float(m12), float(m21), float(m22), float(dx), float(dy)};
}

void UpdateTransform(Playback &pb) {
    XFORM all = Combine(Combine(pb.map.world, MappingXform(pb.map)), pb.frame);
    SetWorldTransform(pb.dc, &all);
}

bool StoreObject(Playback &pb, uint32_t index, HGDIOBJ object) {
    if (!object) return false;
    // Slot 0 stands for the metafile itself and cannot hold an object.
    if (index == 0 || index >= pb.handles.size()) {
        DeleteObject(object);
        return false;
    }
    HGDIOBJ &slot = pb.handles[index];
    if (slot && !DeleteObject(slot)) pb.orphans.push_back(slot);
    slot = object;
    return true;
}

HGDIOBJ LookupObject(const Playback &pb, uint32_t index) {
    if (index & 0x80000000u) return GetStockObject(int(index & 0x7FFFFFFFu));
    if (index >= pb.handles.size()) return nullptr;
    return pb.handles[index];
}

bool ReadPoints(const Record &r, size_t offset, uint64_t count, bool small,
                std::vector<POINT> *out) {
    uint64_t each = small ? 4 : 8;
    if (count > r.size() / each || !r.holds(offset, count * each)) return false;
    out->resize(size_t(count));
    LeCursor c = r.at(offset);
    for (POINT &p : *out) {
        if (small) {
            p.x = c.i16le();
            p.y = c.i16le();
        } else {
            p.x = c.i32le();
            p.y = c.i32le();
        }
    }
    return true;
}

RECT ReadRect(LeCursor &c) {
    RECT r;
    r.left = c.i32le();
    r.top = c.i32le();
    r.right = c.i32le();
    r.bottom = c.i32le();
    return r;
}

float ReadFloat(LeCursor &c) {
    uint32_t v = c.u32le();
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

XFORM ReadXform(LeCursor &c) {
    XFORM x;
    x.eM11 = ReadFloat(c);
    x.eM12 = ReadFloat(c);
    x.eM21 = ReadFloat(c);
    x.eM22 = ReadFloat(c);
    x.eDx = ReadFloat(c);
    x.eDy = ReadFloat(c);
    return x;
}

namespace {

struct Header {
    RECTL frame;
    uint32_t nHandles;
    SIZE device;
    SIZE millimeters;
};

bool ReadHeader(ByteView bytes, Header *h) {
    LeCursor c(bytes);
    if (c.u32le() != FMT_EMR_HEADER) return false;
    uint32_t size = c.u32le();
    if (size < FMT_EMF_HEADER_MIN_BYTES || size > bytes.size) return false;
    c.seek(EmfHeaderAt::rclFrame);
    h->frame.left = c.i32le();
    h->frame.top = c.i32le();
    h->frame.right = c.i32le();
    h->frame.bottom = c.i32le();
    if (c.u32le() != FMT_EMF_SIGNATURE) return false;
    c.seek(EmfHeaderAt::nHandles);
    h->nHandles = c.u16le();
    c.seek(EmfHeaderAt::szlDevice);
    h->device.cx = c.i32le();
    h->device.cy = c.i32le();
    h->millimeters.cx = c.i32le();
    h->millimeters.cy = c.i32le();
    return c.ok();
}

// Reference-device pixels of the frame (hundredths of a millimetre) mapped
// onto `rect`.  The frame's right and bottom are exclusive here: a frame of
// 0..2500 on a 4 pixel/mm device covers 100 pixels, as the platform draws it.
// A frame that comes out empty on either axis (or a header without
// millimetres) plays unscaled from the rectangle's corner, as the platform
// plays it; `*visible` is false for a header without device pixels, of
// which the platform draws nothing.
XFORM FrameXform(const Header &h, const RECT &rect, bool *visible) {
    *visible = h.device.cx != 0 && h.device.cy != 0;
    double pxPerX = Div(h.device.cx, h.millimeters.cx * 100.0);
    double pxPerY = Div(h.device.cy, h.millimeters.cy * 100.0);
    double left = h.frame.left * pxPerX, right = h.frame.right * pxPerX;
    double top = h.frame.top * pxPerY, bottom = h.frame.bottom * pxPerY;
    if (right == left || bottom == top)
        return XFORM{1, 0, 0, 1, float(rect.left), float(rect.top)};
    double sx = (double(rect.right) - rect.left) / (right - left);
    double sy = (double(rect.bottom) - rect.top) / (bottom - top);
    return XFORM{float(sx), 0, 0, float(sy), float(rect.left - left * sx),
                 float(rect.top - top * sy)};
}

XFORM DcMappingXform(HDC dc) {
    MapState m;
    m.mode = GetMapMode(dc);
    GetWindowOrgEx(dc, &m.windowOrg);
    GetWindowExtEx(dc, &m.windowExt);
    GetViewportOrgEx(dc, &m.viewportOrg);
    GetViewportExtEx(dc, &m.viewportExt);
    return MappingXform(m);
}

void PlayRecord(Playback &pb, const Record &r) {
    const RecordKind *kind = FindKind(r.type);
    if (!kind || !kind->handler || r.size() < kind->minSize) return;
    kind->handler(pb, r);
}

}  // namespace
}  // namespace emf

const char *EmfRecordName(uint32_t type) {
    const emf::RecordKind *k = emf::FindKind(type);
    return k ? k->name : nullptr;
}

bool PlayEmfBytes(HDC dc, const uint8_t *data, size_t size, const RECT *rect) {
    using namespace emf;
    ByteView bytes = MakeByteView(data, size);
    Header header;
    if (!dc || !ReadHeader(bytes, &header)) return false;

    Playback pb;
    pb.dc = dc;
    pb.deviceSize = SIZE{GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    pb.millimeters = SIZE{GetDeviceCaps(dc, HORZSIZE), GetDeviceCaps(dc, VERTSIZE)};
    if (pb.deviceSize.cx <= 0 || pb.deviceSize.cy <= 0 || pb.millimeters.cx <= 0 ||
        pb.millimeters.cy <= 0) {
        pb.deviceSize = header.device;
        pb.millimeters = header.millimeters;
    }
    // Slot 0 is the metafile's own; a header that counts no handles still gets it.
    pb.handles.assign(header.nHandles ? header.nHandles : 1, nullptr);

    RECT target = rect ? *rect : RECT{0, 0, 0, 0};
    bool visible = true;
    if (!rect) {
        // Without a rectangle the picture plays at the recording device's scale.
        XFORM f = FrameXform(header, RECT{0, 0, 1, 1}, &visible);
        target.right = LONG(std::lround(Div(1, f.eM11)));
        target.bottom = LONG(std::lround(Div(1, f.eM22)));
    }
    XFORM frame = FrameXform(header, target, &visible);
    if (!visible) return true;

    int level = SaveDC(dc);
    int oldMode = GetGraphicsMode(dc);
    XFORM dcWorld{1, 0, 0, 1, 0, 0};
    GetWorldTransform(dc, &dcWorld);
    SetGraphicsMode(dc, GM_ADVANCED);
    // The picture starts from the default stretch mode whatever the DC had
    // (the raster load sets COLORONCOLOR; the platform's playback still
    // shrinks bitmaps with BLACKONWHITE until a record says otherwise).
    SetStretchBltMode(dc, BLACKONWHITE);
    pb.frame = Combine(frame, dcWorld);
    pb.frameToDevice = Combine(pb.frame, DcMappingXform(dc));
    UpdateTransform(pb);

    // Records follow the header.  A size under 8, not a multiple of 4 or
    // running past the end ends the walk: nothing after it can be found
    // again.  Records before it have been drawn.
    // The walk also ends once the playback's work budget is spent, and when
    // memory runs out: what is drawn stays, the rest is skipped.
    uint64_t offset = 0;
    try {
        while (offset + FMT_EMF_RECORD_HEAD_BYTES <= bytes.size && ChargeWork(1)) {
            LeCursor c(SubView(bytes, offset, FMT_EMF_RECORD_HEAD_BYTES));
            Record r;
            r.type = c.u32le();
            uint32_t recordSize = c.u32le();
            if ((recordSize & 3) != 0 ||
                !TakeRecord(bytes, offset, recordSize, FMT_EMF_RECORD_HEAD_BYTES, &r.view))
                break;
            r.bytes = r.view.bytes;
            if (offset != 0) PlayRecord(pb, r);
            if (r.type == FMT_EMR_EOF) break;
            offset += recordSize;
        }
    } catch (const std::bad_alloc &) {
    }

    RestoreDC(dc, level > 0 ? level : -1);
    SetWorldTransform(dc, &dcWorld);
    SetGraphicsMode(dc, oldMode);
    for (HGDIOBJ &object : pb.handles)
        if (object) DeleteObject(object);
    for (HGDIOBJ object : pb.orphans) DeleteObject(object);
    return true;
}

}  // namespace zeph

extern "C" ZWAPI BOOL WINAPI PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT *rect) {
    zeph::MetafileBytes bytes;
    if (!zeph::GetEmfBytes(metafile, &bytes)) return FALSE;
    zeph::PlaybackWork work(zeph::SurfacePixelsOf(dc));
    return zeph::PlayEmfBytes(dc, bytes.data, bytes.size, rect) ? TRUE : FALSE;
}
