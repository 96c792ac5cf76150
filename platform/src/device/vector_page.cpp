// The vector page through cairo: one set of calls, an SVG or a PDF surface.
#include "device/vector_page.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

namespace zeph {

namespace {

// A PDF page is measured in points: a pixel of the surface is 1/96 inch.
constexpr double kPointsPerPixel = 72.0 / 96.0;

// Draws primitives as cairo paths and glyphs and collects the bytes cairo writes in out_. A
// drawing method either takes a primitive or answers false; what the raster then writes for a
// declined one is noted by Written and copied in as an image by the next Flush. Flushing before a
// new shape keeps the picture's painting order. Inside a primitive the clip is set before the
// source, because changing the clip restores the cairo state. Finish flushes once more, closes the
// surface and hands the document over, after which the page declines primitives.
cairo_status_t Append(void *closure, const unsigned char *data, unsigned int length) {
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The colour a copy-like binary raster operation paints with a pixel, or
// false when the operation mixes in what is already there.
bool CopyColor(int rop2, uint32_t pixel, uint32_t *rgb) {
    switch (rop2) {
    case 13: *rgb = pixel & 0xFFFFFF; return true;   // R2_COPYPEN
    case 4: *rgb = ~pixel & 0xFFFFFF; return true;   // R2_NOTCOPYPEN
    case 1: *rgb = 0; return true;                   // R2_BLACK
    case 16: *rgb = 0xFFFFFF; return true;           // R2_WHITE
    default: return false;
    }
}

void SetRgb(cairo_t *cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Adds to the current path without painting. Widths are taken in double, so a rectangle spanning
// most of the int32 range does not overflow.
void AddRects(cairo_t *cr, const BudgetVector<IRect> &rects) {
    for (const IRect &r : rects)
        cairo_rectangle(cr, r.left, r.top, double(r.right) - r.left, double(r.bottom) - r.top);
}

// Pen lines run through pixel centres.
constexpr double kCentre = 0.5;

}  // namespace

VectorPage::VectorPage(int32_t width, int32_t height, PageFormat format)
    : width_(width), height_(height), format_(format) {
    if (width <= 0 || height <= 0) return;
    if (format == PageFormat::kSvg) {
        surface_ = cairo_svg_surface_create_for_stream(Append, &out_, width, height);
        cairo_svg_surface_set_document_unit(surface_, CAIRO_SVG_UNIT_PX);
    } else {
        surface_ = cairo_pdf_surface_create_for_stream(Append, &out_, width * kPointsPerPixel,
                                                       height * kPointsPerPixel);
    }
    // cairo reports failure through an error surface, not a null pointer, so the status has to be
    // asked. Leaving surface_ and cr_ null makes the drawing methods decline.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        return;
    }
    cr_ = cairo_create(surface_);
    // With this scale one user unit is one surface pixel in both formats, so the drawing code can
    // pass device pixels. A 960 pixel wide page is 720 points wide.
    if (format == PageFormat::kPdf) cairo_scale(cr_, kPointsPerPixel, kPointsPerPixel);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    // The page starts white, as the bitmap a load draws on.
    cairo_rectangle(cr_, 0, 0, width, height);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_fill(cr_);
    // Exactly one saved state is kept from here until Finish; Clip restores to it and saves it
    // again. Settings made above, such as the antialias mode, survive that.
    cairo_save(cr_);  // the level a clip is set on
    rows_.resize(static_cast<size_t>(height));
}

VectorPage::~VectorPage() {
    // The raster may outlive the page, so it must not keep a pointer to it. Destroying an
    // unfinished surface can still write to out_, which is alive until this body ends.
    if (raster_) raster_->observer = nullptr;
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    for (auto &f : faces_) cairo_font_face_destroy(static_cast<cairo_font_face_t *>(f.second));
}

void VectorPage::Watch(Surface *raster) {
    // The old surface is let go first, so one page observes at most one surface. Passing null just
    // ends the watch.
    if (raster_) raster_->observer = nullptr;
    raster_ = raster;
    if (raster_) raster_->observer = this;
}

void VectorPage::Written(int32_t y, int32_t x0, int32_t x1) {
    // The stretch is half open and is cut to the page below. Each row keeps one stretch that grows
    // to hold its writes: 2 to 5 and then 10 to 12 give 2 to 12, and the gap is later copied as
    // the raster shows it.
    if (holds_ > 0 || y < 0 || y >= height_ || x0 >= x1) return;
    Rows &r = rows_[static_cast<size_t>(y)];
    r.x0 = std::min(r.x0, std::max(x0, 0));
    r.x1 = std::max(r.x1, std::min(x1, width_));
    dirtyTop_ = std::min(dirtyTop_, y);
    dirtyBottom_ = std::max(dirtyBottom_, y + 1);
}

// The rows the raster wrote since the last primitive, as an image of its
// pixels, cut to each row's written stretch (rows with the same stretch go
// together as one rectangle).
void VectorPage::Flush() {
    if (dirtyTop_ >= dirtyBottom_ || !cr_) return;
    // The dirty range is taken and reset at once, so the early exit below leaves it empty too;
    // both ways out also reset the rows.
    const int32_t top = dirtyTop_, bottom = dirtyBottom_;
    dirtyTop_ = INT32_MAX;
    dirtyBottom_ = INT32_MIN;
    int32_t left = INT32_MAX, right = INT32_MIN;
    for (int32_t y = top; y < bottom; ++y) {
        const Rows &r = rows_[static_cast<size_t>(y)];
        if (r.x0 < r.x1) {
            left = std::min(left, r.x0);
            right = std::max(right, r.x1);
        }
    }
    // The copy below reads three bytes a pixel, so at another depth, or with no raster watched,
    // the noted rows are forgotten.
    if (left >= right || !raster_ || raster_->bpp != 24) {
        for (int32_t y = top; y < bottom; ++y) rows_[static_cast<size_t>(y)] = Rows{};
        return;
    }
    const int32_t w = right - left, h = bottom - top;
    cairo_surface_t *image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        unsigned char *data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int32_t y = 0; y < h; ++y) {
            // Source pixels are stored blue, green, red. Bytes 0x10, 0x20, 0x30 become 0xFF302010.
            const uint8_t *src = raster_->Row(top + y) + 3 * static_cast<int64_t>(left);
            auto *dst = reinterpret_cast<uint32_t *>(data + static_cast<int64_t>(y) * stride);
            for (int32_t x = 0; x < w; ++x, src += 3)
                dst[x] = 0xFF000000u | (uint32_t{src[2]} << 16) | (uint32_t{src[1]} << 8) | src[0];
        }
        cairo_surface_mark_dirty(image);
        // These pixels already went through the clip they were drawn with, so the page's current
        // clip must not cut them again.
        Clip(nullptr);
        int32_t y = top;
        while (y < bottom) {
            const Rows r = rows_[static_cast<size_t>(y)];
            int32_t end = y + 1;
            // Rows 10 to 12, each written from 5 to 20, become one rectangle at (5, 10) of 15 by 3
            // and add 45 to fillInPixels_. The rectangles cannot overlap, so the fill rule left by
            // an earlier shape does not matter.
            while (end < bottom && rows_[static_cast<size_t>(end)].x0 == r.x0 &&
                   rows_[static_cast<size_t>(end)].x1 == r.x1)
                ++end;
            if (r.x0 < r.x1) {
                cairo_rectangle(cr_, r.x0, y, double(r.x1) - r.x0, double(end) - y);
                fillInPixels_ += uint64_t(r.x1 - r.x0) * uint64_t(end - y);
            }
            y = end;
        }
        ++fillIns_;
        // Placing the image at (left, top) puts each of its pixels back at its own place on the
        // page; the path keeps unwritten parts of the image out.
        cairo_set_source_surface(cr_, image, left, top);
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
        cairo_fill(cr_);
    }
    cairo_surface_destroy(image);
    for (int32_t y = top; y < bottom; ++y) rows_[static_cast<size_t>(y)] = Rows{};
}

