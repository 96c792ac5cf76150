// Small hand-made placeable WMFs of text whose pictures were rendered once
// by the reference renderer at 96 dpi and committed as golden/NAME.png.
// `text_golden_writer DIR` writes them as files to render again.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "image_compare.h"

namespace texttest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes &b, int v) {
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t((v >> 8) & 0xFF));
}
inline void Put32(Bytes &b, uint32_t v) {
    Put16(b, int(v & 0xFFFF));
    Put16(b, int(v >> 16));
}

// One record: size in words, function, then the parameter words.
inline Bytes Rec(int fn, const std::vector<int> &words) {
    Bytes b;
    Put32(b, uint32_t(3 + words.size()));
    Put16(b, fn);
    for (int w : words) Put16(b, w);
    return b;
}
// Words of a byte string, padded to a whole word.
inline std::vector<int> StringWords(const std::string &s) {
    std::vector<int> w;
    for (size_t i = 0; i < s.size(); i += 2)
        w.push_back(uint8_t(s[i]) | (i + 1 < s.size() ? uint8_t(s[i + 1]) << 8 : 0));
    return w;
}

struct Font {
    int height = -16, width = 0, escapement = 0, weight = 400;
    int italic = 0, underline = 0, strikeOut = 0, charset = 0, quality = 0, pitchAndFamily = 0x22;
    std::string face = "Arial";
};

inline Bytes CreateFont(const Font &f) {
    std::vector<int> w = {f.height, f.width, f.escapement, f.escapement, f.weight,
                          f.italic | (f.underline << 8), f.strikeOut | (f.charset << 8), 0,
                          f.quality | (f.pitchAndFamily << 8)};
    std::string face = f.face;
    face.push_back('\0');
    for (int v : StringWords(face)) w.push_back(v);
    return Rec(0x02FB, w);
}
inline Bytes Select(int i) { return Rec(0x012D, {i}); }
inline Bytes Delete(int i) { return Rec(0x01F0, {i}); }
inline Bytes TextAlign(int a) { return Rec(0x012E, {a}); }
inline Bytes BkMode(int m) { return Rec(0x0102, {m}); }
inline Bytes BkColor(uint32_t c) { return Rec(0x0201, {int(c & 0xFFFF), int(c >> 16)}); }
inline Bytes TextColor(uint32_t c) { return Rec(0x0209, {int(c & 0xFFFF), int(c >> 16)}); }
inline Bytes CharExtra(int e) { return Rec(0x0108, {e}); }
inline Bytes Justify(int extra, int count) { return Rec(0x020A, {count, extra}); }
inline Bytes MoveTo(int x, int y) { return Rec(0x0214, {y, x}); }
inline Bytes WindowExt(int x, int y) { return Rec(0x020C, {y, x}); }
inline Bytes WindowOrg(int x, int y) { return Rec(0x020B, {y, x}); }
inline Bytes MapMode(int m) { return Rec(0x0103, {m}); }

// META_EXTTEXTOUT: y, x, count, options, [rect], string, [dx].
inline Bytes TextOut(int x, int y, const std::string &s, int options = 0,
                     const std::vector<int> &rect = {}, const std::vector<int> &dx = {}) {
    std::vector<int> w = {y, x, int(s.size()), options};
    for (int v : rect) w.push_back(v);
    for (int v : StringWords(s)) w.push_back(v);
    for (int v : dx) w.push_back(v);
    return Rec(0x0A32, w);
}

// A placeable WMF of `w` x `h` units at 96 per inch around the records.
inline Bytes Placeable(int w, int h, const std::vector<Bytes> &records) {
    Bytes body;
    for (const Bytes &r : records) body.insert(body.end(), r.begin(), r.end());
    Bytes eof = Rec(0, {});
    body.insert(body.end(), eof.begin(), eof.end());
    uint32_t maxRecord = 0;
    for (const Bytes &r : records)
        maxRecord = std::max(maxRecord, uint32_t(r[0] | r[1] << 8 | r[2] << 16 | uint32_t(r[3]) << 24));
    Bytes b;
    Put32(b, 0x9AC6CDD7u);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, w);
    Put16(b, h);
    Put16(b, 96);
    Put32(b, 0);
    int sum = 0;
    for (size_t i = 0; i < b.size(); i += 2) sum ^= b[i] | b[i + 1] << 8;
    Put16(b, sum);
    Put16(b, 1);   // mtType
    Put16(b, 9);   // mtHeaderSize
    Put16(b, 0x300);
    Put32(b, uint32_t((18 + body.size()) / 2));
    Put16(b, 16);  // mtNoObjects
    Put32(b, maxRecord);
    Put16(b, 0);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// A line of text in its own font, the font deleted after it.
