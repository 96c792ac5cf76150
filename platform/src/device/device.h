// The devices behind the DC.  The DC resolves its state (mapping and world
// transform, pen, brush, font, clip region, modes) into primitives in device
// pixels, with paints resolved for the target surface and the clip cut to
// it, and hands them to the devices of its target: the raster device, which
// writes the surface's pixels, and, when the surface belongs to a vector
// page, the page (device/vector_page.h), which draws them through cairo.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "raster/glyph.h"
#include "raster/line.h"
#include "raster/paint.h"
#include "raster/polygon.h"
#include "raster/region.h"
#include "raster/wide_line.h"

namespace zeph {

class VectorPage;

// A polyline through device points.
struct DevLine {
    const DevPoint *points = nullptr;
    size_t count = 0;
};

// How a geometric pen's lines are drawn, in device pixels.
struct PageStroke {
    enum Cap { kRoundCap, kSquareCap, kFlatCap };
    enum Join { kRoundJoin, kBevelJoin, kMiterJoin };
    double width = 1;
    Cap cap = kRoundCap;
    Join join = kRoundJoin;
    double miterLimit = 10;
};

// A run of glyphs in one face and colour.  `masks` are the glyphs as the
// raster draws them, placed on the device; the rest says what they are for
// a device that draws outlines: origins are device pixels of each glyph's
// origin on the baseline, and the matrix maps the face's em (1 x 1, y down)
// to device pixels.
struct PageGlyphRun {
    std::vector<GlyphMask> masks;
    LevelBlend blend = nullptr;  // how the raster mixes a level of coverage
    uint32_t rgb = 0;
    std::string file;  // the face's font file and index in it
    int index = 0;
    bool bold = false;     // emboldened
    bool aliased = false;  // the masks have no grey levels
    double xx = 0, yx = 0, xy = 0, yy = 0;
    std::vector<unsigned long> glyphs;
    std::vector<DevPoint> origins;
    std::string utf8;  // what the run says, for text a reader can select; empty when unknown
};

class Device {
public:
    virtual ~Device() = default;
    // Each answers whether the device drew the primitive.  `clip` (null for
    // the whole surface) is in device pixels.
    virtual bool FillPolygons(const IPoint *points, const size_t *counts, size_t polygons, FillRule rule,
                              const Paint &paint, const Region *clip) = 0;
    virtual bool FillRegion(const Region &area, const Paint &paint, const Region *clip) = 0;
    // Geometric pens: polylines through device points (each open unless
    // `closed`), the pixels they cover painted once.
    virtual bool StrokeLines(const DevLine *lines, size_t count, bool closed, const PageStroke &pen,
                             const Paint &paint, const Region *clip) = 0;
    // A one-pixel line from a up to b (b left out), styled when `style` is
    // given (a raster device moves its position on), gaps in `gap`.
    virtual bool CosmeticLine(IPoint a, IPoint b, LineStyle *style, const Paint &pen, const Paint *gap,
                              const Region *clip) = 0;
    virtual bool GlyphRun(const PageGlyphRun &run, const Region *clip) = 0;
};

// The raster device of a surface.
class RasterDevice : public Device {
public:
    explicit RasterDevice(const Surface *surface) : surface_(surface) {}
    bool FillPolygons(const IPoint *points, const size_t *counts, size_t polygons, FillRule rule, const Paint &paint,
                      const Region *clip) override;
    bool FillRegion(const Region &area, const Paint &paint, const Region *clip) override;
    bool StrokeLines(const DevLine *lines, size_t count, bool closed, const PageStroke &pen,
                     const Paint &paint, const Region *clip) override;
    bool CosmeticLine(IPoint a, IPoint b, LineStyle *style, const Paint &pen, const Paint *gap,
                      const Region *clip) override;
    bool GlyphRun(const PageGlyphRun &run, const Region *clip) override;

private:
    const Surface *surface_;
};

// The devices a raster target draws on: its vector page first, when its
// surface has one (the page takes the primitive or leaves it to the
// raster's pixels), then the raster.  What the DC calls.
class TargetDevices {
public:
    explicit TargetDevices(const RasterTarget &t);
    void FillPolygons(const IPoint *points, const size_t *counts, size_t polygons, FillRule rule, const Paint &paint);
    void FillRegion(const Region &area, const Paint &paint);
    void FillRectangle(const IRect &r, const Paint &paint);
    void StrokeLines(const DevLine *lines, size_t count, bool closed, const PageStroke &pen,
                     const Paint &paint);
    void CosmeticLine(IPoint a, IPoint b, LineStyle *style, const Paint &pen, const Paint *gap);
    void GlyphRun(const PageGlyphRun &run);

private:
    RasterTarget t_;
    RasterDevice raster_;
    VectorPage *page_;
};

}  // namespace zeph
