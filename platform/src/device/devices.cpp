// The raster device, and the devices of a raster target.
#include <algorithm>
#include <vector>

#include "device/device.h"
#include "device/vector_page.h"

namespace zeph {

namespace {

// Each primitive given to a TargetDevices goes to the page first, if there is one; its answer goes
// into a VectorPage::Hold, and the raster then draws the same primitive whatever the answer was.
// The hold lives until the raster call has returned, and the page ignores written rows while a
// hold counts, so a primitive it took does not come back as copied pixels. One it declined reaches
// it later as pixels. RasterDevice binds the surface and clip into a RasterTarget for the raster
// functions.
RasterTarget TargetOf(const Surface *surface, const Region *clip) { return RasterTarget{surface, clip}; }

}  // namespace

bool RasterDevice::FillPolygons(const IPoint *points, const size_t *counts, size_t polygons, FillRule rule,
                                const Paint &paint, const Region *clip) {
    RasterTarget t = TargetOf(surface_, clip);
    // Spans of one scan conversion never overlap, so they can go straight out.
    PaintSink sink(t, paint);
    // Without a clip the scan covers the surface's rows; a null surface gives the empty range 0 to
    // 0.
    const int32_t top = clip ? clip->bounds.top : 0;
    const int32_t bottom = clip ? clip->bounds.bottom : (surface_ ? surface_->height : 0);
    FillPolyPolygon(points, counts, polygons, rule, top, bottom, &sink);
    return true;
}

bool RasterDevice::FillRegion(const Region &area, const Paint &paint, const Region *clip) {
    FillRegionArea(TargetOf(surface_, clip), area, paint);
    return true;
}

bool RasterDevice::StrokeLines(const DevLine *lines, size_t count, bool closed, const PageStroke &pen,
                               const Paint &paint, const Region *clip) {
    WidePen wp;
    wp.width = pen.width;
    wp.cap = pen.cap == PageStroke::kSquareCap ? 0x100 : pen.cap == PageStroke::kFlatCap ? 0x200 : 0;
    wp.join = pen.join == PageStroke::kBevelJoin ? 0x1000 : pen.join == PageStroke::kMiterJoin ? 0x2000 : 0;
    wp.miterLimit = pen.miterLimit;
    const IRect clipBounds = clip ? clip->bounds : IRect{};
    // The pieces overlap where they join: a region paints each pixel once.
    RegionSink sink;
    for (size_t k = 0; k < count; ++k) {
        StrokeWide(lines[k].points, lines[k].count, closed, wp, clipBounds, &sink);
        if (sink.Overflowed()) return true;
    }
    // The lines of one call are gathered before painting, because a paint that mixes with the
    // surface would otherwise be mixed in twice where two of them cross.
    Region area = sink.Finish();
    FillRegionArea(TargetOf(surface_, clip), area, paint);
    return true;
}

bool RasterDevice::CosmeticLine(IPoint a, IPoint b, LineStyle *style, const Paint &pen, const Paint *gap,
                                const Region *clip) {
    DrawCosmeticLine(TargetOf(surface_, clip), a, b, style, pen, gap);
    return true;
}

bool RasterDevice::GlyphRun(const PageGlyphRun &run, const Region *clip) {
    GlyphPainter glyphs(TargetOf(surface_, clip), run.rgb, run.blend);
    for (const GlyphMask &mask : run.masks) glyphs.Draw(mask);
    return true;
}

TargetDevices::TargetDevices(const RasterTarget &t) : t_(t), raster_(t.surface), page_(PageOf(t.surface)) {}

void TargetDevices::FillPolygons(const IPoint *points, const size_t *counts, size_t polygons, FillRule rule,
                                 const Paint &paint) {
    VectorPage::Hold hold(page_, page_ && page_->FillPolygons(points, counts, polygons, rule, paint, t_.clip));
    raster_.FillPolygons(points, counts, polygons, rule, paint, t_.clip);
}

void TargetDevices::FillRegion(const Region &area, const Paint &paint) {
    VectorPage::Hold hold(page_, page_ && page_->FillRegion(area, paint, t_.clip));
    raster_.FillRegion(area, paint, t_.clip);
}

void TargetDevices::FillRectangle(const IRect &r, const Paint &paint) {
    // The page takes the rectangle as a region. The raster side calls the free function, and
    // zeph:: is needed there because the member of the same name hides it.
    VectorPage::Hold hold(page_, page_ && page_->FillRegion(RectRegion(r), paint, t_.clip));
    zeph::FillRectangle(t_, r, paint);
}

void TargetDevices::StrokeLines(const DevLine *lines, size_t count, bool closed, const PageStroke &pen,
                                const Paint &paint) {
    VectorPage::Hold hold(page_, page_ && page_->StrokeLines(lines, count, closed, pen, paint, t_.clip));
    raster_.StrokeLines(lines, count, closed, pen, paint, t_.clip);
}

void TargetDevices::CosmeticLine(IPoint a, IPoint b, LineStyle *style, const Paint &pen, const Paint *gap) {
    // The page must come first: it reads the style's position as it stands at the start of this
    // line, and the raster call then moves that position on.
    VectorPage::Hold hold(page_, page_ && page_->CosmeticLine(a, b, style, pen, gap, t_.clip));
    raster_.CosmeticLine(a, b, style, pen, gap, t_.clip);
}

void TargetDevices::GlyphRun(const PageGlyphRun &run) {
    VectorPage::Hold hold(page_, page_ && page_->GlyphRun(run, t_.clip));
    raster_.GlyphRun(run, t_.clip);
}

}  // namespace zeph
