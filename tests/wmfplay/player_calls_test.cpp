// The WMF player against a recording drawing API: which calls each record
// becomes, how the walk treats damaged records, and the object table.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "play/wmf_player.h"
#include "../common/wmf_recording_api.h"
#include "wmf_builder.h"

using namespace wmftest;
using Lines = std::vector<std::string>;

namespace {

// The calls the records made: the log without the player's own bracket (the
// saved clip region first, the restored selection and the deletions last).
Lines Play(const Bytes &wmf) {
    // Starts each run with a cleared recorder, so the handle numbers in the expected lines begin
    // again at #1.
    HDC dc = rec::Reset();
    EXPECT_TRUE(zeph::PlayWmfBytes(dc, wmf.data(), wmf.size()));
    Lines log = rec::Log();
    Lines out;
    // If the closing selection of the pen is not found, end stays at the full length and the extra
    // lines make the comparison fail visibly. The search runs backwards because the last such
    // selection is the one that opens the closing bracket.
    size_t end = log.size();
    // The bracket at the end starts where the original pen is selected again.
    for (size_t i = log.size(); i-- > 0;)
        if (log[i] == "SelectObject(#101)") {
            end = i;
            break;
        }
    // Starts at 1 to leave out the CreateRectRgn line of the saved clip region.
    for (size_t i = 1; i < end; ++i) out.push_back(log[i]);
    return out;
}

// For tests that do not care how many object slots the header declares; the others build their own
// Metafile and hand it to Play.
Lines PlayRecords(std::initializer_list<Bytes> records) { return Play(Metafile(records)); }

// One row of the table below: a single record and the exact lines it must log. An empty list means
// that the record is expected to be skipped silently.
struct CallCase {
    const char *name;
    Bytes record;
    Lines calls;
};

// Each record alone; coordinates include negative values to check sign extension.
const CallCase kCallCases[] = {
    {"SAVEDC", Record(0x001E, {}), {"SaveDC"}},
    {"RESTOREDC relative", Record(0x0127, {-2}), {"RestoreDC(-2)"}},
    {"RESTOREDC absolute", Record(0x0127, {3}), {"RestoreDC(3)"}},
    {"SETBKCOLOR", Record(0x0201, {0x3322, 0x0011}), {"SetBkColor(113322)"}},
    {"SETTEXTCOLOR", Record(0x0209, {0x00FF, 0x0000}), {"SetTextColor(0000ff)"}},
    {"SETBKMODE with unused word", Record(0x0102, {1, 0}), {"SetBkMode(1)"}},
    {"SETROP2", Record(0x0104, {7}), {"SetROP2(7)"}},
    {"SETRELABS does nothing", Record(0x0105, {1}), {}},
    {"SETPOLYFILLMODE", Record(0x0106, {2}), {"SetPolyFillMode(2)"}},
    {"SETSTRETCHBLTMODE", Record(0x0107, {3}), {"SetStretchBltMode(3)"}},
    {"SETTEXTALIGN", Record(0x012E, {25, 0}), {"SetTextAlign(25)"}},
    {"SETTEXTCHAREXTRA", Record(0x0108, {-3}), {"SetTextCharacterExtra(-3)"}},
    {"SETTEXTJUSTIFICATION count then extra", Record(0x020A, {4, 12}), {"SetTextJustification(12,4)"}},
    {"SETMAPPERFLAGS", Record(0x0231, {1, 0}), {"SetMapperFlags(1)"}},
    {"SETLAYOUT", Record(0x0149, {1, 0}), {"SetLayout(1)"}},
    {"SETMAPMODE", Record(0x0103, {8}), {"SetMapMode(8)"}},
    {"SETWINDOWORG y first", Record(0x020B, {-20, 10}), {"SetWindowOrgEx(10,-20)"}},
    {"SETWINDOWEXT", Record(0x020C, {-300, 400}), {"SetWindowExtEx(400,-300)"}},
    {"SETVIEWPORTORG", Record(0x020D, {2, 1}), {"SetViewportOrgEx(1,2)"}},
    {"SETVIEWPORTEXT", Record(0x020E, {200, 100}), {"SetViewportExtEx(100,200)"}},
    {"OFFSETWINDOWORG", Record(0x020F, {-1, -2}), {"OffsetWindowOrgEx(-2,-1)"}},
    {"OFFSETVIEWPORTORG", Record(0x0211, {5, 6}), {"OffsetViewportOrgEx(6,5)"}},
    {"SCALEWINDOWEXT", Record(0x0410, {4, 3, 2, 1}), {"ScaleWindowExtEx(1,2,3,4)"}},
    {"SCALEVIEWPORTEXT", Record(0x0412, {8, 7, 6, 5}), {"ScaleViewportExtEx(5,6,7,8)"}},
    {"INTERSECTCLIPRECT", Record(0x0416, {40, 30, -20, -10}), {"IntersectClipRect(-10,-20,30,40)"}},
    {"EXCLUDECLIPRECT", Record(0x0415, {4, 3, 2, 1}), {"ExcludeClipRect(1,2,3,4)"}},
    {"OFFSETCLIPRGN", Record(0x0220, {-7, 9}), {"OffsetClipRgn(9,-7)"}},
    {"MOVETO", Record(0x0214, {-32768, 32767}), {"MoveToEx(32767,-32768)"}},
    {"LINETO", Record(0x0213, {20, 10}), {"LineTo(10,20)"}},
    {"RECTANGLE", Record(0x041B, {40, 30, 20, -10}), {"Rectangle(-10,20,30,40)"}},
    {"ELLIPSE", Record(0x0418, {4, 3, 2, 1}), {"Ellipse(1,2,3,4)"}},
    {"ROUNDRECT", Record(0x061C, {6, 5, 4, 3, 2, 1}), {"RoundRect(1,2,3,4,5,6)"}},
    {"ARC", Record(0x0817, {8, 7, 6, 5, 4, 3, 2, 1}), {"Arc(1,2,3,4,5,6,7,8)"}},
    {"CHORD", Record(0x0830, {8, 7, 6, 5, 4, 3, 2, 1}), {"Chord(1,2,3,4,5,6,7,8)"}},
    {"PIE", Record(0x081A, {8, 7, 6, 5, 4, 3, 2, 1}), {"Pie(1,2,3,4,5,6,7,8)"}},
    {"SETPIXEL", Record(0x041F, {0x00FF, 0x0000, -5, 7}), {"SetPixelV(7,-5,0000ff)"}},
    {"FLOODFILL", Record(0x0419, {0x0000, 0x00FF, 2, 1}), {"FloodFill(1,2,ff0000)"}},
    {"EXTFLOODFILL", Record(0x0548, {1, 0x0000, 0x00FF, 2, 1}), {"ExtFloodFill(1,2,ff0000,1)"}},
    {"POLYLINE", Record(0x0325, {3, 1, 2, -3, -4, 5, 6}), {"Polyline(1,2 -3,-4 5,6)"}},
    {"POLYGON", Record(0x0324, {3, 1, 2, 3, 4, 5, 6}), {"Polygon(1,2 3,4 5,6)"}},
    {"POLYPOLYGON", Record(0x0538, {2, 3, 2, 0, 0, 9, 0, 9, 9, 1, 1, 2, 2}),
     {"PolyPolygon(3|2:0,0 9,0 9,9 1,1 2,2)"}},
    {"PATBLT", Record(0x061D, {0x0021, 0x00F0, 40, 30, 20, 10}), {"PatBlt(10,20,30,40,00f00021)"}},
    {"BITBLT without source skipped", Record(0x0922, {0x0062, 0x00FF, 1, 2, 0, 40, 30, 20, 10}), {}},
    {"STRETCHBLT without source skipped", Record(0x0B23, {0x0042, 0x0000, 9, 8, 7, 6, 0, 40, 30, 20, 10}), {}},
    {"DIBBITBLT without source", Record(0x0940, {0x0009, 0x0055, 1, 2, 0, 40, 30, 20, 10}),
     {"PatBlt(10,20,30,40,00550009)"}},
    {"DIBSTRETCHBLT without source skipped", Record(0x0B41, {0x0021, 0x00F0, 9, 8, 7, 6, 0, 40, 30, 20, 10}), {}},
    {"TEXTOUT", Record(0x0521, {3, 'a' | 'b' << 8, 'c', 20, 10}), {"ExtTextOutW(10,20,0,-,'abc',-)"}},
    {"EXTTEXTOUT plain", Record(0x0A32, {20, 10, 2, 0, 'h' | 'i' << 8}), {"ExtTextOutW(10,20,0,-,'hi',-)"}},
    {"EXTTEXTOUT with rectangle and dx", Record(0x0A32, {20, 10, 3, 6, 1, 2, 3, 4, 'a' | 'b' << 8, 'c', 7, 8, 9}),
     {"ExtTextOutW(10,20,6,[1,2,3,4],'abc',7 8 9)"}},
    {"EXTTEXTOUT with ETO_PDY lays out without its dx", Record(0x0A32, {20, 10, 2, 0x2000, 'h' | 'i' << 8, 7, 8}),
     {"ExtTextOutW(10,20,0,-,'hi',-)"}},
    {"EXTTEXTOUT Windows-1252", Record(0x0A32, {0, 0, 2, 0, 0x80 | 0xE9 << 8}),
     {"ExtTextOutW(0,0,0,-,'\\u20ac\\u00e9',-)"}},
    {"ESCAPE skipped", Record(0x0626, {15, 4, 1, 2}), {}},
    {"unknown function skipped", Record(0x0777, {1, 2, 3}), {}},
    {"DRAWTEXT skipped", Record(0x062F, {1, 2, 3, 4, 5, 6, 7}), {}},
    {"REALIZEPALETTE", Record(0x0035, {}), {"RealizePalette"}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CallCase. A failure then shows the case name instead of a dump of the struct's bytes.
void PrintTo(const CallCase &c, std::ostream *os) { *os << c.name; }

class RecordCalls : public ::testing::TestWithParam<CallCase> {};

// Each record is played in a metafile of its own, so no case depends on state left by another.
TEST_P(RecordCalls, BecomeTheseCalls) {
    EXPECT_EQ(PlayRecords({GetParam().record}), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(Wmf, RecordCalls, ::testing::ValuesIn(kCallCases),
                         [](const ::testing::TestParamInfo<CallCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique. "SETWINDOWORG y first" becomes
                             // "SETWINDOWORG_y_first"; two names differing only in punctuation
                             // would collide.
                             std::string n;
                             for (const char *c = info.param.name; *c; ++c)
                                 n += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return n;
                         });

// Parameters are stored last argument first, so 4, 3, 2, 1 plays as Rectangle(1,2,3,4).
const Bytes kRect = Record(0x041B, {4, 3, 2, 1});

// The rectangle after the stopping record is the probe: a second line in the log would mean that
// the walk went on. The third argument of Record replaces the size field, here with 0, which would
// otherwise leave the walk standing on the same record.
TEST(WmfWalk, StopsAtEofAndAtAZeroSize) {
    EXPECT_EQ(PlayRecords({kRect, Record(0, {}), kRect}), (Lines{"Rectangle(1,2,3,4)"}));
    EXPECT_EQ(PlayRecords({kRect, Record(0x041B, {9, 9, 9, 9}, 0), kRect}), (Lines{"Rectangle(1,2,3,4)"}));
}

// Sizes count 16-bit words, and a size of 3 covers just the 32-bit size and the function number.
// Both short records therefore have a valid length to step over but lack the four parameters, and
// each good rectangle after them must still play.
TEST(WmfWalk, SkipsRecordsTooShortForTheirFunctionAndGoesOn) {
    // A rectangle with two of its four parameters: skipped, never read into the next record.
    Lines calls = PlayRecords({Record(0x041B, {9, 9}), kRect, Record(0x041B, {}, 3), kRect});
    EXPECT_EQ(calls, (Lines{"Rectangle(1,2,3,4)", "Rectangle(1,2,3,4)"}));
}

// The step must be exactly the stated two words. Rounding it up to the three words of a record
// header would land one word inside the rectangle and lose it.
TEST(WmfWalk, RecordsOfOneOrTwoWordsMoveTheWalkOnByThatMuch) {
    // rdSize 2: four bytes (the size field itself), then the rectangle begins.
    Bytes tiny = {2, 0, 0, 0};
    static_assert(sizeof(uint32_t) == 4);
    ASSERT_EQ(tiny.size(), 4u);
    EXPECT_EQ(PlayRecords({tiny, kRect}), (Lines{"Rectangle(1,2,3,4)"}));
}

TEST(WmfWalk, PlaysARecordRunningPastTheEndWithTheBytesThereThenStops) {
    // The record claims 500 words, or 1000 bytes, but holds its four parameters, which are enough
    // to draw from.
    Bytes wmf = Metafile({kRect, Record(0x041B, {40, 30, 20, 10}, 500)}, 8, false);
    EXPECT_EQ(Play(wmf), (Lines{"Rectangle(1,2,3,4)", "Rectangle(10,20,30,40)"}));
    // Past the end and too short for its function: nothing, no read past the bytes.
    Bytes cut = Metafile({kRect, Record(0x041B, {40, 30}, 500)}, 8, false);
    EXPECT_EQ(Play(cut), (Lines{"Rectangle(1,2,3,4)"}));
}

TEST(WmfWalk, IgnoresMtSizeAndRunsOverTheBytesHeld) {
    Bytes wmf = Metafile({kRect, kRect});
    // The field is 32 bits, little-endian, at offset 6. It now says 9 words, the 18 bytes of the
    // header, so a walk that believed it would play neither rectangle.
    wmf[6] = 9;  // mtSize: the header alone
    wmf[7] = wmf[8] = wmf[9] = 0;
    EXPECT_EQ(Play(wmf).size(), 2u);
}

TEST(WmfWalk, RefusesBytesShorterThanAHeader) {
    HDC dc = rec::Reset();
    Bytes wmf = Metafile({});
    // 17 is one byte less than the 18-byte header. The null pointer below comes with a sufficient
    // length, so it has to be refused on its own account.
    EXPECT_FALSE(zeph::PlayWmfBytes(dc, wmf.data(), 17));
    EXPECT_FALSE(zeph::PlayWmfBytes(dc, nullptr, 100));
}

// Cuts the file at each byte length from 0 to the whole, through a pen, its selection, text with a
// rectangle and advances, and a polypolygon. The return value is ignored because the shortest
// prefixes are refused; what must hold for each length is that no created object stays alive.
TEST(WmfWalk, SurvivesEveryTruncationOfAMetafile) {
    Bytes wmf = Metafile({Record(0x02FA, {0, 1, 0, 0xFF, 0}), Record(0x012D, {0}),
                          Record(0x0A32, {20, 10, 3, 6, 1, 2, 3, 4, 'a' | 'b' << 8, 'c', 7, 8, 9}),
                          Record(0x0538, {2, 3, 2, 0, 0, 9, 0, 9, 9, 1, 1, 2, 2}), kRect});
    for (size_t n = 0; n <= wmf.size(); ++n) {
        // A fresh recorder for each length keeps an object leaked at one cut from being counted at
        // the next.
        HDC dc = rec::Reset();
        zeph::PlayWmfBytes(dc, wmf.data(), n);
        EXPECT_EQ(rec::LiveObjects(), 0) << n;
    }
}

// --- Objects -----------------------------------------------------------------

Bytes SolidBrush(uint32_t colour) { return Record(0x02FC, {0, Lo(colour), Hi(colour), 0}); }
// The index is a slot of the metafile's own table, counted from 0, and not the #n handle number
// seen in the log: in a new table slot 0 receives #2.
Bytes Select(int i) { return Record(0x012D, {i}); }
Bytes Delete(int i) { return Record(0x01F0, {i}); }

// Deleting slot 0 leaves #3 in slot 1, so the third brush, #4, goes into slot 0 and not behind the
// others. The two selections at the end prove it: slot 0 gives #4 and slot 1 gives #3.
TEST(WmfObjects, FillTheLowestFreeSlot) {
    // #1 is the player's saved clip region; metafile objects start at #2.
    Lines calls = Play(Metafile({SolidBrush(0xFF), SolidBrush(0xFF00), Delete(0), SolidBrush(0xFF0000),
                                 Select(0), Select(1)}));
    EXPECT_EQ(calls, (Lines{"CreateBrushIndirect(0,0000ff,0)->#2", "CreateBrushIndirect(0,00ff00,0)->#3",
                            "DeleteObject(#2)", "CreateBrushIndirect(0,ff0000,0)->#4", "SelectObject(#4)",
                            "SelectObject(#3)"}));
}

// The table has three slots, holding #2, #3 and #4. Slot 2 is freed before slot 1, so reusing
// slots in order of deletion would put #5 into slot 2; the selections show it in slot 1. The sixth
// brush, #7, finds no slot and is deleted at once.
TEST(WmfObjects, SlotsFreedInAFullTableAreFilledLowestFirst) {
    Lines calls = Play(Metafile({SolidBrush(1), SolidBrush(2), SolidBrush(3), Delete(2), Delete(1), SolidBrush(4),
                                 SolidBrush(5), SolidBrush(6), Select(1), Select(2)}, 3));
    EXPECT_EQ(calls, (Lines{"CreateBrushIndirect(0,000001,0)->#2", "CreateBrushIndirect(0,000002,0)->#3",
                            "CreateBrushIndirect(0,000003,0)->#4", "DeleteObject(#4)", "DeleteObject(#3)",
                            "CreateBrushIndirect(0,000004,0)->#5", "CreateBrushIndirect(0,000005,0)->#6",
                            "CreateBrushIndirect(0,000006,0)->#7", "DeleteObject(#7)", "SelectObject(#5)",
                            "SelectObject(#6)"}));
}

// With one slot, the second brush is still created but has nowhere to go, so it is deleted
// straight away instead of leaking. Selecting index 1 then logs nothing, as it lies outside the
// table.
TEST(WmfObjects, AFullTableDropsTheNewObject) {
    Lines calls = Play(Metafile({SolidBrush(1), SolidBrush(2), Select(1)}, 1));
    EXPECT_EQ(calls, (Lines{"CreateBrushIndirect(0,000001,0)->#2", "CreateBrushIndirect(0,000002,0)->#3",
                            "DeleteObject(#3)"}));
}

// Of the four slots, 0 and 3 are empty, while 7, 9 and 65535 lie past the end. The last is 0xFFFF,
// which a signed 16-bit reading would turn into index -1.
TEST(WmfObjects, SelectingAnEmptyOrMissingSlotChangesNothing) {
    EXPECT_EQ(Play(Metafile({Select(0), Select(7), Select(65535), Delete(3), Delete(9)}, 4)), Lines{});
}

// Compares the raw log instead of using Play, because the closing bracket is part of what is
// checked. Delete(0) logs nothing where it stands: #2 is still selected, so its DeleteObject waits
// until the original objects are back in the device context.
TEST(WmfObjects, ASelectedObjectOutlivesItsDeletionUntilTheEnd) {
    HDC dc = rec::Reset();
    Bytes wmf = Metafile({SolidBrush(0xFF), Select(0), Delete(0), SolidBrush(0xFF00), kRect});
    zeph::PlayWmfBytes(dc, wmf.data(), wmf.size());
    Lines log = rec::Log();
    Lines expected = {"CreateRectRgn(0,0,0,0)->#1", "CreateBrushIndirect(0,0000ff,0)->#2", "SelectObject(#2)",
                      "CreateBrushIndirect(0,00ff00,0)->#3", "Rectangle(1,2,3,4)",
                      // The original selection comes back, then the clip region, then the objects go.
                      "SelectObject(#101)", "SelectObject(#102)", "SelectObject(#106)", "SelectPalette(#105)",
                      "SelectClipRgn(#0)", "DeleteObject(#1)", "DeleteObject(#3)", "DeleteObject(#2)"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(rec::LiveObjects(), 0);
}

TEST(WmfObjects, PenAndFontRecordsDecodeTheirFields) {
    // After five words of size, angles and weight come byte pairs: italic with underline, then
    // strikeout with character set. Italic and underline are set here, hence the 110 in the
    // expected line.
    Bytes font = Record(0x02FB, {-24, 8, 900, 900, 700, 1 | 1 << 8, 0 | 0 << 8, 0, 0,
                                 'A' | 'r' << 8, 'i' | 'a' << 8, 'l', 0});
    // A pen's width is a point of two words, of which the first is used; the colour follows low
    // word first, so 0x3322, 0x11 is logged as 113322.
    Lines calls = PlayRecords({Record(0x02FA, {PS_DASH, 3, 0, 0x3322, 0x11}), font});
    EXPECT_EQ(calls, (Lines{"CreatePenIndirect(1,3,113322)->#2",
                            "CreateFontIndirectW(-24,8,900,900,700,110,cs=0,'Arial')->#3"}));
}

TEST(WmfObjects, AFaceNameCutByTheRecordEndsThere) {
    // The face name has two letters and no terminating zero, so reading on to a terminator would
    // run into the next record.
    Bytes font = Record(0x02FB, {12, 0, 0, 0, 400, 0, 0, 0, 0, 'T' | 'i' << 8});
    EXPECT_EQ(PlayRecords({font}), (Lines{"CreateFontIndirectW(12,0,0,0,400,000,cs=0,'Ti')->#2"}));
}

// Neither pattern style creates an object here. That they take no slot either is shown by
// Select(0), which finds the solid brush that follows them.
TEST(WmfObjects, PatternStylesOfALogBrushTakeNoSlot) {
    EXPECT_EQ(PlayRecords({Record(0x02FC, {BS_PATTERN, 0, 0, 0}), Record(0x02FC, {BS_DIBPATTERNPT, 0, 0, 0}),
                           SolidBrush(0xFF), Select(0)}),
              (Lines{"CreateBrushIndirect(0,0000ff,0)->#2", "SelectObject(#2)"}));
}

// A palette entry is red, green, blue and flags in byte order, so 0x2211, 0x0033 is logged as
// 112233. Of the two selection records, the one-word form has no effect. The three editing records
// carry no index and act on the selected palette.
TEST(WmfObjects, PalettesAreCreatedSelectedAndEdited) {
    Lines calls = PlayRecords({Record(0x00F7, {0x300, 2, 0x2211, 0x0033, 0x5544, 0x0066}), Record(0x0234, {0}),
                               Record(0x0234, {0, 0}),
                               Record(0x0037, {1, 1, 0x0201, 0x0003}), Record(0x0436, {0, 1, 0, 0}),
                               Record(0x0139, {16})});
    EXPECT_EQ(calls, (Lines{"CreatePalette(2: 112233 445566)->#2", "SelectPalette(#2)",
                            "SetPaletteEntries(#2,1,1,010203)", "AnimatePalette(#2,0,1)", "ResizePalette(#2,16)"}));
}

// The brush is in slot 0 and the palette in slot 1. {1, 0} names the brush and {1} has no second
// word, so both do nothing, and {0, 1} selects the palette. Taking the first word as the index
// would log two selections.
TEST(WmfObjects, SelectPaletteTakesItsIndexFromTheSecondWord) {
    Lines calls = PlayRecords({SolidBrush(1), Record(0x00F7, {0x300, 1, 0x2211, 0x0033}), Record(0x0234, {1, 0}),
                               Record(0x0234, {1}), Record(0x0234, {0, 1})});
    EXPECT_EQ(calls, (Lines{"CreateBrushIndirect(0,000001,0)->#2", "CreatePalette(1: 112233)->#3", "SelectPalette(#3)"}));
}

TEST(WmfObjects, PaletteCountsAreCutToTheRecord) {
    // 60000 entries are claimed but four bytes follow, which is one entry, so the palette is
    // created with a count of 1.
    EXPECT_EQ(PlayRecords({Record(0x00F7, {0x300, 60000, 0x2211, 0x0033})}),
              (Lines{"CreatePalette(1: 112233)->#2"}));
}

// Region with two scans: y 0..10 x 0..5 and 8..9; y 10..20 x 2..4.
Bytes TwoScanRegion() {
    // Eleven header words come first, the sixth being the number of scans. A scan is its count of
    // x coordinates, top, bottom, the x pairs and the count again: 4, 0, 10, 0, 5, 8, 9, 4 gives
    // the rectangles 0,0,5,10 and 8,0,9,10.
    return Record(0x06FF, {0, 6, 1, 0, 0, 2, 6, 0, 0, 9, 20,
                           4, 0, 10, 0, 5, 8, 9, 4,
                           2, 10, 20, 2, 4, 2});
}

TEST(WmfObjects, RegionsAreBuiltFromTheirScans) {
    // Region and frame records store their parameters in reverse: brush before region.
    Lines calls = PlayRecords({SolidBrush(0xFF), TwoScanRegion(), Record(0x0228, {0, 1}),
                               Record(0x0429, {3, 2, 0, 1}), Record(0x012A, {1}), Record(0x012B, {1}),
                               Record(0x012C, {1}), Select(1)});
    // The last line comes from Select(1): selecting a region slot as an object sets the clip
    // region, so it is logged as SelectClipRgn and not SelectObject.
    EXPECT_EQ(calls, (Lines{"CreateBrushIndirect(0,0000ff,0)->#2",
                            "ExtCreateRegion(3: 0,0,5,10 8,0,9,10 2,10,4,20)->#3", "FillRgn(#3,#2)",
                            "FrameRgn(#3,#2,2,3)", "InvertRgn(#3)", "PaintRgn(#3)", "SelectClipRgn(#3)",
                            "SelectClipRgn(#3)"}));
}

// The one scan claims more coordinates than the record holds, so it is dropped whole and no
// rectangle remains. The result is an empty region, not a missing object.
TEST(WmfObjects, RegionRecordsWithHostileCountsStopAtTheirEnd) {
    // 60000 scans claimed, one present with a count of 40000 x coordinates.
    Bytes region = Record(0x06FF, {0, 6, 1, 0, 0, 60000, 6, 0, 0, 9, 20, 40000, 0, 10, 0, 5});
    EXPECT_EQ(PlayRecords({region}), (Lines{"CreateRectRgn(0,0,0,0)->#2"}));
}

TEST(WmfObjects, RegionOperationsIgnoreSlotsOfTheWrongKind) {
    // Slot 1 holds a brush where the fill, paint and clip records expect a region, so none of the
    // three logs a call. Passing the brush handle on would show up as an extra line.
    Lines calls = PlayRecords({SolidBrush(0xFF), SolidBrush(0xFF00), Record(0x0228, {0, 1}), Record(0x012A, {1}),
                               Record(0x012C, {1})});
    EXPECT_EQ(calls, (Lines{"CreateBrushIndirect(0,0000ff,0)->#2", "CreateBrushIndirect(0,00ff00,0)->#3"}));
    // An empty slot and index 0 (whatever it holds) reset clipping.
    EXPECT_EQ(PlayRecords({Record(0x012C, {3})}), (Lines{"SelectClipRgn(#0)"}));
    // Here slot 0 does hold a valid region, and clipping is still reset instead of being set to
    // it.
    EXPECT_EQ(PlayRecords({TwoScanRegion(), Record(0x012C, {0})}),
              (Lines{"ExtCreateRegion(3: 0,0,5,10 8,0,9,10 2,10,4,20)->#2", "SelectClipRgn(#0)"}));
}

TEST(WmfText, StringsAreDecodedInTheCodePageOfTheSelectedFont) {
    // Shift-JIS: 0x82 0xA0 is HIRAGANA LETTER A; its two dx entries make one advance.
    Bytes sjis = Record(0x02FB, {12, 0, 0, 0, 400, 0, 0 | SHIFTJIS_CHARSET << 8, 0, 0});
    Lines calls = PlayRecords({sjis, Select(0), Record(0x0A32, {0, 0, 3, 0, 0x82 | 0xA0 << 8, 'A', 7, 3, 5})});
    // The size is asserted before indexing, so a missing call fails the test instead of reading
    // past the vector.
    ASSERT_EQ(calls.size(), 3u);
    // The advances 7, 3 and 5 belong to bytes, not characters: the two-byte kana gets 7 + 3 = 10
    // and the A keeps 5.
    EXPECT_EQ(calls[2], "ExtTextOutW(0,0,0,-,'\\u3042A',10 5)");
    // Symbol fonts keep the byte values in the private-use page.
    Bytes symbol = Record(0x02FB, {12, 0, 0, 0, 400, 0, 0 | SYMBOL_CHARSET << 8, 0, 0, 'S' | 'y' << 8, 0});
    calls = PlayRecords({symbol, Select(0), Record(0x0521, {1, 0x61, 0, 0})});
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "CreateFontIndirectW(12,0,0,0,400,000,cs=2,'Sy')->#2");
    // Byte 0x61 becomes U+F061, which is 0xF000 plus the byte, and not the letter a.
    EXPECT_EQ(calls[2], "ExtTextOutW(0,0,0,-,'\\uf061',-)");
}

// --- Hostile counts ----------------------------------------------------------

TEST(WmfHostile, PointCountsAreCutToTheRecord) {
    // Four words follow the count, which makes two points. The polygon below is left with a single
    // point, and nothing is drawn for it.
    EXPECT_EQ(PlayRecords({Record(0x0325, {60000, 1, 2, 3, 4})}), (Lines{"Polyline(1,2 3,4)"}));
    EXPECT_EQ(PlayRecords({Record(0x0324, {60000, 1, 2})}), Lines{});
}

TEST(WmfHostile, PolyPolygonDropsPolygonsWhosePointsAreMissing) {
    // After the two counts there are three points. The first polygon takes two; the second claims
    // 50000 and finds one, so it is dropped while the first is still drawn. In the next record the
    // list of counts is itself cut short, and nothing is drawn.
    EXPECT_EQ(PlayRecords({Record(0x0538, {2, 2, 50000, 0, 0, 9, 9, 1, 1})}), (Lines{"PolyPolygon(2:0,0 9,9)"}));
    EXPECT_EQ(PlayRecords({Record(0x0538, {60000, 2, 2})}), Lines{});
}

TEST(WmfHostile, TextLongerThanTheRecordIsCut) {
    // The position comes before the string in this record, so cutting the text from 500 bytes to
    // the two present still leaves a place to draw it.
    EXPECT_EQ(PlayRecords({Record(0x0A32, {0, 0, 500, 0, 'a' | 'b' << 8})}), (Lines{"ExtTextOutW(0,0,0,-,'ab',-)"}));
    // TEXTOUT needs its position after the string.
    EXPECT_EQ(PlayRecords({Record(0x0521, {500, 'a' | 'b' << 8, 1, 2})}), Lines{});
}

// --- Bitmaps -----------------------------------------------------------------

// A packed 2x2 DIB of `bpp` bits with a two-colour table for 1 bit.
Bytes PackedDib(int width, int height, int bpp, size_t bitsBytes) {
    // Writes a 40-byte BITMAPINFOHEADER field by field, then the colour table, then the bits.
    // bitsBytes is independent of the dimensions, so a test can supply fewer bits than the header
    // claims.
    Bytes b;
    PutU32(b, 40);
    PutU32(b, uint32_t(width));
    PutU32(b, uint32_t(height));
    PutU16(b, 1);
    PutU16(b, uint16_t(bpp));
    PutU32(b, 0);
    PutU32(b, 0);
    PutU32(b, 0);
    PutU32(b, 0);
    PutU32(b, 0);
    PutU32(b, 0);
    if (bpp == 1) {
        PutU32(b, 0x000000);
        PutU32(b, 0xFFFFFF);
    }
    // The bytes count up from 0xA0, so the first= value in the log tells where the player began to
    // read: a0 is the true start of the bits.
    for (size_t i = 0; i < bitsBytes; ++i) b.push_back(uint8_t(0xA0 + i));
    return b;
}

// Joins word parameters and raw bytes for RecordBytes. The cast stores a negative parameter as its
// 16-bit two's complement, so -40 becomes 0xFFD8.
Bytes WithParams(std::initializer_list<int> params, const Bytes &tail) {
    Bytes b;
    for (int p : params) PutU16(b, uint16_t(p));
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

TEST(WmfBitmaps, StretchDibPassesItsRectanglesAndUsage) {
    Bytes dib = PackedDib(2, 2, 24, 16);
    ASSERT_EQ(dib.size(), 40u + 16u);
    // After the operation and the usage word come source height, width, y and x, then the same
    // four for the destination. A row of two 24-bit pixels is 6 bytes padded to 8, so img16 is two
    // rows.
    Bytes r = RecordBytes(0x0F43, WithParams({0x0020, 0x00CC, 0, 2, 2, 0, 0, -40, 30, 20, 10}, dib));
    EXPECT_EQ(PlayRecords({r}), (Lines{"StretchDIBits(10,20,30,-40,0,0,2,2,2x2x24,c0,clr0,img16,first=a0,0,00cc0020)"}));
}

TEST(WmfBitmaps, DibBlitsReadSourceAndDestination) {
    Bytes dib = PackedDib(2, 2, 1, 8);
    ASSERT_EQ(dib.size(), 40u + 8u + 8u);
    // The one-bit rows are padded to 4 bytes, so both records log img8. This blit has no source
    // size of its own and uses the destination's 1 by 1 for both.
    Bytes bit = RecordBytes(0x0940, WithParams({0x0020, 0x00CC, 1, 0, 1, 1, 20, 10}, dib));
    Bytes stretch = RecordBytes(0x0B41, WithParams({0x0020, 0x00CC, 2, 2, 0, 0, 8, 8, 20, 10}, dib));
    // META_DIBBITBLT's pixels start two bytes a colour after the header (inside
    // the RGB table, here at its second entry), as the reference reads them.
    EXPECT_EQ(PlayRecords({bit, stretch}),
              (Lines{"StretchDIBits(10,20,1,1,0,1,1,1,2x2x1,c0,clr2,img8,first=ff,0,00cc0020)",
                     "StretchDIBits(10,20,8,8,0,0,2,2,2x2x1,c0,clr2,img8,first=a0,0,00cc0020)"}));
}

TEST(WmfBitmaps, MissingBitsAreZerosWithinAnAllowance) {
    // Four rows of 8 bytes claimed, 2.5 rows present: all four are passed on.
    Bytes dib = PackedDib(2, 4, 24, 20);
    Bytes r = RecordBytes(0x0F43, WithParams({0x0020, 0x00CC, 0, 4, 2, 0, 0, 4, 2, 0, 0}, dib));
    EXPECT_EQ(PlayRecords({r}), (Lines{"StretchDIBits(0,0,2,4,0,0,2,4,2x4x24,c0,clr0,img32,first=a0,0,00cc0020)"}));
}

// A row is 4096 * 3 = 12288 bytes, so 20000 bytes reach into a second row. The height is cut to 2
// and 24576 bytes are passed on, instead of allocating what the header claims. The source and
// destination rectangles stay as recorded.
TEST(WmfBitmaps, FarTooFewBitsShrinkTheBitmapToTheRowsPresent) {
    // 4096 x 4096 at 24 bits claimed (48 MiB), 20000 bytes present: 1.6 rows.
    Bytes dib = PackedDib(4096, 4096, 24, 20000);
    Bytes r = RecordBytes(0x0F43, WithParams({0x0020, 0x00CC, 0, 4, 2, 0, 0, 4, 2, 0, 0}, dib));
    EXPECT_EQ(PlayRecords({r}),
              (Lines{"StretchDIBits(0,0,2,4,0,0,2,4,4096x2x24,c0,clr0,img24576,first=a0,0,00cc0020)"}));
}

TEST(WmfBitmaps, HostileDibHeadersAreSkipped) {
    struct Case { int width, height, bpp; };
    // Besides zero and negative sizes: INT32_MIN has no positive counterpart, 65536 squared at 3
    // bytes a pixel does not fit in 32 bits, and 24 + 256 would look like a valid 24 if cut to its
    // low byte.
    const Case cases[] = {{0, 2, 24}, {2, 0, 24}, {-2, 2, 24}, {2, INT32_MIN, 24}, {1 << 21, 1, 24},
                          {65536, 65536, 24}, {2, 2, 7}, {2, 2, 24 + 256}};
    for (const Case &c : cases) {
        Bytes r = RecordBytes(0x0F43, WithParams({0x0020, 0x00CC, 0, 2, 2, 0, 0, 2, 2, 0, 0},
                                                 PackedDib(c.width, c.height, c.bpp, 16)));
        EXPECT_EQ(PlayRecords({r}), Lines{}) << c.width << "x" << c.height << "x" << c.bpp;
    }
}

// A DIB whose record ends before its bits (or inside its colour table) is
// drawn over zeros, as the platform draws it from whatever follows the record.
TEST(WmfBitmaps, DibsWithoutTheirBitsAreDrawnOverZeros) {
    // No bytes of bits are supplied, yet the call is made with two full rows of 8; first=00 shows
    // that they are zeros and not bytes of a following record.
    EXPECT_EQ(PlayRecords({RecordBytes(0x0F43, WithParams({0x0020, 0x00CC, 0, 2, 2, 0, 0, 2, 2, 0, 0},
                                                           PackedDib(2, 2, 24, 0)))}),
              Lines{"StretchDIBits(0,0,2,2,0,0,2,2,2x2x24,c0,clr0,img16,first=00,0,00cc0020)"});
}

TEST(WmfBitmaps, SetDibToDevicePassesItsScanLines) {
    Bytes dib = PackedDib(2, 4, 24, 16);  // two of four rows: the scan count
    // The words are usage, scan count 2, first scan 1, source y and x, then height, width, y and x
    // of the destination. The DIB keeps its full height of 4 in the call; the scan count alone
    // says how many rows are there.
    Bytes r = RecordBytes(0x0D33, WithParams({0, 2, 1, 0, 0, 4, 2, 20, 10}, dib));
    EXPECT_EQ(PlayRecords({r}), (Lines{"SetDIBitsToDevice(10,20,2,4,0,0,1,2,2x4,0)"}));
}

TEST(WmfBitmaps, DibPatternBrushesAreMadeFromTheirDib) {
    // The two words before the DIB are the brush style and the colour usage. The bits are 8 rows
    // of 4 bytes, since a row of eight one-bit pixels is padded to 32 bits.
    Bytes r = RecordBytes(0x0142, WithParams({BS_DIBPATTERN, DIB_RGB_COLORS}, PackedDib(8, 8, 1, 32)));
    EXPECT_EQ(PlayRecords({r}), (Lines{"CreateDIBPatternBrushPt(8x8,1,0)->#2"}));
}

TEST(WmfBitmaps, OldBitmapFormsGoThroughAMemoryDc) {
    // Bitmap16: type, width 16, height 2, 2 bytes a row, 1 plane, 1 bit; then 4 bytes of bits.
    Bytes bitmap = WithParams({0, 16, 2, 2, 1 | 1 << 8, 0xFFFF, 0x0000}, {});
    // The source is 16 by 2 and the destination 32 by 4, stored height first as in the DIB
    // records. The bitmap made for the blit is temporary: the expected lines end with its deletion
    // and that of the memory DC.
    Bytes r = RecordBytes(0x0B23, WithParams({0x0020, 0x00CC, 2, 16, 0, 0, 4, 32, 20, 10}, bitmap));
    Lines calls = PlayRecords({r});
    EXPECT_EQ(calls, (Lines{"CreateBitmap(16,2,1,1)->#2", "CreateCompatibleDC", "SelectObject(#2)",
                            "StretchBlt(10,20,32,4,0,0,16,2,00cc0020)", "DeleteObject(#2)", "DeleteDC"}));
}

}  // namespace
