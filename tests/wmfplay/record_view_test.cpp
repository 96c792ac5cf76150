// Record views: reads stay inside the record, sizes are checked against what is left.
#include <gtest/gtest.h>
#include <cstdint>
#include "play/record_view.h"

namespace zeph {
namespace {

TEST(RecordView, ReadsLittleEndianInsideTheRecordAndZeroPastIt) {
    const uint8_t bytes[] = {0x01, 0x02, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12};
    static_assert(sizeof bytes == 8);
    RecordView r(MakeByteView(bytes, sizeof bytes));
    EXPECT_EQ(r.u16(0), 0x0201);
    EXPECT_EQ(r.i16(2), -2);
    EXPECT_EQ(r.u32(4), 0x12345678u);
    EXPECT_FALSE(r.overrun);
    // A field straddling the end reads as zero and marks the view.
    EXPECT_EQ(r.u32(6), 0u);
    EXPECT_TRUE(r.overrun);
    RecordView s(MakeByteView(bytes, sizeof bytes));
    EXPECT_EQ(s.u16(UINT64_MAX), 0);
    EXPECT_TRUE(s.overrun);
}

// The cursor every reader shares: a value that straddles the end keeps the
// bytes that are there (the rest read as zero), and any read or move past the
// end marks it.
TEST(LeCursor, ReadsInOrderAndMarksReadsPastTheEnd) {
    const uint8_t bytes[] = {0x01, 0x02, 0xFE, 0xFF, 0x78, 0x56, 0x34};
    LeCursor c(bytes, sizeof bytes);
    EXPECT_EQ(c.u16le(), 0x0201);
    EXPECT_EQ(c.i16le(), -2);
    EXPECT_TRUE(c.ok());
    EXPECT_EQ(c.u32le(), 0x345678u);
    EXPECT_FALSE(c.ok());
    EXPECT_EQ(c.remaining(), 0u);

    LeCursor s(bytes, sizeof bytes);
    EXPECT_TRUE(s.seek(4));
    EXPECT_EQ(s.take(10).size, 3u);
    EXPECT_FALSE(s.ok());
    LeCursor t(bytes, sizeof bytes);
    EXPECT_TRUE(t.seek(sizeof bytes));
    EXPECT_TRUE(t.ok());
    EXPECT_FALSE(t.seek(sizeof bytes + 1));
    EXPECT_EQ(t.u8(), 0);
    EXPECT_FALSE(t.ok());
    LeCursor none(nullptr, 8);
    EXPECT_EQ(none.u32le(), 0u);
    EXPECT_FALSE(none.ok());
}

TEST(RecordView, SubViewsAreCutToTheRecord) {
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    RecordView r(MakeByteView(bytes, sizeof bytes));
    ByteView v = r.sub(4, 100);
    EXPECT_EQ(v.size, 2u);
    EXPECT_TRUE(r.overrun);
    RecordView q(MakeByteView(bytes, sizeof bytes));
    EXPECT_EQ(q.tail(6).size, 0u);
    EXPECT_FALSE(q.overrun);
    EXPECT_EQ(q.tail(7).size, 0u);
    EXPECT_TRUE(q.overrun);
}

TEST(RecordView, TakeRecordChecksDeclaredSizeAgainstWhatIsLeft) {
    const uint8_t file[16] = {};
    ByteView f = MakeByteView(file, sizeof file);
    RecordView r;
    struct Case { uint64_t pos, size; bool ok; };
    const Case cases[] = {
        {0, 16, true}, {10, 6, true}, {10, 7, false}, {0, 5, false},
        {17, 6, false}, {0, UINT64_MAX, false}, {UINT64_MAX, 6, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TakeRecord(f, c.pos, c.size, 6, &r), c.ok) << c.pos << " " << c.size;
    }
}

TEST(RecordView, ElementCountsAreClampedToTheRecord) {
    const uint8_t bytes[10] = {};
    RecordView r(MakeByteView(bytes, sizeof bytes));
    EXPECT_EQ(ElementsThatFit(r, 2, 4, 1000), 2u);
    EXPECT_EQ(ElementsThatFit(r, 2, 4, 1), 1u);
    EXPECT_EQ(ElementsThatFit(r, 11, 4, 5), 0u);
    EXPECT_TRUE(ElementsFit(r, 2, 2, 4));
    EXPECT_FALSE(ElementsFit(r, 2, 3, 4));
    EXPECT_FALSE(ElementsFit(r, 0, UINT64_MAX, 4));
}

}  // namespace
}  // namespace zeph
