// The EMF player against a recording DC: what each record asks of the
// drawing API, how the walk treats damaged record sizes, the playback frame
// and the metafile's handle table.
#include <gtest/gtest.h>

#include <cstring>

#include "emf_builder.h"
#include "play/emf_player.h"
#include "../common/emf_recording_api.h"

namespace {

using emftest::EmfBuilder;
using Calls = std::vector<std::string>;

Calls Play(const EmfBuilder &b, RECT rect = RECT{0, 0, 100, 100}, bool eof = true) {
    rec::Reset();
    std::vector<uint8_t> bytes = b.Build(eof);
    EXPECT_TRUE(zeph::PlayEmfBytes(rec::TestDc(), bytes.data(), bytes.size(), &rect));
    return rec::calls;
}

Calls Draws(const EmfBuilder &b) {
    Play(b);
    return rec::Only({"Rectangle", "Polygon", "PolyPolygon", "SetBkMode"});
}

// ---- The walk ---------------------------------------------------------------

struct WalkCase {
    const char *name;
    std::vector<uint32_t> damaged;  // words placed between two rectangles
    bool secondDrawn;
};

TEST(EmfWalk, DamagedRecordSizes) {
    const WalkCase cases[] = {
        // The platform stops at a size it cannot step over and keeps what it drew.
        {"size past the end", {FMT_EMR_SETBKMODE, 100000, 1}, false},
        {"size below a record head", {FMT_EMR_SETBKMODE, 4, 1}, false},
        {"size zero", {FMT_EMR_SETBKMODE, 0, 1}, false},
        {"size not a multiple of four", {FMT_EMR_SETBKMODE, 13, 1, 0}, false},
        // A record too short for its type is skipped; the walk goes on.
        {"rectangle too short", {FMT_EMR_RECTANGLE, 12, 1}, true},
        {"unknown type", {200, 12, 1}, true},
    };
    for (const WalkCase &c : cases) {
        EmfBuilder b;
        b.Rec(FMT_EMR_RECTANGLE, {1, 2, 3, 4});
        b.body.insert(b.body.end(), 0, 0);
        for (uint32_t w : c.damaged) EmfBuilder::Put32(b.body, w);
        b.Rec(FMT_EMR_RECTANGLE, {5, 6, 7, 8});
        Calls want{"Rectangle(1,2,3,4)"};
        if (c.secondDrawn) want.push_back("Rectangle(5,6,7,8)");
        EXPECT_EQ(Draws(b), want) << c.name;
    }
}

TEST(EmfWalk, NothingAfterEof) {
    EmfBuilder b;
    b.Rec(FMT_EMR_RECTANGLE, {1, 2, 3, 4}).Rec(FMT_EMR_EOF, {0, 16, 20}).Rec(FMT_EMR_RECTANGLE, {5, 6, 7, 8});
    EXPECT_EQ(Draws(b), Calls{"Rectangle(1,2,3,4)"});
}

TEST(EmfWalk, MissingEofStillPlaysEveryRecord) {
    EmfBuilder b;
    b.Rec(FMT_EMR_RECTANGLE, {1, 2, 3, 4}).Rec(FMT_EMR_RECTANGLE, {5, 6, 7, 8});
    Play(b, RECT{0, 0, 100, 100}, false);
    EXPECT_EQ(rec::Only({"Rectangle"}), (Calls{"Rectangle(1,2,3,4)", "Rectangle(5,6,7,8)"}));
}

TEST(EmfWalk, NotAnEmfIsRefused) {
    const uint8_t junk[8] = {1, 0, 0, 0, 8, 0, 0, 0};
    static_assert(sizeof junk == 8);
    RECT r{0, 0, 10, 10};
    EXPECT_FALSE(zeph::PlayEmfBytes(rec::TestDc(), junk, sizeof junk, &r));
    std::vector<uint8_t> bytes = EmfBuilder().Build();
    bytes[40] = 'X';  // signature
    EXPECT_FALSE(zeph::PlayEmfBytes(rec::TestDc(), bytes.data(), bytes.size(), &r));
}

// ---- Frame and mapping -------------------------------------------------------

TEST(EmfFrame, FrameIsStretchedOverTheRectangleAndStateRestored) {
    EmfBuilder b;  // frame 0..2500 = 100 reference pixels
    Calls calls = Play(b, RECT{10, 20, 210, 70});
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "SaveDC()");
    EXPECT_EQ(calls[1], "SetGraphicsMode(2)");
    EXPECT_EQ(calls[2], "SetStretchBltMode(1)");
    EXPECT_EQ(calls[3], "SetWorldTransform(2,0,0,0.5,10,20)");
    Calls tail(calls.end() - 3, calls.end());
    EXPECT_EQ(tail, (Calls{"RestoreDC(1)", "SetWorldTransform(1,0,0,1,0,0)", "SetGraphicsMode(1)"}));
}

