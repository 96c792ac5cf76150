// PlayEnhMetaFile: the record walk, the playback frame, the handle table and
// the dispatch of records to their decoders.
#include "play/emf_player.h"

#include <array>
#include <cmath>
#include <iterator>
#include <cstring>
#include <new>

#include "metafile/handles.h"
#include "play/emf_internal.h"
#include "util/work_budget.h"
#include "util/memory_budget.h"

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
#define ROW(name, minSize) {FMT_EMR_##name, "EMR_" #name, minSize, Play_##name}
#define SKIP(name, minSize) {FMT_EMR_##name, "EMR_" #name, minSize, nullptr}
constexpr RecordKind kRecords[] = {
    SKIP(HEADER, 8),
    ROW(POLYBEZIER, 28),
    ROW(POLYGON, 28),
    ROW(POLYLINE, 28),
    ROW(POLYBEZIERTO, 28),
    ROW(POLYLINETO, 28),
    ROW(POLYPOLYLINE, 32),
    ROW(POLYPOLYGON, 32),
    ROW(SETWINDOWEXTEX, 16),
    ROW(SETWINDOWORGEX, 16),
    ROW(SETVIEWPORTEXTEX, 16),
    ROW(SETVIEWPORTORGEX, 16),
    ROW(SETBRUSHORGEX, 16),
    SKIP(EOF, 8),
    ROW(SETPIXELV, 20),
    ROW(SETMAPPERFLAGS, 12),
    ROW(SETMAPMODE, 12),
    ROW(SETBKMODE, 12),
    ROW(SETPOLYFILLMODE, 12),
    ROW(SETROP2, 12),
    ROW(SETSTRETCHBLTMODE, 12),
    ROW(SETTEXTALIGN, 12),
    SKIP(SETCOLORADJUSTMENT, 8),
    ROW(SETTEXTCOLOR, 12),
    ROW(SETBKCOLOR, 12),
    ROW(OFFSETCLIPRGN, 16),
    ROW(MOVETOEX, 16),
    ROW(SETMETARGN, 8),
    ROW(EXCLUDECLIPRECT, 24),
    ROW(INTERSECTCLIPRECT, 24),
    ROW(SCALEVIEWPORTEXTEX, 24),
    ROW(SCALEWINDOWEXTEX, 24),
    ROW(SAVEDC, 8),
    ROW(RESTOREDC, 12),
    ROW(SETWORLDTRANSFORM, 32),
    ROW(MODIFYWORLDTRANSFORM, 36),
    ROW(SELECTOBJECT, 12),
    ROW(CREATEPEN, 28),
    ROW(CREATEBRUSHINDIRECT, 24),
    ROW(DELETEOBJECT, 12),
    ROW(ANGLEARC, 28),
    ROW(ELLIPSE, 24),
    ROW(RECTANGLE, 24),
    ROW(ROUNDRECT, 32),
    ROW(ARC, 40),
    ROW(CHORD, 40),
    ROW(PIE, 40),
    ROW(SELECTPALETTE, 12),
    ROW(CREATEPALETTE, 16),
    ROW(SETPALETTEENTRIES, 20),
    ROW(RESIZEPALETTE, 16),
    ROW(REALIZEPALETTE, 8),
    ROW(EXTFLOODFILL, 24),
    ROW(LINETO, 16),
    ROW(ARCTO, 40),
    ROW(POLYDRAW, 28),
    ROW(SETARCDIRECTION, 12),
    ROW(SETMITERLIMIT, 12),
    ROW(BEGINPATH, 8),
    ROW(ENDPATH, 8),
    ROW(CLOSEFIGURE, 8),
    ROW(FILLPATH, 8),
    ROW(STROKEANDFILLPATH, 8),
    ROW(STROKEPATH, 8),
    ROW(FLATTENPATH, 8),
    ROW(WIDENPATH, 8),
    ROW(SELECTCLIPPATH, 12),
    ROW(ABORTPATH, 8),
    SKIP(GDICOMMENT, 12),
    ROW(FILLRGN, 32),
    ROW(FRAMERGN, 40),
    ROW(INVERTRGN, 28),
    ROW(PAINTRGN, 28),
    ROW(EXTSELECTCLIPRGN, 16),
    ROW(BITBLT, 100),
    ROW(STRETCHBLT, 108),
    ROW(MASKBLT, 128),
    ROW(PLGBLT, 140),
    ROW(SETDIBITSTODEVICE, 76),
    ROW(STRETCHDIBITS, 80),
    ROW(EXTCREATEFONTINDIRECTW, 104),
    ROW(EXTTEXTOUTA, 76),
    ROW(EXTTEXTOUTW, 76),
    ROW(POLYBEZIER16, 28),
    ROW(POLYGON16, 28),
    ROW(POLYLINE16, 28),
    ROW(POLYBEZIERTO16, 28),
    ROW(POLYLINETO16, 28),
    ROW(POLYPOLYLINE16, 32),
    ROW(POLYPOLYGON16, 32),
    ROW(POLYDRAW16, 28),
    ROW(CREATEMONOBRUSH, 32),
    ROW(CREATEDIBPATTERNBRUSHPT, 32),
    ROW(EXTCREATEPEN, 52),
    ROW(POLYTEXTOUTA, 40),
    ROW(POLYTEXTOUTW, 40),
    SKIP(SETICMMODE, 8),
    SKIP(CREATECOLORSPACE, 8),
    SKIP(SETCOLORSPACE, 8),
    SKIP(DELETECOLORSPACE, 8),
    SKIP(GLSRECORD, 8),
    SKIP(GLSBOUNDEDRECORD, 8),
    SKIP(PIXELFORMAT, 8),
    SKIP(DRAWESCAPE, 8),
    SKIP(EXTESCAPE, 8),
    ROW(SMALLTEXTOUT, 36),
    SKIP(FORCEUFIMAPPING, 8),
    SKIP(NAMEDESCAPE, 8),
    SKIP(COLORCORRECTPALETTE, 8),
    SKIP(SETICMPROFILEA, 8),
    SKIP(SETICMPROFILEW, 8),
    ROW(ALPHABLEND, 108),
    ROW(SETLAYOUT, 12),
    ROW(TRANSPARENTBLT, 108),
    ROW(GRADIENTFILL, 36),
    SKIP(SETLINKEDUFIS, 8),
    ROW(SETTEXTJUSTIFICATION, 16),
    SKIP(COLORMATCHTOTARGETW, 8),
    SKIP(CREATECOLORSPACEW, 8),
};
#undef ROW
#undef SKIP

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
    // In double: origins take the whole 32-bit range, their differences do not.
    if (m.mode == MM_TEXT)
        return XFORM{1, 0, 0, 1, float(double(m.viewportOrg.x) - m.windowOrg.x),
                     float(double(m.viewportOrg.y) - m.windowOrg.y)};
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
    pb.map.placed = Combine(Combine(pb.map.world, MappingXform(pb.map)), pb.frame);
    SetWorldTransform(pb.dc, &pb.map.placed);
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
                BudgetVector<POINT> *out) {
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

const EmfRecordInfo *EmfRecordTable(size_t *count) {
    static const auto table = [] {
        std::array<EmfRecordInfo, std::size(emf::kRecords)> t{};
        for (size_t i = 0; i < t.size(); ++i) {
            const emf::RecordKind &k = emf::kRecords[i];
            t[i] = EmfRecordInfo{k.type, k.name, k.minSize, k.handler != nullptr};
        }
        return t;
    }();
    if (count) *count = table.size();
    return table.data();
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

    int level = 0, oldMode = 0;
    XFORM dcWorld{1, 0, 0, 1, 0, 0};
    {
        MemoryBudgetLifted lifted;
        level = SaveDC(dc);
        oldMode = GetGraphicsMode(dc);
        GetWorldTransform(dc, &dcWorld);
        SetGraphicsMode(dc, GM_ADVANCED);
        // The picture starts from the default stretch mode whatever the DC had
        // (the raster load sets COLORONCOLOR; the platform's playback still
        // shrinks bitmaps with BLACKONWHITE until a record says otherwise).
        SetStretchBltMode(dc, BLACKONWHITE);
        pb.frame = Combine(frame, dcWorld);
        pb.frameToDevice = Combine(pb.frame, DcMappingXform(dc));
        UpdateTransform(pb);
    }

    // Records follow the header.  A size under 8, not a multiple of 4 or
    // running past the end ends the walk: nothing after it can be found
    // again.  Records before it have been drawn.
    // The walk also ends once the playback's work budget is spent.  A record
    // whose allocation fails (memory or the playback's memory budget) is
    // skipped, as the call it makes fails; the walk goes on.
    uint64_t offset = 0;
    while (offset + FMT_EMF_RECORD_HEAD_BYTES <= bytes.size && ChargeWork(1)) {
        LeCursor c(SubView(bytes, offset, FMT_EMF_RECORD_HEAD_BYTES));
        Record r;
        r.type = c.u32le();
        uint32_t recordSize = c.u32le();
        if ((recordSize & 3) != 0 || !TakeRecord(bytes, offset, recordSize, FMT_EMF_RECORD_HEAD_BYTES, &r.view))
            break;
        r.bytes = r.view.bytes;
        if (offset != 0) {
            try {
                PlayRecord(pb, r);
            } catch (const std::bad_alloc &) {
            }
        }
        if (r.type == FMT_EMR_EOF) break;
        offset += recordSize;
    }

    MemoryBudgetLifted lifted;
    RestoreDC(dc, level > 0 ? level : -1);
    SetWorldTransform(dc, &dcWorld);
    SetGraphicsMode(dc, oldMode);
    for (HGDIOBJ &object : pb.handles)
        if (object) DeleteObject(object);
    for (HGDIOBJ object : pb.orphans) DeleteObject(object);
    return true;
}

}  // namespace zeph

extern "C" ZWAPI BOOL WINAPI PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT *rect) try {
    zeph::MetafileBytes bytes;
    if (!zeph::GetEmfBytes(metafile, &bytes)) return FALSE;
    zeph::PlaybackWork work(zeph::SurfacePixelsOf(dc));
    return zeph::PlayEmfBytes(dc, bytes.data, bytes.size, rect) ? TRUE : FALSE;
} catch (const std::bad_alloc &) {
    return FALSE;  // out of memory: the call fails
}
