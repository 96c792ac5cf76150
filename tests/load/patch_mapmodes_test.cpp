// PatchWmfMapModes: which mode words the walk rewrites, and where it stops.
#include <gtest/gtest.h>

#include "load_fixtures.h"
#include "read/load.h"

namespace load_test {
namespace {

// Offsets of the mode word of each META_SETMAPMODE among `records`.
std::vector<size_t> ModeOffsets(const std::vector<std::vector<uint8_t>> &records) {
    std::vector<size_t> at;
    size_t pos = 18;
    for (const auto &r : records) {
        if (r.size() >= 8 && U16At(r, 4) == FMT_META_SETMAPMODE) at.push_back(pos + 6);
        pos += r.size();
    }
    return at;
}

std::vector<uint16_t> ModesAfterPatch(const std::vector<std::vector<uint8_t>> &records, int64_t length = -1) {
    std::vector<uint8_t> wmf = Wmf(records);
    std::vector<uint8_t> before = wmf;
    PatchWmfMapModes(wmf.data(), length < 0 ? static_cast<uint32_t>(wmf.size()) : static_cast<uint32_t>(length));
    std::vector<uint16_t> modes;
    std::vector<size_t> at = ModeOffsets(records);
    for (size_t a : at) modes.push_back(U16At(wmf, a));
    // Nothing but mode words changes.
    for (size_t i = 0; i < wmf.size(); ++i) {
        bool isMode = false;
        for (size_t a : at) isMode = isMode || i == a || i == a + 1;
        if (!isMode) {
            EXPECT_EQ(wmf[i], before[i]) << "byte " << i;
        }
    }
    return modes;
}

TEST(PatchWmfMapModes, RewritesEveryMmTextUpToEof) {
    std::vector<std::vector<uint8_t>> records;
    for (int i = 1; i <= 25; ++i) {
        if (i == 3 || i == 20) records.push_back(Record(FMT_META_SETMAPMODE, {1}));
        else if (i == 7) records.push_back(Record(FMT_META_SETMAPMODE, {2}));
        else if (i == 9) records.push_back(Record(FMT_META_SETMAPMODE, {7}));
        else if (i == 12) records.push_back(Record(FMT_META_SETMAPMODE, {8}));
        else records.push_back(Record(FMT_META_SETBKMODE, {1}));
    }
    records.push_back(Eof());
    records.push_back(Record(FMT_META_SETMAPMODE, {1}));  // after META_EOF: not reached
    EXPECT_EQ(ModesAfterPatch(records), (std::vector<uint16_t>{8, 2, 7, 8, 8, 1}));
}

TEST(PatchWmfMapModes, LongerRecordsAreSteppedOverBySize) {
    // A record with extra words, then MM_TEXT with an extra parameter.
    std::vector<std::vector<uint8_t>> records = {Record(0x0626, {1, 2, 3, 4, 5, 6, 7}),
                                                 Record(FMT_META_SETMAPMODE, {1, 99}), Eof()};
    EXPECT_EQ(ModesAfterPatch(records), (std::vector<uint16_t>{8}));
}

TEST(PatchWmfMapModes, StopsAtARecordOfSizeZero) {
    std::vector<std::vector<uint8_t>> records = {Record(FMT_META_SETMAPMODE, {1}), Record(FMT_META_SETBKMODE, {1}, 0),
                                                 Record(FMT_META_SETMAPMODE, {1}), Eof()};
    EXPECT_EQ(ModesAfterPatch(records), (std::vector<uint16_t>{8, 1}));
}

TEST(PatchWmfMapModes, ARecordReachingPastTheEndEndsTheWalk) {
    std::vector<std::vector<uint8_t>> records = {Record(FMT_META_SETBKMODE, {1}, 4000), Record(FMT_META_SETMAPMODE, {1}), Eof()};
    EXPECT_EQ(ModesAfterPatch(records), (std::vector<uint16_t>{1}));
    // The oversized record itself is still examined.
    records = {Record(FMT_META_SETMAPMODE, {1}, 4000), Eof()};
    EXPECT_EQ(ModesAfterPatch(records), (std::vector<uint16_t>{8}));
}

TEST(PatchWmfMapModes, NeedsAHeadAndOneParameterWordInsideTheLength) {
    std::vector<std::vector<uint8_t>> one = {Record(FMT_META_SETMAPMODE, {1})};
    ASSERT_EQ(Wmf(one).size(), 26u);
    // 26 bytes: four words after the METAHEADER, enough.
    EXPECT_EQ(ModesAfterPatch(one, 26), (std::vector<uint16_t>{8}));
    // Under 26 bytes nothing is examined, though the mode word itself lies
    // inside the block.
    EXPECT_EQ(ModesAfterPatch(one, 25), (std::vector<uint16_t>{1}));
    EXPECT_EQ(ModesAfterPatch(one, 24), (std::vector<uint16_t>{1}));
    EXPECT_EQ(ModesAfterPatch(one, 17), (std::vector<uint16_t>{1}));
    EXPECT_EQ(ModesAfterPatch(one, 0), (std::vector<uint16_t>{1}));
}

TEST(PatchWmfMapModes, OnlyTheLowModeWordCounts) {
    // Mode 0x0101 is not MM_TEXT.
    std::vector<std::vector<uint8_t>> records = {Record(FMT_META_SETMAPMODE, {0x0101}), Record(FMT_META_SETMAPMODE, {-1}), Eof()};
    EXPECT_EQ(ModesAfterPatch(records), (std::vector<uint16_t>{0x0101, 0xFFFF}));
}

}  // namespace
}  // namespace load_test
