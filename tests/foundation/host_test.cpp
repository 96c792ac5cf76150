// The host kernel services: files, memory, bitmaps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "temp_file.h"
#include "zephcore.h"

namespace {

using foundation_test::TempFile;

// Runs the host's file, memory and bitmap calls with ordinary, boundary and bad arguments. The
// file tests open a TempFile with known bytes and follow the position through reads, writes and
// seeks; a negative result there means failure. The bitmap tests take a record through Init,
// Allocate, Fill, GetRow and Free, in that order, because Init only describes the image and
// Allocate gives it storage. Bitmap calls report success as exactly 1, so failures are asserted as
// "not 1" and no particular error code is pinned.
constexpr int32_t kLoadFlags = HOST_O_BINARY | HOST_O_RDONLY;  // 0x8000
constexpr int32_t kSaveFlags = HOST_O_BINARY | HOST_O_RDWR | HOST_O_CREAT | HOST_O_TRUNC;

// Byte i holds i modulo 256, so in the short files used here a byte read back tells the offset it
// came from.
std::vector<uint8_t> Counting(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i);
    return v;
}

TEST(HostFiles, FlagValuesAreTheWindowsRuntimeOnes) {
    EXPECT_EQ(kLoadFlags, 0x8000);
    // 0x8000 binary, 0x0200 truncate, 0x0100 create and 0x0002 read-write add up to 0x8302.
    EXPECT_EQ(kSaveFlags, 0x8302);
    EXPECT_EQ(HOST_S_IREAD, 0x100);
    EXPECT_EQ(HOST_S_IWRITE, 0x80);
}

