// Exact-area coverage of glyph outlines.
//
// The reference platform draws grey text through a 32-bit FreeType.  Its
// outlines and hinting are the 64-bit library's, but its smooth rasteriser
// flattens quadratic arcs by repeated halving where the 64-bit one steps
// them with a difference engine: the two disagree by a level on a few
// pixels of most glyphs.  This rasteriser accumulates the same cells (cover
// and doubled area in 1/256 pixel) along the same segments, so its levels
// are the 32-bit library's to the bit.
//
// The cell accumulation follows the algorithm of FreeType's smooth
// rasteriser (portions of this software are copyright The FreeType
// Project, www.freetype.org; FreeType License).
#include "text/glyph_coverage.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace zeph {

namespace {

// Sub-pixel precision of the cells: 1/256 pixel (outline points are 26.6).
constexpr int kPixelBits = 8;
constexpr int64_t kOnePixel = int64_t{1} << kPixelBits;
// Contours that overlap are drawn four times finer each way and averaged.
constexpr int kOverlapScale = 4;

inline int32_t Trunc(int64_t v) { return static_cast<int32_t>(v >> kPixelBits); }
inline int32_t Fract(int64_t v) { return static_cast<int32_t>(v & (kOnePixel - 1)); }
inline int64_t Upscale(FT_Pos v) { return int64_t{v} * (kOnePixel >> 6); }
// Cell sums wrap as the library's int arithmetic does (no overflow traps).
inline int32_t AddWrap(int32_t a, int64_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// One cell per pixel of the box, plus a column left of it that collects the
// cover of everything further left.
class CellRaster {
public:
    CellRaster(int32_t width, int32_t rows)
        : width_(width), rows_(rows), stride_(size_t(width) + 1),
          cover_(stride_ * size_t(rows), 0), area_(stride_ * size_t(rows), 0) {}

    void MoveTo(int64_t x, int64_t y) {
        SetCell(Trunc(x), Trunc(y));
        x_ = x;
        y_ = y;
    }
    void LineTo(int64_t toX, int64_t toY);
    void ConicTo(int64_t cx, int64_t cy, int64_t toX, int64_t toY);
    void CubicTo(int64_t c1x, int64_t c1y, int64_t c2x, int64_t c2y, int64_t toX, int64_t toY);
    // (FreeType skips arcs wholly above or below its band; the box holds
    // every control point, so no arc lies outside it here.)

    // Coverage of pixel x of row y (y up from the box's bottom), 0..255.
    template <typename Sink>
    void Sweep(bool evenOdd, Sink &&sink) const;

private:
    void SetCell(int32_t ex, int32_t ey) {
        if (ey < 0 || ey >= rows_ || ex >= width_) {
            cell_ = -1;
            return;
        }
        ex = std::max(ex, -1);
        cell_ = int64_t(ey) * int64_t(stride_) + (ex + 1);
    }
    void Integrate(int32_t a, int64_t b) {
        if (cell_ < 0) return;
        cover_[size_t(cell_)] = AddWrap(cover_[size_t(cell_)], a);
        area_[size_t(cell_)] = AddWrap(area_[size_t(cell_)], int64_t(a) * b);
    }

    int32_t width_, rows_;
    size_t stride_;
    BudgetVector<int32_t> cover_, area_;
    int64_t cell_ = -1;
    int64_t x_ = 0, y_ = 0;
};

// a / b for 0 <= a < b * 256 through the reciprocal the library uses.
inline int32_t ReciprocalDiv(int64_t a, int64_t reciprocal) {
    return static_cast<int32_t>((static_cast<uint64_t>(a) * static_cast<uint64_t>(reciprocal)) >> 32);
}

void CellRaster::LineTo(int64_t toX, int64_t toY) {
    int32_t ey1 = Trunc(y_), ey2 = Trunc(toY);
    if ((ey1 >= rows_ && ey2 >= rows_) || (ey1 < 0 && ey2 < 0)) {
        x_ = toX;
        y_ = toY;
        return;
    }
    int32_t ex1 = Trunc(x_), ex2 = Trunc(toX);
    int32_t fx1 = Fract(x_), fy1 = Fract(y_);
    int64_t dx = toX - x_, dy = toY - y_;
    if (ex1 == ex2 && ey1 == ey2) {
        // Inside one cell.
    } else if (dy == 0) {
        SetCell(ex2, ey2);
        x_ = toX;
        y_ = toY;
        return;
    } else if (dx == 0) {
        if (dy > 0) {
            do {
                Integrate(int32_t(kOnePixel) - fy1, int64_t(fx1) * 2);
                fy1 = 0;
                ++ey1;
                SetCell(ex1, ey1);
            } while (ey1 != ey2);
        } else {
            do {
                Integrate(-fy1, int64_t(fx1) * 2);
                fy1 = int32_t(kOnePixel);
                --ey1;
                SetCell(ex1, ey1);
            } while (ey1 != ey2);
        }
    } else {
        // `prod` says on which side, and where, the line leaves the cell.
        int64_t prod = dx * fy1 - dy * fx1;
        int64_t dxR = ex1 != ex2 ? int64_t{0xFFFFFFFF} / dx : 0;
        int64_t dyR = ey1 != ey2 ? int64_t{0xFFFFFFFF} / dy : 0;
        int32_t fx2, fy2;
        do {
            if (prod - dx * kOnePixel > 0 && prod <= 0) {  // left
                fx2 = 0;
                fy2 = ReciprocalDiv(-prod, -dxR);
                prod -= dy * kOnePixel;
                Integrate(fy2 - fy1, int64_t(fx1) + fx2);
                fx1 = int32_t(kOnePixel);
                fy1 = fy2;
                --ex1;
            } else if (prod - dx * kOnePixel + dy * kOnePixel > 0 && prod - dx * kOnePixel <= 0) {  // up
                prod -= dx * kOnePixel;
                fx2 = ReciprocalDiv(-prod, dyR);
                fy2 = int32_t(kOnePixel);
                Integrate(fy2 - fy1, int64_t(fx1) + fx2);
                fx1 = fx2;
                fy1 = 0;
                ++ey1;
            } else if (prod + dy * kOnePixel >= 0 && prod - dx * kOnePixel + dy * kOnePixel <= 0) {  // right
                prod += dy * kOnePixel;
                fx2 = int32_t(kOnePixel);
                fy2 = ReciprocalDiv(prod, dxR);
                Integrate(fy2 - fy1, int64_t(fx1) + fx2);
                fx1 = 0;
                fy1 = fy2;
                ++ex1;
            } else {  // down
                fx2 = ReciprocalDiv(prod, -dyR);
                fy2 = 0;
                prod += dx * kOnePixel;
                Integrate(fy2 - fy1, int64_t(fx1) + fx2);
                fx1 = fx2;
                fy1 = int32_t(kOnePixel);
                --ey1;
            }
            SetCell(ex1, ey1);
        } while (ex1 != ex2 || ey1 != ey2);
    }
    Integrate(Fract(toY) - fy1, int64_t(fx1) + Fract(toX));
    x_ = toX;
    y_ = toY;
}

struct Point64 {
    int64_t x, y;
};

// Halves the arc base[0..2] (end first) into base[0..4].
void SplitConic(Point64 *base) {
    base[4] = base[2];
    for (int64_t Point64::*c : {&Point64::x, &Point64::y}) {
        int64_t a = base[0].*c + base[1].*c;
        int64_t b = base[1].*c + base[2].*c;
        base[3].*c = b >> 1;
        base[2].*c = (a + b) >> 2;
        base[1].*c = a >> 1;
    }
}

void CellRaster::ConicTo(int64_t cx, int64_t cy, int64_t toX, int64_t toY) {
    // Each halving cuts the arc's deviation by four, so the depth is known
    // up front; 2^20 pieces are far beyond any box of 16-bit pixels.
    constexpr int kMaxDepth = 20;
    Point64 stack[2 * kMaxDepth + 5];
    Point64 *arc = stack;
    arc[0] = {toX, toY};
    arc[1] = {cx, cy};
    arc[2] = {x_, y_};
    int64_t dx = std::llabs(arc[2].x + arc[0].x - 2 * arc[1].x);
    int64_t dy = std::llabs(arc[2].y + arc[0].y - 2 * arc[1].y);
    if (dx < dy) dx = dy;
    uint32_t draw = 1;
    int depth = 0;
    while (dx > kOnePixel / 4 && depth < kMaxDepth) {
        dx >>= 2;
        draw <<= 1;
        ++depth;
    }
    // A count down from 2^depth: before each piece, as many halvings as the
    // count has trailing zero bits.
    do {
        uint32_t split = draw & (~draw + 1);
        while ((split >>= 1)) {
            SplitConic(arc);
            arc += 2;
        }
        LineTo(arc[0].x, arc[0].y);
        arc -= 2;
    } while (--draw);
}

// Halves the arc base[0..3] (end first) into base[0..6].
void SplitCubic(Point64 *base) {
    base[6] = base[3];
    for (int64_t Point64::*c : {&Point64::x, &Point64::y}) {
        int64_t a = base[0].*c + base[1].*c;
        int64_t b = base[1].*c + base[2].*c;
        int64_t d = base[2].*c + base[3].*c;
        base[5].*c = d >> 1;
        d += b;
        base[4].*c = d >> 2;
        base[1].*c = a >> 1;
        a += b;
        base[2].*c = a >> 2;
        base[3].*c = (a + d) >> 3;
    }
}

void CellRaster::CubicTo(int64_t c1x, int64_t c1y, int64_t c2x, int64_t c2y, int64_t toX, int64_t toY) {
    constexpr int kMaxDepth = 32;
    Point64 stack[3 * kMaxDepth + 7];
    Point64 *arc = stack;
    arc[0] = {toX, toY};
    arc[1] = {c2x, c2y};
    arc[2] = {c1x, c1y};
    arc[3] = {x_, y_};
    for (;;) {
        // Flat enough once both control points are within half a pixel of
        // the chord's trisection points.
        constexpr int64_t kHalf = kOnePixel / 2;
        bool flat = std::llabs(2 * arc[0].x - 3 * arc[1].x + arc[3].x) <= kHalf &&
                    std::llabs(2 * arc[0].y - 3 * arc[1].y + arc[3].y) <= kHalf &&
                    std::llabs(arc[0].x - 3 * arc[2].x + 2 * arc[3].x) <= kHalf &&
                    std::llabs(arc[0].y - 3 * arc[2].y + 2 * arc[3].y) <= kHalf;
        if (!flat && arc < stack + 3 * (kMaxDepth - 1)) {
            SplitCubic(arc);
            arc += 3;
            continue;
        }
        LineTo(arc[0].x, arc[0].y);
        if (arc == stack) return;
        arc -= 3;
    }
}

template <typename Sink>
void CellRaster::Sweep(bool evenOdd, Sink &&sink) const {
    const int32_t fill = evenOdd ? 0x100 : INT_MIN;
    auto level = [fill](int32_t area) {
        int32_t c = area >> (kPixelBits * 2 + 1 - 8);
        if (c & fill) c = ~c;
        if (c > 255 && (fill & INT_MIN)) c = 255;
        return static_cast<uint8_t>(c);
    };
    for (int32_t y = 0; y < rows_; ++y) {
        const int32_t *cover = cover_.data() + size_t(y) * stride_;
        const int32_t *area = area_.data() + size_t(y) * stride_;
        int32_t run = AddWrap(0, int64_t(cover[0]) * (kOnePixel * 2));  // what lies left of the box
        for (int32_t x = 0; x < width_; ++x) {
            run = AddWrap(run, int64_t(cover[x + 1]) * (kOnePixel * 2));
            int32_t a = AddWrap(run, -int64_t(area[x + 1]));
            if (a != 0) sink(x, y, level(a));
        }
    }
}

struct Decomposer {
    CellRaster *raster;
    int scale;
    int64_t Up(FT_Pos v) const { return Upscale(v) * scale; }
};

int MoveToCb(const FT_Vector *to, void *user) {
    auto *d = static_cast<Decomposer *>(user);
    d->raster->MoveTo(d->Up(to->x), d->Up(to->y));
    return 0;
}
int LineToCb(const FT_Vector *to, void *user) {
    auto *d = static_cast<Decomposer *>(user);
    d->raster->LineTo(d->Up(to->x), d->Up(to->y));
    return 0;
}
int ConicToCb(const FT_Vector *c, const FT_Vector *to, void *user) {
    auto *d = static_cast<Decomposer *>(user);
    d->raster->ConicTo(d->Up(c->x), d->Up(c->y), d->Up(to->x), d->Up(to->y));
    return 0;
}
int CubicToCb(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user) {
    auto *d = static_cast<Decomposer *>(user);
    d->raster->CubicTo(d->Up(c1->x), d->Up(c1->y), d->Up(c2->x), d->Up(c2->y), d->Up(to->x), d->Up(to->y));
    return 0;
}

}  // namespace

bool CoverageBox(const FT_Outline &outline, GlyphCoverage *box) {
    FT_BBox cbox;
    FT_Outline_Get_CBox(&outline, &cbox);
    int64_t xMin = int64_t{cbox.xMin} >> 6, yMin = int64_t{cbox.yMin} >> 6;
    int64_t xMax = (int64_t{cbox.xMax} + 63) >> 6, yMax = (int64_t{cbox.yMax} + 63) >> 6;
    if (xMin < -0x8000 || xMax > 0x7FFF || yMin < -0x8000 || yMax > 0x7FFF) return false;
    box->left = static_cast<int32_t>(xMin);
    box->top = static_cast<int32_t>(yMax);
    box->width = static_cast<int32_t>(xMax - xMin);
    box->rows = static_cast<int32_t>(yMax - yMin);
    return box->width > 0 && box->rows > 0;
}

bool RenderCoverage(const FT_Outline &outline, GlyphCoverage *coverage) {
    const int32_t w = coverage->width, h = coverage->rows;
    coverage->values.assign(size_t(w) * size_t(h), 0);
    if (outline.n_points <= 0 || outline.n_contours <= 0) return true;
    if (!outline.points || !outline.contours || outline.n_points != outline.contours[outline.n_contours - 1] + 1)
        return false;
    const bool overlap = (outline.flags & FT_OUTLINE_OVERLAP) != 0;
    const int scale = overlap ? kOverlapScale : 1;
    if (overlap && int64_t(w) * kOverlapScale > 0x7FFF) return false;

    // The outline moved so that the box's bottom-left corner is the origin.
    BudgetVector<FT_Vector> points(outline.points, outline.points + outline.n_points);
    const FT_Pos shiftX = -FT_Pos{64} * coverage->left, shiftY = -FT_Pos{64} * (coverage->top - h);
    for (FT_Vector &p : points) {
        p.x += shiftX;
        p.y += shiftY;
    }
    FT_Outline moved = outline;
    moved.points = points.data();

    CellRaster raster(w * scale, h * scale);
    Decomposer d{&raster, scale};
    FT_Outline_Funcs funcs{MoveToCb, LineToCb, ConicToCb, CubicToCb, 0, 0};
    if (FT_Outline_Decompose(&moved, &funcs, &d) != 0) return false;

    const bool evenOdd = (outline.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0;
    uint8_t *out = coverage->values.data();
    if (!overlap) {
        raster.Sweep(evenOdd, [&](int32_t x, int32_t y, uint8_t v) { out[size_t(h - 1 - y) * w + x] = v; });
    } else {
        // Sixteen sub-pixels a pixel, each rounded to a sixteenth; a pixel
        // covered by all of them adds up to 256 and is kept at 255.
        raster.Sweep(evenOdd, [&](int32_t x, int32_t y, uint8_t v) {
            uint8_t &px = out[size_t(h - 1 - y / kOverlapScale) * w + x / kOverlapScale];
            unsigned sum = px + (v + kOverlapScale * kOverlapScale / 2u) / (kOverlapScale * kOverlapScale);
            px = static_cast<uint8_t>(sum - (sum >> 8));
        });
    }
    return true;
}

}  // namespace zeph
