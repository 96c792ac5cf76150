// fltLoad up to the hand-off: opening, probing, reading, the MM_TEXT patch,
// the metafile handle, and the releases on each of its failures.
#include <gtest/gtest.h>

#include "load_fixtures.h"

namespace load_test {
namespace {

// Adds nothing to LoadTest; it gives these tests a suite name of their own. Tests with a case
// table point g_fake at a fresh FakeSystem for each case, so that logs, counts and failure
// switches start clean.
class FltLoad : public LoadTest {};

TEST_F(FltLoad, OpensForBinaryReading) {
    Put(Emf(200));
    ASSERT_EQ(fltLoad(&request), FLT_SUCCESS) << LogText();
    EXPECT_EQ(fake.OpenFlags, 0x8000);
    EXPECT_EQ(fake.OpenPermission, 0x100);
    ExpectAllReleased();
}

TEST_F(FltLoad, AFileThatCannotBeOpenedIsAReadError) {
    EXPECT_EQ(fltLoad(&request), FLT_ERR_READ);
    EXPECT_EQ(fake.Count("HostFileClose"), 0);
    // The failed open is the sole entry, so no seek, read or allocation was tried after it.
    EXPECT_EQ(fake.Log.size(), 1u);
    ExpectAllReleased();
}

// The null check has to come before the first host call, which is why the log must stay empty.
TEST_F(FltLoad, NoRequestFailsWithoutTouchingTheHost) {
    EXPECT_EQ(fltLoad(nullptr), FLT_FAILURE);
    EXPECT_TRUE(fake.Log.empty());
}

TEST_F(FltLoad, AFileBothProbesRejectIsClosed) {
    // `reads` maps the number of a read, counted from 1, to the result forced on it. An empty map
    // leaves the reads to the file's own bytes.
    struct {
        const char *name;
        std::vector<uint8_t> bytes;
        std::map<int, int32_t> reads;
        int32_t result;
    } cases[] = {
        {"empty", {}, {}, FLT_ERR_FORMAT},
        {"not_a_metafile", std::vector<uint8_t>(300, 'x'), {}, FLT_ERR_FORMAT},
        // Reads 1 (EMF header) and 2 (placeable) fail: the WMF probe's read error is reported.
        {"read_error", Emf(200), {{1, -1}, {2, -1}}, FLT_ERR_READ},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem fresh;
        g_fake = &fresh;
        fresh.Disk["picture"] = c.bytes;
        fresh.ReadResultOverride = c.reads;
        EXPECT_EQ(fltLoad(&request), c.result);
        EXPECT_EQ(fresh.OpenFileCount(), 0);
        EXPECT_EQ(fresh.Count("GlobalAlloc"), 0);
        EXPECT_TRUE(rows.empty());
        // Must happen before `fresh` goes out of scope at the end of the round, or g_fake would
        // point at a destroyed object.
        g_fake = &fake;
    }
}

TEST_F(FltLoad, ReadFailuresReleaseTheFileAndTheBlock) {
    struct {
        const char *name;
        bool failAlloc, failLock;
        size_t cut;  // bytes cut off the end of the file
        int32_t result;
    } cases[] = {
        {"no_block", true, false, 0, FLT_FAILURE},
        {"no_lock", false, true, 0, FLT_FAILURE},
        {"emf_short", false, false, 1, FLT_ERR_FORMAT},
        // nBytes 0xFFFFFFFF: FileSize + 2 does not fit in 32 bits, so no block is asked for.
        {"size_beyond_32_bits", false, false, 0, FLT_FAILURE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem fresh;
        g_fake = &fresh;
        std::vector<uint8_t> emf = Emf(200);
        emf.resize(emf.size() - c.cut);
        // The table has no column for this, so the case is recognised by its name; renaming it
        // there means renaming it here.
        const bool huge = std::string(c.name) == "size_beyond_32_bits";
        // Offset 48 is nBytes in the EMF header. With 0xFFFFFFFF, adding the two spare bytes in 32
        // bits would wrap to 1 and ask for a tiny block.
        if (huge) emf[48] = emf[49] = emf[50] = emf[51] = 0xFF;
        fresh.Disk["picture"] = emf;
        fresh.FailGlobalAlloc = c.failAlloc;
        fresh.FailGlobalLock = c.failLock;
        EXPECT_EQ(fltLoad(&request), c.result);
        EXPECT_EQ(fresh.OpenFileCount(), 0);
        EXPECT_TRUE(fresh.GlobalBlocks.empty());
        // ReadMetafileBits closes the file itself when it fails, so fltLoad must not close it a
        // second time. Exactly one close catches both a leak and a double close.
        EXPECT_EQ(fresh.Count("HostFileClose"), 1);
        EXPECT_EQ(fresh.Count("SetEnhMetaFileBits"), 0);
        EXPECT_EQ(fresh.Count("GlobalAlloc"), huge ? 0 : 1);
        g_fake = &fake;
    }
}

TEST_F(FltLoad, RefusedBitsAreAFormatErrorWithTheBlockUnlockedAndFreed) {
    for (bool emf : {true, false}) {
        SCOPED_TRACE(emf ? "emf" : "wmf");
        FakeSystem fresh;
        g_fake = &fresh;
        fresh.Disk["picture"] = emf ? Emf(200) : Wmf({Record(FMT_META_SETWINDOWEXT, {100, 200}), Eof()});
        fresh.RefuseBits = true;
        EXPECT_EQ(fltLoad(&request), FLT_ERR_FORMAT);
        EXPECT_FALSE(fresh.FileOpenAtBits) << "the file is closed before GDI sees the bytes";
        // GDI reads through the locked pointer, so the lock must still be held during the call and
        // be given back afterwards, before the free.
        EXPECT_EQ(fresh.BlockLocksAtBits, 1);
        EXPECT_TRUE(fresh.InOrder({"HostFileClose", emf ? "SetEnhMetaFileBits" : "SetMetaFileBitsEx", "GlobalUnlock",
                                   "GlobalFree"}));
        EXPECT_TRUE(fresh.GlobalBlocks.empty());
        EXPECT_FALSE(fresh.FreedWhileLocked);
        // The refusal ends the load before any host memory is requested, so the block is all there
        // is to release.
        EXPECT_EQ(fresh.Count("HostAlloc"), 0);
        g_fake = &fake;
    }
}

TEST_F(FltLoad, GdiGetsTheLoadedLengthFromTheMetaheaderOn) {
    // A placeable file of 1022 bytes whose mtSize counted the placeable header.
    std::vector<uint8_t> body = Wmf({Record(FMT_META_SETWINDOWEXT, {50, 100}), Eof()});
    Bytes f;
    f.add(Placeable(0, 0, 100, 50, 96));
    Bytes wmf;
    wmf.add(body);
    // The body has 34 bytes (18 header, 10 record, 6 META_EOF), so 960 zeros and a second META_EOF
    // of 6 bring it to 1000.
    wmf.zeros(1000 - body.size() - 6);
    wmf.add(Eof());
    ASSERT_EQ(wmf.v.size(), 1000u);
    // 511 words claim 1022 bytes from the METAHEADER on, but 1000 follow the 22-byte placeable
    // header. The shortfall of 22 is one the reader accepts.
    wmf.v[6] = 511 & 0xFF;  // mtSize = 511 words: 1022 bytes
    wmf.v[7] = 511 >> 8;
    f.add(wmf.v);
    ASSERT_EQ(f.v.size(), 1022u);
    Put(f.v);
    ASSERT_EQ(fltLoad(&request), FLT_SUCCESS) << LogText();
    EXPECT_EQ(fake.BitsGiven.size(), 1000u);
    // Equality also shows that the placeable header is left out and, as there is no MM_TEXT
    // record, that no byte was patched.
    EXPECT_EQ(fake.BitsGiven, wmf.v);
    ExpectAllReleased();
}

TEST_F(FltLoad, AnOddLoadedLengthGoesToGdiAsItIs) {
    // 999 bytes of a 1000-byte WMF without placeable header.
    Bytes wmf;
    wmf.add(Wmf({Record(FMT_META_SETWINDOWEXT, {50, 100}), Eof()}));
    std::vector<uint8_t> v = wmf.v;
    v.resize(999, 0x11);
    // 500 words announce 1000 bytes, one more than the file has; a WMF may lack its last byte.
    v[6] = 500 & 0xFF;
    v[7] = 500 >> 8;
    Put(v);
    ASSERT_EQ(fltLoad(&request), FLT_SUCCESS) << LogText();
    EXPECT_EQ(fake.Find("SetMetaFileBitsEx 999"), fake.Find("SetMetaFileBitsEx"));
}

TEST_F(FltLoad, MmTextPatchedOnlyWhenTheProbeSawIt) {
    // The probe's view ends after ten records: an MM_TEXT in the tenth turns the patch on, one in
    // the eleventh does not.
    struct {
        const char *name;
        int firstTextRecord;  // 1-based position of the first MM_TEXT
        bool placeable;
        bool patched;
    } cases[] = {
        {"third", 3, false, true},
        {"third_placeable", 3, true, true},
        {"tenth", 10, false, true},
        {"eleventh", 11, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem fresh;
        g_fake = &fresh;
        std::vector<std::vector<uint8_t>> records;
        for (int i = 1; i <= 24; ++i) {
            // Record 20 is a second MM_TEXT beyond the probe's reach. It must change together with
            // the first, as the patch walks the whole metafile once it is turned on.
            if (i == c.firstTextRecord || i == 20) records.push_back(Record(FMT_META_SETMAPMODE, {1}));
            else records.push_back(Record(FMT_META_SETBKMODE, {2}));
        }
        records.push_back(Eof());
        std::vector<uint8_t> wmf = Wmf(records);
        Bytes f;
        if (c.placeable) f.add(Placeable(0, 0, 100, 50, 96));
        f.add(wmf);
        fresh.Disk["picture"] = f.v;
        ASSERT_EQ(fltLoad(&request), FLT_SUCCESS);
        std::vector<size_t> at;
        // Positions count from the METAHEADER, since GDI's bytes start there even for the
        // placeable case. The mode word follows the record's 4-byte size and 2-byte function: the
        // third record starts at 18 + 2 * 8 = 34, its mode is at 40.
        size_t pos = 18;
        for (const auto &r : records) {
            if (U16At(r, 4) == FMT_META_SETMAPMODE) at.push_back(pos + 6);
            pos += r.size();
        }
        ASSERT_EQ(at.size(), 2u);
        // MM_TEXT (1) becomes MM_ANISOTROPIC (8), or both records keep their 1.
        for (size_t a : at) EXPECT_EQ(U16At(fresh.BitsGiven, a), c.patched ? 8 : 1) << a;
        g_fake = &fake;
    }
}

TEST_F(FltLoad, AZeroSizeRecordStopsThePatchButNotTheLoad) {
    // The third argument puts 0 in the size field while the record still takes up 8 bytes. A walk
    // that steps by that size would not move on, so it has to stop there.
    Put(Wmf({Record(FMT_META_SETMAPMODE, {1}), Record(FMT_META_SETBKMODE, {1}, 0), Record(FMT_META_SETMAPMODE, {1}), Eof()}));
    ASSERT_EQ(fltLoad(&request), FLT_SUCCESS) << LogText();
    EXPECT_EQ(U16At(fake.BitsGiven, 18 + 6), 8);
    // The mode of the third record, at offset 40, lies behind the stop and keeps its 1.
    EXPECT_EQ(U16At(fake.BitsGiven, 18 + 8 + 8 + 6), 1);
    ExpectAllReleased();
}

}  // namespace
}  // namespace load_test