void VectorPage::Clip(const Region *clip) {
    // A clip that holds the whole page is none.
    if (clip && clip->rects.size() == 1 && clip->bounds.left <= 0 && clip->bounds.top <= 0 &&
        clip->bounds.right >= width_ && clip->bounds.bottom >= height_)
        clip = nullptr;
    // An unchanged clip returns early, which spares the document a repeated clip and keeps the
    // cairo state as it is.
    if (!clip && !clipped_) return;
    if (clip && clipped_ && clip->rects == clipRects_) return;
    // A cairo clip can only be narrowed, so a new one starts from the saved unclipped state. The
    // restore also brings back the source, dash, line width and fill rule of that state, so
    // callers set these after calling Clip.
    cairo_restore(cr_);
    cairo_save(cr_);
    clipped_ = clip != nullptr;
    clipRects_.clear();
    if (!clip) return;
    // The rectangles are copied, since the caller's region may be gone when the next clip is
    // compared. A region with no rectangles leaves an empty path, which clips everything away.
    clipRects_ = clip->rects;
    cairo_new_path(cr_);
    AddRects(cr_, clipRects_);
    cairo_clip(cr_);
}

// Sets the paint as cairo's source; false when the page cannot paint it.
bool VectorPage::Source(const Paint &p) {
    if (!p.pattern) {
        uint32_t rgb;
        if (!CopyColor(p.rop2, p.pixel, &rgb)) return false;
        SetRgb(cr_, rgb);
        return true;
    }
    if (p.patWidth <= 0 || p.patHeight <= 0) return false;
    uint32_t probe;
    // Whether CopyColor succeeds depends on the operation alone, so one probe settles it for the
    // whole tile before an image is made.
    if (!CopyColor(p.rop2, 0, &probe)) return false;
    cairo_surface_t *tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.patWidth, p.patHeight);
    if (cairo_surface_status(tile) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(tile);
        return false;
    }
    unsigned char *data = cairo_image_surface_get_data(tile);
    const int stride = cairo_image_surface_get_stride(tile);
    for (int32_t y = 0; y < p.patHeight; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(data + static_cast<int64_t>(y) * stride);
        for (int32_t x = 0; x < p.patWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * p.patWidth + x;
            uint32_t rgb = 0;
            CopyColor(p.rop2, p.patPixels[i], &rgb);
            // An empty mask means that the whole tile shows. Hidden texels stay transparent, so
            // the page keeps what is under them.
            const bool shown = p.patMask.empty() || p.patMask[i];
            row[x] = shown ? 0xFF000000u | rgb : 0;  // premultiplied: a hidden texel is all zero
        }
    }
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t *pattern = cairo_pattern_create_for_surface(tile);
    // The pattern holds its own reference to the tile, and the context later holds one to the
    // pattern, so both local references can be dropped.
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_matrix_t m;
    // A pattern matrix maps from the page to the tile, hence the minus signs. With originX 3, page
    // column 3 falls on texel column 0, and so does column 3 + patWidth.
    cairo_matrix_init_translate(&m, -double(p.originX), -double(p.originY));
    cairo_pattern_set_matrix(pattern, &m);
    cairo_set_source(cr_, pattern);
    cairo_pattern_destroy(pattern);
    return true;
}