TEST(HostFiles, SaveFlagsCreateTruncateAndWrite) {
    TempFile f(Counting(50));
    int32_t h = HostFileOpen(f.path.c_str(), kSaveFlags, HOST_S_IWRITE);
    ASSERT_GE(h, 0);
    const uint8_t data[3] = {1, 2, 3};
    EXPECT_EQ(HostFileWrite(h, data, 3), 3);
    // The write left the position at 3, so without this seek the read would start behind the data.
    EXPECT_EQ(HostFileSeek(h, 0, HOST_SEEK_SET), 0);
    uint8_t back[8] = {};
    EXPECT_EQ(HostFileRead(h, back, 8), 3) << "truncated to what was written";
    EXPECT_EQ(back[2], 3);
    HostFileClose(h);
    struct stat st;
    ASSERT_EQ(stat(f.path.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
}

TEST(HostFiles, ReadsAtMostTheCount) {
    TempFile f(Counting(10));
    int32_t h = HostFileOpen(f.path.c_str(), kLoadFlags, HOST_S_IREAD);
    ASSERT_GE(h, 0);
    uint8_t buf[8];
    // 0xEE does not occur in the ten file bytes, so a byte written past the count would show.
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(HostFileRead(h, buf, 4), 4);
    EXPECT_EQ(buf[3], 3);
    EXPECT_EQ(buf[4], 0xEE) << "nothing beyond the count";
    // Four of the ten bytes are consumed, which leaves 6 for a request of 8.
    EXPECT_EQ(HostFileRead(h, buf, 8), 6) << "short at the end";
    EXPECT_EQ(HostFileRead(h, buf, 8), 0) << "0 at end of file";
    EXPECT_EQ(HostFileRead(h, buf, 0), 0);
    EXPECT_LT(HostFileRead(h, buf, -1), 0);
    EXPECT_LT(HostFileRead(h, nullptr, 4), 0);
    EXPECT_LT(HostFileWrite(h, buf, 1), 0) << "read-only handle";
    HostFileClose(h);
}

TEST(HostFiles, SeeksBeforeTheStartFailAndLeaveThePosition) {
    TempFile f(Counting(30));
    int32_t h = HostFileOpen(f.path.c_str(), kLoadFlags, HOST_S_IREAD);
    ASSERT_GE(h, 0);
    EXPECT_EQ(HostFileSeek(h, 10, HOST_SEEK_SET), 10);
    EXPECT_EQ(HostFileSeek(h, 5, HOST_SEEK_CUR), 15);
    EXPECT_EQ(HostFileSeek(h, -5, HOST_SEEK_CUR), 10);
    EXPECT_EQ(HostFileSeek(h, 0, HOST_SEEK_CUR), 10) << "offset 0 asks the position";
    // From 10, an offset of -11 would land at -1. The query after it proves that the failed seek
    // did not move the position.
    EXPECT_LT(HostFileSeek(h, -11, HOST_SEEK_CUR), 0);
    EXPECT_EQ(HostFileSeek(h, 0, HOST_SEEK_CUR), 10);
    EXPECT_LT(HostFileSeek(h, -1, HOST_SEEK_SET), 0);
    EXPECT_LT(HostFileSeek(h, INT_MIN, HOST_SEEK_CUR), 0);
    EXPECT_EQ(HostFileSeek(h, 0, HOST_SEEK_CUR), 10);
    EXPECT_LT(HostFileSeek(h, 0, 7), 0) << "unknown origin";
    // 10 + INT_MAX is 2147483657, which an int32_t result cannot hold.
    EXPECT_EQ(HostFileSeek(h, INT_MAX, HOST_SEEK_CUR) < 0, true) << "beyond a 32-bit position";
    EXPECT_EQ(HostFileSeek(h, 0, HOST_SEEK_CUR), 10);
    EXPECT_EQ(HostFileSeek(h, 100, HOST_SEEK_SET), 100) << "past the end is allowed";
    uint8_t b;
    EXPECT_EQ(HostFileRead(h, &b, 1), 0);
    // The position was 100, so 26 can only be counted from the end: 30 - 4.
    EXPECT_EQ(HostFileSeek(h, -4, 2), 26) << "from the end";
    HostFileClose(h);
}

TEST(HostFiles, BadArgumentsFail) {
    EXPECT_LT(HostFileOpen(nullptr, kLoadFlags, HOST_S_IREAD), 0);
    EXPECT_LT(HostFileOpen("", kLoadFlags, HOST_S_IREAD), 0);
    EXPECT_LT(HostFileOpen("/nonexistent/zephwmf/file.wmf", kLoadFlags, HOST_S_IREAD), 0);
    TempFile f(Counting(1));
    EXPECT_LT(HostFileOpen(f.path.c_str(), 0x0003, 0), 0) << "no such access mode";
    EXPECT_LT(HostFileOpen(f.path.c_str(), 0x10000, 0), 0) << "unknown flag";
    EXPECT_LT(HostFileOpen(f.path.c_str(), 0x0040, 0), 0) << "_O_TEMPORARY is not emulated";
    int32_t hinted = HostFileOpen(f.path.c_str(), HOST_O_BINARY | 0x0010 | 0x0080, 0);
    EXPECT_GE(hinted, 0) << "hints are accepted and ignored";
    HostFileClose(hinted);
    EXPECT_LT(HostFileClose(-1), 0);
    uint8_t b = 0;
    EXPECT_LT(HostFileRead(-1, &b, 1), 0);
    EXPECT_LT(HostFileWrite(-1, &b, 1), 0);
    EXPECT_LT(HostFileSeek(-1, 0, HOST_SEEK_SET), 0);
}

TEST(HostMemory, AllocAndFree) {
    EXPECT_EQ(HostAlloc(-1), nullptr);
    EXPECT_EQ(HostAlloc(INT_MIN), nullptr);
    // A request for zero bytes still yields a pointer that has to be freed; null is kept for
    // requests that fail.
    void *zero = HostAlloc(0);
    EXPECT_NE(zero, nullptr);
    HostFree(zero);
    auto *p = static_cast<uint8_t *>(HostAlloc(156));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[155], 0);
    HostFree(p);
    HostFree(nullptr);
}

// A bitmap record filled with a non-zero pattern, so a field that Init forgets to set does not
// pass as zero. It has no destructor: a test that allocates storage must also free it.
struct Bitmap {
    HostBitmap b;
    Bitmap() { std::memset(&b, 0xAB, sizeof b); }  // as uninitialised as HostAlloc might leave it
};

TEST(HostBitmaps, InitDescribesWithoutStorage) {
    Bitmap m;
    HostBitmapInit(&m.b, 101, 3, 24);
    EXPECT_EQ(m.b.Width, 101);
    EXPECT_EQ(m.b.Height, 3);
    EXPECT_EQ(m.b.BitsPerPixel, 24);
    EXPECT_EQ(m.b.BytesPerLine, 304) << "303 bytes padded to 4";
    EXPECT_EQ(m.b.RowOrder, ROW_ORDER_BOTTOM_UP);
    uint8_t row[304];
    EXPECT_NE(HostBitmapGetRow(&m.b, row, 0, 304), 1) << "no storage yet";
    EXPECT_NE(HostBitmapFill(&m.b, 0xFFFFFF), 1);
}

// For 24 bits, width 5 needs 15 bytes and gets 16, while width 4 needs exactly 12 and gets no
// padding. At 8 bits, 5 bytes become 8, and the colour count is 2 to the power 8.
TEST(HostBitmaps, RowBytesArePaddedToFour) {
    const int32_t widths[] = {1, 2, 3, 4, 5, 100};
    const int32_t expected[] = {4, 8, 12, 12, 16, 300};
    for (size_t i = 0; i < 6; ++i) {
        HostBitmap b;
        HostBitmapInit(&b, widths[i], 1, 24);
        EXPECT_EQ(b.BytesPerLine, expected[i]) << widths[i];
    }
    HostBitmap b8;
    HostBitmapInit(&b8, 5, 1, 8);
    EXPECT_EQ(b8.BytesPerLine, 8);
    EXPECT_EQ(b8.ColorCount, 256);
}

TEST(HostBitmaps, AllocateFillAndReadRows) {
    Bitmap m;
    HostBitmapInit(&m.b, 3, 2, 24);
    m.b.Order = 1;  // set by the module between Init and Allocate; must survive
    ASSERT_EQ(HostBitmapAllocate(&m.b, 1), 1);
    EXPECT_EQ(m.b.Order, 1);
    EXPECT_EQ(m.b.BytesPerLine, 12);
    // The colour is given as 0xRRGGBB but stored blue first, so 0x112233 comes back as 33 22 11.
    HostBitmapFill(&m.b, 0x112233);
    ASSERT_EQ(HostBitmapLock(&m.b), 1);
    uint8_t row[16];
    std::memset(row, 0xEE, sizeof row);
    // Three pixels take 9 bytes and the row 12, so bytes 9 to 11 are padding.
    ASSERT_EQ(HostBitmapGetRow(&m.b, row, 1, 12), 1);
    const uint8_t expected[12] = {0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0, 0, 0};
    EXPECT_EQ(std::memcmp(row, expected, 12), 0) << "blue, green, red; padding zero";
    EXPECT_EQ(row[12], 0xEE) << "only the count asked for";
    // Asking for 16 bytes of a 12-byte row still succeeds; bytes 12 to 15 are zeroed rather than
    // left at 0xEE.
    ASSERT_EQ(HostBitmapGetRow(&m.b, row, 0, 16), 1);
    EXPECT_EQ(row[12], 0) << "beyond the stored row comes out as zero";
    // The height is 2, so row 2 is the first one out of range.
    EXPECT_NE(HostBitmapGetRow(&m.b, row, 2, 12), 1);
    EXPECT_NE(HostBitmapGetRow(&m.b, row, -1, 12), 1);
    EXPECT_NE(HostBitmapGetRow(&m.b, row, 0, -1), 1);
    EXPECT_NE(HostBitmapGetRow(&m.b, nullptr, 0, 12), 1);
    EXPECT_EQ(HostBitmapUnlock(&m.b), 1);
    // Fill and GetRow are used here after Unlock, so neither may depend on the lock being held.
    HostBitmapFill(&m.b, 0xFFFFFF);
    ASSERT_EQ(HostBitmapGetRow(&m.b, row, 0, 12), 1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(row[i], 0xFF) << "white at byte " << i;
    EXPECT_EQ(HostBitmapFree(&m.b), 1);
    EXPECT_NE(HostBitmapGetRow(&m.b, row, 0, 12), 1) << "no storage after free";
    EXPECT_EQ(HostBitmapFree(&m.b), 1) << "a second free is harmless";
}

// There is one Free for two Allocate calls, so the second Allocate has to release the first block
// itself. A leak would show only under a leak checker.
TEST(HostBitmaps, AllocateAgainReplacesStorage) {
    HostBitmap b;
    HostBitmapInit(&b, 4, 4, 24);
    ASSERT_EQ(HostBitmapAllocate(&b, 1), 1);
    ASSERT_EQ(HostBitmapAllocate(&b, 1), 1);
    HostBitmapFree(&b);
}

struct Dimensions {
    int32_t width, height, bitsPerPixel;
};

class AbsurdBitmapTest : public ::testing::TestWithParam<Dimensions> {};

// The result of Init is not asserted, so the refusal may begin there; what matters is that
// Allocate does not return 1 and that Lock and Fill then fail as well.
TEST_P(AbsurdBitmapTest, AllocationFailsCleanly) {
    const Dimensions &d = GetParam();
    Bitmap m;
    HostBitmapInit(&m.b, d.width, d.height, d.bitsPerPixel);
    EXPECT_NE(HostBitmapAllocate(&m.b, 1), 1);
    EXPECT_NE(HostBitmapLock(&m.b), 1);
    EXPECT_NE(HostBitmapFill(&m.b, 0xFFFFFF), 1);
    HostBitmapFree(&m.b);
}

// The cases cover zero and negative sizes, depths that are not supported, and sizes that are too
// large. A single row of 1 << 21 pixels needs only 6291456 bytes and is still refused; 1 << 20
// squared would need 3 * 2^40 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, AbsurdBitmapTest,
    ::testing::Values(Dimensions{INT32_MAX, INT32_MAX, 24}, Dimensions{0, 10, 24},
                      Dimensions{10, 0, 24}, Dimensions{-5, 10, 24}, Dimensions{10, INT32_MIN, 24},
                      Dimensions{1 << 21, 1, 24}, Dimensions{1 << 20, 1 << 20, 24},
                      Dimensions{100, 100, 0}, Dimensions{100, 100, 7}, Dimensions{100, 100, -24}));

// Allocate must check the fields as they stand, since callers can change them after Init. Ten
// pixels need 30 bytes, padded to 32, so a BytesPerLine of 4 would let row access run past the
// storage.
TEST(HostBitmaps, TamperedDescriptionIsNotTrusted) {
    HostBitmap b;
    HostBitmapInit(&b, 10, 10, 24);
    b.Height = INT32_MAX;  // BytesPerLine x Height no longer fits the budget
    EXPECT_NE(HostBitmapAllocate(&b, 1), 1);
    HostBitmapInit(&b, 10, 10, 24);
    b.BytesPerLine = 4;  // rows shorter than the width needs
    EXPECT_NE(HostBitmapAllocate(&b, 1), 1);
}

TEST(HostBitmaps, OnlyModeOneAllocates) {
    HostBitmap b;
    HostBitmapInit(&b, 2, 2, 24);
    EXPECT_NE(HostBitmapAllocate(&b, 0), 1);
    EXPECT_NE(HostBitmapAllocate(&b, 2), 1);
}

TEST(HostBitmaps, NullAndUndescribedRecordsFail) {
    EXPECT_NE(HostBitmapInit(nullptr, 1, 1, 24), 1);
    EXPECT_NE(HostBitmapAllocate(nullptr, 1), 1);
    EXPECT_NE(HostBitmapFill(nullptr, 0), 1);
    EXPECT_NE(HostBitmapLock(nullptr), 1);
    EXPECT_NE(HostBitmapUnlock(nullptr), 1);
    EXPECT_NE(HostBitmapGetRow(nullptr, nullptr, 0, 0), 1);
    EXPECT_NE(HostBitmapFree(nullptr), 1);
    // Free returns 1 for a described bitmap even when repeated, but must refuse this record, whose
    // pattern bytes must not be taken for storage.
    Bitmap never;  // never described by HostBitmapInit
    EXPECT_NE(HostBitmapAllocate(&never.b, 1), 1);
    EXPECT_NE(HostBitmapFree(&never.b), 1);
    EXPECT_EQ(HostBitmapReleaseDC(nullptr), 0);
}

}  // namespace
