// A vector page: the second device behind the DC.  The DC resolves its state
// (mapping, pen, brush, font, clip, modes) into device-space primitives and
// hands them to the raster surface it draws on; when that surface belongs
// to a vector page, the page gets the same primitives and draws them through
// cairo into an SVG or a PDF document whose units are the surface's pixels.
//
// The raster surface stays the truth of the picture.  A primitive the page
// draws itself is held: the raster's writes for it are not the page's
// concern.  Every other pixel the raster writes (raster operations other
// than a plain copy, XOR drawing, blits, anything the page does not know)
// is noted, and before the page draws its next primitive, or when it ends,
// the noted rows come onto the page as an image of the raster's pixels
// there.  So the page always shows the picture the raster holds.
//
// Coordinates: a device pixel (x, y) is the page's square [x, x+1) x
// [y, y+1).  Fill outlines follow the rasteriser's convention (a pixel is in
// when its top left corner is), so they go onto the page as they are; pen
// lines run through pixel centres, half a pixel further on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "device/device.h"
#include "raster/glyph.h"
#include "raster/paint.h"
#include "raster/polygon.h"
#include "raster/region.h"
#include "raster/surface.h"
#include "util/memory_budget.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace zeph {

enum class PageFormat { kSvg = 1, kPdf = 2 };

class VectorPage : public SurfaceObserver, public Device {
public:
    VectorPage(int32_t width, int32_t height, PageFormat format);
    ~VectorPage() override;
    VectorPage(const VectorPage &) = delete;
    VectorPage &operator=(const VectorPage &) = delete;

    bool Ok() const { return cr_ != nullptr; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // The raster surface the page watches (24 bits per pixel, the page's size).
    void Watch(Surface *raster);

    void Written(int32_t y, int32_t x0, int32_t x1) override;

    // Primitives (see Device).  A page answers false for what it cannot
    // draw; the raster's pixels for it then come onto the page as an image.
    // Paints are those of the watched surface.
    bool FillPolygons(const IPoint *points, const size_t *counts, size_t polygons, FillRule rule, const Paint &paint,
                      const Region *clip) override;
    bool FillRegion(const Region &area, const Paint &paint, const Region *clip) override;
    bool StrokeLines(const DevLine *lines, size_t count, bool closed, const PageStroke &pen, const Paint &paint,
                     const Region *clip) override;
    bool CosmeticLine(IPoint a, IPoint b, LineStyle *style, const Paint &pen, const Paint *gap,
                      const Region *clip) override;
    bool GlyphRun(const PageGlyphRun &run, const Region *clip) override;
    // A shape of the pixels of `box` with corners cut by quarter ellipses
    // of cw x ch pixels (an ellipse when they are the box's size): filled,
    // or its outline pixels as a one-pixel line.
    bool RoundRect(const IRect &box, int64_t cw, int64_t ch, bool outline, const Paint &paint,
                   const Region *clip);

    // Images of the raster's pixels on the page so far, and their area.
    int64_t FillIns() const { return fillIns_; }
    uint64_t FillInPixels() const { return fillInPixels_; }

    // Ends the page and gives the document's bytes.  False when cairo failed.
    bool Finish(std::string *document);

    // While a hold lives, the raster's writes are the page's own drawing.
    class Hold {
    public:
        Hold(VectorPage *page, bool drawn) : page_(drawn ? page : nullptr) {
            if (page_) ++page_->holds_;
        }
        ~Hold() {
            if (page_) --page_->holds_;
        }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        VectorPage *page_;
    };

private:
    struct Rows {
        int32_t x0 = INT32_MAX, x1 = INT32_MIN;
    };
    void Flush();
    void Clip(const Region *clip);
    bool Source(const Paint &paint);
    enum Start { kDraw, kNothing, kCannot };
    Start Begin(const Paint &paint, const Region *clip);
    bool GlyphPixels(const PageGlyphRun &run, const Region *clip);
    void FinishSvg(std::string *document);

    int32_t width_, height_;
    PageFormat format_;
    cairo_surface_t *surface_ = nullptr;
    cairo_t *cr_ = nullptr;
    std::string out_;
    Surface *raster_ = nullptr;
    int holds_ = 0;
    std::vector<Rows> rows_;
    int32_t dirtyTop_ = INT32_MAX, dirtyBottom_ = INT32_MIN;
    bool clipped_ = false;
    BudgetVector<IRect> clipRects_;
    bool finished_ = false;
    int64_t fillIns_ = 0;
    uint64_t fillInPixels_ = 0;
    // Faces by file, index and boldness, made once per page.
    std::vector<std::pair<std::string, void *>> faces_;
};

// The page a surface belongs to, or null.
inline VectorPage *PageOf(const Surface *s) {
    return s && s->observer ? dynamic_cast<VectorPage *>(s->observer) : nullptr;
}

}  // namespace zeph