// Readies the page for a primitive painted with `paint` through `clip`:
// the raster's pixels so far onto the page, the clip and the source set.
VectorPage::Start VectorPage::Begin(const Paint &paint, const Region *clip) {
    // kCannot leaves the primitive to the raster's pixels, while kNothing counts as taken. Both
    // are settled for a plain colour before Flush, so a declined primitive does not force an image
    // out early; a pattern is judged by Source after the flush.
    if (!cr_ || finished_) return kCannot;
    if (paint.rop2 == 11) return kNothing;  // R2_NOP leaves every pixel as it is
    uint32_t probe;
    if (!paint.pattern && !CopyColor(paint.rop2, paint.pixel, &probe)) return kCannot;
    Flush();
    Clip(clip);
    return Source(paint) ? kDraw : kCannot;
}

bool VectorPage::FillPolygons(const IPoint *points, const size_t *counts, size_t polygons, FillRule rule,
                              const Paint &paint, const Region *clip) {
    switch (Begin(paint, clip)) {
    case kCannot: return false;
    case kNothing: return true;
    case kDraw: break;
    }
    // The polygons share one path, so the fill rule works across them and one can cut a hole in
    // another. The points lie one list after the next: with counts 4 and 3, the second polygon
    // starts at point 4.
    cairo_new_path(cr_);
    size_t at = 0;
    for (size_t k = 0; k < polygons; ++k) {
        for (size_t i = 0; i < counts[k]; ++i) {
            const IPoint &q = points[at + i];
            if (i == 0) cairo_move_to(cr_, q.x, q.y);
            else cairo_line_to(cr_, q.x, q.y);
        }
        if (counts[k]) cairo_close_path(cr_);
        at += counts[k];
    }
    cairo_set_fill_rule(cr_, rule == FillRule::kWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr_);
    return true;
}