TEST(EmfFrame, FrameOffsetIsTakenOff) {
    EmfBuilder b;
    b.frame[0] = 250;  // 10 pixels
    b.frame[1] = 500;  // 20 pixels
    b.frame[2] = 2750;
    b.frame[3] = 3000;
    Play(b);
    EXPECT_EQ(rec::Only({"SetWorldTransform"})[0], "SetWorldTransform(1,0,0,1,-10,-20)");
}

TEST(EmfFrame, DegenerateFramesAndDevices) {
    EmfBuilder flat;
    flat.frame[2] = 0;  // no width: played unscaled from the rectangle's corner
    Play(flat, RECT{5, 6, 200, 200});
    EXPECT_EQ(rec::Only({"SetWorldTransform"})[0], "SetWorldTransform(1,0,0,1,5,6)");
    EmfBuilder noMillimetres;
    noMillimetres.millimeters[0] = 0;
    Play(noMillimetres, RECT{0, 0, 200, 200});
    EXPECT_EQ(rec::Only({"SetWorldTransform"})[0], "SetWorldTransform(1,0,0,1,0,0)");
    EmfBuilder noPixels;  // nothing is played
    noPixels.device[1] = 0;
    noPixels.Rec(FMT_EMR_RECTANGLE, {1, 2, 3, 4});
    EXPECT_EQ(Play(noPixels), Calls{});
    EmfBuilder mirrored;
    mirrored.frame[0] = 2500;
    mirrored.frame[2] = 0;
    Play(mirrored, RECT{0, 0, 100, 100});
    EXPECT_EQ(rec::Only({"SetWorldTransform"})[0], "SetWorldTransform(-1,0,0,1,100,0)");
}

TEST(EmfFrame, MetafileMappingAppliesInsideTheFrame) {
    EmfBuilder b;
    b.Rec(FMT_EMR_SETMAPMODE, {MM_ANISOTROPIC})
        .Rec(FMT_EMR_SETWINDOWEXTEX, {1000, 1000})
        .Rec(FMT_EMR_SETVIEWPORTEXTEX, {100, 50})
        .Rec(FMT_EMR_SETWINDOWORGEX, {uint32_t(-100), 0});
    Play(b, RECT{0, 0, 200, 200});
    Calls xf = rec::Only({"SetWorldTransform"});
    // Window 1000 -> viewport 100 across (0.1), 50 down (0.05), then the frame's 2x.
    EXPECT_EQ(xf[xf.size() - 2], "SetWorldTransform(0.2,0,0,0.1,20,0)");
}

TEST(EmfFrame, FixedMappingModeMeasuresOnThePlaybackDevice) {
    EmfBuilder b;
    b.device[0] = b.device[1] = 500;  // 2 pixels per millimetre in the header
    b.frame[2] = b.frame[3] = 5000;   // 100 of its pixels
    b.Rec(FMT_EMR_SETMAPMODE, {MM_LOMETRIC});
    Play(b);
    Calls xf = rec::Only({"SetWorldTransform"});
    // The playback device has 4 pixels per millimetre: a tenth of a
    // millimetre is 0.4 of them, taken as header pixels by the frame; y up.
    EXPECT_EQ(xf[1], "SetWorldTransform(0.4,0,0,-0.4,0,0)");
}

