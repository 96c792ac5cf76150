// Small hand-made placeable WMFs whose pictures were rendered once by the
// reference renderer at 96 dpi and committed as golden PNGs (golden/NAME.png).
// `wmfplay_golden_writer DIR` writes them as files to render again.
#pragma once
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "image_compare.h"
#include "wmf_builder.h"
#include "zephwin.h"

namespace wmftest {

// Placeable header (bounding box 0,0,w,h at 96 units per inch) and the metafile.
inline Bytes Placeable(int w, int h, const Bytes &wmf) {
    Bytes b;
    PutU32(b, 0x9AC6CDD7u);
    PutU16(b, 0);
    PutU16(b, 0);
    PutU16(b, 0);
    PutU16(b, uint16_t(w));
    PutU16(b, uint16_t(h));
    PutU16(b, 96);
    PutU32(b, 0);
    uint16_t sum = 0;
    for (size_t i = 0; i < b.size(); i += 2) sum ^= uint16_t(b[i] | b[i + 1] << 8);
    PutU16(b, sum);
    b.insert(b.end(), wmf.begin(), wmf.end());
    return b;
}

inline Bytes Pen(int style, int width, uint32_t c) { return Record(0x02FA, {style, width, 0, Lo(c), Hi(c)}); }
inline Bytes Brush(int style, uint32_t c, int hatch = 0) { return Record(0x02FC, {style, Lo(c), Hi(c), hatch}); }
inline Bytes Sel(int i) { return Record(0x012D, {i}); }
inline Bytes Del(int i) { return Record(0x01F0, {i}); }
inline Bytes Rect(int l, int t, int r, int b) { return Record(0x041B, {b, r, t, l}); }
inline Bytes Pts(uint16_t fn, std::initializer_list<int> xy) {
    std::vector<int> p;
    p.push_back(int(xy.size() / 2));
    p.insert(p.end(), xy.begin(), xy.end());
    Bytes b;
    PutU32(b, uint32_t(3 + p.size()));
    PutU16(b, fn);
    for (int v : p) PutU16(b, uint16_t(v));
    return b;
}

struct GoldenCase {
    std::string name;
    int width, height;
    Bytes file;           // placeable WMF
    Allowance allowed;    // what may differ from the golden picture, and why
};

inline Bytes Dib24(int w, int h, std::initializer_list<uint32_t> pixels) {
    Bytes b;
    PutU32(b, 40);
    PutU32(b, uint32_t(w));
    PutU32(b, uint32_t(h));
    PutU16(b, 1);
    PutU16(b, 24);
    for (int i = 0; i < 6; ++i) PutU32(b, 0);
    int stride = (w * 3 + 3) & ~3;
    auto it = pixels.begin();
    for (int y = 0; y < h; ++y) {
        int n = 0;
        for (int x = 0; x < w; ++x, ++it) {
            uint32_t c = it != pixels.end() ? *it : 0;
            b.push_back(uint8_t(c >> 16));  // blue
            b.push_back(uint8_t(c >> 8));
            b.push_back(uint8_t(c));        // red
            n += 3;
        }
        for (; n < stride; ++n) b.push_back(0);
    }
    return b;
}

inline Bytes Dib1(int w, int h, uint32_t c0, uint32_t c1, const std::vector<uint8_t> &rows) {
    Bytes b;
    PutU32(b, 40);
    PutU32(b, uint32_t(w));
    PutU32(b, uint32_t(h));
    PutU16(b, 1);
    PutU16(b, 1);
    for (int i = 0; i < 6; ++i) PutU32(b, 0);
    PutU32(b, c0);
    PutU32(b, c1);
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

inline Bytes ParamsThen(std::initializer_list<int> params, const Bytes &tail) {
    Bytes b;
    for (int p : params) PutU16(b, uint16_t(p));
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

// METAHEADER, records built in loops, META_EOF.
inline Bytes MetafileOf(const std::vector<Bytes> &records) {
    Bytes body;
    for (const Bytes &r : records) body.insert(body.end(), r.begin(), r.end());
    Bytes e = Record(0, {});
    body.insert(body.end(), e.begin(), e.end());
    Bytes b;
    PutU16(b, 1);
    PutU16(b, 9);
    PutU16(b, 0x300);
    PutU32(b, uint32_t(9 + body.size() / 2));
    PutU16(b, 8);
    PutU32(b, 64);
    PutU16(b, 0);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Every ellipse box from 1x1 to 16x16 with the brush alone, corners given
// right-bottom first (right half), then with a pen and a brush (left half).
// (The reference paints stale spans in the empty tip rows of narrow
// ellipses drawn after wide ones on the same rows; this order avoids that.)
inline Bytes EllipseSweep(int *width, int *height) {
    int pos[18];
    pos[1] = 2;
    for (int k = 1; k < 17; ++k) pos[k + 1] = pos[k] + k + 2;
    int off = pos[17];
    std::vector<Bytes> r = {Pen(PS_NULL, 0, 0), Sel(0), Brush(BS_SOLID, 0x0000FF), Sel(1)};
    for (int h = 1; h <= 16; ++h)
        for (int w = 1; w <= 16; ++w) r.push_back(Record(0x0418, {pos[h], off + pos[w], pos[h] + h, off + pos[w] + w}));
    r.push_back(Pen(PS_SOLID, 1, 0));
    r.push_back(Sel(2));
    for (int h = 1; h <= 16; ++h)
        for (int w = 1; w <= 16; ++w) r.push_back(Record(0x0418, {pos[h] + h, pos[w] + w, pos[h], pos[w]}));
    *width = 2 * off + 2;
    *height = off + 2;
    return Placeable(*width, *height, MetafileOf(r));
}

// Ellipses and round rectangles 36..78 units wide and high at 0.1675 pixels
// a unit from an odd window origin: boxes of 6 to 13 pixels whose curves
// are as often a pixel smaller as not.
inline Bytes FractionalEllipses() {
    std::vector<Bytes> r = {Record(0x020B, {-17, -31}), Record(0x020C, {382, 573}),
                            Pen(PS_SOLID, 1, 0), Sel(0), Brush(BS_SOLID, 0x00C000), Sel(1)};
    int size = 36;
    for (int y = -10; y < 330; y += 84)
        for (int x = -20; x < 520; x += 84, size = size >= 78 ? 36 : size + 3) {
            if (y > 240) r.push_back(Record(0x061C, {size / 2, size * 2 / 3, y + size, x + size + 5, y, x}));
            else r.push_back(Record(0x0418, {y + size, x + size - 2, y, x}));
        }
    return Placeable(96, 64, MetafileOf(r));
}

// Round rectangles of four boxes with corners 0..12 wide (as high, and 3
// higher), with a pen and a brush, then with the brush alone.
inline Bytes RoundRectSweep(int *width, int *height) {
    const int boxes[4][2] = {{20, 20}, {33, 17}, {9, 9}, {6, 25}};
    std::vector<Bytes> r = {Pen(PS_SOLID, 1, 0), Sel(0), Pen(PS_NULL, 0, 0), Brush(BS_SOLID, 0x0000FF), Sel(2)};
    int y = 2, wide = 0;
    for (int pen = 0; pen < 2; ++pen) {
        r.push_back(Sel(pen));
        for (const auto &b : boxes)
            for (int extra = 0; extra <= 3; extra += 3) {
                int x = 2;
                for (int c = 0; c <= 12; ++c, x += b[0] + 3)
                    r.push_back(Record(0x061C, {c + extra, c, y + b[1], x + b[0], y, x}));
                wide = std::max(wide, x);
                y += b[1] + 3;
            }
    }
    *width = wide + 2;
    *height = y + 2;
    return Placeable(*width, *height, MetafileOf(r));
}

// Arcs (top band), pies and chords with a brush (lower bands) of three
// boxes, starting at 7 degrees and every 29 after, spanning 50, 170 and 300
// degrees (clear of the diagonals and axes, where a ray through a pixel
// corner makes a tie the reference may break either way);
// the rays run through points 1000 units out.
inline Bytes ArcSweep(int *width, int *height, bool brushOnly = false) {
    const int boxes[3][2] = {{16, 16}, {17, 11}, {9, 20}};
    const uint16_t kinds[3] = {0x0817, 0x081A, 0x0830};  // META_ARC, META_PIE, META_CHORD
    std::vector<Bytes> r = {Pen(brushOnly ? PS_NULL : PS_SOLID, 1, 0), Sel(0), Brush(BS_SOLID, 0x0000FF), Sel(1)};
    int y = 2, wide = 0;
    for (uint16_t kind : kinds)
        for (const auto &b : boxes) {
            if (brushOnly && kind == 0x0817) continue;  // an arc has no inside
            int x = 2;
            for (int a = 7; a < 350; a += 29)
                for (int span : {50, 170, 300}) {
                    double cx = x + b[0] / 2.0, cy = y + b[1] / 2.0;
                    double a0 = a * M_PI / 180, a1 = (a + span) * M_PI / 180;
                    int xs = int(std::lround(cx + 1000 * std::cos(a0))), ys = int(std::lround(cy - 1000 * std::sin(a0)));
                    int xe = int(std::lround(cx + 1000 * std::cos(a1))), ye = int(std::lround(cy - 1000 * std::sin(a1)));
                    r.push_back(Record(kind, {ye, xe, ys, xs, y + b[1], x + b[0], y, x}));
                    x += b[0] + 3;
                }
            wide = std::max(wide, x);
            y += b[1] + 3;
        }
    *width = wide + 2;
    *height = y + 2;
    return Placeable(*width, *height, MetafileOf(r));
}

// Arcs and pies whose rays run along the centre row or column of odd and
// even boxes: on an odd height the outline pixel at angle 0 counts as short
// of an end ray there (and past a start ray).
inline Bytes AxisRaySweep(int *width, int *height) {
    const int boxes[4][2] = {{21, 29}, {20, 28}, {21, 28}, {20, 29}};
    const int rays[9][4] = {{30, 18, 30, 0},  {0, -30, 30, 0}, {30, 0, 0, -30}, {-30, 0, 0, 30}, {0, 30, -30, 0},
                            {30, 0, -30, 0}, {-30, 0, 30, 0}, {0, -30, 0, 30}, {0, 30, 0, -30}};
    std::vector<Bytes> r = {Pen(PS_SOLID, 1, 0), Sel(0), Brush(BS_SOLID, 0x0000FF), Sel(1)};
    int y = 4, wide = 0;
    for (uint16_t kind : {uint16_t(0x0817), uint16_t(0x081A)})  // META_ARC, META_PIE
        for (const auto &b : boxes) {
            int x = 4;
            for (const auto &ray : rays) {
                int cx = x + (b[0] - 1) / 2, cy = y + (b[1] - 1) / 2;
                r.push_back(Record(kind, {cy + ray[3], cx + ray[2], cy + ray[1], cx + ray[0], y + b[1], x + b[0], y, x}));
                x += b[0] + 8;
            }
            wide = std::max(wide, x);
            y += b[1] + 8;
        }
    *width = wide;
    *height = y;
    return Placeable(*width, *height, MetafileOf(r));
}

// One-pixel styled pens on curves: per style (dash, dot, dash-dot,
// dash-dot-dot) a row of ellipses of several boxes, then arcs, pies,
// chords and round rectangles; the last row repeats the dots with an opaque
// background.
inline Bytes StyledCurveSweep(int *width, int *height) {
    const int boxes[4][2] = {{7, 29}, {12, 16}, {19, 7}, {28, 22}};
    const uint16_t kinds[5] = {0x0418, 0x0817, 0x081A, 0x0830, 0x061C};  // ELLIPSE, ARC, PIE, CHORD, ROUNDRECT
    std::vector<Bytes> r = {Brush(BS_NULL, 0), Sel(0)};
    int y = 2, wide = 0;
    for (int row = 0; row < 5; ++row) {
        int style = row < 4 ? PS_DASH + row : PS_DOT;
        if (row == 4) {
            r.push_back(Record(0x0102, {OPAQUE}));
            r.push_back(Record(0x0201, {Lo(0x0000FF), Hi(0x0000FF)}));
        }
        r.push_back(Pen(style, 0, 0));
        r.push_back(Sel(1));
        int x = 2, tall = 0;
        for (uint16_t kind : kinds)
            for (const auto &b : boxes) {
                double cx = x + b[0] / 2.0, cy = y + b[1] / 2.0;
                double a0 = (17 + 71 * (x % 5)) * M_PI / 180, a1 = a0 + (60 + 40 * (x % 4)) * M_PI / 180;
                int xs = int(std::lround(cx + 100 * std::cos(a0))), ys = int(std::lround(cy - 100 * std::sin(a0)));
                int xe = int(std::lround(cx + 100 * std::cos(a1))), ye = int(std::lround(cy - 100 * std::sin(a1)));
                if (kind == 0x0418) r.push_back(Record(kind, {y + b[1], x + b[0], y, x}));
                else if (kind == 0x061C) r.push_back(Record(kind, {8 + x % 3, 9 - x % 4, y + b[1], x + b[0], y, x}));
                else r.push_back(Record(kind, {ye, xe, ys, xs, y + b[1], x + b[0], y, x}));
                x += b[0] + 3;
                tall = std::max(tall, b[1]);
            }
        // Each row's pen is deleted before the next is made in its slot.
        r.push_back(Del(1));
        wide = std::max(wide, x);
        y += tall + 3;
    }
    *width = wide + 2;
    *height = y + 2;
    return Placeable(*width, *height, MetafileOf(r));
}

// Wide pens (round caps and joins): lines of widths 2 to 7 every 15 degrees
// (from 4.3) on the top rows, then per width a polyline, a polygon, an
// ellipse, a round rectangle, an arc, a pie, a chord, and an ellipse and a
// round rectangle with PS_INSIDEFRAME.
inline Bytes WidePenSweep(int *width, int *height) {
    std::vector<Bytes> r;
    const int widths[4] = {2, 3, 5, 7};
    int y = 2;
    for (int w : widths) {
        int x = 2;
        for (int k = 0; k < 24; ++k, x += 34) {
            double a = (k * 15 + 4.3) * M_PI / 180, cx = x + 16, cy = y + 16;
            r.push_back(Pen(PS_SOLID, w, 0));
            r.push_back(Sel(0));
            r.push_back(Record(0x0214, {int(std::lround(cy + 10 * std::sin(a))), int(std::lround(cx - 10 * std::cos(a)))}));
            r.push_back(Record(0x0213, {int(std::lround(cy - 10 * std::sin(a))), int(std::lround(cx + 10 * std::cos(a)))}));
            r.push_back(Del(0));
        }
        y += 34;
    }
    for (int w : widths) {
        r.push_back(Pen(PS_SOLID, w, 0));
        r.push_back(Sel(0));
        r.push_back(Brush(BS_SOLID, 0x0000FF));
        r.push_back(Sel(1));
        r.push_back(Pts(0x0325, {6, y + 40, 20, y + 8, 42, y + 30, 60, y + 12}));
        r.push_back(Pts(0x0324, {78, y + 6, 110, y + 20, 84, y + 41}));
        r.push_back(Record(0x0418, {y + 35, 161, y + 6, 126}));
        r.push_back(Record(0x061C, {10, 14, y + 38, 211, y + 6, 176}));
        // Arc, pie and chord from 40 to 230 degrees, then PS_INSIDEFRAME
        // ellipse and round rectangle.
        r.push_back(Record(0x0817, {y - 970, 1 + 230 - 80, y + 1000, 230 + 770, y + 36, 266, y + 6, 230}));
        r.push_back(Record(0x081A, {y - 970, 1 + 280 - 80, y + 1000, 280 + 770, y + 36, 316, y + 6, 280}));
        r.push_back(Record(0x0830, {y - 970, 1 + 330 - 80, y + 1000, 330 + 770, y + 36, 366, y + 6, 330}));
        r.push_back(Del(0));
        r.push_back(Pen(PS_INSIDEFRAME, w, 0));
        r.push_back(Sel(0));
        r.push_back(Record(0x0418, {y + 35, 415, y + 6, 380}));
        r.push_back(Record(0x061C, {10, 14, y + 38, 465, y + 6, 430}));
        r.push_back(Del(0));
        r.push_back(Del(1));
        y += 48;
    }
    *width = 2 + 24 * 34;
    *height = y + 2;
    return Placeable(*width, *height, MetafileOf(r));
}

inline std::vector<GoldenCase> GoldenCases() {
    const uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kBlack = 0;
    std::vector<GoldenCase> cases;
    cases.push_back({"shapes", 64, 64,
                     Placeable(64, 64, Metafile({Pen(PS_SOLID, 1, kBlack), Sel(0), Brush(BS_SOLID, kRed), Sel(1),
                                                 Rect(2, 2, 30, 20), Record(0x0418, {60, 62, 34, 34}),
                                                 Record(0x061C, {10, 10, 60, 30, 36, 4})})),
                     Identical()});
    cases.push_back({"mapping", 64, 64,
                     Placeable(64, 64, Metafile({Record(0x0103, {8}), Record(0x020B, {-100, -100}),
                                                 Record(0x020C, {200, 200}), Pen(PS_NULL, 0, 0), Sel(0),
                                                 Brush(BS_SOLID, kBlue), Sel(1), Rect(-100, -100, 0, 0),
                                                 Record(0x020F, {50, 50}), Brush(BS_SOLID, kGreen), Sel(2), Rect(0, 0, 40, 20)})),
                     Identical()});
    cases.push_back({"save_restore", 64, 64,
                     Placeable(64, 64, Metafile({Pen(PS_NULL, 0, 0), Sel(0), Brush(BS_SOLID, kRed), Sel(1),
                                                 Record(0x001E, {}), Brush(BS_SOLID, kGreen), Sel(2),
                                                 Record(0x0416, {40, 40, 0, 0}), Rect(0, 0, 64, 32),
                                                 Record(0x0127, {-1}), Rect(0, 32, 64, 64)})),
                     Identical()});
    cases.push_back({"handles", 64, 64,
                     Placeable(64, 64, Metafile({Pen(PS_NULL, 0, 0), Sel(0), Brush(BS_SOLID, kRed),
                                                 Brush(BS_SOLID, kGreen), Del(1), Brush(BS_SOLID, kBlue), Sel(1),
                                                 Rect(0, 0, 32, 64), Sel(2), Rect(32, 0, 64, 64)}, 3)),
                     Identical()});
    cases.push_back({"clipping", 64, 64,
                     Placeable(64, 64, Metafile({Pen(PS_NULL, 0, 0), Sel(0), Brush(BS_SOLID, kBlue), Sel(1),
                                                 Record(0x0416, {56, 56, 8, 8}), Record(0x0415, {40, 40, 24, 24}),
                                                 Record(0x0220, {4, 4}), Rect(0, 0, 64, 64)})),
                     Identical()});
    cases.push_back({"polyfill", 64, 64,
                     Placeable(64, 64, Metafile({Pen(PS_SOLID, 1, kBlack), Sel(0), Brush(BS_SOLID, kGreen), Sel(1),
                                                 Record(0x0538, {2, 4, 4, 2, 2, 30, 2, 30, 30, 2, 30, 10, 10, 20,
                                                                 10, 20, 20, 10, 20}),
                                                 Record(0x0106, {2}),
                                                 Record(0x0538, {2, 4, 4, 34, 34, 62, 34, 62, 62, 34, 62, 42, 42,
                                                                 52, 42, 52, 52, 42, 52}),
                                                 Pts(0x0324, {40, 2, 62, 20, 34, 28})})),
                     Identical()});
    cases.push_back({"lines_rop2", 64, 64,
                     Placeable(64, 64, Metafile({Pen(PS_NULL, 0, 0), Sel(0), Brush(BS_SOLID, kRed), Sel(1),
                                                 Rect(0, 0, 40, 40), Pen(PS_SOLID, 1, 0xFFFFFF), Sel(2),
                                                 Record(0x0104, {R2_XORPEN}), Record(0x0214, {5, 5}),
                                                 Record(0x0213, {60, 60}), Pts(0x0325, {2, 60, 60, 2, 60, 30}),
                                                 Record(0x0104, {R2_COPYPEN}), Pen(PS_SOLID, 5, kBlue), Sel(3),
                                                 Record(0x0214, {50, 5}), Record(0x0213, {50, 30})})),
                     Identical()});
    cases.push_back({"hatch_bkmode", 64, 64,
                     Placeable(64, 64, Metafile({Pen(PS_NULL, 0, 0), Sel(0), Record(0x0201, {Lo(kGreen), Hi(kGreen)}),
                                                 Brush(BS_HATCHED, kBlue, HS_CROSS), Sel(1), Rect(0, 0, 32, 64),
                                                 Record(0x0102, {TRANSPARENT}), Brush(BS_HATCHED, kRed, HS_DIAGCROSS),
                                                 Sel(2), Rect(32, 0, 64, 64)})),
                     Identical()});
    cases.push_back({"arcs", 64, 64,
                     Placeable(64, 64, Metafile({Pen(PS_SOLID, 1, kBlack), Sel(0), Brush(BS_SOLID, kGreen), Sel(1),
                                                 Record(0x081A, {2, 30, 30, 2, 30, 30, 2, 2}),
                                                 Record(0x0830, {48, 34, 48, 62, 62, 62, 34, 34}),
                                                 Record(0x0817, {62, 34, 34, 62, 62, 30, 34, 2})})),
                     Identical()});
    cases.push_back({"stretchdib", 64, 64,
                     Placeable(64, 64, Metafile({RecordBytes(0x0F43, ParamsThen({0x0020, 0x00CC, 0, 2, 2, 0, 0, 32, 32, 4, 4},
                                                                              Dib24(2, 2, {kRed, kGreen, kBlue, 0xFFFF00}))),
                                                 RecordBytes(0x0B41, ParamsThen({0x0020, 0x00CC, 8, 8, 0, 0, 24, 24, 36, 36},
                                                                              Dib1(8, 8, kBlack, 0x00FFFF,
                                                                                   {0xAA, 0, 0, 0, 0x55, 0, 0, 0, 0xAA, 0, 0, 0,
                                                                                    0x55, 0, 0, 0, 0xF0, 0, 0, 0, 0x0F, 0, 0, 0,
                                                                                    0xFF, 0, 0, 0, 0x00, 0, 0, 0})))})),
                     Identical()});
    cases.push_back({"patblt", 64, 64,
                     Placeable(64, 64, Metafile({Brush(BS_SOLID, kBlue), Sel(0),
                                                 Record(0x061D, {Lo(PATCOPY), Hi(PATCOPY), 40, 40, 4, 4}),
                                                 Record(0x061D, {Lo(DSTINVERT), Hi(DSTINVERT), 40, 40, 20, 20}),
                                                 Record(0x0940, {Lo(BLACKNESS), Hi(BLACKNESS), 0, 0, 0, 8, 8, 50, 50})})),
                     Identical()});
    // A black-and-white 1-bit DIB pattern brush draws in its own two colours
    // whatever the text and background colours; the masking idiom below
    // (invert, AND with the pattern, invert) leaves blue where the pattern is black.
    const std::vector<uint8_t> dots = {0xAA, 0, 0, 0, 0x77, 0, 0, 0, 0xAA, 0, 0, 0, 0xFF, 0, 0, 0,
                                       0xAA, 0, 0, 0, 0xF7, 0, 0, 0, 0xAA, 0, 0, 0, 0xFF, 0, 0, 0};
    cases.push_back({"dib_pattern_brush", 64, 64,
                     Placeable(64, 64, Metafile({Record(0x0209, {Lo(kRed), Hi(kRed)}),
                                                 Record(0x0201, {Lo(kGreen), Hi(kGreen)}),
                                                 RecordBytes(0x0142, ParamsThen({BS_DIBPATTERN, DIB_RGB_COLORS},
                                                                                Dib1(8, 8, kBlack, 0xFFFFFF, dots))),
                                                 Sel(0), Record(0x061D, {Lo(PATCOPY), Hi(PATCOPY), 24, 60, 4, 2}),
                                                 Brush(BS_SOLID, kBlue), Sel(1),
                                                 Record(0x0940, {Lo(PATINVERT), Hi(PATINVERT), 0, 0, 0, 30, 60, 32, 2}),
                                                 Sel(0),
                                                 Record(0x0940, {0x00C9, 0x00A0, 0, 0, 0, 30, 60, 32, 2}),
                                                 Sel(1),
                                                 Record(0x0940, {Lo(PATINVERT), Hi(PATINVERT), 0, 0, 0, 30, 60, 32, 2})})),
                     Identical()});
    // A hatched brush keeps the background colour and mode of its first use
    // after it was selected; selecting it again (directly or by RestoreDC)
    // takes the ones in force at the next use.
    const uint32_t kCyan = 0xFFFF00, kYellow = 0x00FFFF;
    cases.push_back({"hatch_first_use", 64, 64,
                     Placeable(64, 64, Metafile({Pen(PS_NULL, 0, 0), Sel(0), Brush(BS_HATCHED, kBlue, HS_CROSS),
                                                 Brush(BS_SOLID, kGreen), Record(0x0201, {Lo(kRed), Hi(kRed)}),
                                                 Sel(1), Record(0x0201, {Lo(kCyan), Hi(kCyan)}), Rect(2, 2, 20, 20),
                                                 Record(0x0201, {Lo(kYellow), Hi(kYellow)}), Rect(22, 2, 40, 20),
                                                 Record(0x0102, {TRANSPARENT}), Rect(42, 2, 60, 20),
                                                 Sel(1), Rect(2, 22, 20, 40), Record(0x0102, {OPAQUE}),
                                                 Record(0x001E, {}), Record(0x0201, {Lo(kRed), Hi(kRed)}),
                                                 Record(0x0127, {0xFFFF}), Rect(22, 22, 40, 40),
                                                 Record(0x0201, {Lo(kRed), Hi(kRed)}), Sel(2), Sel(1),
                                                 Rect(42, 22, 60, 40)})),
                     Identical()});
    // Of the sourceless blit forms only META_DIBBITBLT's is drawn.
    cases.push_back({"sourceless_blits", 64, 64,
                     Placeable(64, 64, Metafile({Brush(BS_SOLID, kBlue), Sel(0),
                                                 Record(0x0922, {Lo(PATCOPY), Hi(PATCOPY), 0, 0, 0, 20, 24, 4, 4}),
                                                 Record(0x0B23, {Lo(PATCOPY), Hi(PATCOPY), 4, 4, 0, 0, 0, 20, 24, 4, 34}),
                                                 Record(0x0B41, {Lo(PATCOPY), Hi(PATCOPY), 4, 4, 0, 0, 0, 20, 24, 34, 4}),
                                                 Record(0x0940, {Lo(PATCOPY), Hi(PATCOPY), 0, 0, 0, 20, 24, 34, 34}),
                                                 Record(0x0922, {Lo(DSTINVERT), Hi(DSTINVERT), 0, 0, 0, 60, 60, 2, 2})})),
                     Identical()});
    cases.push_back({"region", 64, 64,
                     Placeable(64, 64, Metafile({Record(0x06FF, {0, 6, 1, 0, 0, 2, 6, 0, 0, 50, 50,
                                                                 4, 4, 20, 4, 20, 30, 50, 4,
                                                                 2, 20, 50, 10, 40, 2}),
                                                 Brush(BS_SOLID, kRed), Brush(BS_SOLID, kBlue),
                                                 Record(0x0228, {1, 0}), Record(0x0429, {2, 3, 2, 0})})),
                     Identical()});
    cases.push_back({"setpixel_dashes", 64, 64,
                     Placeable(64, 64, Metafile({Record(0x041F, {Lo(kRed), Hi(kRed), 10, 10}),
                                                 Record(0x041F, {Lo(kBlue), Hi(kBlue), 11, 12}),
                                                 Pen(PS_DASH, 1, kBlack), Sel(0), Record(0x0214, {20, 2}),
                                                 Record(0x0213, {20, 62}), Pen(PS_DOT, 1, kBlack), Sel(1),
                                                 Record(0x0214, {30, 2}), Record(0x0213, {30, 62}),
                                                 Pen(PS_DASHDOT, 1, kRed), Sel(2), Record(0x0214, {40, 2}),
                                                 Record(0x0213, {40, 62})})),
                     Identical()});
    const Bytes arial = Record(0x02FB, {-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 'A' | 'r' << 8, 'i' | 'a' << 8, 'l'});
    cases.push_back({"text", 64, 64,
                     Placeable(64, 64, Metafile({arial, Sel(0), Record(0x0209, {Lo(kBlue), Hi(kBlue)}),
                                                 Record(0x0201, {Lo(0x00FFFF), Hi(0x00FFFF)}),
                                                 Record(0x0A32, {6, 4, 3, ETO_OPAQUE, 2, 2, 60, 24,
                                                                 'W' | 'm' << 8, 'f', 16, 16, 16}),
                                                 Record(0x0102, {TRANSPARENT}), Record(0x012E, {TA_BASELINE}),
                                                 Record(0x0521, {2, 'a' | 'b' << 8, 50, 8})})),
                     Identical()});
    // lfWidth condenses or widens the glyphs; each advances by its hinted
    // advance at the square size times the stretch, rounded up.
    auto times = [](int height, int width) {
        return Record(0x02FB, {height, width, 0, 0, FW_NORMAL, 0, 0, 0, FF_ROMAN << 8, 'T' | 'i' << 8,
                               'm' | 'e' << 8, 's'});
    };
    cases.push_back({"text_lfwidth_advances", 96, 64,
                     Placeable(96, 64, Metafile({Record(0x012E, {TA_BASELINE}), times(-24, 9), Sel(0),
                                                 Record(0x0521, {9, 'a' | 'c' << 8, 'e' | 's' << 8, 'A' | 'B' << 8,
                                                                 ',' | 'w' << 8, 'z', 20, 2}),
                                                 times(-24, 20), Sel(1),
                                                 Record(0x0521, {6, 'a' | 'b' << 8, 'c' | 'd' << 8, 'M' | 'W' << 8,
                                                                 42, 2}),
                                                 times(-14, 5), Sel(2),
                                                 Record(0x0521, {9, 'h' | 'i' << 8, 'j' | 'k' << 8, 'l' | 'n' << 8,
                                                                 'o' | 'p' << 8, 'q', 58, 2})})),
                     Differing(14, "the stem of j in the condensed 14-pixel line is one column further "
                               "left in the reference's hinting")});
    // A hatched brush fixed at its first use takes the current background
    // mode and colour again when it is selected anew or used under another
    // ROP2.
    const Bytes bkGreen = Record(0x0201, {Lo(kGreen), Hi(kGreen)}), bkYellow = Record(0x0201, {Lo(0x00FFFF), Hi(0x00FFFF)});
    cases.push_back({"hatch_rop2", 96, 48,
                     Placeable(96, 48, Metafile({Pen(PS_NULL, 0, 0), Sel(0), bkGreen, Brush(BS_HATCHED, kBlue, HS_DIAGCROSS),
                                                 Sel(1), Brush(BS_SOLID, kRed), Rect(0, 0, 20, 20),
                                                 Record(0x0102, {TRANSPARENT}), bkYellow, Rect(24, 0, 44, 20),
                                                 Sel(2), Rect(48, 0, 68, 20), Sel(1), Rect(72, 0, 92, 20),
                                                 Record(0x0102, {OPAQUE}), Rect(0, 24, 20, 44),
                                                 Record(0x0104, {R2_XORPEN}), Rect(24, 24, 44, 44),
                                                 Record(0x0102, {TRANSPARENT}), Rect(48, 24, 68, 44),
                                                 Record(0x0104, {R2_COPYPEN}), Rect(72, 24, 92, 44)}, 3)),
                     Identical()});
    int w = 0, h = 0;
    Bytes ellipses = EllipseSweep(&w, &h);
    cases.push_back({"ellipse_sweep", w, h, ellipses, Identical()});
    Bytes roundRects = RoundRectSweep(&w, &h);
    cases.push_back({"roundrect_sweep", w, h, roundRects, Identical()});
    Bytes arcs = ArcSweep(&w, &h);
    cases.push_back({"arc_sweep", w, h, arcs, Identical()});
    // Without a pen the brush of a pie or chord fills the polygon through
    // the pixels a one-pixel pen would draw.
    Bytes filledArcs = ArcSweep(&w, &h, true);
    cases.push_back({"arc_sweep_brush_only", w, h, filledArcs, Identical()});
    Bytes axisRays = AxisRaySweep(&w, &h);
    cases.push_back({"arc_axis_rays", w, h, axisRays, Identical()});
    Bytes styledCurves = StyledCurveSweep(&w, &h);
    cases.push_back({"styled_curve_sweep", w, h, styledCurves, Identical()});
    // Under unequal axis scales lfWidth is scaled by the vertical scale, as
    // the height is (here 0.07 across and 0.09 down: 15 pixels, not 11).
    cases.push_back({"text_lfwidth_anisotropic", 96, 64,
                     Placeable(96, 64, Metafile({Record(0x020B, {0, 0}), Record(0x020C, {711, 1371}),
                                                 Record(0x012E, {TA_BASELINE}), times(-420, 170), Sel(0),
                                                 Record(0x0521, {6, 'a' | 'c' << 8, 'e' | 's' << 8, 'A' | 'B' << 8,
                                                                 400, 30}),
                                                 times(-300, 260), Sel(1),
                                                 Record(0x0521, {4, 'b' | 'd' << 8, 'M' | 'o' << 8, 650, 30})})),
                     Identical()});
    // A face that is not installed falls back by pitch and family: any pitch
    // with the FIXED_PITCH bit (1, and 3 as some writers put it) is fixed.
    auto unknownFace = [](int pitchAndFamily) {
        return Record(0x02FB, {-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, pitchAndFamily << 8, 'Z' | 'z' << 8, 'z'});
    };
    cases.push_back({"text_fixed_pitch_fallback", 64, 64,
                     Placeable(64, 64, Metafile({Record(0x012E, {TA_BASELINE}), unknownFace(0x13), Sel(0),
                                                 Record(0x0521, {4, 'I' | 'l' << 8, 'm' | '0' << 8, 14, 2}),
                                                 unknownFace(0x27), Sel(1),
                                                 Record(0x0521, {4, 'I' | 'l' << 8, 'm' | '0' << 8, 30, 2}),
                                                 unknownFace(0x03), Sel(2),
                                                 Record(0x0521, {4, 'I' | 'l' << 8, 'm' | '0' << 8, 46, 2}),
                                                 unknownFace(0x12), Sel(3),
                                                 Record(0x0521, {4, 'I' | 'l' << 8, 'm' | '0' << 8, 62, 2})})),
                     Identical()});
    // ETO_PDY wants pairs the 16-bit dx array cannot hold: the string keeps the
    // font's own advances (here against the same dx without the option).
    cases.push_back({"text_pdy_ignored", 64, 64,
                     Placeable(64, 64, Metafile({Record(0x012E, {TA_BASELINE}), times(-20, 0), Sel(0),
                                                 Record(0x0A32, {24, 2, 3, ETO_PDY, 'h' | 'i' << 8, 'h', 20, 6, 20, -6}),
                                                 Record(0x0A32, {54, 2, 3, 0, 'h' | 'i' << 8, 'h', 20, 6, 20})})),
                     Identical()});
    // Text alignment 0x10, neither top, bottom nor baseline, keeps the
    // baseline on the reference point, as TA_BASELINE does (here beside top,
    // bottom and baseline).
    cases.push_back({"text_align_0x10", 96, 40,
                     Placeable(96, 40, Metafile({times(-16, 0), Sel(0), Pen(PS_SOLID, 0, kBlue), Sel(1),
                                                 Record(0x0214, {20, 0}), Record(0x0213, {20, 96}),
                                                 Record(0x012E, {TA_TOP}), Record(0x0521, {2, 'H' | 'g' << 8, 20, 2}),
                                                 Record(0x012E, {TA_BOTTOM}), Record(0x0521, {2, 'H' | 'g' << 8, 20, 26}),
                                                 Record(0x012E, {TA_BASELINE}), Record(0x0521, {2, 'H' | 'g' << 8, 20, 50}),
                                                 Record(0x012E, {0x10}), Record(0x0521, {2, 'H' | 'g' << 8, 20, 74})})),
                     Identical()});
    // Text turned by escapement: glyph offsets from the start are the metric
    // advances along the baseline, cut toward zero on each axis (at 16 pixels
    // Liberation Sans is aliased; upright it would take its monochrome advances).
    auto arialTurned = [](int height, int tenths) {
        return Record(0x02FB, {height, 0, tenths, tenths, FW_NORMAL, 0, 0, 0, FF_SWISS << 8 | VARIABLE_PITCH << 8,
                               'A' | 'r' << 8, 'i' | 'a' << 8, 'l'});
    };
    cases.push_back({"text_escapement", 128, 96,
                     Placeable(128, 96, Metafile({Record(0x012E, {TA_BASELINE}), Record(0x0102, {TRANSPARENT}),
                                                  arialTurned(-16, 300), Sel(0),
                                                  Record(0x0521, {8, 'H' | 'e' << 8, 'l' | 'l' << 8, 'o' | ' ' << 8,
                                                                  'W' | 'y' << 8, 50, 4}),
                                                  arialTurned(-20, 450), Sel(1),
                                                  Record(0x0521, {6, '.' | ' ' << 8, '.' | ' ' << 8, '.' | ' ' << 8,
                                                                  90, 60}),
                                                  arialTurned(-16, 1200), Sel(2),
                                                  Record(0x0521, {4, 'W' | 'y' << 8, 'a' | 'v' << 8, 60, 110})})),
                     Identical()});
    Bytes widePens = WidePenSweep(&w, &h);
    cases.push_back({"wide_pen_sweep", w, h, widePens, Identical()});
    // The mapping scales font sizes in single precision: 400 units at 0.08
    // (window 800 high on 64 pixels) make a 31-pixel em, not 32.
    cases.push_back({"text_single_precision_scale", 96, 64,
                     Placeable(96, 64, Metafile({Record(0x020B, {0, 0}), Record(0x020C, {800, 960}),
                                                 Record(0x012E, {TA_BASELINE}), times(-400, 0), Sel(0),
                                                 Record(0x0521, {4, 'H' | 'e' << 8, 'W' | 'y' << 8, 500, 20}),
                                                 times(-300, 100), Sel(1),
                                                 Record(0x0521, {4, 'a' | 'b' << 8, 'M' | 'o' << 8, 760, 20})})),
                     Identical()});
    // The logical-to-device transform is single precision: under a scale of
    // 1/6 the left edges at 3 units past the window origin (half a pixel in
    // exact arithmetic) land a hair below it and start in column 0; top
    // edges likewise.
    cases.push_back({"mapping_single_precision", 64, 64,
                     Placeable(64, 64, Metafile({Record(0x020B, {-1458, -1458}), Record(0x020C, {384, 384}),
                                                 Pen(PS_NULL, 0, 0), Sel(0), Brush(BS_SOLID, kGreen), Sel(1),
                                                 Pts(0x0324, {-1455, -1400, -1300, -1400, -1300, -1300, -1455, -1300}),
                                                 Pts(0x0324, {-1200, -1455, -1100, -1455, -1100, -1300, -1200, -1300}),
                                                 Pts(0x0324, {-1454, -1250, -1300, -1250, -1300, -1200, -1454, -1200})})),
                     Identical()});
    // Under a fractional scale an ellipse's curve is sized by its logical
    // extents (the pixels (0, 0) and (w, h) round to), apart from its box:
    // where the curve comes out a pixel smaller, the box keeps a straight
    // side between the quarters.  Round rectangle corners are sized alike.
    cases.push_back({"ellipse_fractional_scale", 96, 64, FractionalEllipses(), Identical()});
    return cases;
}

}  // namespace wmftest