bool VectorPage::FillRegion(const Region &area, const Paint &paint, const Region *clip) {
    // Nothing needs painting, so the page takes an empty area without flushing, provided it can
    // still draw.
    if (area.Empty()) return cr_ && !finished_;
    switch (Begin(paint, clip)) {
    case kCannot: return false;
    case kNothing: return true;
    case kDraw: break;
    }
    cairo_new_path(cr_);
    AddRects(cr_, area.rects);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr_);
    return true;
}

bool VectorPage::StrokeLines(const DevLine *lines, size_t count, bool closed, const PageStroke &pen,
                             const Paint &paint, const Region *clip) {
    // Written as a negation so that NaN is refused along with zero and negative widths. These
    // checks come before Begin, so a declined stroke has not touched the page.
    if (!(pen.width > 0) || !std::isfinite(pen.width)) return false;
    for (size_t k = 0; k < count; ++k)
        for (size_t i = 0; i < lines[k].count; ++i)
            if (!std::isfinite(lines[k].points[i].x) || !std::isfinite(lines[k].points[i].y)) return false;
    switch (Begin(paint, clip)) {
    case kCannot: return false;
    case kNothing: return true;
    case kDraw: break;
    }
    cairo_new_path(cr_);
    for (size_t k = 0; k < count; ++k) {
        const DevPoint *line = lines[k].points;
        const size_t n = lines[k].count;
        if (n == 0) continue;
        cairo_move_to(cr_, line[0].x + kCentre, line[0].y + kCentre);
        // A line of one point needs a segment to itself: cairo draws nothing for a lone move, but
        // draws a dot for such a segment with round caps.
        if (n == 1) cairo_line_to(cr_, line[0].x + kCentre, line[0].y + kCentre);
        for (size_t i = 1; i < n; ++i) cairo_line_to(cr_, line[i].x + kCentre, line[i].y + kCentre);
        if (closed) cairo_close_path(cr_);
    }
    cairo_set_line_width(cr_, pen.width);
    cairo_set_line_cap(cr_, pen.cap == PageStroke::kFlatCap     ? CAIRO_LINE_CAP_BUTT
                            : pen.cap == PageStroke::kSquareCap ? CAIRO_LINE_CAP_SQUARE
                                                                : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, pen.join == PageStroke::kMiterJoin   ? CAIRO_LINE_JOIN_MITER
                             : pen.join == PageStroke::kBevelJoin ? CAIRO_LINE_JOIN_BEVEL
                                                                  : CAIRO_LINE_JOIN_ROUND);
    // The ratio of miter length to line width is at least 1, so a smaller limit is raised to that.
    cairo_set_miter_limit(cr_, std::max(1.0, pen.miterLimit));
    cairo_set_dash(cr_, nullptr, 0, 0);
    cairo_stroke(cr_);
    return true;
}