TEST(EmfFrame, ScalingsBeforeAScalableModeAreIgnored) {
    EmfBuilder b;
    b.Rec(FMT_EMR_SETWINDOWEXTEX, {10, 10}).Rec(FMT_EMR_SETMAPMODE, {MM_ANISOTROPIC});
    Play(b);
    Calls xf = rec::Only({"SetWorldTransform"});
    // MM_TEXT extents are 1:1 and MM_ANISOTROPIC keeps them.
    EXPECT_EQ(xf[1], "SetWorldTransform(1,0,0,1,0,0)");
}

TEST(EmfFrame, WorldTransformComposesAndRestoreDcBringsItBack) {
    EmfBuilder b;
    auto F = EmfBuilder::F;
    b.Rec(FMT_EMR_SAVEDC, {})
        .Rec(FMT_EMR_MODIFYWORLDTRANSFORM, {F(2), 0, 0, F(3), F(5), F(7), MWT_LEFTMULTIPLY})
        .Rec(FMT_EMR_RESTOREDC, {uint32_t(-1)})
        .Rec(FMT_EMR_RESTOREDC, {uint32_t(-1)});  // nothing left to restore: refused
    Play(b);
    EXPECT_EQ(rec::Only({"SetWorldTransform", "RestoreDC"}),
              (Calls{"SetWorldTransform(1,0,0,1,0,0)", "SetWorldTransform(2,0,0,3,5,7)",
                     "RestoreDC(-1)", "SetWorldTransform(1,0,0,1,0,0)", "RestoreDC(1)",
                     "SetWorldTransform(1,0,0,1,0,0)"}));
}

// ---- Handle table ------------------------------------------------------------

TEST(EmfHandles, SlotsStockObjectsAndCleanUp) {
    EmfBuilder b;
    b.handles = 3;
    b.Rec(FMT_EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, 0xFF, 0})   // h0 in slot 1
        .Rec(FMT_EMR_SELECTOBJECT, {1})
        .Rec(FMT_EMR_CREATEBRUSHINDIRECT, {0, BS_SOLID, 0xFF, 0})  // slot 0 is the metafile's: h1 dropped
        .Rec(FMT_EMR_CREATEBRUSHINDIRECT, {3, BS_SOLID, 0xFF, 0})  // past the table: h2 dropped
        .Rec(FMT_EMR_SELECTOBJECT, {0})
        .Rec(FMT_EMR_SELECTOBJECT, {2})                             // empty slot
        .Rec(FMT_EMR_SELECTOBJECT, {0x80000000u | BLACK_BRUSH})
        .Rec(FMT_EMR_CREATEBRUSHINDIRECT, {2, BS_SOLID, 0xFF, 0})  // h3 in slot 2
        .Rec(FMT_EMR_DELETEOBJECT, {1})
        .Rec(FMT_EMR_DELETEOBJECT, {1});                            // already gone
    Play(b);
    EXPECT_EQ(rec::Only({"SelectObject", "DeleteObject"}),
              (Calls{"SelectObject(h0)", "DeleteObject(h1)", "DeleteObject(h2)", "SelectObject(stock4)",
                     "DeleteObject(h0)", "DeleteObject(h3)"}));
}

// ---- Decoding ------------------------------------------------------------------

TEST(EmfDecode, SixteenBitPointsAreSigned) {
    EmfBuilder b;
    b.Rec(FMT_EMR_POLYGON16, {0, 0, 0, 0, 3, 0xFFFE0001u, 0x00050004u, 0x80007FFFu});
    EXPECT_EQ(Draws(b), Calls{"Polygon(1:-2 4:5 32767:-32768)"});
}

TEST(EmfDecode, PolyPolygonCountsMustFitThePoints) {
    EmfBuilder ok, bad;
    ok.Rec(FMT_EMR_POLYPOLYGON, {0, 0, 0, 0, 2, 4, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4});
    EXPECT_EQ(Draws(ok), Calls{"PolyPolygon(1:1 2:2|3:3 4:4)"});
    bad.Rec(FMT_EMR_POLYPOLYGON, {0, 0, 0, 0, 2, 4, 2, 3, 1, 1, 2, 2, 3, 3, 4, 4});
    EXPECT_EQ(Draws(bad), Calls{});
    // A point count beyond the record.
    EmfBuilder longer;
    longer.Rec(FMT_EMR_POLYPOLYGON, {0, 0, 0, 0, 1, 1000, 2, 1, 1, 2, 2});
    EXPECT_EQ(Draws(longer), Calls{});
}