inline void AddLine(std::vector<Bytes> *records, const Font &f, int x, int y, const std::string &text,
                    int align = 0) {
    records->push_back(CreateFont(f));
    records->push_back(Select(0));
    records->push_back(TextAlign(align));
    records->push_back(TextOut(x, y, text));
    records->push_back(Delete(0));
}

struct GoldenCase {
    std::string name;
    int width, height;
    Bytes file;
    wmftest::Allowance allowed;  // what may differ from the golden picture, and why
};

inline std::vector<GoldenCase> GoldenCases() {
    const std::string s = "Hamburg Wg";
    Font arial;
    Font serif;
    serif.face = "Times New Roman";
    serif.pitchAndFamily = 0x12;
    serif.height = 20;  // a cell height
    Font mono;
    mono.face = "Courier New";
    mono.pitchAndFamily = 0x31;
    mono.height = -12;
    auto with = [](Font f, auto edit) {
        edit(f);
        return f;
    };
    std::vector<GoldenCase> cases;
    cases.push_back({"align", 300, 100,
                     Placeable(300, 100,
                               {BkMode(1), CreateFont(arial), Select(0), TextAlign(6 | 24),
                                TextOut(150, 20, s), TextAlign(2 | 8), TextOut(290, 50, s),
                                TextAlign(0), TextOut(10, 60, s), TextAlign(24), TextOut(10, 95, s)}),
                     wmftest::Identical()});
    cases.push_back({"update_cp", 300, 100,
                     Placeable(300, 100,
                               {BkMode(1), CreateFont(arial), Select(0), MoveTo(10, 30), TextAlign(1),
                                TextOut(0, 0, "One "), TextOut(0, 0, "Two"), TextAlign(1 | 2),
                                MoveTo(290, 70), TextOut(0, 0, "Right1"), TextOut(0, 0, "R2")}),
                     wmftest::Identical()});
    cases.push_back({"dx_and_extra", 300, 100,
                     Placeable(300, 100,
                               {BkMode(1), CreateFont(arial), Select(0),
                                TextOut(5, 5, "Spaced", 0, {}, {20, 18, 16, 14, 12, 10}),
                                CharExtra(3), TextOut(5, 30, s), CharExtra(0), Justify(40, 2),
                                TextOut(5, 55, "Just if ied text"), Justify(0, 0), CharExtra(2),
                                TextOut(150, 5, "Extra dx", 0, {}, {12, 12, 12, 12, 12, 12, 12, 12})}),
                     wmftest::Identical()});
    // Hebrew and Arabic code pages: the characters in display order and
    // Arabic joined, as wide strings are; the dx entries in display order;
    // ETO_IGNORELANGUAGE leaves them as they come.
    cases.push_back({"code_page_right_to_left", 300, 100,
                     Placeable(300, 100,
                               {BkMode(1), TextAlign(24),
                                CreateFont(with(arial, [](Font &f) { f.charset = 177; f.height = -18; })), Select(0),
                                TextOut(5, 20, "\xE0\xE1\xE2 abc."), TextOut(150, 20, "\xE0\xE1\xE2 abc.", 0x80),
                                TextOut(5, 45, "\xE0\xE1\xE2 abc", 0, {}, {5, 10, 15, 3, 9, 9, 9}),
                                TextOut(150, 45, "\xE0\xE1\xE2 abc.", 0x1080),  // ETO_IGNORELANGUAGE
                                CreateFont(with(serif, [](Font &f) { f.charset = 178; f.height = -18; })), Select(1),
                                TextOut(5, 80, "\xE6\xCB\xED\xDE\xC9 \xE1\xC7 12")}),
                     wmftest::Identical()});
    cases.push_back({"opaque_clipped", 300, 100,
                     Placeable(300, 100,
                               {CreateFont(arial), Select(0), BkMode(2), BkColor(0x00FFFF),
                                TextOut(5, 5, s), BkMode(1), BkColor(0xFFCC00),
                                TextOut(5, 40, s, 2, {2, 38, 150, 70}),
                                TextOut(160, 40, s, 4, {165, 45, 220, 55}), BkMode(2),
                                TextOut(160, 70, s, 6, {160, 72, 240, 95})}),
                     wmftest::Identical()});
    cases.push_back({"styles_and_sizes", 300, 120,
                     Placeable(300, 120,
                               {BkMode(1), CreateFont(with(arial, [](Font &f) { f.underline = 1; })),
                                Select(0), TextOut(5, 5, s),
                                CreateFont(with(arial, [](Font &f) { f.strikeOut = 1; f.weight = 700; })),
                                Select(1), TextOut(5, 30, s), CreateFont(serif), Select(2),
                                TextOut(150, 5, s), CreateFont(mono), Select(3),
                                TextOut(150, 30, "Courier twelve"),
                                CreateFont(with(arial, [](Font &f) { f.height = -10; })), Select(4),
                                TextOut(5, 60, "Ten pixels, aliased"),
                                CreateFont(with(arial, [](Font &f) { f.height = -7; })), Select(5),
                                TextOut(5, 80, "Seven pixels, grey"),
                                CreateFont(with(arial, [](Font &f) { f.width = 12; })), Select(6),
                                TextOut(150, 60, s),
                                CreateFont(with(arial, [](Font &f) { f.italic = 1; })), Select(7),
                                TextOut(150, 90, s)}),
                     wmftest::Identical()});
    cases.push_back({"quarter_turns", 300, 300,
                     Placeable(300, 300,
                               {BkMode(1), CreateFont(with(arial, [](Font &f) { f.escapement = 900; })),
                                Select(0), TextOut(40, 200, s),
                                CreateFont(with(arial, [](Font &f) { f.escapement = 1800; })),
                                Select(1), TextOut(280, 280, s),
                                CreateFont(with(arial, [](Font &f) { f.escapement = 2700; })),
                                Select(2), TextOut(200, 40, s)}),
                     wmftest::Identical()});
    // Turned text at each alignment: the ascent or descent that moves it
    // along its vertical leaves a trace across it that moves it a pixel up
    // or left when the trace points that way; on the baseline it stays put.
    // A mirroring mapping (y up) turns it the other way.  The glyphs follow
    // the metric advances.
    for (bool yUp : {false, true}) {
        std::vector<Bytes> turned = {BkMode(1)};
        if (yUp) {
            turned.push_back(MapMode(8));
            turned.push_back(WindowOrg(0, 300));
            turned.push_back(WindowExt(300, -300));
        }
        // One row per turn, one column per alignment (TA_TOP, TA_BOTTOM,
        // TA_BASELINE); positions are the device pixels, the mapping's units
        // turned upside down for y up.
        auto deviceY = [&](int y) { return yUp ? 300 - y : y; };
        for (int turn : {900, 1800, 2700}) {
            int column = 0;
            for (int align : {0, 8, 24}) {
                Font f = with(arial, [&](Font &g) { g.height = -12; g.escapement = turn; });
                int x = 20 + 95 * column + (turn == 1800 ? 70 : 0);
                int y = turn == 900 ? 85 : turn == 1800 ? 125 : 160;
                if (yUp && turn != 1800) y = turn == 900 ? 160 : 85;  // mirrored: 900 runs down, 2700 up
                AddLine(&turned, f, x, deviceY(y), "nb Hamburg", align);
                ++column;
            }
        }
        // A dx array places the break characters itself: the break extra of
        // SetTextJustification is left out, whichever its sign.
        const std::vector<int> dx = {12, 9, 9, 5, 8, 9, 5, 9, 9, 5, 9, 9, 12, 9};
        for (int extra : {-2, 6}) {
            turned.push_back(CreateFont(arial));
            turned.push_back(Select(0));
            turned.push_back(Justify(extra, 2));
            turned.push_back(TextOut(10, deviceY(extra > 0 ? 270 : 245), "Way to go home", 0, {}, dx));
            turned.push_back(Justify(0, 0));
            turned.push_back(Delete(0));
        }
        cases.push_back({yUp ? "turned_alignments_y_up" : "turned_alignments", 300, 300, Placeable(300, 300, turned),
                         wmftest::Identical()});
    }
    // Under unequal axis scales a baseline turned upright takes its dx sums
    // by the vertical scale (11.25 pixels a glyph here, not 10).
    cases.push_back({"turned_dx_scaled", 200, 150,
                     Placeable(200, 150,
                               {MapMode(8), WindowOrg(0, 0), WindowExt(3000, 2000), BkMode(1),
                                CreateFont(with(arial, [](Font &f) { f.height = -200; f.escapement = 900; })),
                                Select(0), TextAlign(24), TextOut(1000, 1900, "Hamburg Wg", 0, {},
                                                                  {150, 150, 150, 150, 150, 150, 150, 150, 150, 150}),
                                CreateFont(with(arial, [](Font &f) { f.height = -200; f.escapement = 2700; })),
                                Select(1), TextOut(2000, 100, "Hamburg Wg", 0, {},
                                                   {150, 150, 150, 150, 150, 150, 150, 150, 150, 150})}),
                     wmftest::Identical()});
    cases.push_back({"scaled_mapping", 300, 100,
                     Placeable(300, 100,
                               {WindowOrg(0, 0), WindowExt(3000, 1000), BkMode(1),
                                CreateFont(with(arial, [](Font &f) { f.height = -160; })), Select(0),
                                TextOut(50, 50, s),
                                TextOut(50, 400, "Spaced", 0, {}, {200, 180, 160, 140, 120, 100}),
                                CreateFont(with(serif, [](Font &f) { f.height = 170; })), Select(1),
                                TextOut(1500, 50, s)}),
                     wmftest::Identical()});
    cases.push_back({"colours", 300, 100,
                     Placeable(300, 100,
                               {BkMode(1), CreateFont(with(arial, [](Font &f) { f.height = -20; })),
                                Select(0), TextColor(0x0000FF), TextOut(5, 5, s), BkMode(2),
                                BkColor(0), TextColor(0xFFFFFF), TextOut(5, 35, s),
                                BkColor(0x00FF00), TextColor(0x800080), TextOut(150, 35, s)}),
                     wmftest::Identical()});
    // Symbol text: the face has no hinting instructions and is hinted as
    // the platform's own Symbol font, which has no Unicode table; rows
    // below the font's descent (beta and chi at 14 pixels) are cut off; the
    // synthetic italic leans a quarter.
    Font symbol;
    symbol.face = "Symbol";
    symbol.charset = 2;
    symbol.pitchAndFamily = 0x10;
    const std::string greek = "=-+abcdgp\xa2\xb3";
    cases.push_back({"symbol_face", 300, 150,
                     Placeable(300, 150,
                               {BkMode(1), CreateFont(with(symbol, [](Font &f) { f.height = -10; })), Select(0),
                                TextOut(4, 4, greek), CreateFont(with(symbol, [](Font &f) { f.height = -14; })),
                                Select(1), TextOut(4, 20, greek),
                                CreateFont(with(symbol, [](Font &f) { f.height = -24; })), Select(2),
                                TextOut(4, 42, greek),
                                CreateFont(with(symbol, [](Font &f) { f.height = -30; f.italic = 1; })), Select(3),
                                TextOut(4, 80, greek),
                                CreateFont(with(symbol, [](Font &f) { f.height = -13; f.italic = 1; })), Select(4),
                                TextOut(180, 20, greek)}),
                     wmftest::Identical()});
    // Faces for a character set they lack: symbols asked of a face without
    // them (installed or not) draw with Marlett; a face of symbols alone,
    // asked for ANSI, falls back by pitch and family; a symbol font draws
    // the characters it lacks as its own box (Symbol has none at 0xA0 and
    // 0xFF).
    struct SetCase {
        const char *face;
        int charset, pitchAndFamily;
        std::string text;
    };
    const SetCase sets[] = {{"MT Extra", 2, 0x10, "LAab()Mr"}, {"Times New Roman", 2, 0x12, "LAab K"},
                            {"Wingdings", 2, 0, "LAabn n"},    {"Wingdings", 0, 0, "LAabn n"},
                            {"Marlett", 1, 0, "LAab K"},        {"Symbol", 2, 0x10, "A\xa0\xff\xe0 A"}};
    std::vector<Bytes> setRecords = {BkMode(1)};
    int row = 2;
    for (const SetCase &c : sets) {
        Font f;
        f.height = -24;
        f.face = c.face;
        f.charset = c.charset;
        f.pitchAndFamily = c.pitchAndFamily;
        AddLine(&setRecords, f, 2, row, c.text);
        row += 28;
    }
    cases.push_back({"charset_faces", 200, row, Placeable(200, row, setRecords), wmftest::Identical()});
    // Break extra: a negative one widens the breaks by a pixel less than its
    // size; strings with a dx array ignore it.
    std::vector<Bytes> justified = {BkMode(1), CreateFont(arial), Select(0), TextAlign(24)};
    const std::string words = "80,00 sq. ft.";
    const std::vector<int> wordDx = {9, 9, 4, 9, 9, 5, 8, 9, 4, 5, 4, 4, 4};
    int base = 20;
    for (auto [extra, count] : {std::pair{-1, 2}, {-4, 2}, {-7, 2}, {3, 2}, {5, 3}, {-2, 1}}) {
        justified.push_back(Justify(extra, count));
        justified.push_back(TextOut(5, base, words, 0, {}, wordDx));
        justified.push_back(TextOut(150, base, words));
        base += 20;
    }
    justified.push_back(Justify(0, 0));
    cases.push_back({"justification", 300, base, Placeable(300, base, justified), wmftest::Identical()});
    // Aliased sizes: the drop-out pixels the rasteriser adds just outside the
    // outline's box stay (serif terminals, Arial at 9 pixels).
    std::vector<Bytes> aliased = {BkMode(1)};
    int top = 2;
    for (Font f : {arial, serif}) {
        for (int size = 9; size <= 16; ++size) {
            f.height = -size;
            AddLine(&aliased, f, 2, top, "Place 3sCa fast si Hamburgefonts 0123456789");
            top += size + 3;
        }
    }
    cases.push_back({"aliased_drop_outs", 360, top + 2, Placeable(360, top + 2, aliased), wmftest::Identical()});
    // Tahoma at the sizes it has bitmaps for is drawn from them; a centred
    // line is placed by the outlines' advances all the same.
    std::vector<Bytes> strikes = {BkMode(1)};
    int line = 2;
    for (int size = 8; size <= 17; ++size) {
        Font f;
        f.height = -size;
        f.face = "Tahoma";
        f.pitchAndFamily = 0;
        AddLine(&strikes, f, size == 11 ? 110 : 2, line, "Prezentacija 10.00 Wg", size == 11 ? 6 : 0);
        line += size + 3;
    }
    cases.push_back({"tahoma_strikes", 220, line, Placeable(220, line, strikes), wmftest::Identical()});
    // Raster faces draw from their .fon strikes: the largest whose cell the
    // size reaches (an em gets the strike's internal leading on top), past
    // twice its size enlarged by a whole factor in the metrics and advances
    // only (the glyphs keep their size); bold smears a pixel, italics move
    // left by the factor, lines are the factor thick, escapement is ignored.
    std::vector<Bytes> raster = {BkMode(1)};
    int ry = 2;
    struct RasterLine {
        const char *face;
        int height, weight, italic, lines, escapement;
    };
    const RasterLine rasterLines[] = {
        {"MS Sans Serif", -8, 400, 0, 0, 0},   {"MS Sans Serif", -12, 700, 0, 0, 0},
        {"MS Sans Serif", -13, 400, 1, 0, 0},  {"MS Sans Serif", 19, 400, 0, 1, 0},
        {"Helv", -16, 400, 0, 0, 900},         {"MS Sans Serif", 36, 700, 1, 1, 0},
        {"MS Sans Serif", -51, 400, 0, 1, 0},  {"Small Fonts", -10, 400, 0, 1, 0},
        {"Small Fonts", 21, 700, 1, 0, 0},     {"Courier", -13, 700, 1, 1, 0},
        {"System", 16, 700, 0, 0, 0},          {"Fixedsys", -12, 400, 0, 1, 0},
    };
    for (const RasterLine &r : rasterLines) {
        Font f;
        f.face = r.face;
        f.height = r.height;
        f.weight = r.weight;
        f.italic = r.italic;
        f.underline = f.strikeOut = r.lines;
        f.escapement = r.escapement;
        AddLine(&raster, f, 3, ry, "Hamburg 0123 Wg \xe9\x80\x93");
        ry += (r.height < 0 ? -r.height * 5 / 4 : r.height) + 6;
    }
    cases.push_back({"raster_faces", 420, ry, Placeable(420, ry, raster), wmftest::Identical()});
    // Compatible-mode dx offsets are whole pixels: the device columns of the
    // logical origin and of the point that far, each rounded.  At 540 / 1788
    // with the window's origin at 127, 72 units are 21 pixels, not 22.
    Font offsetFont;
    offsetFont.height = -44;
    std::vector<Bytes> offsets = {WindowOrg(127, 1018), WindowExt(1788, 722), BkMode(1), CreateFont(offsetFont),
                                  Select(0)};
    for (int i = 0; i < 8; ++i) {
        offsets.push_back(TextOut(140 + 7 * i, 1030 + 80 * i, "(test)", 0, {}, {13, 13, 23, 23, 13, 13}));
        offsets.push_back(TextOut(900 + 11 * i, 1030 + 80 * i, "Hamburg", 0, {}, {31, 23, 37, 23, 19, 13, 23}));
    }
    cases.push_back({"compatible_dx_offsets", 540, 220, Placeable(540, 220, offsets), wmftest::Identical()});
    // Turned compatible-mode text moves from the reference point to the
    // start of its baseline by the ascent (TA_TOP) or descent (TA_BOTTOM)
    // along its vertical taken down to whole pixels on each axis, and back
    // by its extent (TA_RIGHT) or half of it (TA_CENTER) cut toward zero.
    std::vector<Bytes> turnedCells = {BkMode(1)};
    int cellRow = 0;
    struct TurnedColumn {
        int align, size;  // aliased sizes: grey turned glyphs differ apart
    };
    const TurnedColumn turnedColumns[] = {{0 /* TA_TOP */, 12},  {8 /* TA_BOTTOM */, 16},
                                          {2 /* TA_RIGHT */, 12}, {6 | 8 /* TA_CENTER, TA_BOTTOM */, 16}};
    for (int escapement : {100, 230, 1000, 2250, 3150}) {
        int column = 0;
        for (const TurnedColumn &c : turnedColumns) {
            Font f;
            f.height = -c.size;
            f.escapement = escapement;
            AddLine(&turnedCells, f, 65 + 130 * column, 65 + 130 * cellRow, "Ra 25 Wg", c.align);
            ++column;
        }
        ++cellRow;
    }
    cases.push_back({"turned_cell_offsets", 520, 650, Placeable(520, 650, turnedCells), wmftest::Identical()});
    // A META_EXTTEXTOUT dx array counts only when it ends the record: with
    // words to spare after it the string takes the font's own advances.
    Font plain;
    std::vector<Bytes> dxLength = {BkMode(1), CreateFont(plain), Select(0)};
    int dy = 2;
    for (const std::string text : {"Tesla", "Teslas"}) {
        for (size_t spare : {0, 1, 3}) {
            dxLength.push_back(TextOut(2, dy, text, 0, {}, std::vector<int>(text.size() + spare, 20)));
            dy += 20;
        }
    }
    cases.push_back({"dx_record_length", 160, dy, Placeable(160, dy, dxLength), wmftest::Identical()});
    // Synthetic bold (a face without a bold one: Wine's Webdings, Symbol)
    // grows the outline down as well as across, by a 24th of the em at
    // every size, and widens each advance by one pixel.
    std::vector<Bytes> emboldened = {BkMode(1)};
    int bx = 2;
    for (int size : {12, 20, 28, 41}) {
        for (int weight : {400, 700}) {
            Font f;
            f.height = -size;
            f.weight = weight;
            f.face = "Webdings";
            f.charset = 2;
            f.pitchAndFamily = 0x40;
            AddLine(&emboldened, f, bx, 2, "nnag");
            f.face = "Symbol";
            AddLine(&emboldened, f, bx, 54, "abWS");
            bx += size * 3;
        }
    }
    cases.push_back({"synthetic_bold", bx + 8, 110, Placeable(bx + 8, 110, emboldened), wmftest::Identical()});
    // Grey sizes: the levels of the reference's 32-bit rasteriser, which
    // halves quadratic arcs (the 64-bit FreeType's stepping puts a pixel
    // here and there a level off).
    std::vector<Bytes> grey = {BkMode(1)};
    int y = 2;
    for (int size = 18; size <= 30; ++size) {
        for (Font f : {arial, serif}) {
            f.height = -size;
            AddLine(&grey, f, 2, y, "abcdefghijklmnopqrstuvwxyz 0123456789 CDGJOQS");
            y += size + 3;
        }
    }
    cases.push_back({"grey_levels", 640, y + 2, Placeable(640, y + 2, grey), wmftest::Identical()});
    return cases;
}

}  // namespace texttest
