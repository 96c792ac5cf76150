// The vector bridge against a test engine: which entry is called with what,
// what each failure returns, and that the DC, the library and every
// metafile handle are given back.
#include <gtest/gtest.h>

#include "load_fixtures.h"
#include "vector/vector_bridge.h"

namespace load_test {
namespace {

// Runs fltLoad and VectorSave with the system calls and the drawing engine replaced by a
// FakeSystem, which logs calls, can be told to fail, and counts what is still held. The fake in
// use is the one g_fake points at, so tests with a case table point it at a fresh FakeSystem for
// each row and back at the fixture's own afterwards. One fixture prepares a load request with
// neither bitmap nor row callback, the other a save request that carries a vector handle. Tests
// compare results, call order and leftover counts.
class VectorLoad : public LoadTest {
protected:
    // The base setup runs first, so the two null pointers hold whatever it puts into the request.
    void SetUp() override {
        LoadTest::SetUp();
        request.Bitmap = nullptr;
        request.RowCallback = nullptr;
    }
};

TEST_F(VectorLoad, EmfGoesToConvertFromEmfAndIsReleasedHandleFirst) {
    Put(Emf(200));
    // With a palette on offer, the zero count of GetEnhMetaFilePaletteEntries below shows that the
    // vector path does not ask for it.
    fake.PaletteCount = 16;
    ASSERT_EQ(fltLoad(&request), FLT_SUCCESS) << LogText();
    EXPECT_TRUE(fake.InOrder({"HostFileClose", "SetEnhMetaFileBits 200", "GlobalUnlock", "GetDC", "LoadLibraryA",
                              "GetProcAddress Zeph_VecConvertFromEMF", "Engine FromEMF", "ReleaseDC", "FreeLibrary",
                              "DeleteEnhMetaFile", "GlobalFree"}))
        << LogText();
    EXPECT_EQ(fake.LibraryName, "ZEPHVEC.DLL");
    EXPECT_EQ(fake.EngineSawDrawing, 0xD4A7u);
    EXPECT_NE(fake.EngineSawDC, nullptr);
    EXPECT_TRUE(fake.EngineSawLibraryLoaded);
    // No host bitmap, row callback or palette step on this path.
    EXPECT_EQ(fake.Count("HostAlloc"), 0);
    EXPECT_EQ(fake.Count("GetEnhMetaFilePaletteEntries"), 0);
    EXPECT_EQ(info.BitsPerPixel, 24);
    ExpectAllReleased();
}

TEST_F(VectorLoad, WmfGoesToConvertFromWmfAndIsReleasedMemoryFirst) {
    Put(Wmf({Record(FMT_META_SETWINDOWEXT, {100, 200}), Eof()}));
    ASSERT_EQ(fltLoad(&request), FLT_SUCCESS) << LogText();
    EXPECT_TRUE(fake.InOrder({"SetMetaFileBitsEx", "GlobalUnlock", "GetDC", "LoadLibraryA",
                              "GetProcAddress Zeph_VecConvertFromWMF", "Engine FromWMF", "ReleaseDC", "FreeLibrary",
                              "GlobalFree", "DeleteMetaFile"}))
        << LogText();
    ExpectAllReleased();
}

TEST_F(VectorLoad, FailuresAreFailureOrTheEnginesCode) {
    // The rows follow the order of acquisition: without a screen DC the library is not even tried
    // (0 loads), without the engine it is tried once, and with the entry missing it is loaded but
    // nothing is called. Once the engine runs, its code comes back unchanged, be it -77 or 12345.
    struct {
        const char *name;
        bool noScreen, noEngine, missing;
        int32_t engineResult;
        int32_t result;
        int loads, entryCalls;
    } cases[] = {
        {"no_screen_dc", true, false, false, 1, FLT_FAILURE, 0, 0},
        {"no_engine", false, true, false, 1, FLT_FAILURE, 1, 0},
        {"entry_missing", false, false, true, 1, FLT_FAILURE, 1, 0},
        {"engine_fails", false, false, false, -77, -77, 1, 1},
        {"engine_says_format", false, false, false, FLT_ERR_FORMAT, FLT_ERR_FORMAT, 1, 1},
        {"engine_odd_code", false, false, false, 12345, 12345, 1, 1},
    };
    for (bool emf : {true, false}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (emf ? " emf" : " wmf"));
            FakeSystem fresh;
            g_fake = &fresh;
            fresh.Disk["picture"] = emf ? Emf(200) : Wmf({Record(FMT_META_SETWINDOWEXT, {100, 200}), Eof()});
            fresh.NoScreenDC = c.noScreen;
            fresh.NoEngine = c.noEngine;
            // Both names are listed because the same row runs for EMF and for WMF.
            if (c.missing) fresh.MissingEntries = {"Zeph_VecConvertFromEMF", "Zeph_VecConvertFromWMF"};
            fresh.EngineLoadResult = c.engineResult;
            EXPECT_EQ(fltLoad(&request), c.result);
            EXPECT_EQ(fresh.Count("LoadLibraryA"), c.loads);
            EXPECT_EQ(fresh.Count("Engine"), c.entryCalls);
            // A library is freed only if its load succeeded: 1 for entry_missing and the engine
            // rows, 0 for no_engine, where LoadLibraryA was called but gave nothing to free.
            EXPECT_EQ(fresh.Count("FreeLibrary"), c.missing || c.entryCalls ? 1 : 0);
            // The DC is taken before the library, so even no_engine has one to release.
            EXPECT_EQ(fresh.Count("ReleaseDC"), c.noScreen ? 0 : 1);
            EXPECT_EQ(fresh.LiveScreenDCs, 0);
            EXPECT_EQ(fresh.LibraryRefs, 0);
            EXPECT_EQ(fresh.LiveMetafiles(), 0u);
            EXPECT_TRUE(fresh.GlobalBlocks.empty());
            EXPECT_EQ(fresh.OpenFileCount(), 0);
            // fresh dies at the end of this pass, so g_fake must leave it first. The checks above
            // are EXPECT, not ASSERT, since an early return would skip this line.
            g_fake = &fake;
        }
    }
}