bool VectorPage::CosmeticLine(IPoint a, IPoint b, LineStyle *style, const Paint &pen, const Paint *gap,
                              const Region *clip) {
    if (!cr_ || finished_) return false;
    std::vector<double> dashes;
    // Begin is not used here because two paints have to be judged before anything is flushed. The
    // position is read and left alone, as the raster moves it on.
    if (style && style->dashes) dashes.assign(style->dashes, style->dashes + style->count);
    const uint64_t position = style ? style->position : 0;
    // A solid line has no gaps, so the gap paint must not cause a refusal below.
    if (dashes.empty()) gap = nullptr;
    uint32_t probe;
    // A pen that leaves pixels alone counts as drawn, but not when a gap colour remains to be
    // painted; then the raster's pixels are used.
    if (pen.pattern || !CopyColor(pen.rop2, pen.pixel, &probe)) return pen.rop2 == 11 && !gap;
    if (gap && (gap->pattern || !CopyColor(gap->rop2, gap->pixel, &probe))) return false;
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double steps = std::max(std::fabs(dx), std::fabs(dy));
    if (steps == 0) return true;  // a line of no length draws nothing
    Flush();
    Clip(clip);
    // The line covers the pixels from its first up to its last, which it
    // leaves out: from the first pixel's centre half a pixel back along the
    // major axis to the last one's centre half a pixel back.
    const double ux = dx / steps * 0.5, uy = dy / steps * 0.5;
    auto path = [&]() {
        cairo_new_path(cr_);
        cairo_move_to(cr_, double(a.x) + kCentre - ux, double(a.y) + kCentre - uy);
        cairo_line_to(cr_, double(b.x) + kCentre - ux, double(b.y) + kCentre - uy);
    };
    cairo_set_line_width(cr_, 1);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    if (gap && !dashes.empty()) {
        // The gap colour goes down as a solid line first, and the pen's dashes then cover their
        // parts of it. The path is built again for the pen because a stroke uses it up.
        Source(*gap);
        path();
        cairo_set_dash(cr_, nullptr, 0, 0);
        cairo_stroke(cr_);
    }
    Source(pen);
    path();
    if (!dashes.empty()) {
        // The pattern steps a pixel along the major axis; on the page it
        // runs along the line's length, so it is stretched to match.
        const double stretch = std::hypot(dx, dy) / steps;
        std::vector<double> d(dashes.size());
        double total = 0;
        for (size_t i = 0; i < dashes.size(); ++i) {
            d[i] = std::max(0.0, dashes[i] * stretch);
            total += d[i];
        }
        if (!(total > 0) || !std::isfinite(total)) d.assign(1, 1.0);  // cairo takes no empty pattern
        double offset = total > 0 ? std::fmod(double(position) * stretch, total) : 0;
        cairo_set_dash(cr_, d.data(), static_cast<int>(d.size()), offset);
    } else {
        cairo_set_dash(cr_, nullptr, 0, 0);
    }
    cairo_stroke(cr_);
    // The dash stays in the cairo state until it is changed, so it is cleared for later strokes.
    cairo_set_dash(cr_, nullptr, 0, 0);
    return true;
}

