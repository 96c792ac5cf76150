// ReadMetafileBits: the whole metafile into one moveable block, with the
// shortfalls a WMF may have and the trailing zero word.
#include <gtest/gtest.h>

#include "load_fixtures.h"
#include "read/load.h"

namespace load_test {
namespace {

// One row of the table: a metafile whose announced size and real size may differ. The difference,
// fileSize - bytesInFile, is the shortfall that decides the result. `length` counts only for rows
// that succeed, and includes the trailing zero word if there is one.
struct ShortfallCase {
    const char *name;
    MetafileKind kind;
    int32_t startPosition;
    uint32_t fileSize;    // what the probe reported
    size_t bytesInFile;   // from StartPosition on
    bool trailingZeros;   // the file goes on with two zero bytes
    int32_t result;
    uint32_t length;      // L on success
};

// A file of `start` bytes of placeable header, then `n` bytes of metafile
// (each byte its offset + 1, never 0), then maybe a zero word.
std::vector<uint8_t> MetafileFile(int32_t start, size_t n, bool trailingZeros) {
    // The filler 0xAA differs from the first metafile byte, 1, so a read from the wrong position
    // is noticed at once.
    std::vector<uint8_t> f(static_cast<size_t>(start), 0xAA);
    // The pattern restarts after 255 bytes: offset 254 holds 255 and offset 255 holds 1 again.
    for (size_t i = 0; i < n; ++i) f.push_back(static_cast<uint8_t>((i % 255) + 1));
    if (trailingZeros) f.insert(f.end(), 2, 0);
    return f;
}

// LoadTest supplies the fake host and its file; the parameter interface supplies the row.
class ReadBitsShortfall : public LoadTest, public ::testing::WithParamInterface<ShortfallCase> {};

TEST_P(ReadBitsShortfall, AcceptsExactlyTheListedShortfalls) {
    const ShortfallCase &c = GetParam();
    Put(MetafileFile(c.startPosition, c.bytesInFile, c.trailingZeros));
    int32_t file = HostFileOpen("picture", 0x8000, 0x100);
    MetafileBits bits{};
    int32_t result = ReadMetafileBits(file, c.startPosition, c.fileSize, c.kind, &bits);
    ASSERT_EQ(result, c.result) << LogText();
    if (result != FLT_SUCCESS) {
        // On failure ReadMetafileBits has closed the file and freed its block, so the test must
        // release neither. On success both pass to the caller, the block still locked once.
        EXPECT_EQ(fake.OpenFileCount(), 0);
        EXPECT_TRUE(fake.GlobalBlocks.empty());
        return;
    }
    EXPECT_EQ(bits.length, c.length);
    EXPECT_EQ(fake.OpenFileCount(), 1) << "the caller closes the file";
    ASSERT_EQ(fake.GlobalBlocks.size(), 1u);
    EXPECT_EQ((*fake.GlobalBlocks.begin())->locks, 1);
    // The block is sized by the announced length, not by what the file turns out to hold: the row
    // with 2000 announced and 1000 present asks for 2002 bytes.
    EXPECT_EQ(fake.GlobalAllocBytes, SIZE_T{c.fileSize} + 2);
    // The bytes loaded are the file's from StartPosition on.
    const size_t loaded = c.length < c.bytesInFile ? c.length : c.bytesInFile;
    for (size_t i = 0; i < loaded; ++i) ASSERT_EQ(bits.bytes[i], (i % 255) + 1) << i;
    HostFileClose(file);
    GlobalUnlock(bits.block);
    GlobalFree(bits.block);
}

// H is half of FileSize. With a placeable header the accepted shortfalls are 0, 1, 22, H and 22 +
// H: for 2044 announced and 1000 present, 1044 = 22 + 1022. The neighbouring values are there to
// show that the match is exact and not a range. The names become test names, so they must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadBitsShortfall,
    ::testing::Values(
        // An EMF tolerates nothing.
        ShortfallCase{"emf_whole", METAFILE_EMF, 0, 1000, 1000, false, FLT_SUCCESS, 1000},
        ShortfallCase{"emf_short_1", METAFILE_EMF, 0, 1000, 999, false, FLT_ERR_FORMAT, 0},
        ShortfallCase{"emf_short_half", METAFILE_EMF, 0, 1000, 500, false, FLT_ERR_FORMAT, 0},
        ShortfallCase{"emf_trailing_zero_word", METAFILE_EMF, 0, 1000, 1000, true, FLT_SUCCESS, 1002},
        // Placeable WMF of 1022 bytes: mtSize 511 counted the placeable header (shortfall 22).
        ShortfallCase{"wmf_counted_placeable", METAFILE_WMF, 22, 1022, 1000, false, FLT_SUCCESS, 1000},
        // mtSize 1000: bytes instead of words (shortfall H = 1000).
        ShortfallCase{"wmf_bytes_not_words", METAFILE_WMF, 22, 2000, 1000, false, FLT_SUCCESS, 1000},
        // mtSize 1022: the whole file in bytes (shortfall 22 + H = 1044).
        ShortfallCase{"wmf_whole_file_in_bytes", METAFILE_WMF, 22, 2044, 1000, false, FLT_SUCCESS, 1000},
        ShortfallCase{"wmf_placeable_last_byte_missing", METAFILE_WMF, 22, 1000, 999, false, FLT_SUCCESS, 999},
        ShortfallCase{"wmf_placeable_short_2", METAFILE_WMF, 22, 1000, 998, false, FLT_ERR_FORMAT, 0},
        ShortfallCase{"wmf_placeable_short_21", METAFILE_WMF, 22, 1000, 979, false, FLT_ERR_FORMAT, 0},
        ShortfallCase{"wmf_placeable_short_23", METAFILE_WMF, 22, 1000, 977, false, FLT_ERR_FORMAT, 0},
        // Without a placeable header: 1 and H only.
        ShortfallCase{"wmf_plain_odd", METAFILE_WMF, 0, 1000, 999, false, FLT_SUCCESS, 999},
        ShortfallCase{"wmf_plain_short_2", METAFILE_WMF, 0, 1000, 998, false, FLT_ERR_FORMAT, 0},
        ShortfallCase{"wmf_plain_half", METAFILE_WMF, 0, 1000, 500, false, FLT_SUCCESS, 500},
        ShortfallCase{"wmf_plain_half_plus_1", METAFILE_WMF, 0, 1000, 499, false, FLT_ERR_FORMAT, 0},
        ShortfallCase{"wmf_plain_empty", METAFILE_WMF, 0, 1000, 0, false, FLT_ERR_FORMAT, 0},
        // H rounds down: an odd FileSize of 1001 accepts a shortfall of 500.
        ShortfallCase{"wmf_odd_size_half", METAFILE_WMF, 0, 1001, 501, false, FLT_SUCCESS, 501},
        ShortfallCase{"wmf_whole_then_zero_word", METAFILE_WMF, 0, 1000, 1000, true, FLT_SUCCESS, 1002},
        ShortfallCase{"empty_metafile", METAFILE_WMF, 0, 0, 0, false, FLT_SUCCESS, 0}),
    [](const ::testing::TestParamInfo<ShortfallCase> &i) { return std::string(i.param.name); });

TEST_F(LoadTest, ReadsAtMost32767BytesPerCall) {
    Put(MetafileFile(0, 70000, false));
    int32_t file = HostFileOpen("picture", 0x8000, 0x100);
    fake.MaxReadChunk = 30000;  // the host may hand over less than asked
    MetafileBits bits{};
    ASSERT_EQ(ReadMetafileBits(file, 0, 70000, METAFILE_EMF, &bits), FLT_SUCCESS);
    EXPECT_EQ(bits.length, 70000u);
    // Each ask is the smaller of 32767 and what is still missing. As 30000 bytes come per call,
    // 70000, 40000 and 10000 are missing in turn; the final 2 is the look for a trailing zero
    // word.
    std::vector<int32_t> expected = {32767, 32767, 10000, 2};
    EXPECT_EQ(fake.ReadCounts, expected);
    // Entry 0 is the open. The seek is made even for position 0, so the read does not depend on
    // where the probes left the file.
    EXPECT_EQ(fake.Log.at(1), "HostFileSeek 0 0");
    // GMEM_MOVEABLE (0x02) together with GMEM_ZEROINIT (0x40).
    EXPECT_EQ(fake.GlobalAllocFlags, 0x42u);
    HostFileClose(file);
    GlobalUnlock(bits.block);
    GlobalFree(bits.block);
}

TEST_F(LoadTest, SeeksToTheStartPositionFirst) {
    Put(MetafileFile(22, 100, false));
    int32_t file = HostFileOpen("picture", 0x8000, 0x100);
    MetafileBits bits{};
    ASSERT_EQ(ReadMetafileBits(file, 22, 100, METAFILE_WMF, &bits), FLT_SUCCESS);
    // The block is allocated and locked before the first read, since the bytes go straight into
    // it; 102 is the 100 announced plus two spare.
    EXPECT_TRUE(fake.InOrder({"HostFileSeek 22 0", "GlobalAlloc 102", "GlobalLock", "HostFileRead 100",
                              "HostFileRead 2"}))
        << LogText();
    EXPECT_EQ(bits.bytes[0], 1);
    HostFileClose(file);
    GlobalUnlock(bits.block);
    GlobalFree(bits.block);
}

TEST_F(LoadTest, TrailingWordOnlyWhenTwoZeroBytesCome) {
    struct {
        std::vector<uint8_t> tail;
        uint32_t length;
    } cases[] = {{{0, 0}, 102}, {{0, 1}, 100}, {{1, 0}, 100}, {{0}, 100}, {{}, 100}, {{0, 0, 0, 0}, 102}};
    for (const auto &c : cases) {
        std::vector<uint8_t> f = MetafileFile(0, 100, false);
        f.insert(f.end(), c.tail.begin(), c.tail.end());
        Put(f);
        int32_t file = HostFileOpen("picture", 0x8000, 0x100);
        MetafileBits bits{};
        ASSERT_EQ(ReadMetafileBits(file, 0, 100, METAFILE_EMF, &bits), FLT_SUCCESS);
        EXPECT_EQ(bits.length, c.length) << c.tail.size();
        HostFileClose(file);
        GlobalUnlock(bits.block);
        GlobalFree(bits.block);
    }
}

TEST_F(LoadTest, ANegativeReadIsAShortfallLikeEndOfFile) {
    Put(MetafileFile(0, 1000, false));
    int32_t file = HostFileOpen("picture", 0x8000, 0x100);
    fake.MaxReadChunk = 500;
    // The -1 must not be added to the fill position: 500 bytes have arrived and 500 stay missing,
    // which is H and so allowed for a WMF. The same shortfall would make an EMF a format error.
    fake.ReadResultOverride[2] = -1;  // the second read fails: 500 missing, H of 1000
    MetafileBits bits{};
    ASSERT_EQ(ReadMetafileBits(file, 0, 1000, METAFILE_WMF, &bits), FLT_SUCCESS);
    EXPECT_EQ(bits.length, 500u);
    HostFileClose(file);
    GlobalUnlock(bits.block);
    GlobalFree(bits.block);
}

TEST_F(LoadTest, SpareBytesAreZeroEvenWithoutZeroInit) {
    Put(MetafileFile(0, 10, false));
    int32_t file = HostFileOpen("picture", 0x8000, 0x100);
    // Read 1 takes all 10 bytes, so read 2 is the one for the trailing word.
    fake.ReadResultOverride[2] = 0;  // the trailing-word read finds nothing
    MetafileBits bits{};
    ASSERT_EQ(ReadMetafileBits(file, 0, 10, METAFILE_EMF, &bits), FLT_SUCCESS);
    // Offsets 10 and 11 are the two spare bytes behind the metafile, which must be zero even
    // though nothing was read into them.
    EXPECT_EQ(bits.bytes[10], 0);
    EXPECT_EQ(bits.bytes[11], 0);
    HostFileClose(file);
    GlobalUnlock(bits.block);
    GlobalFree(bits.block);
}

TEST_F(LoadTest, BlockFailuresCloseTheFile) {
    // The limit is exact: 0xFFFFFFFE + 2 wraps to 0 and 0xFFFFFFFF + 2 to 1, so both are turned
    // down before the allocation, while 0xFFFFFFFD + 2 is 0xFFFFFFFF and is still passed on.
    struct {
        const char *name;
        uint32_t fileSize;
        bool failAlloc, failLock;
        int globalAllocs;
    } cases[] = {
        {"alloc_fails", 100, true, false, 1},
        {"lock_fails", 100, false, true, 1},
        // FileSize + 2 beyond 32 bits: never asked for.
        {"size_wraps", 0xFFFFFFFEu, false, false, 0},
        {"size_wraps_max", 0xFFFFFFFFu, false, false, 0},
        // FileSize + 2 just fits, but is more than there is.
        {"size_too_large", 0xFFFFFFFDu, false, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's fake serves all the rows here, so old entries would add to the counts
        // checked below. The two failure switches are likewise set anew in each round.
        fake.Log.clear();
        Put(MetafileFile(0, 100, false));
        int32_t file = HostFileOpen("picture", 0x8000, 0x100);
        fake.FailGlobalAlloc = c.failAlloc;
        fake.FailGlobalLock = c.failLock;
        MetafileBits bits{};
        EXPECT_EQ(ReadMetafileBits(file, 0, c.fileSize, METAFILE_EMF, &bits), FLT_FAILURE);
        EXPECT_EQ(fake.OpenFileCount(), 0);
        EXPECT_TRUE(fake.GlobalBlocks.empty());
        EXPECT_EQ(fake.Count("GlobalAlloc"), c.globalAllocs);
        // Without a locked block there is nowhere to put the bytes, so no read may come first.
        EXPECT_EQ(fake.Count("HostFileRead"), 0);
    }
}

}  // namespace
}  // namespace load_test