std::vector<uint8_t> Le(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> v;
    for (uint32_t w : words) EmfBuilder::Put32(v, w);
    return v;
}

TEST(EmfDecode, ExtTextOutWithSpacing) {
    // emrtext at 36: reference (5, 6), 2 chars at 76, options, rect, dx at 80.
    EmfBuilder b;
    std::vector<uint8_t> p = Le({0, 0, 0, 0, GM_ADVANCED, 0, 0, 5, 6, 2, 76, ETO_CLIPPED, 0, 0, 9, 9, 80});
    for (uint8_t ch : {uint8_t('H'), uint8_t(0), uint8_t('i'), uint8_t(0)}) p.push_back(ch);
    for (uint8_t v : Le({7, 8})) p.push_back(v);
    ASSERT_EQ(p.size() + 8, 88u);
    b.Raw(FMT_EMR_EXTTEXTOUTW, p);
    Play(b);
    EXPECT_EQ(rec::Only({"ExtTextOutW"}), Calls{"ExtTextOutW(5,6,4,rect,Hi,7 8)"});
    // A spacing array outside the record is dropped rather than read.
    EmfBuilder c;
    p[72 - 8] = 200;
    c.Raw(FMT_EMR_EXTTEXTOUTW, p);
    Play(c);
    EXPECT_EQ(rec::Only({"ExtTextOutW"}), Calls{"ExtTextOutW(5,6,4,rect,Hi,)"});
}

TEST(EmfDecode, TextOfBothGraphicsModesIsDrawnUnderThePlaybackTransform) {
    EmfBuilder b;
    std::vector<uint8_t> p = Le({0, 0, 0, 0, GM_COMPATIBLE, 0, 0, 5, 6, 1, 76, 0, 0, 0, 0, 0, 0});
    for (uint8_t ch : {uint8_t('A'), uint8_t(0), uint8_t(0), uint8_t(0)}) p.push_back(ch);
    b.Raw(FMT_EMR_EXTTEXTOUTW, p);
    Play(b);
    EXPECT_EQ(rec::Only({"SetGraphicsMode", "ExtTextOutW"}),
              (Calls{"SetGraphicsMode(2)", "ExtTextOutW(5,6,0,null,A,)", "SetGraphicsMode(1)"}));
}

// The DC learns the graphics mode of each text record it draws.  A font
// record has no such field: its offset 24 is the LOGFONTW's lfOrientation,
// which says nothing of how text is drawn.
TEST(EmfDecode, TextRecordsTellTheDcTheModeTheyWereMadeIn) {
    EmfBuilder b;
    std::vector<uint8_t> font = Le({1, 12, 0, 0, GM_COMPATIBLE, 400, 0});  // ihFont, lfHeight, ..., lfOrientation
    font.resize(96, 0);
    b.Raw(FMT_EMR_EXTCREATEFONTINDIRECTW, font);
    std::vector<uint8_t> p = Le({0, 0, 0, 0, GM_COMPATIBLE, 0, 0, 5, 6, 1, 76, 0, 0, 0, 0, 0, 0});
    for (uint8_t ch : {uint8_t('A'), uint8_t(0), uint8_t(0), uint8_t(0)}) p.push_back(ch);
    b.Raw(FMT_EMR_EXTTEXTOUTW, p);
    p[24 - 8] = GM_ADVANCED;
    b.Raw(FMT_EMR_EXTTEXTOUTW, p);
    Play(b);
    EXPECT_EQ(rec::Only({"CreateFontIndirectW", "ZephSetTextRecordMode", "ExtTextOutW"}),
              (Calls{"CreateFontIndirectW(12,400,)", "ZephSetTextRecordMode(1)", "ExtTextOutW(5,6,0,null,A,)",
                     "ZephSetTextRecordMode(0)", "ExtTextOutW(5,6,0,null,A,)"}));
}

