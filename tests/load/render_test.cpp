// The raster half of fltLoad: working bitmap, EMF palette and its class,
// mapping, playback, releases in their order, and row delivery.
#include <gtest/gtest.h>

#include "load_fixtures.h"

namespace load_test {
namespace {

// Drives fltLoad against a fake system that logs each call with its arguments and can be told to
// fail at a chosen step. A test puts a metafile on the fake's disk, sets up the host's bitmap and
// request, loads, and then compares the log, the fields written back and the rows the callback
// received. Tests that loop over cases point g_fake at a new fake for each one and set it back
// afterwards. Since the host's bitmap, info and rows belong to the fixture and outlast a case,
// those loops reset what they compare.
class Render : public LoadTest {
protected:
    // An EMF of 96 x 48 pixels at 96 dpi.
    void PutEmf(EmfDevice d = {}) { Put(Emf(200, 2540, 1270, d)); }
    // A WMF without placeable header whose window extent is 200 x 100.
    void PutWmf() { Put(Wmf({Record(FMT_META_SETWINDOWEXT, {-100, 200}), Record(FMT_META_SETBKMODE, {1}), Eof()})); }
    int AllocCall(int32_t size) const {
        int n = 0;
        for (const auto &e : fake.Log) {
            if (e.compare(0, 10, "HostAlloc ") == 0) {
                ++n;
                if (e == "HostAlloc " + std::to_string(size)) return n;
            }
        }
        return -1;
    }
};

TEST_F(Render, EmfSuccessAcquiresAndReleasesInOrder) {
    PutEmf();
    // A count of 16 brings in the palette steps. The palette block is then 4 + 16 * 4 = 68 bytes,
    // and a row of 5 pixels takes 15 bytes, padded to 16.
    fake.PaletteCount = 16;
    bitmap.Width = 5;
    bitmap.Height = 3;
    ASSERT_EQ(fltLoad(&request), FLT_SUCCESS);
    EXPECT_TRUE(fake.InOrder({
        "HostFileClose", "SetEnhMetaFileBits 200", "GlobalUnlock",
        "HostAlloc 156",                                  // working record
        "GetEnhMetaFilePaletteEntries 0 null", "HostAlloc 68", "GetEnhMetaFilePaletteEntries 16 buffer",
        "CreatePalette 768 16", "HostFree 68",
        "HostBitmapInit 5 3 24", "HostBitmapAllocate 1", "HostBitmapFill 16777215", "HostBitmapGetDC",
        "SetMapMode 8", "SetWindowOrgEx 0 0", "SetWindowExtEx 5 3", "SetViewportOrgEx 0 0",
        "SetViewportExtEx 5 3", "SetStretchBltMode 3",
        "SelectPalette", "RealizePalette", "PlayEnhMetaFile", "SelectPalette 57072 0", "DeleteObject",
        "DeleteEnhMetaFile", "GlobalFree", "HostBitmapReleaseDC",
        "HostAlloc 16", "HostBitmapLock", "HostBitmapGetRow 0 16", "RowCallback 0", "HostBitmapGetRow 1 16",
        "RowCallback 1", "HostBitmapGetRow 2 16", "RowCallback 2", "HostBitmapUnlock", "HostFree 16",
        "HostBitmapFree", "HostFree 156"}))
        << LogText();
    EXPECT_NE(fake.PaletteAtPlay, FakeSystem::kDefaultPalette) << "the EMF's palette is in the DC while it plays";
    EXPECT_EQ(fake.Find("DeleteObject selected"), -1) << "the palette is selected out before it is deleted";
    // Both searches must end at the same log entry: the first palette selected is the one in the
    // DC during playback, with 0 as its last argument.
    EXPECT_EQ(fake.Find("SelectPalette"), fake.Find("SelectPalette " + std::to_string(fake.PaletteAtPlay) + " 0"));
    ASSERT_EQ(fake.PaletteCreatedWith.size(), 16u);
    // The size above shows how many entries arrived; this shows that their colours did too.
    EXPECT_EQ(fake.PaletteCreatedWith[5].peGreen, 10);
    // 16 colours need 4 bits.
    EXPECT_EQ(info.BitsPerPixel, 4);
    EXPECT_EQ(fake.Count("previous"), 0) << "no previous value is asked for";
    ExpectAllReleased();
}

TEST_F(Render, WmfSuccessAcquiresAndReleasesInOrder) {
    PutWmf();
    ASSERT_EQ(fltLoad(&request), FLT_SUCCESS);
    // The window extent is stored height first, as -100 and 200, and comes out as 200 x 100:
    // without a placeable header the sign is dropped. A row of 200 pixels is 600 bytes, already a
    // multiple of four.
    EXPECT_TRUE(fake.InOrder({"HostFileClose", "SetMetaFileBitsEx", "GlobalUnlock", "HostAlloc 156",
                              "HostBitmapInit 200 100 24", "HostBitmapAllocate 1", "HostBitmapFill 16777215",
                              "HostBitmapGetDC", "SetMapMode 8", "SetWindowOrgEx 0 0", "SetWindowExtEx 200 100",
                              "SetViewportOrgEx 0 0", "SetViewportExtEx 200 100", "SetStretchBltMode 3",
                              "PlayMetaFile", "DeleteMetaFile", "GlobalFree", "HostBitmapReleaseDC", "HostAlloc 600",
                              "HostBitmapLock", "HostBitmapUnlock", "HostFree 600", "HostBitmapFree", "HostFree 156"}))
        << LogText();
    EXPECT_EQ(fake.Count("GetEnhMetaFilePaletteEntries"), 0);
    EXPECT_EQ(fake.Count("SelectPalette"), 0);
    EXPECT_EQ(info.BitsPerPixel, 24) << "a WMF writes nothing into Info";
    EXPECT_EQ(rows.size(), 100u);
    ExpectAllReleased();
}

TEST_F(Render, EmfFrameIsStretchedOverTheHostsBitmap) {
    PutEmf();
    bitmap.Width = 500;
    bitmap.Height = 400;
    ASSERT_EQ(fltLoad(&request), FLT_SUCCESS);
    // Equal positions mean that the first bitmap set up already has the host's size.
    EXPECT_EQ(fake.Find("HostBitmapInit 500 400 24"), fake.Find("HostBitmapInit"));
    ASSERT_TRUE(fake.PlayHadRect);
    EXPECT_EQ(fake.PlayRect.left, 0);
    EXPECT_EQ(fake.PlayRect.top, 0);
    // Right and bottom are the full width and height, not the last pixel's 499 and 399.
    EXPECT_EQ(fake.PlayRect.right, 500);
    EXPECT_EQ(fake.PlayRect.bottom, 400);
    EXPECT_EQ(rows.size(), 400u);
}

TEST_F(Render, WmfKeepsItsOwnSizeAndLogicalWindow) {
    // Placeable bounding box (1440, 720)-(0, 0): extents keep their sign.
    Bytes f;
    f.add(Placeable(1440, 720, 0, 0, 1440));
    f.add(Wmf({Record(FMT_META_SETBKMODE, {1}), Eof()}));
    Put(f.v);
    // This size is there to be ignored: a WMF takes its size from the file, where an EMF is
    // stretched to the host's.
    bitmap.Width = 500;
    bitmap.Height = 400;
    // 1440 units at 1440 to the inch would be 96 pixels. The 1439 added before dividing rounds a
    // positive extent up, but for a negative one the division cuts towards zero: -136801 / 1440
    // gives -95, one pixel less.
    request.Resolution = 96;
    ASSERT_EQ(fltLoad(&request), FLT_SUCCESS);
    // |(-1440 * 96 + 1439) / 1440| = 95, |(-720 * 96 + 1439) / 1440| = 47.
    EXPECT_TRUE(fake.InOrder({"HostBitmapInit 95 47 24", "SetWindowOrgEx 1440 720", "SetWindowExtEx -1440 -720",
                              "SetViewportOrgEx 0 0", "SetViewportExtEx 95 47"}))
        << LogText();
    EXPECT_EQ(rows.size(), 47u);
}

TEST_F(Render, ResolutionsWrittenIntoTheHostsBitmap) {
    struct {
        const char *name;
        std::vector<uint8_t> file;
        // 0 asks for no particular resolution, so the file's own figure is used: 96 for a WMF
        // without placeable header, 1440 units per inch for the placeable ones here.
        int32_t resolution;
        // Both directions get this one figure. In the EMF cases 960 pixels over 254 mm are 96 dpi,
        // while 40 over 14 mm are about 72, and the 72 is not used.
        int32_t expected;
    } cases[] = {
        // EMF of 96 dpi across and 72 down: the across figure, or the request's.
        {"emf_own", Emf(200, 2540, 1400, EmfDevice{960, 40, 254, 14}), 0, 96},
        {"emf_300", Emf(200, 2540, 1400, EmfDevice{960, 40, 254, 14}), 300, 300},
        {"wmf_plain_own", Wmf({Record(FMT_META_SETBKMODE, {1}), Eof()}), 0, 96},
        {"wmf_plain_300", Wmf({Record(FMT_META_SETBKMODE, {1}), Eof()}), 300, 300},
        {"wmf_lometric_300", Wmf({Record(FMT_META_SETMAPMODE, {2}), Eof()}), 300, 300},
        {"wmf_placeable_300", [] {
             Bytes b;
             b.add(Placeable(0, 0, 1440, 720, 1440)).add(Wmf({Record(FMT_META_SETBKMODE, {1}), Eof()}));
             return b.v;
         }(), 300, 300},
        {"wmf_placeable_own", [] {
             Bytes b;
             b.add(Placeable(0, 0, 1440, 720, 1440)).add(Wmf({Record(FMT_META_SETBKMODE, {1}), Eof()}));
             return b.v;
         }(), 0, 1440},
        {"wmf_placeable_viewport_300", [] {
             // A viewport extent in the file makes the header's 1440 win over the 300 asked for.
             Bytes b;
             b.add(Placeable(0, 0, 1440, 720, 1440)).add(Wmf({Record(FMT_META_SETVIEWPORTEXT, {30, 40}), Eof()}));
             return b.v;
         }(), 300, 1440},
        {"wmf_placeable_lometric_300", [] {
             // Map mode 2 does the same, but just with a placeable header: the plain WMF with this
             // record above still gets 300.
             Bytes b;
             b.add(Placeable(0, 0, 1440, 720, 1440)).add(Wmf({Record(FMT_META_SETMAPMODE, {2}), Eof()}));
             return b.v;
         }(), 300, 1440},
        {"wmf_placeable_anisotropic_300", [] {
             // Map mode 8 leaves the request in force, as if the file had set no mode.
             Bytes b;
             b.add(Placeable(0, 0, 1440, 720, 1440)).add(Wmf({Record(FMT_META_SETMAPMODE, {8}), Eof()}));
             return b.v;
         }(), 300, 300},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem fresh;
        g_fake = &fresh;
        fresh.Disk["picture"] = c.file;
        // -1 and 77 are not among the expected values, so a field the load fails to write shows
        // up.
        bitmap.XResolution = bitmap.YResolution = -1;
        bitmap.Order = 77;
        request.Resolution = c.resolution;
        ASSERT_EQ(fltLoad(&request), FLT_SUCCESS);
        EXPECT_EQ(bitmap.XResolution, c.expected);
        EXPECT_EQ(bitmap.YResolution, c.expected);
        EXPECT_EQ(bitmap.Order, 1);
        EXPECT_EQ(fresh.OrderAtAllocate, 1) << "Order is copied into the working bitmap before its storage";
        // The callback appends to the fixture's rows, which would otherwise grow from case to
        // case.
        rows.clear();
        // fresh ends with this pass of the loop, so the pointer must not stay on it.
        g_fake = &fake;
    }
}

TEST_F(Render, FailuresReleaseWhatWasAcquired) {
    struct {
        const char *name;
        bool emf;
        // Each size picks out one step: 156 is the working record, 120 the row of an EMF 40 pixels
        // wide, 600 the row of a WMF whose own width is 200. The palette block is 4 + 4 * 4 = 20
        // bytes and goes through.
        int failAlloc;         // HostAlloc of this size fails (0: none)
        // 1 means success. Another value becomes the result of the load unchanged, as -3 and 0
        // show.
        int32_t allocateResult;
        bool noDC;
        int32_t result;
        // The two flags mark how far the load came. Order is written before the storage is asked
        // for and the resolutions once it is there, so a refused allocation leaves the first
        // written and the second not.
        bool orderWritten, resolutionWritten;
        size_t rowsDelivered;
    } cases[] = {
        {"emf_no_record", true, 156, 1, false, FLT_ERR_FORMAT, false, false, 0},
        {"wmf_no_record", false, 156, 1, false, FLT_ERR_FORMAT, false, false, 0},
        {"emf_allocate_fails", true, 0, -3, false, -3, true, false, 0},
        {"wmf_allocate_fails", false, 0, 0, false, 0, true, false, 0},
        {"emf_no_dc", true, 0, 1, true, FLT_FAILURE, true, true, 0},
        {"wmf_no_dc", false, 0, 1, true, FLT_FAILURE, true, true, 0},
        {"emf_no_row_buffer", true, 120, 1, false, FLT_FAILURE, true, true, 0},
        {"wmf_no_row_buffer", false, 600, 1, false, FLT_FAILURE, true, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem fresh;
        g_fake = &fresh;
        // The WMF's extent is height first, so it is 200 wide and 100 high whatever the host's
        // bitmap says.
        fresh.Disk["picture"] = c.emf ? Emf(200) : Wmf({Record(FMT_META_SETWINDOWEXT, {100, 200}), Eof()});
        fresh.PaletteCount = 4;  // an EMF's palette is made before the bitmap's storage
        const int fail = c.failAlloc;
        fresh.FailHostAlloc = [fail](int32_t size, int) { return size == fail; };
        fresh.AllocateResult = c.allocateResult;
        fresh.NoBitmapDC = c.noDC;
        bitmap = HostBitmap{};
        bitmap.Width = 40;
        bitmap.Height = 30;
        bitmap.Order = 77;
        bitmap.XResolution = bitmap.YResolution = -1;
        // Four palette colours make the class 2, so a 24 that survives shows that the palette step
        // did not run.
        info.BitsPerPixel = 24;
        rows.clear();
        request.Resolution = 0;
        // The message prints the log of this case's own fake.
        EXPECT_EQ(fltLoad(&request), c.result) << [&] {
            std::string s;
            for (const auto &e : fresh.Log) s += e + "\n";
            return s;
        }();
        EXPECT_EQ(bitmap.Order, c.orderWritten ? 1 : 77);
        EXPECT_EQ(bitmap.XResolution, c.resolutionWritten ? 96 : -1);
        EXPECT_EQ(bitmap.YResolution, c.resolutionWritten ? 96 : -1);
        EXPECT_EQ(rows.size(), c.rowsDelivered);
        // The EMF class is written once the palette step ran, whatever happens next.
        EXPECT_EQ(info.BitsPerPixel, (c.emf && c.failAlloc != 156) ? 2 : 24);
        // The cases leave the load at different points, so each kind of resource is checked by
        // itself: files, global blocks, metafiles, host memory, bitmap storage, DCs and palettes.
        EXPECT_EQ(fresh.OpenFileCount(), 0);
        EXPECT_TRUE(fresh.GlobalBlocks.empty());
        EXPECT_EQ(fresh.LiveMetafiles(), 0u);
        EXPECT_TRUE(fresh.HostBlocks.empty());
        EXPECT_TRUE(fresh.Storage.empty());
        EXPECT_EQ(fresh.LiveBitmapDCs, 0);
        EXPECT_TRUE(fresh.Palettes.empty());
        // Playback comes before the row buffer is allocated, so the two cases that fail on the
        // buffer have played once and the others not at all.
        EXPECT_EQ(fresh.Count("PlayEnhMetaFile") + fresh.Count("PlayMetaFile"), c.rowsDelivered || c.failAlloc == 120 || c.failAlloc == 600 ? 1 : 0);
        g_fake = &fake;
    }
}

TEST_F(Render, RecordFailureFreesTheBlockThenTheHandle) {
    PutEmf();
    fake.FailHostAlloc = [](int32_t size, int) { return size == 156; };
    // The record is the first thing allocated after the metafile is made, so the block and the
    // handle are what there is to release. The block goes first here; after a successful playback
    // the handle does.
    EXPECT_EQ(fltLoad(&request), FLT_ERR_FORMAT);
    EXPECT_TRUE(fake.InOrder({"HostAlloc 156 failed", "GlobalFree", "DeleteEnhMetaFile"})) << LogText();
    EXPECT_EQ(fake.Count("GetEnhMetaFilePaletteEntries"), 0);
}

TEST_F(Render, NoDCReleasesInTheDocumentedOrder) {
    PutEmf();
    fake.PaletteCount = 2;
    // Without a DC the palette has been made but not selected, so it can be deleted last, with no
    // selecting out before it.
    fake.NoBitmapDC = true;
    EXPECT_EQ(fltLoad(&request), FLT_FAILURE);
    EXPECT_TRUE(fake.InOrder({"HostBitmapGetDC failed", "HostBitmapFree", "HostFree 156", "GlobalFree",
                              "DeleteEnhMetaFile", "DeleteObject"}))
        << LogText();
    EXPECT_EQ(info.BitsPerPixel, 1);
}

// ---- The palette step ----------------------------------------------------------

struct PaletteCase {
    const char *name;
    uint32_t count;           // what GetEnhMetaFilePaletteEntries reports
    bool made;                // a palette is created and realised
    int32_t bitsPerPixel;     // class written (24 stands for "unchanged")
};

class PaletteClass : public Render, public ::testing::WithParamInterface<PaletteCase> {};

TEST_P(PaletteClass, FollowsTheCount) {
    const PaletteCase &c = GetParam();
    PutEmf();
    fake.PaletteCount = c.count;
    info.BitsPerPixel = 24;
    ASSERT_EQ(fltLoad(&request), FLT_SUCCESS);
    EXPECT_EQ(info.BitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(fake.Count("CreatePalette"), c.made ? 1 : 0);
    EXPECT_EQ(fake.Count("RealizePalette"), c.made ? 1 : 0);
    // Once to put the palette into the DC and once to take it out again.
    EXPECT_EQ(fake.Count("SelectPalette"), c.made ? 2 : 0);
    EXPECT_TRUE(fake.DebugTexts.empty());
    ExpectAllReleased();
}

// 255 and 256 stand on either side of the limit for making a palette. 0 and 0xFFFFFFFF, no entries
// and an error, are handled like an unusual count: no palette, class 32, and the load goes on.
INSTANTIATE_TEST_SUITE_P(
    Table, PaletteClass,
    ::testing::Values(PaletteCase{"two", 2, true, 1}, PaletteCase{"four", 4, true, 2},
                      PaletteCase{"sixteen", 16, true, 4}, PaletteCase{"one", 1, true, 32},
                      PaletteCase{"three", 3, true, 32}, PaletteCase{"255", 255, true, 32},
                      PaletteCase{"256", 256, false, 8}, PaletteCase{"true_colour", 0x1000000, false, 24},
                      PaletteCase{"none", 0, false, 32}, PaletteCase{"error", 0xFFFFFFFFu, false, 32},
                      PaletteCase{"257", 257, false, 32}, PaletteCase{"65536", 65536, false, 32}),
    [](const ::testing::TestParamInfo<PaletteCase> &i) { return std::string(i.param.name); });

TEST_F(Render, PaletteBlockThatCannotBeHadLeavesTheClassAlone) {
    PutEmf();
    fake.PaletteCount = 3;
    // A header of 4 bytes and three entries of 4 make 16, so this hits the palette block and
    // leaves the record and the row buffer alone.
    fake.FailHostAlloc = [](int32_t size, int) { return size == 4 + 3 * 4; };
    // 123 is no class the load writes, so finding it again proves that the field was not touched.
    info.BitsPerPixel = 123;
    ASSERT_EQ(fltLoad(&request), FLT_SUCCESS);
    EXPECT_EQ(info.BitsPerPixel, 123);
    EXPECT_EQ(fake.DebugTexts, std::vector<std::string>{"Unable to allocate memory for LOGPALETTE\r\n"});
    // The one call is the query for the count; with no block to fill, the entries are not fetched.
    EXPECT_EQ(fake.Count("GetEnhMetaFilePaletteEntries"), 1);
    EXPECT_EQ(fake.Count("SelectPalette"), 0);
    EXPECT_EQ(rows.size(), 30u) << "rendering goes on";
    ExpectAllReleased();
}

TEST_F(Render, EntriesThatCannotAllBeFetchedGiveNoPalette) {
    // 16 entries are announced, but the fetch reports a part of them, none, or an error. Each
    // counts as failure, so a half filled palette is not used.
    for (int64_t fetched : {int64_t{2}, int64_t{0}, int64_t{0xFFFFFFFF}}) {
        SCOPED_TRACE(fetched);
        FakeSystem fresh;
        g_fake = &fresh;
        fresh.Disk["picture"] = Emf(200);
        fresh.PaletteCount = 16;
        fresh.PaletteFetchResult = fetched;
        info.BitsPerPixel = 24;
        ASSERT_EQ(fltLoad(&request), FLT_SUCCESS);
        EXPECT_EQ(fresh.DebugTexts, std::vector<std::string>{"GetEnhMetaFilePaletteEntries failed\r\n"});
        EXPECT_EQ(fresh.Count("CreatePalette"), 0);
        EXPECT_EQ(fresh.Count("SelectPalette"), 0);
        EXPECT_TRUE(fresh.HostBlocks.empty()) << "the palette block is freed";
        EXPECT_EQ(info.BitsPerPixel, 4) << "the class follows the count all the same";
        g_fake = &fake;
    }
}

TEST_F(Render, APaletteGdiRefusesIsNoPalette) {
    PutEmf();
    fake.PaletteCount = 4;
    // Unlike the two failures above, this one leaves no debug text. With no palette there is
    // nothing to select or delete, and the class still follows the count: 4 colours, 2 bits.
    fake.RefuseCreatePalette = true;
    ASSERT_EQ(fltLoad(&request), FLT_SUCCESS);
    EXPECT_EQ(fake.Count("SelectPalette"), 0);
    EXPECT_EQ(fake.Count("DeleteObject"), 0);
    EXPECT_TRUE(fake.DebugTexts.empty());
    EXPECT_EQ(info.BitsPerPixel, 2);
}

// ---- Rows --------------------------------------------------------------------------

TEST_F(Render, RowsGoOutFromZeroUpWithTheirFlags) {
    PutEmf();
    // Three pixels take 9 bytes and a row is padded to 12, so the padding can be checked as well.
    bitmap.Width = 3;
    bitmap.Height = 4;
    // Row r of the working bitmap holds bytes r * 16 + column (padding included).
    fake.Painter = [](HostBitmap *w, std::vector<uint8_t> &pixels) {
        // Each byte tells its place: row 2, column 5 holds 2 * 16 + 5 = 37.
        for (int32_t r = 0; r < w->Height; ++r)
            for (int32_t x = 0; x < w->BytesPerLine; ++x)
                pixels[static_cast<size_t>(r * w->BytesPerLine + x)] = static_cast<uint8_t>(r * 16 + x);
    };
    ASSERT_EQ(fltLoad(&request), FLT_SUCCESS);
    ASSERT_EQ(rows.size(), 4u);
    // 3 is in each value, 4 marks the first row and 8 the last: 3 + 4 = 7 and 3 + 8 = 11. A single
    // row is both, 15.
    const int32_t flags[] = {7, 3, 3, 11};
    for (int32_t r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(rows[r].index, r);
        EXPECT_EQ(rows[r].flags, flags[r]);
        EXPECT_EQ(rows[r].count, 1);
        EXPECT_EQ(rows[r].info, &info);
        // The callback gets the host's own bitmap, not the working bitmap the row comes from.
        EXPECT_EQ(rows[r].bitmap, &bitmap);
        EXPECT_EQ(rows[r].data, reinterpret_cast<uintptr_t>(this));
        EXPECT_TRUE(rows[r].locked) << "rows go out with the bitmap locked and the DC gone";
        // The whole padded line is handed over, not just the 9 bytes of pixels.
        ASSERT_EQ(rows[r].bytes.size(), 12u);
        for (size_t x = 0; x < 12; ++x) EXPECT_EQ(rows[r].bytes[x], r * 16 + x);
    }
}

TEST_F(Render, ARowsWorthOfWhiteWhenNothingIsDrawn) {
    PutEmf();
    bitmap.Width = 2;
    bitmap.Height = 1;
    ASSERT_EQ(fltLoad(&request), FLT_SUCCESS);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].flags, 15);
    EXPECT_EQ(rows[0].index, 0);
    // Two pixels are 6 bytes, padded to 8. The white fill before playback covers the padding too.
    EXPECT_EQ(rows[0].bytes, std::vector<uint8_t>(8, 0xFF));
}

TEST_F(Render, AnEmptyBitmapDeliversNothingAndSucceeds) {
    PutEmf();
    bitmap.Width = 7;
    // With no rows the bitmap is still locked and unlocked and the buffer freed, and the result is
    // success.
    bitmap.Height = 0;
    ASSERT_EQ(fltLoad(&request), FLT_SUCCESS);
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(fake.InOrder({"HostBitmapLock", "HostBitmapUnlock", "HostFree", "HostBitmapFree"}));
    ExpectAllReleased();
}

TEST_F(Render, ACallbacksStopValueEndsTheLoad) {
    struct {
        int32_t stopAt, value;
        // The row that is refused counts as delivered: stopping at index 5 gives 6 rows. 0 and the
        // positive 2 stop the load just as negative values do, and the value comes back unchanged.
        // The stop at 9 falls on the last of ten rows, where it still decides the result.
        size_t delivered;
    } cases[] = {{5, 0, 6}, {0, -5, 1}, {9, 2, 10}, {3, FLT_ERR_WRITE, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        FakeSystem fresh;
        g_fake = &fresh;
        fresh.Disk["picture"] = Emf(200);
        bitmap.Width = 4;
        bitmap.Height = 10;
        rows.clear();
        stopAtRow = c.stopAt;
        stopValue = c.value;
        EXPECT_EQ(fltLoad(&request), c.value);
        EXPECT_EQ(rows.size(), c.delivered);
        // Stopping early goes through the same releases as a full delivery: unlock, row buffer,
        // bitmap, then the record.
        EXPECT_TRUE(fresh.InOrder({"RowCallback " + std::to_string(c.stopAt), "HostBitmapUnlock", "HostFree",
                                   "HostBitmapFree", "HostFree 156"}));
        EXPECT_TRUE(fresh.HostBlocks.empty());
        EXPECT_TRUE(fresh.Storage.empty());
        g_fake = &fake;
    }
}

}  // namespace
}  // namespace load_test
