// Small hand-made EMFs whose pictures were rendered once by the reference
// renderer at 96 dpi (render-ref FILE OUT.png 96 WxH) and committed as golden
// PNGs (golden/NAME.png).  `emfplay_golden_writer DIR` writes them as files
// to render again.  Every case plays onto a W x H bitmap with the frame of
// 100 x 100 reference pixels (0..2500 hundredths of a millimetre at 4 pixels
// per millimetre) stretched over it, as the raster load sets it up.
#pragma once
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "emf_builder.h"
#include "image_compare.h"
#include "zephwin.h"

namespace emftest {

struct GoldenCase {
    std::string name;
    int width, height;
    wmftest::Allowance allowed;  // what may differ from the golden picture, and why
    std::vector<uint8_t> file;
};

using Words = std::vector<uint32_t>;
using Pts = std::vector<std::pair<int32_t, int32_t>>;

inline uint32_t Stock(int n) { return 0x80000000u | uint32_t(n); }
inline void Sel(EmfBuilder &b, uint32_t ih) { b.Rec(37, {ih}); }
inline void Brush(EmfBuilder &b, uint32_t ih, COLORREF c, uint32_t style = BS_SOLID, uint32_t hatch = 0) {
    b.Rec(39, {ih, style, c, hatch});
}
inline void Pen(EmfBuilder &b, uint32_t ih, uint32_t style, int32_t width, COLORREF c) {
    b.Rec(38, {ih, style, uint32_t(width), 0, c});
}
inline std::vector<uint8_t> Bytes(const Words &w) {
    std::vector<uint8_t> p;
    for (uint32_t v : w) EmfBuilder::Put32(p, v);
    return p;
}
inline void ExtPen(EmfBuilder &b, uint32_t ih, uint32_t style, uint32_t width, COLORREF c,
                   Words dashes = {}) {
    Words w{ih, 0, 0, 0, 0, style, width, BS_SOLID, c, 0, uint32_t(dashes.size())};
    w.insert(w.end(), dashes.begin(), dashes.end());
    std::vector<uint8_t> p;
    for (uint32_t v : w) EmfBuilder::Put32(p, v);
    b.Raw(95, p);
}
inline void Box(EmfBuilder &b, uint32_t type, int32_t l, int32_t t, int32_t r, int32_t bo) {
    b.Rec(type, {uint32_t(l), uint32_t(t), uint32_t(r), uint32_t(bo)});
}
// EMR_POLY* with 32-bit points.
inline void Poly(EmfBuilder &b, uint32_t type, const Pts &pts) {
    Words w{0, 0, 0, 0, uint32_t(pts.size())};
    for (auto [x, y] : pts) {
        w.push_back(uint32_t(x));
        w.push_back(uint32_t(y));
    }
    b.Raw(type, Bytes(w));
}
// EMR_POLY*16.
inline void Poly16(EmfBuilder &b, uint32_t type, const Pts &pts) {
    Words w{0, 0, 0, 0, uint32_t(pts.size())};
    for (auto [x, y] : pts) w.push_back((uint32_t(uint16_t(y)) << 16) | uint16_t(x));
    b.Raw(type, Bytes(w));
}
// A path record: the fill and stroke ones carry a bounds rectangle.
inline void Path(EmfBuilder &b, uint32_t type) {
    if (type >= 62 && type <= 64)
        b.Rec(type, {0, 0, 0, 0});
    else
        b.Rec(type, {});
}

// A W x H 24-bit bottom-up DIB from a colour function (top row first).
template <typename F>
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> Dib24(int w, int h, F colour) {
    std::vector<uint8_t> info = Bytes({40, uint32_t(w), uint32_t(h), 0x00180001u, 0, 0, 0, 0, 0, 0});
    size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> bits(stride * size_t(h), 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            COLORREF c = colour(x, y);
            uint8_t *p = bits.data() + size_t(h - 1 - y) * stride + size_t(x) * 3;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return {info, bits};
}
// Colours from a seeded generator, for pictures whose neighbouring pixels
// all differ.
inline std::vector<COLORREF> Noise(uint32_t seed, size_t count) {
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16 & 0xFF; };
    std::vector<COLORREF> out(count);
    for (COLORREF &c : out) c = RGB(next(), next(), next());
    return out;
}
// An 8-bit DIB with a palette of `colours`, indices from a function.
template <typename F>
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> Dib8(int w, int h, const std::vector<COLORREF> &colours,
                                                           F index) {
    std::vector<uint8_t> info = Bytes({40, uint32_t(w), uint32_t(h), 0x00080001u, 0, 0, 0, 0,
                                       uint32_t(colours.size()), 0});
    for (COLORREF c : colours) {
        info.push_back(GetBValue(c));
        info.push_back(GetGValue(c));
        info.push_back(GetRValue(c));
        info.push_back(0);
    }
    size_t stride = (size_t(w) + 3) & ~size_t(3);
    std::vector<uint8_t> bits(stride * size_t(h), 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) bits[size_t(h - 1 - y) * stride + size_t(x)] = uint8_t(index(x, y));
    return {info, bits};
}

inline void StretchDib(EmfBuilder &b, int32_t x, int32_t y, int32_t cx, int32_t cy, int sw, int sh,
                       const std::pair<std::vector<uint8_t>, std::vector<uint8_t>> &dib,
                       uint32_t rop = SRCCOPY) {
    uint32_t offBmi = 80, offBits = offBmi + uint32_t(dib.first.size());
    std::vector<uint8_t> p = Bytes({0, 0, 0, 0, uint32_t(x), uint32_t(y), 0, 0, uint32_t(sw), uint32_t(sh), offBmi,
                                    uint32_t(dib.first.size()), offBits, uint32_t(dib.second.size()),
                                    DIB_RGB_COLORS, rop, uint32_t(cx), uint32_t(cy)});
    p.insert(p.end(), dib.first.begin(), dib.first.end());
    p.insert(p.end(), dib.second.begin(), dib.second.end());
    b.Raw(81, p);
}

// EMR_BITBLT (or EMR_STRETCHBLT when the source size differs) with a DIB source, or none.
inline void Blt(EmfBuilder &b, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t rop,
                const std::pair<std::vector<uint8_t>, std::vector<uint8_t>> *dib = nullptr, int32_t sw = 0,
                int32_t sh = 0, int32_t sx = 0, int32_t sy = 0) {
    bool stretch = dib && (sw != cx || sh != cy);
    uint32_t fixed = stretch ? 108 : 100;
    uint32_t offBmi = dib ? fixed : 0, cbBmi = dib ? uint32_t(dib->first.size()) : 0;
    uint32_t offBits = dib ? fixed + cbBmi : 0, cbBits = dib ? uint32_t(dib->second.size()) : 0;
    Words w{0, 0, 0, 0, uint32_t(x), uint32_t(y), uint32_t(cx), uint32_t(cy), rop, uint32_t(sx), uint32_t(sy),
            EmfBuilder::F(1), 0, 0, EmfBuilder::F(1), 0, 0, 0xFFFFFF, DIB_RGB_COLORS, offBmi, cbBmi, offBits, cbBits};
    if (stretch) {
        w.push_back(uint32_t(sw));
        w.push_back(uint32_t(sh));
    }
    std::vector<uint8_t> p = Bytes(w);
    if (dib) {
        p.insert(p.end(), dib->first.begin(), dib->first.end());
        p.insert(p.end(), dib->second.begin(), dib->second.end());
    }
    b.Raw(stretch ? 77 : 76, p);
}

// RGNDATA of rectangles.
inline std::vector<uint8_t> RgnData(const std::vector<RECT> &rects) {
    RECT bound = rects.empty() ? RECT{0, 0, 0, 0} : rects[0];
    for (const RECT &r : rects) {
        bound.left = std::min(bound.left, r.left);
        bound.top = std::min(bound.top, r.top);
        bound.right = std::max(bound.right, r.right);
        bound.bottom = std::max(bound.bottom, r.bottom);
    }
    Words w{32, 1, uint32_t(rects.size()), uint32_t(rects.size() * 16), uint32_t(bound.left), uint32_t(bound.top),
            uint32_t(bound.right), uint32_t(bound.bottom)};
    for (const RECT &r : rects) {
        w.push_back(uint32_t(r.left));
        w.push_back(uint32_t(r.top));
        w.push_back(uint32_t(r.right));
        w.push_back(uint32_t(r.bottom));
    }
    return Bytes(w);
}
inline void ClipRgn(EmfBuilder &b, int mode, const std::vector<RECT> &rects) {
    std::vector<uint8_t> d = RgnData(rects);
    std::vector<uint8_t> p = Bytes({uint32_t(d.size()), uint32_t(mode)});
    p.insert(p.end(), d.begin(), d.end());
    b.Raw(75, p);
}

// EMR_EXTCREATEFONTINDIRECTW of a LOGFONTW (92 bytes, no extension).
inline void Font(EmfBuilder &b, uint32_t ih, int32_t height, const std::u16string &face,
                 uint8_t pitchAndFamily = 0x22, uint8_t quality = DEFAULT_QUALITY, int32_t escapement = 0,
                 int32_t width = 0) {
    std::vector<uint8_t> p = Bytes({ih, uint32_t(height), uint32_t(width), uint32_t(escapement), uint32_t(escapement), 400, 0,
                                    uint32_t(pitchAndFamily) << 24 | uint32_t(quality) << 16});
    for (size_t i = 0; i < 32; i++) {
        char16_t ch = i < face.size() ? face[i] : 0;
        p.push_back(uint8_t(ch));
        p.push_back(uint8_t(ch >> 8));
    }
    b.Raw(82, p);
}
// EMR_EXTCREATEFONTINDIRECTW of a character set, weight 400.
inline void CharsetFont(EmfBuilder &b, uint32_t ih, int32_t height, const std::u16string &face, uint8_t charset,
                        uint8_t pitchAndFamily) {
    std::vector<uint8_t> p = Bytes({ih, uint32_t(height), 0, 0, 0, 400, uint32_t(charset) << 24,
                                    uint32_t(pitchAndFamily) << 24});
    for (size_t i = 0; i < 32; i++) {
        char16_t ch = i < face.size() ? face[i] : 0;
        p.push_back(uint8_t(ch));
        p.push_back(uint8_t(ch >> 8));
    }
    b.Raw(82, p);
}
// EMR_EXTTEXTOUTW at (x, y), no options, no dx, made in `graphicsMode`.
inline void TextW(EmfBuilder &b, int32_t x, int32_t y, const std::u16string &text, uint32_t graphicsMode) {
    std::vector<uint8_t> p = Bytes({0, 0, uint32_t(-1), uint32_t(-1), graphicsMode, 0, 0, uint32_t(x), uint32_t(y),
                                    uint32_t(text.size()), 76, 0, 0, 0, uint32_t(-1), uint32_t(-1), 0});
    for (char16_t ch : text) {
        p.push_back(uint8_t(ch));
        p.push_back(uint8_t(ch >> 8));
    }
    b.Raw(84, p);
}

// EMR_EXTTEXTOUTW as TextW with one dx entry for every character.
inline void TextDx(EmfBuilder &b, int32_t x, int32_t y, const std::u16string &text, uint32_t graphicsMode,
                   int32_t dx) {
    uint32_t offDx = 76 + uint32_t((text.size() * 2 + 3) / 4 * 4);
    std::vector<uint8_t> p = Bytes({0, 0, uint32_t(-1), uint32_t(-1), graphicsMode, 0, 0, uint32_t(x), uint32_t(y),
                                    uint32_t(text.size()), 76, 0, 0, 0, uint32_t(-1), uint32_t(-1), offDx});
    for (char16_t ch : text) {
        p.push_back(uint8_t(ch));
        p.push_back(uint8_t(ch >> 8));
    }
    while (p.size() % 4) p.push_back(0);
    for (size_t i = 0; i < text.size(); i++) EmfBuilder::Put32(p, uint32_t(dx));
    b.Raw(84, p);
}

inline GoldenCase Case(std::string name, const EmfBuilder &b, wmftest::Allowance allowed = wmftest::Identical()) {
    return GoldenCase{std::move(name), 200, 200, allowed, b.Build()};
}

inline std::vector<GoldenCase> GoldenCases() {
    std::vector<GoldenCase> out;
    auto F = EmfBuilder::F;
    const uint32_t NULLP = Stock(NULL_PEN), BLACKP = Stock(BLACK_PEN), NULLB = Stock(NULL_BRUSH);
    {  // The frame (offset) and the metafile's own mapping inside it.
        EmfBuilder b;
        b.frame[0] = 250;
        b.frame[1] = 250;
        b.frame[2] = 2750;
        b.frame[3] = 2750;
        Brush(b, 1, RGB(200, 0, 0));
        Sel(b, 1);
        Box(b, 43, 10, 10, 40, 40);
        b.Rec(17, {MM_ANISOTROPIC});
        b.Rec(9, {1000, 1000});
        b.Rec(11, {100, 50});
        b.Rec(10, {uint32_t(-200), uint32_t(-1000)});
        Brush(b, 2, RGB(0, 0, 200));
        Sel(b, 2);
        Box(b, 42, 0, 0, 400, 400);
        b.Rec(17, {MM_LOMETRIC});
        b.Rec(12, {60, 100});
        Sel(b, Stock(GRAY_BRUSH));
        Box(b, 43, 0, 0, 100, 50);  // 10 x 5 mm, y up from the viewport origin
        out.push_back(Case("frame_mapping", b));
    }
    {  // Extents scaled by EMR_SCALEVIEWPORTEXTEX and EMR_SCALEWINDOWEXTEX
       // come out rounded, halves away from zero: 55 * 867 / 3456 is 14, not
       // 13; 55 / 2 is 28 and -28.  Each bar spans the window it is drawn in,
       // so its length is the viewport's extent; under a scaled window the
       // bar stops short of it.
        EmfBuilder b;
        Sel(b, NULLP);
        Brush(b, 1, RGB(0, 0, 160));
        Sel(b, 1);
        b.Rec(17, {MM_ANISOTROPIC});
        b.Rec(9, {55, 55});
        b.Rec(11, {55, 55});
        struct Scaled {
            uint32_t type;
            int32_t xNum, xDenom, yNum, yDenom;
            int32_t right, bottom;  // of the bar, in the window's units
        };
        const Scaled scaled[] = {{31, 867, 3456, 1, 1, 1000, 100}, {31, 1, 2, 1, 1, 1000, 100},
                                 {31, -1, 2, 1, 1, 1000, 100},     {31, 1, 3, 5, 11, 1000, 100},
                                 {32, 1, 2, 1, 1, 27, 5},          {32, 867, 3456, 1, 1, 12, 5}};
        for (int i = 0; i < 6; i++) {
            const Scaled &c = scaled[i];
            b.Rec(33, {});
            b.Rec(12, {40, uint32_t(4 + 15 * i)});
            b.Rec(c.type, {uint32_t(c.xNum), uint32_t(c.xDenom), uint32_t(c.yNum), uint32_t(c.yDenom)});
            if (c.type == 31) b.Rec(9, {1000, 1000});
            Box(b, 43, 0, 0, c.right, c.bottom);
            b.Rec(34, {uint32_t(-1)});
        }
        out.push_back(Case("scaled_extents", b));
    }
    {  // World transforms: set, multiply both ways, reset; with the frame's scale.
        EmfBuilder b;
        Sel(b, NULLP);
        Brush(b, 1, RGB(0, 128, 0));
        Sel(b, 1);
        float c = std::cos(0.5f), s = std::sin(0.5f);
        b.Rec(35, {F(c), F(s), F(-s), F(c), F(50), F(10)});
        Box(b, 43, 0, 0, 40, 20);
        b.Rec(36, {F(1), 0, 0, F(1), F(0), F(30), MWT_LEFTMULTIPLY});
        Poly(b, 3, {{0, 0}, {40, 0}, {20, 20}});
        b.Rec(36, {F(0.5f), 0, 0, F(2), F(0), F(0), MWT_RIGHTMULTIPLY});
        Sel(b, BLACKP);
        Poly(b, 4, {{10, 10}, {90, 10}, {90, 40}});
        b.Rec(36, {0, 0, 0, 0, 0, 0, MWT_IDENTITY});
        Box(b, 43, 5, 80, 30, 95);
        out.push_back(Case("world_transform", b));
    }
    {  // MWT_LEFTMULTIPLY multiplies the transform placed on the DC (world,
       // mapping and frame, in floats): under a mapping of 7/10 and a world
       // scale of 0.7, a translation of 25 puts logical 0 at 24.499998
       // pixels (column 24), not 24.5; SaveDC and RestoreDC keep that
       // product, MWT_RIGHTMULTIPLY places the world again.
        EmfBuilder b;
        b.Rec(17, {MM_ANISOTROPIC});
        b.Rec(9, {10, 10});   // SetWindowExtEx
        b.Rec(11, {7, 7});    // SetViewportExtEx
        b.Rec(35, {F(0.7f), 0, 0, F(0.7f), 0, 0});
        auto line = [&](int32_t x, int32_t y0, int32_t y1) {
            b.Rec(27, {uint32_t(x), uint32_t(y0)});  // MoveToEx
            b.Rec(54, {uint32_t(x), uint32_t(y1)});  // LineTo
        };
        b.Rec(33, {});  // SaveDC
        b.Rec(36, {F(1), 0, 0, F(1), F(25), 0, MWT_LEFTMULTIPLY});
        line(0, 10, 60);
        b.Rec(33, {});
        b.Rec(34, {uint32_t(-1)});  // RestoreDC
        line(2, 70, 120);
        b.Rec(34, {uint32_t(-1)});
        line(20, 10, 60);
        b.Rec(36, {F(1), 0, 0, F(1), F(125), 0, MWT_LEFTMULTIPLY});
        line(0, 10, 60);
        b.Rec(36, {F(1), 0, 0, F(1), 0, 0, MWT_RIGHTMULTIPLY});
        line(0, 70, 120);
        out.push_back(Case("chained_world_transforms", b));
    }
    {  // Paths: stroke and fill, winding fill, a clip from a path.
        EmfBuilder b;
        Pen(b, 1, PS_SOLID, 3, RGB(0, 0, 255));
        Brush(b, 2, RGB(255, 200, 0));
        Sel(b, 1);
        Sel(b, 2);
        Path(b, 59);
        b.Rec(27, {10, 10});
        Poly(b, 6, {{45, 10}, {45, 40}});
        Poly(b, 5, {{30, 60}, {0, 50}, {10, 10}});
        b.Rec(61, {});
        Path(b, 60);
        Path(b, 63);
        b.Rec(19, {WINDING});
        Path(b, 59);
        Poly16(b, 86, {{55, 5}, {95, 5}, {95, 45}, {55, 45}});
        Poly16(b, 86, {{65, 15}, {85, 15}, {85, 35}, {65, 35}});
        Path(b, 60);
        Path(b, 62);
        Path(b, 59);
        Box(b, 42, 10, 55, 90, 95);
        Path(b, 60);
        b.Rec(67, {RGN_COPY});
        Sel(b, NULLP);
        Brush(b, 3, RGB(0, 160, 0), BS_HATCHED, HS_DIAGCROSS);
        Sel(b, 3);
        Box(b, 43, 0, 50, 100, 100);
        out.push_back(Case("paths", b));
    }
    {  // Clip regions in device units (all five modes) and clip rectangles.
        EmfBuilder b;
        Sel(b, NULLP);
        Sel(b, Stock(BLACK_BRUSH));
        ClipRgn(b, RGN_COPY, {{0, 0, 50, 50}});
        ClipRgn(b, RGN_OR, {{50, 50, 100, 100}});
        ClipRgn(b, RGN_DIFF, {{20, 20, 30, 80}});
        ClipRgn(b, RGN_XOR, {{40, 0, 60, 100}});
        b.Rec(29, {70, 70, 80, 80});  // ExcludeClipRect
        Box(b, 43, 0, 0, 100, 100);
        ClipRgn(b, RGN_COPY, {});
        b.body.resize(b.body.size());
        b.Rec(30, {5, 85, 15, 95});  // IntersectClipRect
        Brush(b, 1, RGB(255, 0, 0));
        Sel(b, 1);
        Box(b, 43, 0, 0, 100, 100);
        out.push_back(Case("clipping", b));
    }
    {  // Shrinking COLORONCOLOR blits whose source rectangle reaches past the
       // picture: only the source pixels inside it count, so a group across
       // the right edge shows its last column inside, one across the top its
       // first row inside.
        EmfBuilder b;
        b.Rec(21, {COLORONCOLOR});
        auto grid = Dib24(10, 10, [](int x, int y) { return RGB(20 * x + 10, 20 * y + 10, 128); });
        Blt(b, 2, 2, 7, 7, SRCCOPY, &grid, 60, 60);
        Blt(b, 12, 2, 8, 8, SRCCOPY, &grid, 200, 200);
        Blt(b, 25, 2, 5, 5, SRCCOPY, &grid, 15, 15, -5, -5);
        Blt(b, 35, 2, 4, 4, SRCCOPY, &grid, 13, 13, -3, -3);
        Blt(b, 45, 2, 3, 3, SRCCOPY, &grid, 10, 10, 5, 5);
        Blt(b, 2, 20, 30, 6, SRCCOPY, &grid, 25, 14, 0, -4);
        out.push_back(Case("stretch_past_the_picture", b));
    }
    {  // FillRgn and FrameRgn (regions in logical units) with a brush of the
       // handle table; given a stock object's index instead they draw nothing.
        EmfBuilder b;
        Brush(b, 1, RGB(0, 128, 255));
        auto region = [&](uint32_t type, uint32_t ih, std::vector<uint32_t> stroke, const std::vector<RECT> &rects) {
            std::vector<uint8_t> d = RgnData(rects);
            Words w{0, 0, 0, 0, uint32_t(d.size()), ih};
            w.insert(w.end(), stroke.begin(), stroke.end());
            std::vector<uint8_t> p = Bytes(w);
            p.insert(p.end(), d.begin(), d.end());
            b.Raw(type, p);
        };
        region(71, 1, {}, {{5, 5, 40, 20}, {10, 20, 30, 40}});                 // FILLRGN
        region(71, Stock(BLACK_BRUSH), {}, {{50, 5, 90, 40}});
        region(72, 1, {3, 2}, {{5, 55, 40, 70}, {10, 70, 30, 90}});            // FRAMERGN
        region(72, Stock(BLACK_BRUSH), {2, 2}, {{50, 55, 90, 90}});
        out.push_back(Case("region_fills", b));
    }
    {  // Geometric and cosmetic pens: caps, joins, styles.
        EmfBuilder b;
        const uint32_t caps[3] = {PS_ENDCAP_FLAT, PS_ENDCAP_SQUARE, PS_ENDCAP_ROUND};
        const uint32_t joins[3] = {PS_JOIN_MITER, PS_JOIN_BEVEL, PS_JOIN_ROUND};
        for (int i = 0; i < 3; i++) {
            ExtPen(b, 1, PS_GEOMETRIC | caps[i] | joins[i], 6, RGB(0, 0, 160));
            Sel(b, 1);
            int y = 10 + 22 * i;
            Poly(b, 4, {{10, y}, {40, y + 12}, {70, y}});
            Sel(b, BLACKP);
            b.Rec(40, {1});
        }
        Pen(b, 2, PS_DASH, 1, RGB(0, 0, 0));
        Sel(b, 2);
        Poly(b, 4, {{5, 80}, {95, 80}});
        ExtPen(b, 3, PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 4, RGB(200, 0, 0), {8, 4});
        Sel(b, 3);
        Poly(b, 4, {{5, 90}, {95, 90}});
        ExtPen(b, 4, PS_COSMETIC | PS_ALTERNATE, 1, RGB(0, 128, 0));
        Sel(b, 4);
        Poly(b, 4, {{80, 5}, {80, 70}});
        // The reference draws the user-style dashes of the geometric pen in
        // device units; the DC layer scales them with the transform (about
        // 0.9% of the picture).
        out.push_back(Case("pens", b));
    }
    {  // Pens of ExtCreatePen with styles: a cosmetic pen's user style counts
       // units of three pixels (an odd count runs twice), a geometric pen one
       // pixel wide counts pixels; neither fills its gaps in OPAQUE mode, as
       // CreatePen's dashes do.
        EmfBuilder b;
        b.Rec(18, {OPAQUE});
        b.Rec(25, {RGB(0, 200, 0)});  // SetBkColor
        const std::pair<uint32_t, Words> pens[] = {
            {PS_COSMETIC | PS_USERSTYLE, {2, 1, 4, 3}}, {PS_COSMETIC | PS_USERSTYLE, {2, 1, 4}},
            {PS_COSMETIC | PS_USERSTYLE, {1}},          {PS_GEOMETRIC | PS_USERSTYLE, {2, 1, 4}},
            {PS_COSMETIC | PS_DASH, {}},                {PS_GEOMETRIC | PS_DOT, {}}};
        for (size_t i = 0; i < std::size(pens); i++) {
            ExtPen(b, 1, pens[i].first, 1, RGB(0, 0, 160), pens[i].second);
            Sel(b, 1);
            int32_t y = 4 + 6 * int32_t(i);
            Poly(b, 4, {{2, y}, {95, y}});
            Sel(b, BLACKP);
            b.Rec(40, {1});
        }
        Pen(b, 1, PS_DASH, 0, RGB(0, 0, 160));
        Sel(b, 1);
        Poly(b, 4, {{2, 40}, {95, 40}});
        Sel(b, BLACKP);
        b.Rec(40, {1});
        ExtPen(b, 1, PS_COSMETIC | PS_USERSTYLE, 1, RGB(160, 0, 0), {2, 1, 4, 3});
        Sel(b, 1);
        Poly(b, 4, {{4, 50}, {30, 76}, {56, 50}, {56, 95}});  // the pattern runs on round the corners
        Box(b, 43, 64, 50, 95, 70);
        Box(b, 42, 64, 74, 95, 95);
        out.push_back(Case("ext_pen_styles", b));
    }
    {  // Arcs, chords and pies of one-pixel geometric pens with styles run
       // through the ellipse's own pixels, the pattern stepping once a pixel.
        EmfBuilder b;
        Sel(b, NULLB);
        const std::pair<uint32_t, Words> pens[] = {{PS_GEOMETRIC | PS_DASH, {}},
                                                   {PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, {4, 2, 1}},
                                                   {PS_GEOMETRIC | PS_DASHDOT | PS_ENDCAP_SQUARE, {}}};
        for (size_t i = 0; i < std::size(pens); i++) {
            ExtPen(b, 1, pens[i].first, 0, RGB(0, 0, 160), pens[i].second);
            Sel(b, 1);
            const uint32_t y = uint32_t(4 + 32 * i);
            b.Rec(45, {4, y, 34, y + 26, 34, y + 2, 4, y + 2});           // Arc
            b.Rec(46, {36, y, 66, y + 26, 66, y + 20, 36, y + 4});        // Chord
            b.Rec(47, {68, y, 98, y + 26, 98, y + 24, 68, y + 24});       // Pie
            Sel(b, BLACKP);
            b.Rec(40, {1});
        }
        out.push_back(Case("geometric_styled_arcs", b));
    }
    {  // Slanted wide segments and their joins: flat caps with miter, bevel
       // and round joins, round caps with miter joins, at two widths.
        EmfBuilder b;
        const uint32_t styles[4] = {PS_ENDCAP_FLAT | PS_JOIN_MITER, PS_ENDCAP_FLAT | PS_JOIN_BEVEL,
                                    PS_ENDCAP_FLAT | PS_JOIN_ROUND, PS_ENDCAP_ROUND | PS_JOIN_MITER};
        for (int i = 0; i < 4; i++)
            for (int k = 0; k < 2; k++) {
                ExtPen(b, 1, PS_GEOMETRIC | styles[i], k ? 5 : 3, RGB(0, 0, 160));
                Sel(b, 1);
                int x = 6 + 48 * k, y = 6 + 23 * i;
                Poly(b, 4, {{x, y + 15}, {x + 13, y + 2}, {x + 27, y + 17}, {x + 40, y + 5}});
                Sel(b, BLACKP);
                b.Rec(40, {1});
            }
        out.push_back(Case("wide_joins", b));
    }
    {  // Square caps: single segments at 12 angles (level and upright among
       // them) at two widths, and a polyline with a miter join.
        EmfBuilder b;
        for (int k = 0; k < 12; k++)
            for (int i = 0; i < 2; i++) {
                ExtPen(b, 1, PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_ROUND, i ? 4 : 2, RGB(0, 0, 160));
                Sel(b, 1);
                double a = (k * 30 + (k % 3 ? 7.3 : 0)) * M_PI / 180;
                int cx = 10 + 22 * (k % 4), cy = 8 + 14 * (k / 4) + 42 * i;
                int dx = int(std::lround(6 * std::cos(a))), dy = int(std::lround(6 * std::sin(a)));
                b.Rec(27, {uint32_t(cx - dx), uint32_t(cy + dy)});
                b.Rec(54, {uint32_t(cx + dx), uint32_t(cy - dy)});
                Sel(b, BLACKP);
                b.Rec(40, {1});
            }
        ExtPen(b, 1, PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_MITER, 3, RGB(160, 0, 0));
        Sel(b, 1);
        Poly(b, 4, {{8, 95}, {30, 88}, {55, 96}, {90, 89}});
        Sel(b, BLACKP);
        b.Rec(40, {1});
        out.push_back(Case("wide_square_caps", b));
    }
    {  // Under a fractional scale (1.186 device pixels a unit) a pen's width
       // is the distance between the pixels (0, 0) and (w, 0) round to, so
       // it depends on the window origin; the pen strokes its points on
       // whole pixels.  Then an isotropic mapping, whose x extent the
       // display's unequal pixel sizes shrink, and one in MM_LOMETRIC.
        EmfBuilder b;
        b.Rec(17, {MM_ANISOTROPIC});
        b.Rec(9, {1000, 1000});
        b.Rec(11, {593, 593});
        int row = 0;
        for (int org : {0, 3, 7})
            for (int w : {1, 2, 3, 5}) {
                b.Rec(10, {uint32_t(org), uint32_t(org)});
                if (w == 5)
                    Pen(b, 1, PS_SOLID, w, RGB(160, 0, 0));
                else
                    ExtPen(b, 1, PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER, uint32_t(w), RGB(0, 0, 160));
                Sel(b, 1);
                int y = org + 4 + 6 * row++;
                b.Rec(27, {uint32_t(org + 3), uint32_t(y)});
                b.Rec(54, {uint32_t(org + 40), uint32_t(y)});
                Poly(b, 4, {{org + 45, y - 2}, {org + 60, y + 2}, {org + 80, y - 1}});
                Sel(b, BLACKP);
                b.Rec(40, {1});
            }
        b.Rec(10, {0, 0});
        // A geometric pen one pixel wide dashes 3 on, 1 off.
        ExtPen(b, 1, PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_DASH, 1, RGB(0, 120, 0));
        Sel(b, 1);
        Poly(b, 4, {{5, 80}, {40, 80}, {60, 95}});
        Sel(b, BLACKP);
        b.Rec(40, {1});
        // An integer in the miter limit's FLOAT is a denormal limit: the
        // miter joins bevel.
        b.Rec(58, {10});
        ExtPen(b, 1, PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER, 5, RGB(0, 120, 0));
        Sel(b, 1);
        Poly(b, 4, {{5, 110}, {18, 97}, {32, 112}, {45, 100}});
        Sel(b, BLACKP);
        b.Rec(40, {1});
        b.Rec(17, {MM_ISOTROPIC});
        b.Rec(9, {10000, 10000});
        b.Rec(11, {1000, 1000});
        b.Rec(12, {uint32_t(-850), uint32_t(-850)});
        Sel(b, Stock(GRAY_BRUSH));
        Box(b, 43, 9300, 9300, 9400, 9400);
        b.Rec(12, {0, 0});
        b.Rec(17, {MM_LOMETRIC});
        b.Rec(12, {uint32_t(-700), uint32_t(-650)});
        Sel(b, Stock(BLACK_BRUSH));
        Box(b, 43, 1900, -1900, 1950, -1950);
        out.push_back(Case("fractional_pen_widths", b));
    }
    {  // Sharp bevel and miter joins between level, upright and slanted
       // segments: the corners of the bodies on whole pixels meet.
        EmfBuilder b;
        const Pts turns[4] = {{{0, 0}, {12, 0}, {7, -6}}, {{0, -6}, {0, 6}, {-5, 0}},
                              {{0, -3}, {11, 1}, {2, 4}}, {{0, 0}, {12, 0}, {18, 7}}};
        for (int k = 0; k < 2; k++)
            for (int i = 0; i < 4; i++)
                for (int w : {3, 6}) {
                    ExtPen(b, 1, PS_GEOMETRIC | PS_ENDCAP_FLAT | (k ? PS_JOIN_MITER : PS_JOIN_BEVEL), uint32_t(w),
                           RGB(120, 0, 120));
                    Sel(b, 1);
                    int x = 6 + 24 * i, y = 12 + 24 * (2 * k + (w == 6));
                    Pts pts;
                    for (auto [px, py] : turns[i]) pts.push_back({x + px, y + py});
                    Poly(b, 4, pts);
                    Sel(b, BLACKP);
                    b.Rec(40, {1});
                }
        out.push_back(Case("sharp_joins", b));
    }
    {  // StrokeAndFillPath closes the open figures it strokes: an open L gets
       // its closing side, a single segment comes back to its start (so a
       // level or upright line of a one-pixel pen paints its last pixel) and
       // the ends of a wide pen become joins.  StrokePath leaves them open.
        EmfBuilder b;
        Brush(b, 1, RGB(255, 200, 0));
        Sel(b, 1);
        for (uint32_t stroke : {63u, 64u}) {
            const int x = stroke == 63 ? 0 : 50;
            Pen(b, 2, PS_SOLID, 1, RGB(0, 0, 160));
            Sel(b, 2);
            Path(b, 59);
            b.Rec(27, {uint32_t(x + 5), 5});
            Poly(b, 6, {{x + 40, 5}, {x + 40, 30}});
            Path(b, 60);
            Path(b, stroke);
            ExtPen(b, 3, PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER, 2, RGB(160, 0, 0));
            Sel(b, 3);
            Path(b, 59);
            b.Rec(27, {uint32_t(x + 5), 40});
            Poly(b, 6, {{x + 20, 60}, {x + 35, 40}});
            b.Rec(27, {uint32_t(x + 10), 70});
            Poly(b, 6, {{x + 40, 80}});
            Path(b, 60);
            Path(b, stroke);
            // One device pixel wide: half a unit under the frame's scale of 2.
            b.Rec(36, {F(0.5f), 0, 0, F(0.5f), 0, 0, MWT_LEFTMULTIPLY});
            ExtPen(b, 4, PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER, 2, RGB(0, 120, 0));
            Sel(b, 4);
            Path(b, 59);
            b.Rec(27, {uint32_t(2 * x + 10), 180});
            b.Rec(54, {uint32_t(2 * x + 50), 180});
            b.Rec(27, {uint32_t(2 * x + 60), 190});
            b.Rec(54, {uint32_t(2 * x + 60), 170});
            Path(b, 60);
            Path(b, stroke);
            b.Rec(36, {0, 0, 0, 0, 0, 0, MWT_IDENTITY});
            Sel(b, BLACKP);
            for (uint32_t ih : {2u, 3u, 4u}) b.Rec(40, {ih});
        }
        out.push_back(Case("stroke_and_fill_open", b));
    }
    {  // The dashes of a styled one-pixel frame start at the corner of the
       // logical (left, top) and run towards (right, top) first: corners
       // given in order, right to left and bottom to top, and under a
       // mapping that turns y up.  Half a unit is one pixel under the
       // frame's scale of 2.
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        Sel(b, NULLB);
        b.Rec(36, {F(0.5f), 0, 0, F(0.5f), 0, 0, MWT_LEFTMULTIPLY});
        const uint32_t styles[3] = {PS_DASH, PS_DOT, PS_DASHDOTDOT};
        for (int i = 0; i < 3; i++) {
            Pen(b, 1, styles[i], 0, RGB(0, 0, 160));
            Sel(b, 1);
            const int y = 10 + 60 * i;
            Box(b, 43, 10, y, 57, y + 41);
            Box(b, 43, 125, y + 41, 72, y);
            Box(b, 43, 190, y, 140, y + 27);
            Sel(b, BLACKP);
            b.Rec(40, {1});
        }
        b.Rec(17, {MM_ANISOTROPIC});
        b.Rec(9, {100, 100});
        b.Rec(11, {100, uint32_t(-100)});
        b.Rec(12, {0, 99});
        Pen(b, 1, PS_DASHDOT, 0, RGB(160, 0, 0));
        Sel(b, 1);
        Box(b, 43, 150, 10, 195, 38);
        Sel(b, BLACKP);
        b.Rec(40, {1});
        out.push_back(Case("styled_frames", b));
    }
    {  // The advanced mode centres a PS_INSIDEFRAME pen on a rectangle's
       // edges, as it does a solid pen: the frames of both pens match.
       // Ellipses and round rectangles keep it inside.
        EmfBuilder b;
        Brush(b, 1, RGB(255, 200, 0));
        Sel(b, 1);
        for (int i = 0; i < 2; i++) {
            Pen(b, 2, i ? PS_SOLID : PS_INSIDEFRAME, 4, RGB(0, 0, 160));
            Sel(b, 2);
            const int x = 10 + 45 * i;
            Box(b, 43, x, 10, x + 35, 30);
            Box(b, 43, x, 40, x + 12, 43);
            Box(b, 42, x, 55, x + 35, 75);
            b.Rec(44, {uint32_t(x), 85, uint32_t(x + 35), 97, 8, 8});
            Sel(b, BLACKP);
            b.Rec(40, {2});
        }
        out.push_back(Case("inside_frame_rectangles", b));
    }
    {  // Ellipses and round rectangles of the advanced mode with a
       // PS_INSIDEFRAME pen in a box less than the pen's width plus two
       // pixels wide or high are drawn as Rectangle draws them; at that
       // size and above the pen stays inside.  The pen is 6 pixels wide.
        EmfBuilder b;
        Brush(b, 1, RGB(0, 255, 255));
        Sel(b, 1);
        Pen(b, 2, PS_INSIDEFRAME, 3, RGB(0, 0, 0));
        Sel(b, 2);
        for (int i = 0; i < 6; i++) {
            const int x = 5 + 16 * i, h = 2 + i % 3;  // 4, 6 and 8 pixels high
            if (i < 3) Box(b, 42, x, 5, x + 12, 5 + h);
            else b.Rec(44, {uint32_t(x), 5, uint32_t(x + 12), uint32_t(5 + h), 6, 6});
            if (i < 3) Box(b, 42, 5 + 10 * i, 30, 5 + 10 * i + h, 50);
            else b.Rec(44, {uint32_t(5 + 10 * i), 30, uint32_t(5 + 10 * i + h), 50, 4, 4});
        }
        Box(b, 42, 70, 30, 95, 55);
        out.push_back(Case("inside_frame_small_boxes", b,
                           wmftest::Differing(2, "the lower corner of the round rectangle 8 pixels high, kept inside")));
    }
    {  // Joins after segments shorter than the pen is wide: the inner side of
       // the turn gets a bevel too, which shows past the short body.  Bevel
       // and miter joins at two widths, a first segment of one pixel in each
       // direction; half a unit is one pixel under the frame's scale of 2.
        EmfBuilder b;
        b.Rec(36, {F(0.5f), 0, 0, F(0.5f), 0, 0, MWT_LEFTMULTIPLY});
        const int firsts[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        const int seconds[3][2] = {{-1, -1}, {1, 1}, {-1, 1}};
        int cell = 0;
        for (uint32_t join : {uint32_t(PS_JOIN_BEVEL), uint32_t(PS_JOIN_MITER)})
            for (uint32_t w : {3u, 5u}) {
                ExtPen(b, 1, PS_GEOMETRIC | PS_ENDCAP_FLAT | join, 2 * w, RGB(0, 0, 160));
                Sel(b, 1);
                for (const auto &f : firsts)
                    for (const auto &g : seconds) {
                        const int x = 20 + 30 * (cell % 12), y = 20 + 30 * (cell / 12);
                        Poly(b, 4, {{x, y}, {x + 2 * f[0], y + 2 * f[1]}, {x + 2 * f[0] + 10 * g[0], y + 2 * f[1] + 10 * g[1]}});
                        cell++;
                    }
                Sel(b, BLACKP);
                b.Rec(40, {1});
            }
        out.push_back(Case("short_segment_joins", b));
    }
    {  // Round dots of user styles whose dashes have no length: with two
       // entries each segment shows only its first dot, none where that dot
       // falls on the segment's start; with four entries every dot shows.
       // The lengths are device pixels, the width two pixels a unit.  So
       // does PS_DOT with round caps (a dash of w less a w of caps).  A dash
       // that would start where an open figure ends shows its caps there.
        EmfBuilder b;
        ExtPen(b, 1, PS_GEOMETRIC | PS_DOT | PS_ENDCAP_ROUND | PS_JOIN_MITER, 2, RGB(160, 0, 0));
        Sel(b, 1);
        Poly(b, 4, {{5, 97}, {30, 97}});
        ExtPen(b, 2, PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_SQUARE | PS_JOIN_MITER, 2, RGB(160, 0, 0), {6, 4});
        Sel(b, 2);
        Poly(b, 4, {{35, 97}, {55, 97}});
        ExtPen(b, 3, PS_GEOMETRIC | PS_DASH | PS_ENDCAP_ROUND | PS_JOIN_MITER, 2, RGB(160, 0, 0));
        Sel(b, 3);
        Poly(b, 4, {{60, 97}, {84, 97}});
        Sel(b, BLACKP);
        for (uint32_t ih : {1u, 2u, 3u}) b.Rec(40, {ih});
        const Words styles[4] = {{0, 30}, {0, 40}, {0, 30, 0, 30}, {0, 40, 0, 40}};
        for (int i = 0; i < 4; i++) {
            ExtPen(b, 1, PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_ROUND | PS_JOIN_MITER, 2, RGB(0, 0, 160), styles[i]);
            Sel(b, 1);
            const int x = 5 + 48 * (i % 2), y = 5 + 48 * (i / 2);
            Poly(b, 4, {{x + 40, y}, {x, y}, {x, y + 10}, {x + 40, y + 10}, {x + 40, y + 40}, {x + 5, y + 40}});
            Sel(b, BLACKP);
            b.Rec(40, {1});
        }
        out.push_back(Case("zero_length_dots", b));
    }
    {  // Arcs, chords and pies in a path are beziers split where they cross
       // the ellipse's axes (AngleArc's circle too); an ellipse is four
       // beziers from its right end, a round rectangle's corners one each.
       // Filled, and stroked with a styled one-pixel pen.
        EmfBuilder b;
        Sel(b, Stock(GRAY_BRUSH));
        Sel(b, NULLP);
        const int spans[4][2] = {{30, 170}, {100, 300}, {200, 95}, {10, 50}};
        for (int i = 0; i < 4; i++) {
            const int x = 5 + 24 * i;
            const double a0 = spans[i][0] * M_PI / 180, a1 = (spans[i][0] + spans[i][1]) * M_PI / 180;
            const int cx = x + 10, cy = 15;
            auto ray = [&](double a, int *px, int *py) {
                *px = cx + int(std::lround(40 * std::cos(a)));
                *py = cy - int(std::lround(40 * std::sin(a)));
            };
            int xs, ys, xe, ye;
            ray(a0, &xs, &ys);
            ray(a1, &xe, &ye);
            Path(b, 59);
            b.Rec(i % 2 ? 47 : 46, {uint32_t(x), 5, uint32_t(x + 20), 25, uint32_t(xs), uint32_t(ys), uint32_t(xe),
                                    uint32_t(ye)});
            Path(b, 60);
            Path(b, 62);
        }
        Path(b, 59);
        Box(b, 42, 5, 35, 45, 60);
        b.Rec(44, {55, 35, 95, 60, 16, 10});
        b.Rec(27, {25, 80});
        b.Rec(41, {25, 80, 15, F(30.0f), F(250.0f)});  // AngleArc
        b.Rec(61, {});
        Path(b, 60);
        Path(b, 62);
        Pen(b, 1, PS_DASHDOT, 0, RGB(160, 0, 0));
        Sel(b, 1);
        b.Rec(36, {F(0.5f), 0, 0, F(0.5f), 0, 0, MWT_LEFTMULTIPLY});
        Path(b, 59);
        b.Rec(27, {110, 150});
        b.Rec(55, {110, 130, 190, 190, 110, 150, 110, 150});
        Poly(b, 6, {{190, 180}, {150, 195}});
        b.Rec(61, {});
        Path(b, 60);
        Path(b, 64);
        Sel(b, BLACKP);
        b.Rec(40, {1});
        out.push_back(Case("arcs_in_paths", b));
    }
    {  // AngleArc draws as ArcTo does between the points its start and end
       // land on in whole units; a styled pen's pattern runs on from ArcTo's
       // line into its arc; an arc all round leaves out its last pixel.
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        const uint32_t styles[4] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT};
        const float spans[4][2] = {{30, 170}, {100, 300}, {45, -200}, {0, 360}};
        for (int i = 0; i < 4; i++) {
            Pen(b, 1, styles[i], i == 0 ? 3 : 0, RGB(0, 0, 160));
            Sel(b, 1);
            const int cx = 14 + 24 * i;
            b.Rec(27, {uint32_t(cx), 14});
            b.Rec(41, {uint32_t(cx), 14, 10, F(spans[i][0]), F(spans[i][1])});  // AngleArc
            b.Rec(27, {uint32_t(cx + 8), 60});
            b.Rec(55, {uint32_t(cx - 10), 32, uint32_t(cx + 10), 52, uint32_t(cx + 10), 40, uint32_t(cx - 8), 50});
            b.Rec(45, {uint32_t(cx - 10), 70, uint32_t(cx + 10), 90, uint32_t(cx), 70, uint32_t(cx), 70});  // all round
            Sel(b, BLACKP);
            b.Rec(40, {1});
        }
        out.push_back(Case("angle_arcs", b));
    }
    {  // Under R2_NOT each pixel painted twice comes back: with a one-pixel
       // pen the brush of an ellipse or round rectangle covers the outline
       // too, and a rectangle's brush (in the advanced mode) its top and left
       // edges, which the pen then paints again.
        EmfBuilder b;
        Sel(b, Stock(LTGRAY_BRUSH));
        Box(b, 43, 0, 0, 100, 100);
        b.Rec(20, {R2_NOT});
        Sel(b, BLACKP);
        Sel(b, Stock(BLACK_BRUSH));
        Box(b, 43, 5, 5, 45, 30);
        Box(b, 42, 55, 5, 95, 30);
        b.Rec(44, {5, 40, 45, 70, 14, 10});
        Box(b, 42, 55, 40, 58, 70);
        Box(b, 42, 65, 40, 95, 70);
        b.Rec(44, {5, 78, 45, 95, 60, 60});
        out.push_back(Case("raster_op_outlines", b));
    }
    {  // Wide pens under shearing and turning world transforms: the width is
       // the distance between the pixels (0, 0) and (w, 0) round to, cut to
       // whole pixels.
        EmfBuilder b;
        const float m[4][4] = {{1, 1, 0, 1}, {0.5f, 1, 0, 2}, {0.7071f, 0.7071f, -0.7071f, 0.7071f},
                               {1, -0.4f, 0.3f, 1}};
        for (int k = 0; k < 4; k++)
            for (int i = 0; i < 4; i++) {
                b.Rec(35, {F(m[k][0] / 2), F(m[k][1] / 2), F(m[k][2] / 2), F(m[k][3] / 2), F(float(12 + 24 * i)),
                           F(float(8 + 24 * k))});
                ExtPen(b, 1, PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER, uint32_t(3 + 2 * i), RGB(0, 90, 160));
                Sel(b, 1);
                Poly(b, 4, {{0, 0}, {0, 24}, {14, 30}});
                Sel(b, BLACKP);
                b.Rec(40, {1});
            }
        out.push_back(Case("turned_pen_widths", b));
    }
    {  // Ellipses, round rectangles, arcs, chords and pies under turning and
       // shearing transforms: the two corners (and the start and end points)
       // are mapped alone, and the upright shape of the box between them is
       // drawn, its curve and corners sized by the mapped extents; a box
       // under 3 pixels across is a turned Rectangle, one of no width
       // nothing.
        EmfBuilder b;
        Brush(b, 1, RGB(0, 192, 128));
        Sel(b, 1);
        ExtPen(b, 2, PS_GEOMETRIC | PS_JOIN_MITER, 2, RGB(0, 0, 128));
        const float turns[3][4] = {{0.866f, 0.5f, -0.5f, 0.866f}, {0.342f, -0.94f, 0.94f, 0.342f},
                                   {1, 0.3f, 0.6f, 1}};
        for (int k = 0; k < 3; k++) {
            Sel(b, k == 1 ? 2 : BLACKP);
            for (int i = 0; i < 6; i++) {
                const float *m = turns[k];
                b.Rec(35, {F(m[0]), F(m[1]), F(m[2]), F(m[3]), F(float(10 + 16 * i)), F(float(16 + 32 * k))});
                const uint32_t l = uint32_t(-10), t = uint32_t(-6), xe = uint32_t(-8), ys = uint32_t(-5);
                switch (i) {
                case 0: Box(b, 42, -10, -6, 10, 6); break;               // Ellipse
                case 1: b.Rec(44, {l, t, 10, 6, 9, 7}); break;           // RoundRect
                case 2: b.Rec(45, {l, t, 10, 6, 8, ys, xe, 4}); break;   // Arc
                case 3: b.Rec(46, {l, t, 10, 6, 8, ys, xe, 4}); break;   // Chord
                case 4: b.Rec(47, {l, t, 10, 6, 8, ys, xe, 4}); break;   // Pie
                default: Box(b, 42, -4, -6, 4, 6); break;  // 2 pixels across under the first turn
                }
            }
        }
        out.push_back(Case("turned_shapes", b));
    }
    {  // Ellipses in paths are the beziers of the device box between the two
       // mapped corners (upright under a turn), the last one ending a hair
       // above the middle row: boxes odd in pixels, corners given either way,
       // under a y-up mapping and under a turn, filled and stroked; round
       // rectangles in paths take the device box too.
        EmfBuilder b;
        Brush(b, 1, RGB(0, 192, 128));
        Sel(b, 1);
        auto ellipse = [&](int32_t l, int32_t t, int32_t r, int32_t bo, uint32_t paint) {
            Path(b, 59);
            Box(b, 42, l, t, r, bo);
            Path(b, 60);
            Path(b, paint);
        };
        b.Rec(35, {F(0.5f), 0, 0, F(0.5f), 0, 0});  // a unit a pixel
        ellipse(4, 4, 35, 35, 64);       // 31 x 31: the middle row on a half pixel
        ellipse(80, 4, 40, 19, 62);      // corners right to left
        ellipse(44, 40, 86, 25, 63);     // bottom to top
        b.Rec(35, {F(0.25f), 0, 0, F(0.25f), 0, 0});  // half a pixel a unit
        Path(b, 59);
        b.Rec(44, {191, 9, 253, 51, 20, 16});  // RoundRect: corners on half pixels, 10 x 8
        Path(b, 60);
        Path(b, 63);
        b.Rec(35, {F(0.5f), 0, 0, F(0.5f), 0, 0});
        b.Rec(17, {MM_ANISOTROPIC});
        b.Rec(9, {100, 100});                 // SetWindowExtEx
        b.Rec(11, {100, uint32_t(-100)});     // SetViewportExtEx: y up
        b.Rec(12, {0, 100});                  // SetViewportOrgEx
        ellipse(4, 140, 35, 109, 64);
        ellipse(44, 140, 65, 125, 63);
        b.Rec(17, {MM_TEXT});
        b.Rec(12, {0, 0});
        b.Rec(35, {F(0.47f), F(0.17f), F(-0.17f), F(0.47f), F(60), F(40)});
        ellipse(0, 0, 31, 21, 64);
        ellipse(0, 40, 23, 55, 63);
        out.push_back(Case("path_ellipses", b));
    }
    {  // DIB transfers: 24-bit and 8-bit stretched, a brush-only blit, a stretched blit.
        EmfBuilder b;
        auto checker = Dib24(8, 8, [](int x, int y) { return ((x ^ y) & 1) ? RGB(255, 0, 0) : RGB(0, 0, 255); });
        StretchDib(b, 5, 5, 40, 40, 8, 8, checker);
        auto bands = Dib8(4, 4, {RGB(0, 0, 0), RGB(0, 200, 0), RGB(200, 200, 0), RGB(0, 200, 200)},
                          [](int x, int) { return x; });
        StretchDib(b, 55, 5, 40, 40, 4, 4, bands);
        Brush(b, 1, RGB(128, 0, 128));
        Sel(b, 1);
        Blt(b, 5, 55, 40, 40, PATCOPY);
        auto grad = Dib24(4, 4, [](int x, int y) { return RGB(x * 60, y * 60, 100); });
        Blt(b, 55, 55, 40, 40, SRCCOPY, &grad, 4, 4);
        out.push_back(Case("bitmaps", b));
    }
    {  // Blits under a rotating world transform cover the upright box between
       // the destination rectangle's two corners as the transform places
       // them (mirrored where an extent turns negative), not the turned
       // rectangle: a BitBlt stretches, a brush-only blit fills the box.
        EmfBuilder b;
        b.Rec(21, {COLORONCOLOR});
        auto grad = Dib24(12, 8, [](int x, int y) { return RGB(x * 20, y * 30, 128); });
        b.Rec(35, {F(0.8660254f), F(0.5f), F(-0.5f), F(0.8660254f), F(20), F(5)});   // 30 degrees
        StretchDib(b, 0, 0, 30, 20, 12, 8, grad);
        Blt(b, 0, 30, 12, 8, SRCCOPY, &grad, 12, 8);
        b.Rec(35, {0, F(1), F(-1), 0, F(95), F(5)});                                 // 90 degrees
        StretchDib(b, 0, 0, 30, 20, 12, 8, grad);
        Brush(b, 1, RGB(0, 160, 0));
        Sel(b, 1);
        Blt(b, 40, 5, 20, 10, PATCOPY);
        b.Rec(35, {F(-1), F(1.2246469e-16f), F(-1.2246469e-16f), F(-1), F(95), F(95)});  // 180 degrees
        Blt(b, 0, 0, 30, 20, SRCCOPY, &grad, 12, 8);
        out.push_back(Case("blits_rotated", b));
    }
    {  // 16-bit point records, PolyDraw, PolyPolygon16, beziers.
        EmfBuilder b;
        Sel(b, BLACKP);
        Brush(b, 1, RGB(0, 150, 250));
        Sel(b, 1);
        Poly16(b, 86, {{10, 10}, {40, 10}, {25, 35}});
        Poly16(b, 87, {{50, 10}, {90, 10}, {90, 35}, {50, 35}});
        Poly16(b, 85, {{10, 50}, {20, 90}, {40, 30}, {50, 70}});
        b.Rec(27, {55, 50});
        Poly16(b, 88, {{65, 90}, {85, 30}, {95, 70}});
        Words pp{0, 0, 0, 0, 2, 6, 3, 3};
        for (auto [x, y] : Pts{{10, 92}, {30, 92}, {20, 80}, {40, 92}, {60, 92}, {50, 80}})
            pp.push_back((uint32_t(uint16_t(y)) << 16) | uint16_t(x));
        b.Raw(91, Bytes(pp));
        std::vector<uint8_t> pd = Bytes({0, 0, 0, 0, 4});
        for (auto [x, y] : Pts{{70, 80}, {95, 80}, {95, 98}, {70, 98}})
            for (uint8_t v : Bytes({(uint32_t(uint16_t(y)) << 16) | uint16_t(x)})) pd.push_back(v);
        for (uint8_t t : {uint8_t(PT_MOVETO), uint8_t(PT_LINETO), uint8_t(PT_LINETO), uint8_t(PT_LINETO | PT_CLOSEFIGURE)})
            pd.push_back(t);
        b.Raw(92, pd);
        out.push_back(Case("poly16", b));
    }
    {  // Curves outside a path are flattened in logical units, here sixteenths
       // of a pixel: the points go to whole device pixels before a wide pen
       // strokes them (a circle of four beziers), and a thin pen draws the
       // flattened pieces of an S.
        EmfBuilder b;
        b.Rec(36, {F(0.03125f), 0, 0, F(0.03125f), 0, 0, MWT_LEFTMULTIPLY});
        ExtPen(b, 1, PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 56, RGB(0, 80, 200));
        Sel(b, 1);
        const int c = 1400, r = 1000, k = 552;  // k = r (4/3)(sqrt 2 - 1)
        Poly16(b, 85, {{c + r, c}, {c + r, c - k}, {c + k, c - r}, {c, c - r}, {c - k, c - r}, {c - r, c - k},
                       {c - r, c}, {c - r, c + k}, {c - k, c + r}, {c, c + r}, {c + k, c + r}, {c + r, c + k},
                       {c + r, c}});
        Sel(b, BLACKP);
        Poly16(b, 85, {{2600, 400}, {3400, 200}, {2000, 3000}, {3000, 3000}});
        out.push_back(Case("curves_in_fine_units", b));
    }
    {  // SaveDC and RestoreDC bring back the mapping, objects and clip.
        EmfBuilder b;
        Sel(b, NULLP);
        Brush(b, 1, RGB(0, 0, 0));
        Sel(b, 1);
        b.Rec(33, {});
        b.Rec(17, {MM_ANISOTROPIC});
        b.Rec(9, {100, 100});
        b.Rec(11, {50, 50});
        b.Rec(30, {0, 0, 60, 60});
        Brush(b, 2, RGB(255, 0, 0));
        Sel(b, 2);
        Box(b, 43, 0, 0, 100, 100);
        b.Rec(33, {});
        b.Rec(11, {25, 25});
        b.Rec(34, {uint32_t(-2)});
        Box(b, 43, 60, 60, 100, 100);  // black, unmapped, unclipped
        out.push_back(Case("save_restore", b));
    }
    {  // Gradient fills: horizontal and vertical rectangles, a triangle.
        EmfBuilder b;
        Words g{0, 0, 0, 0, 4, 1, GRADIENT_FILL_RECT_H};
        auto vert = [&](Words &w, int32_t x, int32_t y, uint16_t r, uint16_t gr, uint16_t bl) {
            w.push_back(uint32_t(x));
            w.push_back(uint32_t(y));
            w.push_back((uint32_t(gr) << 16) | r);
            w.push_back(bl);
        };
        vert(g, 5, 5, 0xFF00, 0, 0);
        vert(g, 95, 30, 0, 0, 0xFF00);
        vert(g, 0, 0, 0, 0, 0);
        vert(g, 0, 0, 0, 0, 0);
        g.push_back(0);
        g.push_back(1);
        b.Raw(118, Bytes(g));
        Words v{0, 0, 0, 0, 2, 1, GRADIENT_FILL_RECT_V};
        vert(v, 5, 35, 0, 0xFF00, 0);
        vert(v, 95, 60, 0xFF00, 0xFF00, 0xFF00);
        v.push_back(0);
        v.push_back(1);
        b.Raw(118, Bytes(v));
        Words t{0, 0, 0, 0, 3, 1, GRADIENT_FILL_TRIANGLE};
        vert(t, 10, 95, 0xFF00, 0, 0);
        vert(t, 50, 62, 0, 0xFF00, 0);
        vert(t, 90, 95, 0, 0, 0xFF00);
        t.push_back(0);
        t.push_back(1);
        t.push_back(2);
        b.Raw(118, Bytes(t));
        out.push_back(Case("gradient", b));
    }
    {  // Brushes: hatched with background modes, DIB pattern, monochrome pattern.
        EmfBuilder b;
        Sel(b, NULLP);
        b.Rec(25, {RGB(255, 255, 0)});  // SetBkColor
        b.Rec(24, {RGB(0, 0, 255)});    // SetTextColor
        Brush(b, 1, RGB(255, 0, 0), BS_HATCHED, HS_CROSS);
        Sel(b, 1);
        Box(b, 43, 5, 5, 45, 45);
        b.Rec(18, {TRANSPARENT});
        // A brush not used before: the reference keeps the background mode a
        // brush was first drawn with.
        Brush(b, 4, RGB(255, 0, 0), BS_HATCHED, HS_CROSS);
        Sel(b, 4);
        Box(b, 43, 55, 5, 95, 45);
        b.Rec(18, {OPAQUE});
        auto pat = Dib24(4, 4, [](int x, int y) { return x < 2 && y < 2 ? RGB(0, 160, 0) : RGB(255, 255, 255); });
        std::vector<uint8_t> p = Bytes({2, DIB_RGB_COLORS, 32, uint32_t(pat.first.size()),
                                        uint32_t(32 + pat.first.size()), uint32_t(pat.second.size())});
        p.insert(p.end(), pat.first.begin(), pat.first.end());
        p.insert(p.end(), pat.second.begin(), pat.second.end());
        b.Raw(94, p);
        Sel(b, 2);
        Box(b, 43, 5, 55, 45, 95);
        std::vector<uint8_t> mono = Bytes({40, 8, 8, 0x00010001u, 0, 0, 0, 0, 2, 0, 0, 0xFFFFFF});
        std::vector<uint8_t> rows;
        for (int y = 0; y < 8; y++) rows.insert(rows.end(), {uint8_t(y < 4 ? 0x0F : 0xF0), 0, 0, 0});
        std::vector<uint8_t> m = Bytes({3, DIB_RGB_COLORS, 32, uint32_t(mono.size()),
                                        uint32_t(32 + mono.size()), uint32_t(rows.size())});
        m.insert(m.end(), mono.begin(), mono.end());
        m.insert(m.end(), rows.begin(), rows.end());
        b.Raw(93, m);
        Sel(b, 3);
        Box(b, 43, 55, 55, 95, 95);
        out.push_back(Case("brushes", b));
    }
    {  // A monochrome brush of DIB_PAL_MONO (no colour table) takes the
       // record's bits as a device bitmap's rows: top down, two bytes a row,
       // whatever the DIB header says; 0 bits in the text colour, 1 bits in
       // the background colour, under both background modes.
        EmfBuilder b;
        Sel(b, NULLP);
        b.Rec(24, {RGB(200, 0, 0)});   // SetTextColor
        b.Rec(25, {RGB(0, 0, 160)});   // SetBkColor
        std::vector<uint8_t> mono = Bytes({40, 8, 8, 0x00010001u, 0, 32, 0, 0, 0, 0});
        const uint8_t pattern[8] = {0x0F, 0x33, 0x55, 0xAA, 0xF0, 0xCC, 0x00, 0x81};
        std::vector<uint8_t> rows;
        for (uint8_t v : pattern) rows.insert(rows.end(), {v, 0, 0, 0});
        std::vector<uint8_t> m = Bytes({1, 2, 32, uint32_t(mono.size()), uint32_t(32 + mono.size()),
                                        uint32_t(rows.size())});
        m.insert(m.end(), mono.begin(), mono.end());
        m.insert(m.end(), rows.begin(), rows.end());
        b.Raw(93, m);
        Sel(b, 1);
        Box(b, 43, 5, 5, 60, 45);
        b.Rec(18, {TRANSPARENT});
        Box(b, 43, 40, 55, 95, 95);
        out.push_back(Case("mono_brush_pal_mono", b));
    }
    {  // Arcs, chords, pies, round rectangles, AngleArc and ArcTo, both arc directions.
        EmfBuilder b;
        Sel(b, BLACKP);
        Brush(b, 1, RGB(250, 150, 0));
        Sel(b, 1);
        b.Rec(45, {5, 5, 45, 45, 45, 25, 25, 5});
        b.Rec(46, {55, 5, 95, 45, 95, 25, 55, 25});
        b.Rec(47, {5, 55, 45, 95, 45, 75, 25, 55});
        b.Rec(57, {AD_CLOCKWISE});
        b.Rec(47, {55, 55, 95, 95, 95, 75, 75, 55});
        b.Rec(57, {AD_COUNTERCLOCKWISE});
        b.Rec(44, {30, 30, 70, 70, 15, 15});
        b.Rec(27, {10, 50});
        b.Rec(41, {50, 50, 12, F(0), F(180)});
        b.Rec(55, {40, 40, 60, 60, 60, 50, 50, 60});
        b.Rec(54, {90, 50});
        Sel(b, NULLB);
        // Chord and pie ends are placed as the rasteriser rounds them.
        out.push_back(Case("arcs", b,
                           wmftest::Differing(102, "the closing line of the chord and the pie ends a pixel off; some arc pixels of "
                                             "the wide arcs sit one step over")));
    }
    {  // A geometric pen's hatch keeps the background colour and mode of
       // its first use after the pen is selected, as a hatched brush does.
        EmfBuilder b;
        Sel(b, NULLB);
        b.Raw(95, Bytes({1, 0, 0, 0, 0, PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_MITER, 6, BS_HATCHED,
                         RGB(255, 63, 127), HS_DIAGCROSS, 0}));  // EMR_EXTCREATEPEN
        Sel(b, 1);
        b.Rec(18, {TRANSPARENT});
        b.Rec(25, {RGB(255, 0, 0)});  // SetBkColor
        Box(b, 43, 10, 10, 45, 35);
        b.Rec(18, {OPAQUE});
        Box(b, 43, 55, 10, 90, 35);
        b.Rec(25, {RGB(0, 255, 0)});
        Box(b, 43, 10, 50, 45, 75);
        Sel(b, BLACKP);
        Sel(b, 1);  // selected afresh: the current background
        Box(b, 43, 55, 50, 90, 75);
        out.push_back(Case("pen_hatch_first_use", b));
    }
    {  // Dashes of a geometric pen run on by each segment's length cut to
       // whole pixels, while their ends lie at their distance along the
       // exact segment, cut to whole pixels toward its start, the body
       // keeping the segment's direction: along a polyline of short slanted
       // steps and along a path's curve flattened into few pieces.
        EmfBuilder b;
        ExtPen(b, 1, PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 2, RGB(0, 0, 0), {8, 8});
        Sel(b, 1);
        Pts steps;
        for (int i = 1; i <= 45; i++) steps.push_back({5 + 2 * i, 10 + i % 2 * 2});
        b.Rec(27, {5, 10});  // MoveToEx
        Poly16(b, 89, steps);  // PolylineTo16
        Pts slant;
        for (int i = 1; i <= 30; i++) slant.push_back({5 + 3 * i, 25 + i});
        b.Rec(27, {5, 25});
        Poly16(b, 89, slant);
        Path(b, 59);
        b.Rec(27, {5, 95});
        Poly16(b, 88, {{5, 50}, {50, 40}, {95, 60}});  // PolyBezierTo16
        Path(b, 60);
        Path(b, 64);
        out.push_back(Case("dashes_on_short_segments", b));
    }
    {  // Dots of square-capped geometric pens (PS_DOT and the dot of
       // PS_DASHDOT: dashes of no length) turn their caps with the segment;
       // each segment of PS_DOT shows its first dot only.
        EmfBuilder b;
        ExtPen(b, 1, PS_GEOMETRIC | PS_DOT | PS_ENDCAP_SQUARE, 2, RGB(0, 0, 0));
        Sel(b, 1);
        b.Rec(27, {5, 5});
        Poly16(b, 89, {{95, 15}});
        Pts slant;
        for (int i = 1; i <= 28; i++) slant.push_back({5 + 3 * i, 20 + i + i % 2});
        b.Rec(27, {5, 20});
        Poly16(b, 89, slant);
        ExtPen(b, 2, PS_GEOMETRIC | PS_DASHDOT | PS_ENDCAP_SQUARE, 3, RGB(0, 0, 160));
        Sel(b, 2);
        b.Rec(27, {5, 60});
        Poly16(b, 89, {{60, 75}, {95, 55}, {70, 95}});
        out.push_back(Case("square_dots", b));
    }
    {  // A gap that ends just at a segment's cut length starts a dash whose
       // first piece, of no length, still joins the next segment (a round
       // join shows at the vertex); a dot there shows where its segment has
       // shown none, and the next segment then shows none.  One logical unit
       // is one pixel.
        EmfBuilder b;
        b.Rec(17, {MM_ANISOTROPIC});
        b.Rec(9, {200, 200});   // SetWindowExtEx
        b.Rec(11, {100, 100});  // SetViewportExtEx
        ExtPen(b, 1, PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_ROUND, 6, RGB(0, 0, 0), {6, 5});
        Sel(b, 1);
        b.Rec(27, {60, 70});
        Poly16(b, 89, {{90, 75}, {70, 90}, {95, 92}, {150, 100}, {120, 140}});
        ExtPen(b, 2, PS_GEOMETRIC | PS_DOT | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 4, RGB(0, 0, 160));
        Sel(b, 2);
        Path(b, 59);
        b.Rec(27, {10, 95});
        Poly16(b, 88, {{10, 50}, {50, 40}, {95, 60}});
        Path(b, 60);
        Path(b, 64);
        out.push_back(Case("dashes_at_cut_lengths", b));
    }
    {  // The dashes of wide pens on ellipses and round rectangles run around
       // the outline pixels counter-clockwise from the rightmost pixel of the
       // upper middle row (a round rectangle: of the right side's end under
       // the top right corner).  One logical unit is one pixel.
        EmfBuilder b;
        b.Rec(17, {MM_ANISOTROPIC});
        b.Rec(9, {200, 200});
        b.Rec(11, {100, 100});
        Sel(b, NULLB);
        ExtPen(b, 1, PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 3, RGB(0, 0, 0), {10, 10});
        Sel(b, 1);
        Box(b, 42, 10, 10, 60, 40);
        b.Rec(44, {70, 10, 120, 41, 18, 12});
        ExtPen(b, 2, PS_GEOMETRIC | PS_DASH | PS_ENDCAP_SQUARE | PS_JOIN_MITER, 4, RGB(0, 0, 160));
        Sel(b, 2);
        Box(b, 42, 130, 10, 181, 45);
        b.Rec(44, {10, 60, 55, 100, 30, 9});
        ExtPen(b, 3, PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_ROUND, 5, RGB(160, 0, 0), {5, 3, 1, 3});
        Sel(b, 3);
        Box(b, 42, 70, 60, 101, 85);
        ExtPen(b, 4, PS_GEOMETRIC | PS_DOT | PS_ENDCAP_ROUND, 4, RGB(0, 120, 0));
        Sel(b, 4);
        Box(b, 42, 120, 60, 190, 110);
        out.push_back(Case("dashed_ellipses", b,
                           wmftest::Differing(2, "a pixel at the end of two dashes on the round rectangle's corners")));
    }
    {  // A closed figure whose last dash runs into its first point joins it
       // to the first dash there (a miter shows at the start of a polygon).
       // One logical unit is one pixel.
        EmfBuilder b;
        b.Rec(17, {MM_ANISOTROPIC});
        b.Rec(9, {200, 200});
        b.Rec(11, {100, 100});
        Sel(b, NULLB);
        ExtPen(b, 1, PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, 3, RGB(0, 0, 0));
        Sel(b, 1);
        Poly16(b, 86, {{32, 30}, {45, 5}, {47, 48}, {11, 51}, {47, 18}, {48, 59}, {51, 0}, {30, 29}});
        ExtPen(b, 2, PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, 6, RGB(0, 0, 160), {30, 3});
        Sel(b, 2);
        Poly16(b, 86, {{120, 20}, {180, 40}, {150, 90}, {100, 70}});
        ExtPen(b, 3, PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 5, RGB(160, 0, 0), {8, 8});
        Sel(b, 3);
        Poly16(b, 86, {{20, 120}, {90, 110}, {80, 180}, {30, 170}});
        out.push_back(Case("dashes_around_closed_figures", b));
    }
    {  // HALFTONE blends the two source pixels nearest each sample: columns
       // at their index times the scale (a float), rows at the running sum
       // of the scale (the float sum above plus the scale, unrounded); a
       // mirrored blit samples the source reversed from its left or top.
        EmfBuilder b;
        b.Rec(21, {HALFTONE});
        std::vector<COLORREF> noise = Noise(7, 97 * 58);
        auto dib = [&](int w, int h) { return Dib24(w, h, [&](int x, int y) { return noise[size_t(y) * 97 + x]; }); };
        StretchDib(b, 2, 2, 70, 12, 97, 24, dib(97, 24));   // shrunk across, 97 to 140 pixels
        StretchDib(b, 2, 30, 41, 37, 29, 23, dib(29, 23));  // enlarged both ways
        StretchDib(b, 96, 30, -41, 37, 29, 23, dib(29, 23));  // mirrored
        StretchDib(b, 2, 70, 30, 18, 30, 58, dib(30, 58));  // 58 rows onto 36
        StretchDib(b, 40, 70, 29, 28, 23, 45, dib(23, 45)); // 45 rows onto 56
        out.push_back(Case("halftone_scale", b));
    }
    {  // HALFTONE with its rows mirrored runs the rows' float sum down the
       // source from its last row (a sum up the source reversed lands a
       // level off in a few rows of every blit).
        EmfBuilder b;
        b.Rec(21, {HALFTONE});
        std::vector<COLORREF> noise = Noise(11, 61 * 74);
        auto dib = [&](int w, int h) { return Dib24(w, h, [&](int x, int y) { return noise[size_t(y) * 61 + x]; }); };
        StretchDib(b, 2, 45, 30, -43, 29, 23, dib(29, 23));   // enlarged
        StretchDib(b, 36, 98, 25, -96, 20, 74, dib(20, 74));  // rows shrunk
        StretchDib(b, 98, 50, -35, -48, 61, 17, dib(61, 17)); // both axes mirrored
        StretchDib(b, 62, 98, 36, -45, 9, 70, dib(9, 70));
        out.push_back(Case("halftone_mirrored_rows", b));
    }
    {  // HALFTONE rows of a blit cut at the top sum the scale from 0, or for a
       // 24-bit source from the first source row of the part that shows
       // (counted from the bitmap's top, also where the source rectangle
       // starts lower), which decides how the float sum rounds.
        EmfBuilder b;
        b.Rec(21, {HALFTONE});
        std::vector<COLORREF> noise = Noise(5, 9 * 117);
        auto dib = [&](int h) { return Dib24(3, h, [&](int x, int y) { return noise[size_t(y) * 9 + x]; }); };
        StretchDib(b, 2, -61, 6, 157, 3, 117, dib(117));   // cut by the picture's edge
        StretchDib(b, 10, -23, 6, 120, 3, 37, dib(37));
        StretchDib(b, 18, -150, 6, 245, 3, 101, dib(101));
        b.Rec(33, {});                                      // SaveDC
        Box(b, 30, 26, 10, 60, 100);                        // IntersectClipRect
        StretchDib(b, 30, -40, 6, 139, 3, 117, dib(117));  // cut by the clip
        StretchDib(b, 40, -7, 6, 96, 3, 23, dib(23));
        StretchDib(b, 50, -90, 6, 180, 3, 64, dib(64));
        b.Rec(34, {uint32_t(-1)});                          // RestoreDC
        std::vector<COLORREF> grey;
        for (int i = 0; i < 256; i++) grey.push_back(RGB(i, 255 - i, i * 7 % 256));
        auto dib8 = Dib8(3, 117, grey, [&](int x, int y) { return int(noise[size_t(y) * 9 + x] & 0xFF); });
        StretchDib(b, 70, -61, 6, 157, 3, 117, dib8);       // an 8-bit source sums from 0
        StretchDib(b, 80, -35, 6, 130, 3, 117, dib8);
        auto tall = dib(117);
        Blt(b, 90, -44, 6, 150, SRCCOPY, &tall, 3, 70, 0, 31);  // the source's rows from 31 on
        out.push_back(Case("halftone_cut_rows", b));
    }
    {  // A mirrored HALFTONE blit cut by the clip or the picture's edge finds
       // the source part under what shows in the source's own orientation
       // (the far end of the destination first).
        EmfBuilder b;
        b.Rec(21, {HALFTONE});
        std::vector<COLORREF> noise = Noise(3, 40 * 90);
        auto dib = [&](int w, int h) { return Dib24(w, h, [&](int x, int y) { return noise[size_t(y) * 40 + x]; }); };
        StretchDib(b, 2, 60, 20, -97, 7, 83, dib(7, 83));     // rows mirrored, cut at the top
        StretchDib(b, 30, 8, -47, 30, 37, 9, dib(37, 9));     // columns mirrored, cut at the left
        b.Rec(33, {});                                         // SaveDC
        Box(b, 30, 30, 45, 90, 95);                            // IntersectClipRect
        StretchDib(b, 95, 110, -80, -75, 40, 90, dib(40, 90)); // both mirrored, cut by the clip
        b.Rec(34, {uint32_t(-1)});                             // RestoreDC
        out.push_back(Case("halftone_mirrored_cut", b));
    }
    {  // A HALFTONE source rectangle that reaches past the picture is cut to
       // it, and the part is stretched onto the destination pixels under it,
       // one more at each end that was cut (nothing shows beyond them).
        EmfBuilder b;
        b.Rec(21, {HALFTONE});
        std::vector<COLORREF> noise = Noise(17, 23 * 31);
        auto pic = Dib24(23, 31, [&](int x, int y) { return noise[size_t(y) * 23 + x]; });
        Blt(b, 2, 2, 40, 90, SRCCOPY, &pic, 30, 45, -4, -6);    // past the top and left
        Blt(b, 46, 2, 25, 60, SRCCOPY, &pic, 35, 29, 10, 12);   // past the bottom and right
        Blt(b, 75, 10, 20, 80, SRCCOPY, &pic, 23, 50, 0, -9);   // past both ends of the rows
        out.push_back(Case("halftone_source_past_the_picture", b));
    }
    {  // HALFTONE blits cut by the clip or the picture's edge are stretched
       // from the source pixels under the part that shows (one more at
       // each cut edge) onto that part; a blit of the source's own size is
       // only cut.
        EmfBuilder b;
        b.Rec(21, {HALFTONE});
        auto dib = Dib24(40, 24, [](int x, int y) {
            int v = (x * 37 + y * 11) % 7 < 3 ? 0 : 255;
            return RGB(v, 255 - v, x % 2 * 255);
        });
        StretchDib(b, -5, 2, 31, 18, 40, 24, dib);    // shrunk, cut on the left
        StretchDib(b, 80, 2, 31, 18, 40, 24, dib);    // shrunk, cut on the right
        StretchDib(b, 30, -4, 60, 30, 40, 24, dib);   // enlarged, cut at the top
        b.Rec(33, {});                                  // SaveDC
        Box(b, 30, 20, 40, 80, 90);                     // IntersectClipRect
        StretchDib(b, 10, 45, 50, 40, 40, 24, dib);   // cut by the clip on three sides
        StretchDib(b, 70, 60, 40, 24, 40, 24, dib);   // own size, cut
        b.Rec(34, {uint32_t(-1)});                      // RestoreDC
        out.push_back(Case("halftone_clipped", b));
    }
    {  // Grey levels of text (Liberation Sans is grey up to 8 and from 18
       // pixels per em).  Under one scale on both axes (the frame doubles
       // everything) glyphs are sized on the device; under any other
       // transform advanced-mode records take them at their logical size,
       // compatible-mode ones still at their size on the device.
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        Font(b, 1, -12, u"Arial");
        Font(b, 2, -26, u"Arial");
        Font(b, 3, -7, u"Arial");
        Sel(b, 1);
        TextW(b, 2, 2, u"Grey 12 at 24", GM_ADVANCED);
        b.Rec(35, {F(0.25f), 0, 0, F(0.26f), F(2), F(20)});
        Sel(b, 2);
        TextW(b, 0, 0, u"Grey 26 at 13", GM_ADVANCED);
        TextW(b, 0, 50, u"Black 26 at 13", GM_COMPATIBLE);
        b.Rec(35, {F(1), 0, 0, F(1.02f), F(2), F(50)});
        Sel(b, 3);
        TextW(b, 0, 0, u"Grey 7 at 14", GM_ADVANCED);
        TextW(b, 0, 12, u"Black 7 at 14", GM_COMPATIBLE);
        out.push_back(Case("text_grey_levels", b));
    }
    {  // ANTIALIASED_QUALITY draws grey only where the face's gasp table
       // allows it, as the default quality does (the frame doubles: 6 and
       // 13 pixels per em).
        EmfBuilder b;
        Font(b, 1, -3, u"Arial", 0x22, ANTIALIASED_QUALITY);
        Font(b, 2, -6, u"Arial", 0x22, ANTIALIASED_QUALITY);
        Font(b, 3, -6, u"Arial", 0x22, NONANTIALIASED_QUALITY);
        Sel(b, 1);
        TextW(b, 2, 2, u"Quality 4 at 6", GM_COMPATIBLE);
        Sel(b, 2);
        TextW(b, 2, 10, u"Quality 4 at 13", GM_COMPATIBLE);
        Sel(b, 3);
        TextW(b, 2, 20, u"Quality 3 at 13", GM_COMPATIBLE);
        out.push_back(Case("text_quality", b));
    }
    {  // A font sized on the device (compatible mode, or advanced mode under
       // one scale on both axes) whose height comes out below a pixel is
       // drawn at the default size; under other transforms advanced-mode
       // text stays as small as it is.
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        Font(b, 1, -1, u"Arial");
        Font(b, 2, 3, u"Arial");
        b.Rec(35, {F(0.4f), 0, 0, F(0.4f), F(4), F(4)});
        Sel(b, 1);
        TextW(b, 0, 0, u"Em of 0.8", GM_COMPATIBLE);
        TextW(b, 0, 40, u"Em of 0.8", GM_ADVANCED);
        b.Rec(35, {F(0.1f), 0, 0, F(0.1f), F(4), F(40)});
        Sel(b, 2);
        TextW(b, 0, 0, u"Cell of 0.6", GM_COMPATIBLE);
        b.Rec(35, {F(0.4f), 0, 0, F(0.45f), F(60), F(60)});
        Sel(b, 1);
        TextW(b, 0, 0, u"Em of 0.9", GM_COMPATIBLE);
        TextW(b, 0, 20, u"Em of 0.9", GM_ADVANCED);
        out.push_back(Case("text_below_a_pixel", b));
    }
    {  // Text of compatible-mode records under different scales on the two
       // axes keeps the face's proportions at the vertical scale.
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        Font(b, 1, -12, u"Arial");
        Sel(b, 1);
        b.Rec(35, {F(0.6f), 0, 0, F(1.1f), F(2), F(2)});
        TextW(b, 0, 0, u"Narrow", GM_COMPATIBLE);
        b.Rec(35, {F(1.3f), 0, 0, F(0.9f), F(2), F(30)});
        TextW(b, 0, 0, u"Wide", GM_COMPATIBLE);
        out.push_back(Case("text_compatible_proportions", b));
    }
    {  // Advanced-mode text mirrors with a mirroring transform; its cell's
       // top (TA_TOP) lies down the page from the baseline whichever way the
       // glyphs face, by none of the ascent at a quarter turn.
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        b.Rec(22, {TA_TOP});
        Font(b, 1, -10, u"Arial");
        Sel(b, 1);
        b.Rec(35, {F(-1), 0, 0, F(1), F(95), F(0)});
        TextW(b, 5, 5, u"Mirror Rg", GM_ADVANCED);
        b.Rec(35, {F(1), 0, 0, F(-1), F(0), F(95)});
        TextW(b, 5, 30, u"Flip Rg", GM_ADVANCED);
        b.Rec(35, {F(-1), 0, 0, F(-1), F(95), F(95)});
        TextW(b, 5, 25, u"Half Rg", GM_ADVANCED);
        b.Rec(35, {0, F(1), F(-1), 0, F(95), F(0)});
        TextW(b, 40, 5, u"Quarter", GM_ADVANCED);
        out.push_back(Case("text_mirrored", b));
    }
    {  // Advanced-mode text under different scales on the two axes advances
       // by the hinted advances at its logical size (12 pixels per em: 3 for
       // 'i', 11 for 'm'), scaled and rounded up on the device.
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        Font(b, 1, -12, u"Arial");
        Sel(b, 1);
        b.Rec(35, {F(1.35f), 0, 0, F(1), F(2), F(2)});
        TextW(b, 0, 0, u"iiiiiiiiii", GM_ADVANCED);
        TextW(b, 0, 15, u"mmmmmm", GM_ADVANCED);
        b.Rec(35, {F(0.8f), 0, 0, F(1.2f), F(2), F(50)});
        TextW(b, 0, 0, u"iiiiiiiiii", GM_ADVANCED);
        TextW(b, 0, 15, u"Stretched", GM_ADVANCED);
        out.push_back(Case("text_stretched_advances", b));
    }
    {  // Advanced-mode glyphs under a transform that is not one scale on both
       // axes are hinted at their logical size (30 and 40 pixels per em)
       // and scaled to the device (12.6 and 9.4 pixels per em) as outlines.
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        Font(b, 1, -30, u"Arial");
        Font(b, 2, -40, u"Times New Roman", 0x12);
        b.Rec(35, {F(0.21f), 0, 0, F(0.2101f), F(2), F(2)});
        Sel(b, 1);
        TextW(b, 0, 0, u"Embedded Spreadsheet", GM_ADVANCED);
        TextW(b, 0, 60, u"Hinted large", GM_ADVANCED);
        b.Rec(35, {F(0.16f), 0, 0, F(0.1175f), F(2), F(40)});
        Sel(b, 2);
        TextW(b, 0, 0, u"Scaled outlines of a serif face", GM_ADVANCED);
        out.push_back(Case("text_hinted_logical", b));
    }
    {  // Turned advanced-mode text advances by its logical advances turned
       // onto the device, rounded up (right and up) on each axis; its cell's
       // top lies down the page by the ascent times the cosine cubed.
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        Font(b, 1, -14, u"Arial");
        Sel(b, 1);
        const float c60 = 0.5f, s60 = 0.8660254f, c150 = -0.8660254f, s150 = 0.5f;
        b.Rec(35, {F(c60), F(s60), F(-s60), F(c60), F(8), F(5)});
        TextW(b, 0, 0, u"MMMMMM", GM_ADVANCED);
        b.Rec(35, {F(c150), F(s150), F(-s150), F(c150), F(95), F(45)});
        TextW(b, 0, 0, u"Turned back", GM_ADVANCED);
        b.Rec(22, {TA_TOP});
        b.Rec(35, {F(s60), F(c60), F(-c60), F(s60), F(40), F(2)});
        TextW(b, 0, 0, u"Thirty degrees", GM_ADVANCED);
        out.push_back(Case("text_turned_advances", b,
                           wmftest::Differing(906, "aliased glyphs turned by 30 and 150 degrees: edge pixels of the turned "
                                             "outlines fall on the other side")));
    }
    {  // Compatible-mode records under a transform that mirrors or turns
       // keep their text upright and running right, sized by the scale on
       // each axis (none at a quarter turn: the default size); the cell's
       // top lies down the page by the ascent times the cosine squared; dx
       // offsets follow the transform.
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        b.Rec(22, {TA_TOP});
        Font(b, 1, -10, u"Arial");
        Sel(b, 1);
        const float c30 = 0.8660254f, s30 = 0.5f;
        b.Rec(35, {F(-1), 0, 0, F(1), F(95), F(0)});
        TextW(b, 40, 5, u"Mirrored", GM_COMPATIBLE);
        b.Rec(35, {F(-1), 0, 0, F(-1), F(95), F(95)});
        TextW(b, 60, 70, u"Half", GM_COMPATIBLE);
        b.Rec(35, {0, F(1), F(-1), 0, F(95), F(0)});
        TextW(b, 40, 45, u"Quarter", GM_COMPATIBLE);
        b.Rec(35, {F(c30), F(s30), F(-s30), F(c30), F(20), F(0)});
        TextW(b, 30, 40, u"Thirty", GM_COMPATIBLE);
        b.Rec(22, {TA_BASELINE});
        TextDx(b, 30, 60, u"Spaced", GM_COMPATIBLE, 9);  // upright glyphs stepping along the turn
        out.push_back(Case("text_compatible_turned", b,
                           wmftest::Differing(84, "aliased glyphs of turned compatible-mode text: edge pixels of the turned "
                                            "outlines fall on the other side")));
    }
    {  // Advanced-mode text turned by its escapement under one scale on both
       // axes (mirrored or not) is placed as compatible-mode text is: each
       // glyph's offset by the metric advances, cut toward zero on each axis.
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        b.Rec(22, {TA_BASELINE});
        Font(b, 1, -14, u"Arial", 0x22, DEFAULT_QUALITY, 300);
        Font(b, 2, -12, u"Arial", 0x22, DEFAULT_QUALITY, 600);
        Sel(b, 1);
        TextW(b, 5, 40, u"MMMMMMMM", GM_ADVANCED);
        Sel(b, 2);
        TextW(b, 50, 95, u"Sixty degrees", GM_ADVANCED);
        // Under a mirroring transform its cell's top lies along the
        // escapement's vertical as seen on the page.
        b.Rec(22, {TA_TOP});
        b.Rec(35, {F(-1), 0, 0, F(1), F(95), F(0)});
        Sel(b, 1);
        TextW(b, 5, 45, u"Mirrored", GM_ADVANCED);
        out.push_back(Case("text_escaped_advanced", b,
                           wmftest::AntiAliased(0.93, 0.006, "turned advanced-mode text: glyph edges and, in the mirrored "
                                                        "line, glyph places differ by a pixel")));
    }
    {  // The top (TA_TOP) and bottom (TA_BOTTOM) of the cell under a scale
       // that is not whole: the ascent and descent go to logical units and
       // back, and where the transform puts the logical origin decides the
       // rounding.  Aliased sizes (14 pixels per em at 0.67 x 2).
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        Font(b, 1, -11, u"Arial");
        Font(b, 2, -10, u"Times New Roman", 0x12);
        Sel(b, 1);
        const float ys[] = {0, 0.7f, 1.65f, 2.6f};
        for (int i = 0; i < 4; i++) {
            b.Rec(35, {F(0.67f), 0, 0, F(0.67f), F(1 + 24 * i), F(ys[i])});
            b.Rec(22, {TA_TOP});
            TextW(b, 0, 2, u"Top", GM_COMPATIBLE);
            b.Rec(22, {TA_BOTTOM});
            TextW(b, 0, 48, u"Bot", GM_COMPATIBLE);
            // y up: the cell's top is still below the reference point.
            b.Rec(35, {F(0.67f), 0, 0, F(-0.67f), F(1 + 24 * i), F(65 + ys[i])});
            b.Rec(22, {TA_TOP});
            TextW(b, 0, 2, u"Up", GM_COMPATIBLE);
        }
        Sel(b, 2);
        b.Rec(35, {F(0.6488f), 0, 0, F(0.6488f), F(2), F(75.2f)});
        b.Rec(22, {TA_TOP});
        TextW(b, 0, 0, u"Serif top", GM_COMPATIBLE);
        b.Rec(22, {TA_BOTTOM});
        TextW(b, 60, 36, u"Serif bottom", GM_COMPATIBLE);
        out.push_back(Case("text_cell_offset", b,
                           wmftest::Differing(4, "the serif S is hinted a pixel otherwise than the reference's")));
    }
    {  // Advanced-mode text under unequal axis scales is drawn from the font
       // at its logical size; the top or bottom of its cell is that font's
       // ascent or descent mapped, rounded at both ends.
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        Font(b, 1, -37, u"Calibri");
        Sel(b, 1);
        const float ys[] = {0, 0.4f, 1.3f, 2.2f};
        for (int i = 0; i < 4; i++) {
            b.Rec(35, {F(0.1706f), 0, 0, F(0.17015f), F(2 + 24 * i), F(ys[i])});
            b.Rec(22, {TA_TOP});
            TextW(b, 0, 10, u"Top", GM_ADVANCED);
            b.Rec(22, {TA_BOTTOM});
            TextW(b, 0, 300, u"Bot", GM_ADVANCED);
        }
        out.push_back(Case("text_cell_offset_logical", b,
                           wmftest::Differing(85, "the last bottom-aligned line sits a row higher: the reference's "
                                                  "descent of the 37-pixel font is 9 units where ours rounds 9.94 to 10")));
    }
    {  // Centred text with a dx array under a scale that is not whole: the
       // logical sum scaled and rounded to whole pixels, then halved and cut
       // toward zero (9 units at 1.37 are 12 pixels, 6 to the left).
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        b.Rec(22, {TA_CENTER | TA_TOP});
        Font(b, 1, -12, u"Arial");
        Sel(b, 1);
        const float scales[] = {0.775f, 0.685f, 0.65f, 1.15f};
        for (int i = 0; i < 4; i++) {
            b.Rec(35, {F(scales[i]), 0, 0, F(scales[i]), F(2), F(2 + 24 * i)});
            for (int k = 0; k < 4; k++) TextDx(b, 20 + 30 * k + i, 0, u"IIII", GM_COMPATIBLE, 5 + 2 * k + i % 2);
        }
        out.push_back(Case("text_centred_dx", b));
    }
    {  // A dx array's offsets are whole pixels: the logical origin and the
       // point that far along, each mapped and rounded.  Where the transform
       // puts the origin decides the rounding, not the reference point's own
       // fraction (strings at x = 40 under offsets a quarter pixel apart).
       // With TA_UPDATECP the position moves on by the unrounded advance.
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        b.Rec(22, {TA_TOP});
        Font(b, 1, -12, u"Arial");
        Sel(b, 1);
        for (int i = 0; i < 8; i++) {
            b.Rec(35, {F(0.6f), 0, 0, F(0.6f), F(1 + 0.21f * float(i)), F(2 + 10 * i)});
            TextDx(b, 40, 0, u"lIlIlIlIlIlIl", GM_ADVANCED, 7);
        }
        b.Rec(22, {TA_TOP | TA_UPDATECP});
        for (int i = 0; i < 4; i++) {
            b.Rec(35, {F(0.6f), 0, 0, F(0.6f), F(1 + 0.3f * float(i)), F(82 + 10 * i)});
            b.Rec(27, {40, 0});
            TextDx(b, 0, 0, u"lIlIl", GM_ADVANCED, 7);
            TextDx(b, 0, 0, u"lIlIl", GM_ADVANCED, 7);
        }
        out.push_back(Case("text_dx_offsets", b));
    }
    {  // Glyph outlines go to the device through a 16.16 matrix whose entries
       // are cut toward zero, not rounded: a grey level moves on an edge
       // pixel here and there.  Under unequal axis scales (the font hinted at
       // its logical size), then turned and scaled alike.
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        b.Rec(22, {TA_BASELINE});
        Font(b, 1, -22, u"Calibri");
        Font(b, 2, -37, u"Calibri");
        Font(b, 3, -14, u"Arial");
        Font(b, 4, -20, u"Times New Roman");
        const float scales[][2] = {{0.3134364f, 0.3667032f}, {0.3763775f, 0.396419f}, {0.3495435f, 0.3815441f},
                                   {0.3651593f, 0.4229927f}, {0.309386f, 0.3120419f}, {0.3835765f, 0.4174291f},
                                   {0.376228f, 0.3775128f},  {0.3445387f, 0.3945462f}};
        for (int i = 0; i < 8; i++) {
            b.Rec(35, {F(scales[i][0]), 0, 0, F(scales[i][1]), F(2), F(2 + 12 * i)});
            Sel(b, 1 + uint32_t(i % 2));
            TextW(b, 0, 30, u"15926037A Sample", GM_ADVANCED);
        }
        const float turns[][2] = {{0.4245858f, 0.3470197f}, {0.3881293f, 0.442353f},   {0.40824f, 0.4182576f},
                                  {0.4898611f, 0.05663804f}, {0.2894412f, 0.4437414f}, {0.2451315f, 0.3442908f}};
        for (int i = 0; i < 6; i++) {
            b.Rec(35, {F(turns[i][0]), F(-turns[i][1]), F(turns[i][1]), F(turns[i][0]), F(10 + 5 * float(i)),
                       F(60 + 12 * float(i))});
            Sel(b, 3 + uint32_t(i % 2));
            TextW(b, 0, 0, u"Turned 0369", GM_ADVANCED);
        }
        out.push_back(Case("text_fixed_matrix", b));
    }
    {  // A raster face under unequal axis scales takes its strike for the
       // logical height and draws it as it is: the transform sizes neither
       // its glyphs nor its advances, and its cell's top is the strike's own
       // ascent below the reference point.
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        b.Rec(22, {TA_TOP});
        Font(b, 1, -12, u"Small Fonts");
        Font(b, 2, -14, u"MS Sans Serif");
        const float scales[][2] = {{0.6123f, 0.6082f}, {0.75f, 0.7f}, {1.4f, 1.3f}};
        for (int i = 0; i < 3; i++) {
            b.Rec(35, {F(scales[i][0]), 0, 0, F(scales[i][1]), F(4), F(4 + 60 * float(i))});
            Sel(b, 1);
            TextW(b, 0, 0, u"Plant Mixes 19%", GM_ADVANCED);
            Sel(b, 2);
            TextW(b, 0, 24, u"Kentucky Truck", GM_ADVANCED);
        }
        out.push_back(Case("text_raster_unequal_scales", b,
                           wmftest::Differing(160, "the second transform's first line sits a row below the "
                                                   "reference's (where its reference point rounds is not matched)")));
    }
    {  // The top of the cell of turned compatible-mode text: the ascent goes
       // to whole logical units and back by the vertical scale and origin,
       // as for upright text, then turns with the escapement (13 pixels of
       // ascent at 1.3524 are 10 units, 14 pixels).
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        b.Rec(22, {TA_TOP});
        const int32_t turns[] = {900, 2700};
        for (int i = 0; i < 2; i++) Font(b, 1 + uint32_t(i), -11, u"Arial", 0x22, DEFAULT_QUALITY, turns[i]);
        for (int i = 0; i < 4; i++) {
            b.Rec(35, {F(0.66696f), 0, 0, F(0.676175f + 0.004f * float(i)), F(0.3f * float(i)), F(0.2f * float(i))});
            Sel(b, 1);
            TextW(b, 20 + 25 * i, 120, u"y", GM_COMPATIBLE);
            Sel(b, 2);
            TextW(b, 30 + 25 * i, 20, u"y", GM_COMPATIBLE);
        }
        out.push_back(Case("text_turned_cell_top", b));
    }
    {  // Advanced-mode text turned by a quarter turn under unequal axis
       // scales: the top (bottom) of its cell lies the ascent (descent) of
       // the font at its logical size from the baseline, mapped by the
       // vertical scale whichever way the offset then points.
        EmfBuilder b;
        b.Rec(35, {F(0.55f), 0, 0, F(0.4f), 0, 0});
        b.Rec(18, {TRANSPARENT});
        const int32_t heights[] = {-12, -17};
        const int32_t turns[] = {900, 2700};
        for (int i = 0; i < 4; i++) Font(b, 1 + uint32_t(i), heights[i / 2], u"Arial", 0x22, DEFAULT_QUALITY, turns[i % 2]);
        const uint32_t aligns[] = {TA_TOP, TA_BOTTOM, TA_BASELINE};
        for (int a = 0; a < 3; a++) {
            b.Rec(22, {aligns[a]});
            for (int i = 0; i < 4; i++) {
                Sel(b, 1 + uint32_t(i));
                TextW(b, 8 + 14 * (4 * a + i), i % 2 ? 20 : 190, u"H", GM_ADVANCED);
            }
        }
        out.push_back(Case("text_turned_cell_unequal_scales", b));
    }
    {  // Glyphs turned by an escapement take the unit vector of FreeType's
       // fixed-point trigonometry for the turn (cos 30 degrees is 56756 in
       // 16.16, not the 56755 cut from 0.8660254): 24 pixels per em turned
       // by 30, 120, 147.5, 227.5 and 12.5 degrees, and two under a y-up
       // mapping, where the turn runs the other way on the page.
        EmfBuilder b;
        b.frame[2] = 5000;  // a device unit a pixel
        b.frame[3] = 5000;
        b.handles = 10;
        b.Rec(18, {TRANSPARENT});
        const int32_t turns[] = {300, 1200, 1475, 2275, 125, 3225, 400, 1000};
        for (uint32_t i = 0; i < 8; i++) Font(b, 1 + i, -24, u"Arial", 0x22, DEFAULT_QUALITY, turns[i]);
        // One glyph a record: the shapes alone, whatever the advances.
        const std::u16string glyphs[] = {u"H", u"a", u"m", u"b"};
        auto row = [&](int i, int32_t y) {
            Sel(b, 1 + uint32_t(i));
            for (int g = 0; g < 4; g++) TextW(b, 16 + 100 * (i % 2) + 24 * g, y, glyphs[g], GM_COMPATIBLE);
        };
        for (int i = 0; i < 6; i++) row(i, 28 + 48 * (i / 2));
        b.Rec(17, {MM_ANISOTROPIC});
        b.Rec(9, {200, 200});
        b.Rec(11, {200, uint32_t(-200)});
        b.Rec(12, {0, 200});
        for (int i = 6; i < 8; i++) row(i, 28);
        out.push_back(Case("text_turn_fixed_point", b));
    }
    {  // Compatible-mode records turned by an escapement under unequal axis
       // scales (1.3 x 1.1): the glyphs and their cell are the upright ones
       // of the vertical scale turned by the escapement on the page, not
       // sheared by the scales, so TA_TOP and TA_BOTTOM move them along the
       // escapement's own vertical.  One glyph a record: on its baseline,
       // by its top, by its bottom.
        EmfBuilder b;
        b.frame[2] = 5000;  // a device unit a pixel
        b.frame[3] = 5000;
        b.Rec(18, {TRANSPARENT});
        b.Rec(17, {MM_ANISOTROPIC});
        b.Rec(9, {1000, 1000});
        b.Rec(11, {1300, 1100});
        const int32_t turns[] = {450, 1350, 300, 2187};
        for (uint32_t i = 0; i < 4; i++) Font(b, 1 + i, -27, u"Arial", 0x22, DEFAULT_QUALITY, turns[i]);
        const std::u16string glyphs[] = {u"H", u"a", u"g"};
        const uint32_t aligns[] = {TA_BASELINE, TA_TOP, TA_BOTTOM};
        for (int i = 0; i < 4; i++) {
            Sel(b, 1 + uint32_t(i));
            for (int g = 0; g < 3; g++) {
                b.Rec(22, {aligns[g]});
                TextW(b, 20 + 48 * g + 8 * (i % 2), 34 + 42 * i, glyphs[g], GM_COMPATIBLE);
            }
        }
        out.push_back(Case("text_turned_unequal_axes", b));
    }
    {  // A character set of a script the face lacks (Arabic, Japanese) takes
       // an installed face that has it, of the pitch asked for where the
       // face's own flag says so: Times New Roman and Courier New under
       // ARABIC_CHARSET are DejaVu Sans and DejaVu Sans Mono, MS Gothic of
       // fixed pitch under SHIFTJIS_CHARSET WenQuanYi Micro Hei.
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        auto font = [&](uint32_t ih, const std::u16string &face, uint8_t charset, uint8_t pitchAndFamily) {
            CharsetFont(b, ih, -8, face, charset, pitchAndFamily);
        };
        font(1, u"Times New Roman", 178, 0x12);
        font(2, u"Courier New", 178, 0x31);
        font(3, u"MS Gothic", 128, 0x31);
        font(4, u"Times New Roman", 0, 0x12);
        // East Asian faces under another character set are faces unknown:
        // Liberation Sans and Mono by pitch, boxes for the ideographs.
        font(5, u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", 1, 0);
        font(6, u"MS Gothic", 0, 0x31);
        for (uint32_t i = 0; i < 6; i++) {
            Sel(b, 1 + i);
            TextW(b, 4, 4 + 16 * int32_t(i), i < 4 ? u"Fonts 12345" : u"Fonts 12345 \u6F22", GM_COMPATIBLE);
        }
        out.push_back(Case("charset_script_faces", b));
    }
    {  // Right-to-left text: Arabic joined (lam-alef one glyph) and Hebrew,
       // laid out right to left within a left-to-right line unless the
       // record or the alignment reads right to left, which also moves
       // neutral characters at the ends and shapes Latin ligatures ("ffi").
       // dx entries go to the glyphs in display order, one each; TA_RIGHT
       // moves back by the entries read.  Glyph indices stay as given.
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        b.Rec(22, {TA_BASELINE});
        auto font = [&](uint32_t ih, const std::u16string &face, uint8_t charset, uint8_t pitchAndFamily) {
            CharsetFont(b, ih, -9, face, charset, pitchAndFamily);
        };
        auto text = [&](int32_t x, int32_t y, const std::u16string &s, uint32_t options, const Words &dx) {
            uint32_t offDx = dx.empty() ? 0 : 76 + uint32_t((s.size() * 2 + 3) / 4 * 4);
            std::vector<uint8_t> p = Bytes({0, 0, uint32_t(-1), uint32_t(-1), GM_COMPATIBLE, 0, 0, uint32_t(x),
                                            uint32_t(y), uint32_t(s.size()), 76, options, 0, 0, uint32_t(-1),
                                            uint32_t(-1), offDx});
            for (char16_t ch : s) {
                p.push_back(uint8_t(ch));
                p.push_back(uint8_t(ch >> 8));
            }
            while (p.size() % 4) p.push_back(0);
            for (uint32_t v : dx) EmfBuilder::Put32(p, v);
            b.Raw(84, p);
        };
        font(1, u"Times New Roman", 178, 0x12);
        font(2, u"Arial", 177, 0x22);
        Sel(b, 1);
        text(2, 10, u"\u0648\u062B\u064A\u0642\u0629 \u062A\u062C\u0631\u0628\u0629", 0, {});
        text(2, 21, u"abc \u0644\u0627 \u0633\u0644\u0627\u0645 12", 0, {});
        text(2, 32, u"abc \u0644\u0627 \u0633\u0644\u0627\u0645 12", ETO_RTLREADING, {});
        text(2, 43, u"office fi.", 0, {});
        text(50, 43, u"office fi.", ETO_RTLREADING, {});
        b.Rec(22, {TA_BASELINE | TA_RTLREADING});
        text(2, 54, u"(fi) \u0628\u064E\u062A", 0, {});
        b.Rec(22, {TA_BASELINE | TA_RIGHT});
        text(98, 65, u"\u0644\u0627 \u0633\u0644\u0627\u0645", 0, {3, 6, 9, 12, 15, 18, 21});
        b.Rec(22, {TA_BASELINE});
        Sel(b, 2);
        text(2, 76, u"\u05D0\u05D1\u05D2\u05D3 ab", 0, {3, 6, 9, 12, 2, 5, 4});
        text(50, 76, u"\u05D0\u05D1\u05D2\u05D3 ab", ETO_RTLREADING, {3, 6, 9, 12, 2, 5, 4});
        text(2, 87, u"\u05D0\u05D1\u05D2\u05D3 ab", 0, {});
        text(50, 87, u"\u0210\u0211\u0212\u0213", ETO_GLYPH_INDEX | ETO_RTLREADING, {});
        text(2, 98, u"\u05E9\u05DC\u05D5\u05DD. (\u05D0) 3", ETO_RTLREADING, {});
        out.push_back(Case("text_right_to_left", b));

        // The faces: Arabic in a face without the Arabic code page (Arial,
        // Calibri) leaves the whole string in logical order, Hebrew too;
        // Hebrew the face lacks (Tahoma) is its missing glyph, reordered;
        // a raster face (MS Sans Serif) reorders without mirroring.
        b = EmfBuilder{};
        b.Rec(18, {TRANSPARENT});
        b.Rec(22, {TA_BASELINE});
        font(1, u"Arial", 0, 0x22);
        font(2, u"Calibri", 0, 0x22);
        font(3, u"Tahoma", 0, 0x22);
        font(4, u"MS Sans Serif", 0, 0x22);
        Sel(b, 1);
        text(2, 10, u"ab \u05D0,.\u05D1 \u0648\u062B cd", 0, {});
        text(2, 21, u"ab \u0648,.\u062B cd", ETO_RTLREADING, {});
        Sel(b, 2);
        text(2, 32, u"office \u0648,.\u062B", 0, {});
        text(50, 32, u"office \u05D0,.", ETO_RTLREADING, {});
        Sel(b, 3);
        text(2, 43, u"\u05D0,.\u05D1 ab", 0, {});
        text(50, 43, u"\u0648\u062B\u064A\u0642\u0629 (1)", ETO_RTLREADING, {});
        Sel(b, 4);
        text(2, 54, u"\u05D0(\u05D1)x", 0, {});
        text(50, 54, u"ab (c) \u05D0", ETO_RTLREADING, {});
        // ETO_IGNORELANGUAGE keeps the string as it comes.
        Sel(b, 3);
        text(2, 65, u"ab \u0648\u062B\u064A\u0642\u0629 \u0644\u0627 12", ETO_IGNORELANGUAGE | ETO_RTLREADING, {});
        // Italics of the Arabic character set: the family's upright face
        // that has the script, slanted (DejaVu Sans, DejaVu Sans Mono).
        for (uint32_t i = 0; i < 2; i++) {
            std::vector<uint8_t> p = Bytes({5 + i, uint32_t(-9), 0, 0, 0, 400, 1u | 178u << 24,
                                            uint32_t(i ? 0x31 : 0x12) << 24});
            const std::u16string face = i ? u"Courier New" : u"Times New Roman";
            for (size_t k = 0; k < 32; k++) {
                char16_t ch = k < face.size() ? face[k] : 0;
                p.push_back(uint8_t(ch));
                p.push_back(uint8_t(ch >> 8));
            }
            b.Raw(82, p);
            Sel(b, 5 + i);
            text(2 + 48 * int32_t(i), 76, u"ab \u0644\u0627 cd", 0, {});
        }
        out.push_back(Case("text_right_to_left_faces", b));

        // Forms: a letter the face's substitutions leave alone takes its
        // presentation form's glyph (isolated alef with hamza); no ligature
        // reaches across a mark (lam, fatha, alef), marks still combine
        // (shadda and fatha); RLE and RLO make right-to-left text too, and
        // draw a space each; alef and a combining hamza stay two glyphs.
        b = EmfBuilder{};
        b.Rec(18, {TRANSPARENT});
        b.Rec(22, {TA_BASELINE});
        font(1, u"Times New Roman", 178, 0x12);
        font(2, u"Tahoma", 178, 0x22);
        for (uint32_t i = 0; i < 2; i++) {
            Sel(b, 1 + i);
            const int32_t x = 2 + 48 * int32_t(i);
            text(x, 12, u"\u0623\u0643\u0628\u0631 \u0623", 0, {});
            text(x, 26, u"\u0644\u064E\u0627 \u0644\u0652\u0623 \u0644\u0627", 0, {});
            text(x, 40, u"\u0627\u0644\u0644\u0651\u064E\u0647", 0, {});
            text(x, 54, u"\u202Eabc\u202C de.", 0, {});
            text(x, 68, u"\u202Babc\u202C de.", 0, {});
            text(x, 82, u"\u0627\u0654\u0643\u0628\u0631", 0, {});
        }
        out.push_back(Case("text_right_to_left_forms", b));
    }
    {  // Compatible-mode text turned by quarter turns under the playback
       // transform: metric advances (11 pixels per em, aliased), the cell's
       // top or bottom reached along the turned vertical, whole pixels; under
       // unequal axis scales the font is sized by the vertical one.
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        const int32_t turns[] = {900, 1800, 2700};
        const uint32_t aligns[] = {TA_TOP, TA_BASELINE, TA_BOTTOM};
        for (int i = 0; i < 3; i++) Font(b, 1 + uint32_t(i), -11, u"Arial", 0x22, DEFAULT_QUALITY, turns[i]);
        b.Rec(35, {F(0.5f), 0, 0, F(0.5f), 0, 0});
        for (int a = 0; a < 3; a++) {
            b.Rec(22, {aligns[a]});
            Sel(b, 1);
            TextW(b, 12 + 20 * a, 190, u"Hello abc", GM_COMPATIBLE);
            TextDx(b, 22 + 20 * a, 190, u"Hello", GM_COMPATIBLE, 9);
            Sel(b, 2);
            TextW(b, 190, 12 + 12 * a, u"Hello abc", GM_COMPATIBLE);
            TextDx(b, 190, 48 + 12 * a, u"Hello", GM_COMPATIBLE, 9);
            Sel(b, 3);
            TextW(b, 78 + 20 * a, 12, u"Hello abc", GM_COMPATIBLE);
            TextDx(b, 88 + 20 * a, 12, u"Hello", GM_COMPATIBLE, 9);
        }
        Font(b, 4, -16, u"Arial", 0x22, DEFAULT_QUALITY, 900);
        Sel(b, 4);
        b.Rec(35, {F(0.5f), 0, 0, F(0.585f), 0, 0});
        b.Rec(22, {TA_BASELINE});
        TextDx(b, 160, 160, u"SomT", GM_COMPATIBLE, 11);
        out.push_back(Case("text_quarter_turns", b));
    }
    {  // dx offsets under a mapping that leaves a fraction of a pixel in its
       // translation (the window origin at -10, 1490 in units of 0.134 pixels):
       // every glyph takes that fraction into its place, across the
       // baseline's own axis; upright, quarter-turned and on a y-up mapping,
       // where compatible-mode text takes the vertical fraction the other
       // way; right and centred text moves back by the extent with it.  dx
       // steps of 70 and 95 units (9.38 and 12.73 pixels) sweep the fractions.
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        b.Rec(17, {MM_ANISOTROPIC});
        b.Rec(9, {1000, uint32_t(-1000)});
        b.Rec(11, {67, 67});
        b.Rec(10, {uint32_t(-10), 1490});
        b.Rec(22, {TA_BASELINE});
        const int32_t turns[] = {0, 900, 2700};
        for (int i = 0; i < 3; i++) Font(b, 1 + uint32_t(i), -90, u"Arial", 0x22, DEFAULT_QUALITY, turns[i]);
        const uint32_t modes[] = {GM_COMPATIBLE, GM_ADVANCED};
        for (int m = 0; m < 2; m++) {
            Sel(b, 1);
            TextDx(b, 60, 1400 - 150 * m, u"llllllllllll", modes[m], 70);
            TextDx(b, 60, 1100 - 150 * m, u"world, mi", modes[m], 95);
            Sel(b, 2);
            TextDx(b, 1150 + 150 * m, 1450, u"llllllllll", modes[m], 70);
            Sel(b, 3);
            TextDx(b, 1050 + 150 * m, 50, u"llllllllll", modes[m], 70);
            // Right and centred: back by the extent with the fraction, in
            // whole pixels (half of them cut toward zero).
            Sel(b, 1);
            b.Rec(22, {TA_BASELINE | TA_RIGHT});
            TextDx(b, 900, 600 - 150 * m, u"lllllllll", modes[m], 70);
            b.Rec(22, {TA_BASELINE | TA_CENTER});
            TextDx(b, 500, 300 - 150 * m, u"lllllllll", modes[m], 70);
            b.Rec(22, {TA_BASELINE});
        }
        out.push_back(Case("text_dx_fractions", b));
    }
    {  // Escaped text under a scale (2 here): each glyph's offset is the
       // sum of the metric advances taken back to whole logical units
       // (halves up) and mapped again; the cell's top or bottom is the
       // ascent or descent in whole logical units, mapped, along the
       // vertical's own axis.  An escapement of whole turns (3600, -3600,
       // 7200) is a turn all the same: its sine is not quite 0, so the text
       // also moves a whole pixel left where that sine's trace points left
       // (3600 at TA_TOP, -3600 at TA_BOTTOM), as a quarter turn's does.
       // (Named for the full turns, it holds the quarter turns' cases too.)
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        const int32_t turns[] = {3600, -3600, 7200, 900};
        const uint32_t aligns[] = {TA_TOP, TA_BASELINE, TA_BOTTOM};
        for (int i = 0; i < 4; i++) Font(b, 1 + uint32_t(i), -6, u"Arial", 0x22, DEFAULT_QUALITY, turns[i]);
        for (int t = 0; t < 3; t++) {
            Sel(b, 1 + uint32_t(t));
            for (int a = 0; a < 3; a++) {
                b.Rec(22, {aligns[a]});
                const int32_t steps[] = {0, 12, 20};
                int32_t y = 6 + 30 * t + steps[a];
                TextW(b, 3, y, u"Hello abc", GM_COMPATIBLE);
                TextDx(b, 50, y, u"Hello", GM_COMPATIBLE, 4);
            }
        }
        Sel(b, 4);
        for (int a = 0; a < 3; a++) {
            b.Rec(22, {aligns[a]});
            TextW(b, 72 + 9 * a, 97, u"Hello abc", GM_COMPATIBLE);
        }
        // The trace is cut toward zero with the start: text that starts
        // left of the page does not move left, and a trace pointing right
        // (-3600 at TA_TOP) moves it right.
        for (int t = 0; t < 2; t++) {
            Sel(b, 1 + uint32_t(t));
            b.Rec(22, {TA_TOP});
            TextDx(b, -12, 88 + 6 * t, u"lHello abc", GM_COMPATIBLE, 4);
        }
        // Under unequal axis scales (1.23 x 1.18) a quarter-turned cell's
        // top or bottom still goes by the vertical scale.
        Font(b, 5, -9, u"Courier New", 0x31, DEFAULT_QUALITY, 900);
        Sel(b, 5);
        b.Rec(35, {F(0.615f), 0, 0, F(0.5923f), 0, 0});
        const int32_t columns[] = {114, 124, 144, 154};
        for (int i = 0; i < 4; i++) {
            b.Rec(22, {uint32_t(i < 2 ? TA_TOP : TA_BOTTOM)});
            TextDx(b, columns[i], 51, u"01/05/98", GM_COMPATIBLE, 4 + i % 2);
        }
        out.push_back(Case("text_full_turns", b));
    }
    {  // lfWidth of a compatible-mode record under unequal axis scales goes
       // by the vertical scale, as the height does (1.2 x 1.5 here: 5 units
       // are 7 pixels, not 6).
        EmfBuilder b;
        b.Rec(18, {TRANSPARENT});
        b.Rec(35, {F(0.6f), 0, 0, F(0.75f), 0, 0});
        Font(b, 1, -10, u"Arial", 0x22, DEFAULT_QUALITY, 0, 5);
        Sel(b, 1);
        TextW(b, 5, 20, u"0 5 10 15 20", GM_COMPATIBLE);
        TextDx(b, 5, 50, u"y=chi2(x;12)", GM_COMPATIBLE, 7);
        Font(b, 2, -10, u"Times New Roman", 0x12, DEFAULT_QUALITY, 0, 3);
        Sel(b, 2);
        TextW(b, 5, 80, u"Condensed serif", GM_COMPATIBLE);
        out.push_back(Case("text_compatible_width", b));
    }
    return out;
}

}  // namespace emftest