// The record table lists what the player knows, by the names EmfRecordName
// gives, each at least a type and a size long.
TEST(EmfDecode, RecordTableListsEveryKnownRecord) {
    size_t count = 0;
    const zeph::EmfRecordInfo *table = zeph::EmfRecordTable(&count);
    ASSERT_GT(count, 100u);
    for (size_t i = 0; i < count; ++i) {
        EXPECT_STREQ(zeph::EmfRecordName(table[i].type), table[i].name);
        EXPECT_GE(table[i].minBytes, 8u) << table[i].name;
    }
    EXPECT_EQ(zeph::EmfRecordName(FMT_EMR_STRETCHDIBITS), std::string("EMR_STRETCHDIBITS"));
    EXPECT_EQ(zeph::EmfRecordName(200), nullptr);
}

TEST(EmfDecode, ClipRegionIsInDeviceUnitsOfTheRecordingDevice) {
    EmfBuilder b;
    // RGNDATA: header 32 bytes, one rectangle.
    b.Raw(FMT_EMR_EXTSELECTCLIPRGN, Le({48, RGN_COPY, 32, 1, 1, 16, 0, 0, 10, 10, 0, 0, 10, 10}));
    b.Raw(FMT_EMR_EXTSELECTCLIPRGN, Le({0, RGN_COPY}));
    b.Raw(FMT_EMR_EXTSELECTCLIPRGN, Le({48, RGN_COPY, 32, 1, 5, 16, 0, 0, 10, 10, 0, 0, 10, 10}));  // 5 rects claimed
    b.Raw(FMT_EMR_EXTSELECTCLIPRGN, Le({32, RGN_COPY, 32, 1, 0, 0, 0, 0, 0, 0}));  // no rectangles: no clip
    Play(b);
    EXPECT_EQ(rec::Only({"ExtCreateRegion", "ExtSelectClipRgn"}),
              (Calls{"ExtCreateRegion(null,0:0:10:10)", "ExtSelectClipRgn(h0,5)", "ExtSelectClipRgn(null,5)",
                     "ExtSelectClipRgn(null,5)"}));
}

// EMR_STRETCHDIBITS of a 2 x 2 24-bit DIB whose bits take `bitsBytes` bytes.
EmfBuilder StretchDib(uint32_t width, uint32_t height, uint32_t bitsBytes) {
    EmfBuilder b;
    std::vector<uint8_t> p = Le({0, 0, 0, 0, 1, 2, 0, 0, width, height, 80, 40, 120, bitsBytes,
                                 DIB_RGB_COLORS, SRCCOPY, 20, 30});
    for (uint8_t v : Le({40, width, height, 0x00180001u, 0, 0, 0, 0, 0, 0})) p.push_back(v);
    p.resize(p.size() + bitsBytes, 0xAB);
    b.Raw(FMT_EMR_STRETCHDIBITS, p);
    return b;
}

TEST(EmfDecode, DibBitsArePaddedToWhatTheHeaderDescribes) {
    Play(StretchDib(2, 2, 16));
    EXPECT_EQ(rec::Only({"StretchDIBits"}), Calls{"StretchDIBits(1,2,20,30,0,0,2,2,24,16,0,13369376)"});
    Play(StretchDib(2, 2, 4));  // short bits: played over zeros
    EXPECT_EQ(rec::Only({"StretchDIBits"}), Calls{"StretchDIBits(1,2,20,30,0,0,2,2,24,16,0,13369376)"});
    Play(StretchDib(100000, 100000, 4));  // over the bitmap budget
    EXPECT_EQ(rec::Only({"StretchDIBits"}), Calls{});
}

// A header that claims far more rows than the record holds is not padded out
// to its claim: beyond the allowance only the rows present go on (the last
// partial one zero-filled), so a few bytes cannot make the player allocate
// the bitmap they describe.
TEST(EmfDecode, DibClaimsBeyondThePaddingAllowancePassOnTheRowsPresent) {
    Play(StretchDib(11000, 11000, 0));  // 11000 x 11000 x 24, no bits
    EXPECT_EQ(rec::Only({"StretchDIBits"}), Calls{});
    Play(StretchDib(11000, 11000, 2 * 33000 + 5));  // two rows and a little of a third
    EXPECT_EQ(rec::Only({"StretchDIBits"}),
              Calls{"StretchDIBits(1,2,20,30,0,0,11000,11000,24,99000,0,13369376)"});
}