bool VectorPage::GlyphRun(const PageGlyphRun &run, const Region *clip) {
    // An outline needs a font file and one origin per glyph; without them the page leaves the run
    // to the raster's pixels.
    if (!cr_ || finished_ || run.file.empty() || run.glyphs.empty() || run.glyphs.size() != run.origins.size())
        return false;
    // FinishSvg marks glyph symbols for smooth drawing, which would soften aliased text, so in an
    // SVG such a run is drawn from its masks as rectangles.
    if (format_ == PageFormat::kSvg && run.aliased && !run.masks.empty()) return GlyphPixels(run, clip);
    // Faces are kept per file, index and boldness, under a key such as file, newline, "0b" for a
    // bold face of index 0.
    const std::string key = run.file + '\n' + std::to_string(run.index) + (run.bold ? "b" : "");
    cairo_font_face_t *face = nullptr;
    for (const auto &f : faces_)
        if (f.first == key) face = static_cast<cairo_font_face_t *>(f.second);
    if (!face) {
        FcPattern *pattern = FcPatternCreate();
        if (!pattern) return false;
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8 *>(run.file.c_str()));
        FcPatternAddInteger(pattern, FC_INDEX, run.index);
        FcPatternAddBool(pattern, FC_EMBOLDEN, run.bold ? FcTrue : FcFalse);
        FcPatternAddBool(pattern, FC_HINTING, FcFalse);
        face = cairo_ft_font_face_create_for_pattern(pattern);
        FcPatternDestroy(pattern);
        if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
            cairo_font_face_destroy(face);
            return false;
        }
        // The list owns this reference until the destructor releases it. A face that failed is not
        // stored, so the next run tries again.
        faces_.emplace_back(key, face);
    }
    Flush();
    Clip(clip);
    cairo_matrix_t fm, ctm;
    // The matrix has no translation because the origins place the glyphs. The scaled font also
    // takes the page's own matrix, which carries the PDF scale.
    cairo_matrix_init(&fm, run.xx, run.yx, run.xy, run.yy, 0, 0);
    cairo_get_matrix(cr_, &ctm);
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_scaled_font_t *font = cairo_scaled_font_create(face, &fm, &ctm, options);
    cairo_font_options_destroy(options);
    // A failed font set on the context would put the context itself in error, and cairo keeps that
    // state, so the whole document would fail. The run is declined instead.
    bool ok = cairo_scaled_font_status(font) == CAIRO_STATUS_SUCCESS;
    for (size_t i = 0; ok && i < run.origins.size(); ++i)
        ok = std::isfinite(run.origins[i].x) && std::isfinite(run.origins[i].y);
    if (ok) {
        cairo_set_scaled_font(cr_, font);
        SetRgb(cr_, run.rgb);
        std::vector<cairo_glyph_t> glyphs(run.glyphs.size());
        for (size_t i = 0; i < glyphs.size(); ++i)
            glyphs[i] = cairo_glyph_t{run.glyphs[i], run.origins[i].x, run.origins[i].y};
        // Clusters tie the glyphs to the characters, so a reader can select
        // and search the text: one glyph per character when the counts
        // agree, else the whole run as one cluster.
        size_t chars = 0;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. "né" has
        // three bytes but two characters, so with two glyphs its clusters are one byte and two
        // bytes long.
        for (unsigned char c : run.utf8) chars += (c & 0xC0) != 0x80;
        std::vector<cairo_text_cluster_t> clusters;
        if (!run.utf8.empty()) {
            if (chars == glyphs.size()) {
                for (size_t i = 0; i < run.utf8.size();) {
                    size_t n = 1;
                    while (i + n < run.utf8.size() && (static_cast<unsigned char>(run.utf8[i + n]) & 0xC0) == 0x80) ++n;
                    clusters.push_back(cairo_text_cluster_t{static_cast<int>(n), 1});
                    i += n;
                }
            } else {
                // Three letters drawn as one ligature glyph, for instance, give a single cluster
                // of three bytes and one glyph.
                clusters.push_back(
                    cairo_text_cluster_t{static_cast<int>(run.utf8.size()), static_cast<int>(glyphs.size())});
            }
            cairo_show_text_glyphs(cr_, run.utf8.data(), static_cast<int>(run.utf8.size()), glyphs.data(),
                                   static_cast<int>(glyphs.size()), clusters.data(),
                                   static_cast<int>(clusters.size()), cairo_text_cluster_flags_t(0));
        } else {
            cairo_show_glyphs(cr_, glyphs.data(), static_cast<int>(glyphs.size()));
        }
    }
    cairo_scaled_font_destroy(font);
    return ok;
}

namespace {

// A rectangle with corners rounded by quarter ellipses of radii rx, ry.
void AddRoundRect(cairo_t *cr, double l, double t, double r, double b, double rx, double ry) {
    // Radii stop at half the box: a box 10 wide with rx 8 gets 5, and its straight top edge
    // vanishes. A negative radius becomes 0, which gives the plain rectangle below.
    rx = std::max(0.0, std::min(rx, (r - l) / 2));
    ry = std::max(0.0, std::min(ry, (b - t) / 2));
    cairo_new_sub_path(cr);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, l, t, r - l, b - t);
        return;
    }
    // The arc is a unit circle under a scaled matrix. Restoring the matrix keeps the path, and
    // since it happens before the stroke, the line width is not distorted.
    auto corner = [&](double cx, double cy, double from) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
        cairo_restore(cr);
    };
    // The corners run clockwise from the top right; cairo joins each arc to the end of the one
    // before, which makes the straight edges.
    corner(r - rx, t + ry, -M_PI / 2);
    corner(r - rx, b - ry, 0);
    corner(l + rx, b - ry, M_PI / 2);
    corner(l + rx, t + ry, M_PI);
    cairo_close_path(cr);
}

}  // namespace

