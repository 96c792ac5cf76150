// ReadMetafileBits against hosts whose reads answer oddly: a count larger
// than the one asked for must not move the fill position past what could
// have been written, or the next read would land beyond the block.
#include <gtest/gtest.h>

#include "load_fixtures.h"
#include "read/load.h"

namespace load_test {
namespace {

std::vector<uint8_t> Numbered(size_t n) {
    std::vector<uint8_t> f;
    for (size_t i = 0; i < n; ++i) f.push_back(static_cast<uint8_t>((i % 251) + 1));
    return f;
}

TEST_F(LoadTest, AReadClaimingMoreThanAskedCountsOnlyWhatWasAsked) {
    struct Case {
        const char *name;
        uint32_t fileSize;
        int32_t claimed;  // what the first read reports, without copying anything
        std::vector<int32_t> asks;
        uint32_t length;
    } cases[] = {
        // One read would do; the host reports 11 of 10.  Nothing more is
        // read but the trailing word, which must land in the spare bytes.
        {"single_read", 10, 11, {10, 2}, 10},
        // The first of two reads reports the whole file: only 32767 bytes
        // can have come, so the rest is asked for, and no more.
        {"first_of_two", 40000, 40000, {32767, 7233, 2}, 40000},
        {"far_beyond", 40000, INT32_MAX, {32767, 7233, 2}, 40000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem fresh;
        g_fake = &fresh;
        fresh.Disk["picture"] = Numbered(c.fileSize);
        int32_t file = HostFileOpen("picture", 0x8000, 0x100);
        fresh.ReadResultOverride[1] = c.claimed;
        MetafileBits bits{};
        ASSERT_EQ(ReadMetafileBits(file, 0, c.fileSize, METAFILE_EMF, &bits), FLT_SUCCESS);
        EXPECT_EQ(fresh.ReadCounts, c.asks);
        EXPECT_EQ(bits.length, c.length);
        ASSERT_EQ(fresh.GlobalBlocks.size(), 1u);
        EXPECT_EQ((*fresh.GlobalBlocks.begin())->data.size(), size_t{c.fileSize} + 2);
        HostFileClose(file);
        GlobalUnlock(bits.block);
        GlobalFree(bits.block);
        g_fake = &fake;
    }
}

}  // namespace
}  // namespace load_test