TEST(EmfDecode, GeometricPenWithUserStyle) {
    EmfBuilder b;
    uint32_t style = PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_MITER;
    b.Rec(FMT_EMR_EXTCREATEPEN, {1, 0, 0, 0, 0, style, 12, BS_SOLID, 0xFF, 0, 2, 30, 10});
    b.Rec(FMT_EMR_EXTCREATEPEN, {2, 0, 0, 0, 0, style, 12, BS_SOLID, 0xFF, 0, 200, 30, 10});  // entries beyond the record
    Play(b);
    EXPECT_EQ(rec::Only({"ExtCreatePen"}), Calls{"ExtCreatePen(74247,12,0,255,30 10)"});
}

TEST(EmfDecode, PenWithABitmapBrushIsNotMade) {
    // Geometric, 20 wide, BS_DIBPATTERN with a 1 x 1 32-bit DIB at 52.
    EmfBuilder b;
    b.Rec(FMT_EMR_EXTCREATEPEN, {1, 52, 40, 92, 4, PS_GEOMETRIC, 20, BS_DIBPATTERN, DIB_RGB_COLORS, 0, 0,
                             40, 1, 1, 0x00200001u, 0, 4, 0, 0, 0, 0, 0x00FF0000u});
    b.Rec(FMT_EMR_SELECTOBJECT, {1});
    Play(b);
    EXPECT_EQ(rec::Only({"ExtCreatePen", "SelectObject"}), Calls{});
}

// An integer in the field (as Office writes it) is the denormal float it
// reads as: joins under it bevel.
TEST(EmfDecode, MiterLimitReadsAsFloatEvenWhenAnIntegerWasStored) {
    EmfBuilder b;
    b.Rec(FMT_EMR_SETMITERLIMIT, {EmfBuilder::F(4.5f)}).Rec(FMT_EMR_SETMITERLIMIT, {7});
    Play(b);
    float seven;
    const uint32_t raw = 7;
    std::memcpy(&seven, &raw, sizeof seven);
    EXPECT_EQ(rec::Only({"SetMiterLimit"}),
              (Calls{"SetMiterLimit(4.5,null)", "SetMiterLimit(" + rec::Num(double(seven)) + ",null)"}));
}

}  // namespace

// ---- Damaged copies of real pictures --------------------------------------------

#include "golden_cases.h"

namespace {

// Seeded damage of every golden picture: bytes overwritten, sizes and
// counts bent, the file cut short.  Each copy must play to its end (the
// recording DC checks nothing; the sanitizer build checks every read).
TEST(EmfDamage, SeededMutationsOfTheGoldenPicturesPlayToTheEnd) {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    size_t played = 0;
    for (const emftest::GoldenCase &c : emftest::GoldenCases()) {
        for (int round = 0; round < 300; round++) {
            std::vector<uint8_t> bytes = c.file;
            int edits = 1 + int(next() % 8);
            for (int e = 0; e < edits; e++) {
                size_t at = 108 + size_t(next() % (bytes.size() - 108));
                switch (next() % 4) {
                    case 0: bytes[at] = uint8_t(next()); break;
                    case 1: bytes[at] = 0xFF; break;
                    case 2:  // a large little-endian word
                        for (size_t k = 0; k < 4 && at + k < bytes.size(); k++) bytes[at + k] = k == 3 ? 0x7F : 0xFF;
                        break;
                    default: bytes[at] = 0; break;
                }
            }
            if (next() % 5 == 0) bytes.resize(108 + size_t(next() % (bytes.size() - 108)));
            rec::Reset();
            RECT rect{0, 0, 200, 200};
            zeph::PlayEmfBytes(rec::TestDc(), bytes.data(), bytes.size(), &rect);
            played++;
        }
    }
    EXPECT_EQ(played, emftest::GoldenCases().size() * 300);
}

}  // namespace
