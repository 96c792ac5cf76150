// Device contexts: the state that the drawing API reads and changes, the
// logical-to-device transform, the clip, and the raster target that the
// rasteriser draws into.  Internal to the platform; the players, the text
// layer, the blits and the paths all build on it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "dc/objects.h"
#include "raster/paint.h"
#include "raster/polygon.h"
#include "raster/region.h"
#include "raster/surface.h"
#include "zephwin.h"
#include "util/memory_budget.h"

namespace zeph {

// A 2x3 affine transform: x' = m11*x + m21*y + dx, y' = m12*x + m22*y + dy
// (the layout of XFORM).
struct Affine {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    bool IsIdentity() const {
        return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0;
    }
    // Whether it maps axis-aligned rectangles to axis-aligned rectangles.
    bool IsScaleTranslate() const { return m12 == 0 && m21 == 0; }
};

// a then b.
Affine Compose(const Affine &a, const Affine &b);
bool Invert(const Affine &a, Affine *out);

struct DPoint {
    double x = 0, y = 0;
};

inline DPoint Apply(const Affine &m, double x, double y) {
    return DPoint{m.m11 * x + m.m21 * y + m.dx, m.m12 * x + m.m22 * y + m.dy};
}

// A path under construction (points in device space, as the platform keeps
// them: later transform changes do not move a recorded path).
struct PathData {
    enum State { kNone, kOpen, kClosed };
    State state = kNone;
    BudgetVector<DPoint> points;
    BudgetVector<uint8_t> types;  // PT_MOVETO, PT_LINETO, PT_BEZIERTO, | PT_CLOSEFIGURE
    bool newFigure = true;       // the next point starts a figure at the current position
};

// Everything SaveDC saves.
struct DcState {
    // Selected objects (never null once the DC exists).
    std::shared_ptr<PenObject> pen;
    std::shared_ptr<BrushObject> brush;
    std::shared_ptr<FontObject> font;
    std::shared_ptr<PaletteObject> palette;
    std::shared_ptr<BitmapObject> bitmap;  // memory DCs only
    HGDIOBJ penHandle = nullptr, brushHandle = nullptr, fontHandle = nullptr;
    HGDIOBJ paletteHandle = nullptr, bitmapHandle = nullptr;
    // A hatched brush takes the background colour and mode in force at its
    // first use after it is selected and keeps them until it is selected
    // again (RestoreDC selects too) or used under another ROP2: later
    // SetBkColor / SetBkMode calls do not reach it.
    bool hatchBkFixed = false;
    int hatchRop = R2_COPYPEN;  // the ROP2 of that use
    COLORREF hatchBkColor = RGB(255, 255, 255);
    int hatchBkMode = OPAQUE;
    // The same for the hatched brush of the selected geometric pen.
    bool penHatchBkFixed = false;
    int penHatchRop = R2_COPYPEN;
    COLORREF penHatchBkColor = RGB(255, 255, 255);
    int penHatchBkMode = OPAQUE;

    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    int charExtra = 0;
    int breakExtra = 0;  // SetTextJustification
    int breakCount = 0;
    int arcDirection = AD_COUNTERCLOCKWISE;
    float miterLimit = 10.0f;
    POINT brushOrg{0, 0};  // device units
    POINT curPos{0, 0};    // logical units
    DWORD layout = 0;
    DWORD mapperFlags = 0;
    int relAbs = 1;

    int mapMode = MM_TEXT;
    POINT windowOrg{0, 0}, viewportOrg{0, 0};
    SIZE windowExt{1, 1}, viewportExt{1, 1};
    int graphicsMode = GM_COMPATIBLE;
    Affine world;

    // Clip regions in device units.  The clip and the meta region are
    // intersected; a missing one means no limit.
    bool hasClip = false;
    Region clip;
    bool hasMeta = false;
    Region meta;

    PathData path;
};

struct DeviceContext : GdiObject {
    DcState s;
    BudgetVector<DcState> saved;
    uint64_t savedBytes = 0;  // SavedStateBytes of every saved level
    bool memory = false;  // OBJ_MEMDC
    bool screen = false;  // GetDC(NULL)
    // The graphics mode of the text record an EMF player draws
    // (ZephSetTextRecordMode): playback runs in advanced mode, but text made
    // in compatible mode is laid out as compatible-mode text.
    int textRecordMode = 0;
    bool compatibleText = false;  // textRecordMode == GM_COMPATIBLE

    // Cached results, rebuilt when the state they depend on changes.
    bool xformValid = false;
    Affine toDevice;  // logical -> device
    Affine toLogical;
    bool xformInvertible = true;
    bool clipValid = false;
    Region effectiveClip;  // clip ∩ meta ∩ surface