TEST_F(VectorLoad, TwoLoadsLoadTheEngineTwice) {
    Put(Emf(200));
    ASSERT_EQ(fltLoad(&request), FLT_SUCCESS);
    ASSERT_EQ(fltLoad(&request), FLT_SUCCESS);
    // The first load frees the library before the second asks for it, so no handle is kept between
    // loads.
    EXPECT_TRUE(fake.InOrder({"LoadLibraryA", "FreeLibrary", "LoadLibraryA", "FreeLibrary"}));
    EXPECT_EQ(fake.Count("LoadLibraryA"), 2);
    ExpectAllReleased();
}

class VectorSaveTest : public LoadTest {
protected:
    // Value-initialised, so Flags starts at 0 and FormatPicksTheEntry can check that a save leaves
    // it there.
    FltSaveRequest save{};
    void SetUp() override {
        LoadTest::SetUp();
        save.FileName = "out.wmf";
        save.Bitmap = nullptr;
        // An arbitrary value that is only compared with what the engine reports having been given.
        save.VectorHandle = 0xD4A7;
        save.Format = FLT_FORMAT_WMF;
        save.BitsPerPixel = 4;  // plays no part
    }
};

TEST_F(VectorSaveTest, FormatPicksTheEntry) {
    // Only FLT_FORMAT_EMF leads to the EMF entry; every other value in the table, 0 and a negative
    // one included, ends at the WMF entry and is not refused.
    struct {
        int32_t format;
        const char *entry, *copy;
    } cases[] = {{FLT_FORMAT_EMF, "Zeph_VecConvertToEMF", "CopyEnhMetaFileA out.wmf"},
                 {FLT_FORMAT_WMF, "Zeph_VecConvertToWMF", "CopyMetaFileA out.wmf"},
                 {0, "Zeph_VecConvertToWMF", "CopyMetaFileA out.wmf"},
                 {117, "Zeph_VecConvertToWMF", "CopyMetaFileA out.wmf"},
                 {-116, "Zeph_VecConvertToWMF", "CopyMetaFileA out.wmf"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        FakeSystem fresh;
        g_fake = &fresh;
        save.Format = c.format;
        EXPECT_EQ(VectorSave(&save), FLT_SUCCESS);
        // The DC and the library are given back before the copy to disk, so the engine's handle
        // has to outlive the library that made it.
        EXPECT_TRUE(fresh.InOrder({"GetDC", "LoadLibraryA", std::string("GetProcAddress ") + c.entry, "Engine To",
                                   "ReleaseDC", "FreeLibrary", c.copy, "Delete", "Delete"}));
        EXPECT_EQ(fresh.Disk.count("out.wmf"), 1u);
        EXPECT_EQ(fresh.EngineSawDrawing, 0xD4A7u);
        EXPECT_EQ(fresh.LiveMetafiles(), 0u) << "the engine's handle and the copy's are deleted";
        EXPECT_EQ(fresh.LibraryRefs, 0);
        EXPECT_EQ(fresh.LiveScreenDCs, 0);
        EXPECT_EQ(save.Flags, 0u);
        g_fake = &fake;
    }
}

TEST_F(VectorSaveTest, Failures) {
    struct {
        const char *name;
        bool noEngine, missing, saveNull, copyFails;
        int engineHandles;  // the engine's handle was made and must be deleted
    } cases[] = {
        {"no_engine", true, false, false, false, 0},
        {"entry_missing", false, true, false, false, 0},
        {"engine_returns_null", false, false, true, false, 0},
        {"copy_fails", false, false, false, true, 1},
    };
    for (int32_t format : {FLT_FORMAT_EMF, FLT_FORMAT_WMF}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(format));
            FakeSystem fresh;
            g_fake = &fresh;
            fresh.NoEngine = c.noEngine;
            if (c.missing) fresh.MissingEntries = {"Zeph_VecConvertToEMF", "Zeph_VecConvertToWMF"};
            fresh.EngineSaveNull = c.saveNull;
            fresh.FailCopy = c.copyFails;
            save.Format = format;
            EXPECT_EQ(VectorSave(&save), FLT_FAILURE);
            // Nothing is put on the fresh disk beforehand, so an entry here could only come from
            // the save.
            EXPECT_TRUE(fresh.Disk.empty()) << "nothing written";
            EXPECT_EQ(fresh.LiveMetafiles(), 0u);
            // The deleting call must match the format, and the count shows that a null handle is
            // not passed to it: engine_returns_null expects 0, copy_fails expects 1.
            EXPECT_EQ(fresh.Count(format == FLT_FORMAT_EMF ? "DeleteEnhMetaFile" : "DeleteMetaFile"),
                      c.engineHandles);
            EXPECT_EQ(fresh.LibraryRefs, 0);
            EXPECT_EQ(fresh.Count("FreeLibrary"), c.noEngine ? 0 : 1);
            EXPECT_EQ(fresh.LiveScreenDCs, 0);
            g_fake = &fake;
        }
    }
}

// Unlike a load, which fails before it tries the library when there is no screen DC, a save
// carries on and passes the null to the engine.
TEST_F(VectorSaveTest, WithoutAScreenDCTheEngineGetsANullDC) {
    fake.NoScreenDC = true;
    EXPECT_EQ(VectorSave(&save), FLT_SUCCESS);
    EXPECT_EQ(fake.EngineSawDC, nullptr);
    EXPECT_EQ(fake.Count("ReleaseDC"), 0);
    EXPECT_EQ(fake.LibraryRefs, 0);
}

}  // namespace
}  // namespace load_test