bool VectorPage::RoundRect(const IRect &box, int64_t cw, int64_t ch, bool outline, const Paint &paint,
                           const Region *clip) {
    if (box.Empty()) return cr_ && !finished_;
    switch (Begin(paint, clip)) {
    case kCannot: return false;
    case kNothing: return true;
    case kDraw: break;
    }
    cairo_new_path(cr_);
    const double l = box.left, t = box.top, r = box.right, b = box.bottom;
    if (outline) {
        // Through the centres of the outermost pixels.
        AddRoundRect(cr_, l + kCentre, t + kCentre, r - kCentre, b - kCentre, cw / 2.0 - kCentre,
                     ch / 2.0 - kCentre);
        cairo_set_line_width(cr_, 1);
        cairo_set_dash(cr_, nullptr, 0, 0);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
        cairo_stroke(cr_);
    } else {
        AddRoundRect(cr_, l, t, r, b, cw / 2.0, ch / 2.0);
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr_);
    }
    return true;
}

// The pixels of aliased glyphs, row by row, as one filled outline.
bool VectorPage::GlyphPixels(const PageGlyphRun &run, const Region *clip) {
    // Begin is skipped because GlyphRun has already checked that the page can draw, and the run
    // has a plain colour instead of a paint.
    Flush();
    Clip(clip);
    SetRgb(cr_, run.rgb);
    cairo_new_path(cr_);
    for (const GlyphMask &m : run.masks) {
        for (int32_t y = 0; y < m.height; ++y) {
            const uint8_t *row = m.levels + static_cast<size_t>(y) * m.width;
            for (int32_t x = 0; x < m.width;) {
                // Neighbouring pixels of level 8 or more join into one rectangle: levels 0, 9, 9,
                // 0, 9 give one at 1 of width 2 and one at 4 of width 1.
                if (row[x] < 8) {
                    ++x;
                    continue;
                }
                int32_t end = x + 1;
                while (end < m.width && row[end] >= 8) ++end;
                cairo_rectangle(cr_, double(m.x + x), double(m.y + y), end - x, 1);
                x = end;
            }
        }
    }
    // Masks of neighbouring glyphs may overlap; under the winding rule the shared pixels stay
    // filled, where even-odd would empty them.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr_);
    return true;
}

// Metafile pictures are aliased: the document asks renderers to draw its
// shapes with crisp edges (each pixel in or out), as the picture was drawn,
// and its glyphs smooth, as the raster draws text.
void VectorPage::FinishSvg(std::string *document) {
    std::string &s = out_;
    size_t root = s.find("<svg ");
    if (root != std::string::npos) s.insert(root + 5, "shape-rendering=\"crispEdges\" ");
    // This has to match the text cairo writes for a glyph symbol exactly. Where nothing matches,
    // the document is copied as it is and its glyphs inherit the crisp edges set on the root.
    const std::string glyph = "<symbol overflow=\"visible\" id=\"glyph";
    const std::string smooth = "<symbol overflow=\"visible\" shape-rendering=\"geometricPrecision\" id=\"glyph";
    std::string result;
    result.reserve(s.size() + 1024);
    size_t at = 0;
    // Text between hits is copied unchanged, and the search resumes after each match; the append
    // below the loop adds the tail.
    for (size_t hit; (hit = s.find(glyph, at)) != std::string::npos; at = hit + glyph.size()) {
        result.append(s, at, hit - at);
        result += smooth;
    }
    result.append(s, at, std::string::npos);
    document->swap(result);
}

bool VectorPage::Finish(std::string *document) {
    // A page can be finished once; a second call answers false and leaves the document as it was.
    if (!cr_ || finished_) return false;
    Flush();
    finished_ = true;
    // This balances the save made in the constructor and drops the last clip.
    cairo_restore(cr_);
    cairo_show_page(cr_);
    // cairo keeps the first error of a context, so this one check covers the drawing done so far.
    // It must be read before the context is destroyed.
    const bool ok = cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr_);
    cr_ = nullptr;
    // cairo may hold back output until here, so out_ is complete only after this call, and its
    // status tells whether the writing succeeded.
    cairo_surface_finish(surface_);
    const bool written = ok && cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    if (!written) return false;
    if (format_ == PageFormat::kSvg) FinishSvg(document);
    else document->swap(out_);
    return true;
}

}  // namespace zeph
