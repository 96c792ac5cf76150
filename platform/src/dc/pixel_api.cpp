// Single pixels and flood fills.
#include <vector>

#include "dc/dc.h"
#include "device/device.h"
#include "raster/flood.h"
#include "zephwin.h"

using namespace zeph;

namespace {

// Reads and writes single pixels and fills connected areas on a DC's surface. A call looks up the
// DC, maps the logical point to a device pixel, and fails when there is no surface or the target
// does not contain that pixel. Colours passed in are resolved against the DC and turned into the
// surface's own pixel format before use. SetPixelV and FloodFill forward to SetPixel and
// ExtFloodFill.
bool DevicePixel(DeviceContext &d, int x, int y, POINT *out) {
    *out = DcToDevicePoint(d, x, y);
    return true;
}

}  // namespace

extern "C" {

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF colour) {
    auto d = LookupDc(dc);
    if (!d) return CLR_INVALID;
    RasterTarget t = DcTarget(*d);
    POINT p;
    DevicePixel(*d, x, y, &p);
    if (!t.surface || !TargetContains(t, p.x, p.y)) return CLR_INVALID;
    // SetPixel writes the colour itself, whatever the raster operation.
    Paint paint = SolidPaint(*t.surface, DcResolveColor(*d, colour), R2_COPYPEN);
    PaintPixel(t, p.x, p.y, paint);
    // The result is converted back from the pixel value written, so on a surface with few colours
    // it can differ from the colour asked for.
    return RgbToColorRef(PixelToRgb(*t.surface, paint.pixel));
}

BOOL WINAPI SetPixelV(HDC dc, int x, int y, COLORREF colour) {
    return SetPixel(dc, x, y, colour) != CLR_INVALID;
}

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    auto d = LookupDc(dc);
    if (!d) return CLR_INVALID;
    RasterTarget t = DcTarget(*d);
    POINT p;
    DevicePixel(*d, x, y, &p);
    if (!t.surface || !TargetContains(t, p.x, p.y)) return CLR_INVALID;
    return RgbToColorRef(PixelToRgb(*t.surface, ReadPixelValue(*t.surface, p.x, p.y)));
}

BOOL WINAPI ExtFloodFill(HDC dc, int x, int y, COLORREF colour, UINT type) {
    auto d = LookupDc(dc);
    if (!d || (type != FLOODFILLBORDER && type != FLOODFILLSURFACE)) return FALSE;
    RasterTarget t = DcTarget(*d);
    POINT p = DcToDevicePoint(*d, x, y);
    if (!t.surface || !TargetContains(t, p.x, p.y)) return FALSE;
    // The area is gathered first, then painted, so the brush cannot change
    // what counts as inside.
    Region area;
    if (!FloodArea(t, p.x, p.y, RgbToPixel(*t.surface, DcResolveColor(*d, colour)),
                   type == FLOODFILLSURFACE, &area))
        return FALSE;
    Paint paint;
    // With no brush paint to apply the call still succeeds: the area was found, and nothing is
    // drawn.
    if (!DcSelectedBrushPaint(*d, &paint)) return TRUE;
    TargetDevices(t).FillRegion(area, paint);
    return TRUE;
}

BOOL WINAPI FloodFill(HDC dc, int x, int y, COLORREF colour) {
    return ExtFloodFill(dc, x, y, colour, FLOODFILLBORDER);
}

}  // extern "C"