    void InvalidateXform() { xformValid = false; }
    void InvalidateClip() { clipValid = false; }
};

// Bytes a saved copy of the state holds beyond its fixed size (regions and path).
inline uint64_t SavedStateBytes(const DcState &s) {
    return (uint64_t{s.clip.rects.size()} + s.meta.rects.size()) * sizeof(IRect) +
           uint64_t{s.path.points.size()} * (sizeof(DPoint) + 1) + sizeof(DcState);
}

// The live DC behind a handle (any DC type), or null.
std::shared_ptr<DeviceContext> LookupDc(HDC dc);

// ---- Accessors ----------------------------------------------------------------

// The selected surface, or null (screen DC, or nothing drawable).
const Surface *DcSurface(DeviceContext &dc);
// The logical -> device transform (world then page) and its inverse.
const Affine &DcToDevice(DeviceContext &dc);
const Affine &DcToLogical(DeviceContext &dc);
// The page transform alone (window/viewport), and the world transform alone.
Affine DcPageTransform(const DcState &s);
// A logical point in device space (not rounded).
DPoint DcTransform(DeviceContext &dc, double x, double y);
// ... rounded to whole device pixels as the platform rounds (half away from
// zero, clamped to the coordinate space).
POINT DcToDevicePoint(DeviceContext &dc, double x, double y);
int32_t RoundCoord(double v);
// The clip the rasteriser uses: clip ∩ meta region ∩ surface bounds.
const Region &DcEffectiveClip(DeviceContext &dc);
// The target for drawing (surface and effective clip); surface is null when
// nothing can be drawn.
RasterTarget DcTarget(DeviceContext &dc);
// The DC's clip region as the API sees it (clip ∩ meta), and whether there is one.
bool DcClipRegion(DeviceContext &dc, Region *out);
// Sets the clip (device units); null clears it.
void DcSetClip(DeviceContext &dc, const Region *clip);

// Colour resolution: a COLORREF (RGB, PALETTEINDEX or PALETTERGB) as 0x00RRGGBB
// through the selected palette, as the platform resolves it on a true-colour device.
uint32_t DcResolveColor(DeviceContext &dc, COLORREF color);
// The paint of the selected pen, brush, or a given brush, for the DC's ROP2,
// background mode and colours.  `ok` is false for null pens and brushes.
bool DcPenPaint(DeviceContext &dc, Paint *out);
bool DcBrushPaint(DeviceContext &dc, const BrushObject &brush, Paint *out);
bool DcSelectedBrushPaint(DeviceContext &dc, Paint *out);
// The paint of the selected geometric pen's brush: a hatch keeps the
// background of the pen's first use, as a selected hatched brush does.
bool DcPenBrushPaint(DeviceContext &dc, const BrushObject &brush, Paint *out);
// Brush patterns from bitmaps and packed DIBs (null when unreadable).
std::shared_ptr<BrushPattern> PatternFromBitmap(const BitmapObject &b);
std::shared_ptr<BrushPattern> PatternFromPackedDib(const void *packed, UINT usage);

// The 8x8 hatch of an HS_* style (one byte per row, bit 7 leftmost), or null.
const uint8_t *HatchRows(ULONG_PTR hatch);
// The selected pen's colour as 0x00RRGGBB (DC_PEN and palette colours resolved).
uint32_t DcPenColor(DeviceContext &dc);

// ---- Path recording -------------------------------------------------------------
// While a path is open, drawing calls add their outlines here instead of
// drawing.  Points are device coordinates.
inline bool DcPathRecording(const DeviceContext &dc) { return dc.s.path.state == PathData::kOpen; }
void DcPathMoveTo(DeviceContext &dc, DPoint p);
void DcPathLineTo(DeviceContext &dc, DPoint p);
void DcPathBezierTo(DeviceContext &dc, DPoint c1, DPoint c2, DPoint end);
void DcPathCloseFigure(DeviceContext &dc);
// Adds a closed figure (a polygon, a rectangle's corners).
void DcPathPolygon(DeviceContext &dc, const DPoint *points, size_t count);

// ---- Drawing helpers (device space) ----------------------------------------------
// Strokes a polyline with the selected pen (closed: back to the first point).
// `stylePos` is where a one-pixel pen's dash pattern starts (in pixels).
// `paintEnd`: a solid geometric pen one pixel wide paints the last point of
// an open figure whose last segment is slanted (lines, polylines, curves and
// paths; not the outlines of arcs and shapes).
void DcStrokeDevice(DeviceContext &dc, const DPoint *points, size_t count, bool closed, uint64_t stylePos = 0,
                    bool paintEnd = false);
// Paints device pixels in order with the selected one-pixel pen's dash
// pattern, one step of the pattern per pixel from its start (gaps in the
// background colour when the background mode is OPAQUE).  False when the
// pen has no cosmetic pattern.
bool DcStylePixels(DeviceContext &dc, const IPoint *pixels, size_t count, uint64_t stylePos = 0);
// The rectangle of two corners in any order (clamped to the coordinate space).
IRect NormalRect(int64_t l, int64_t t, int64_t r, int64_t b);
// Fills polygons with the selected brush (or `brush` when given).
void DcFillDevice(DeviceContext &dc, const IPoint *points, const size_t *counts, size_t polygons,
                  FillRule rule, const BrushObject *brush = nullptr);
// The selected pen's width in device pixels (at least 1).
double DcPenDeviceWidth(DeviceContext &dc);
// Whether the selected pen keeps a rectangle's frame inside its box: a
// PS_INSIDEFRAME pen in the compatible mode; the advanced mode centres the
// frame on the rectangle's edges whatever the pen.
bool DcPenFramesInside(const DeviceContext &dc);

// Creates a DC (memory or screen) with the default state and registers it.
HDC NewDc(bool memory);

// Device capabilities of the display that every DC here reports: a
// 1024 x 768 screen at 96 dpi.  Its millimetres (pixels * 25.4 / 96 rounded)
// are what MM_ISOTROPIC and the metric and English mapping modes measure
// with, so the slightly unequal pixel sizes (1024 / 271 and 768 / 203 per
// millimetre) shrink an isotropic mapping's x extent by about 0.12 %.
struct DisplayCaps {
    static constexpr int kHorzRes = 1024;
    static constexpr int kVertRes = 768;
    static constexpr int kLogPixels = 96;
    static constexpr int kHorzSize = 271;
    static constexpr int kVertSize = 203;
};

}  // namespace zeph
