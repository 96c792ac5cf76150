// What the writers do with a conversion that breaks its contract: a clear
// result before the first byte is written, and nothing written outside the
// module's buffers.
#include <gtest/gtest.h>
#include "save_fixture.h"

namespace {

struct BadImage {
    const char *Name;
    // Bits is the depth of the converted image, which may differ from the depth the save asks for.
    int32_t Width, Height, Bits, BytesPerLine, Colors, XResolution;
    int32_t EmfResult, WmfResult;  // 0: the format has no objection
};

// The cases vary a valid 100 x 50 picture. At 24 bits a row needs 300 bytes, so 299 is one short.
// At 8 bits a width of 101 needs a DIB row of 104, so 102 holds the pixels and is still refused.
// 105 is long enough but odd, which only WMF rejects. The last case gives 50 * 2147483644 bytes,
// far beyond 32 bits, and is a format limit rather than a broken conversion, hence the other error
// code.
const BadImage BAD_IMAGES[] = {
    {"257 colours", 100, 50, 8, 100, 257, 96, FLT_FAILURE, FLT_FAILURE},
    {"a thousand colours", 100, 50, 8, 100, 1000, 96, FLT_FAILURE, FLT_FAILURE},
    {"negative colours", 100, 50, 8, 100, -1, 96, FLT_FAILURE, FLT_FAILURE},
    {"INT32_MIN colours", 100, 50, 8, 100, INT32_MIN, 96, FLT_FAILURE, FLT_FAILURE},
    {"negative width", -100, 50, 24, 300, 0, 96, FLT_FAILURE, FLT_FAILURE},
    {"negative height", 100, -50, 24, 300, 0, 96, FLT_FAILURE, FLT_FAILURE},
    {"negative row length", 100, 50, 24, -300, 0, 96, FLT_FAILURE, FLT_FAILURE},
    {"rows shorter than the pixels", 100, 50, 24, 299, 0, 96, FLT_FAILURE, FLT_FAILURE},
    {"rows shorter than a DIB row", 101, 50, 8, 102, 256, 96, FLT_FAILURE, FLT_FAILURE},
    {"zero row length", 100, 50, 8, 0, 256, 96, FLT_FAILURE, FLT_FAILURE},
    {"odd row length", 101, 50, 8, 105, 256, 96, 0, FLT_FAILURE},
    {"no DIB depth", 100, 50, 7, 100, 0, 96, FLT_FAILURE, FLT_FAILURE},
    {"zero depth", 100, 50, 0, 100, 0, 96, FLT_FAILURE, FLT_FAILURE},
    {"negative depth", 100, 50, -24, 300, 0, 96, FLT_FAILURE, FLT_FAILURE},
    {"more rows than the source", 100, 51, 24, 300, 0, 96, FLT_FAILURE, FLT_FAILURE},
    {"wider than 16-bit coordinates", 32768, 50, 8, 32768, 0, 96, 0, FLT_ERR_FORMAT},
    {"zero units per inch", 100, 50, 24, 300, 0, 0, 0, FLT_ERR_FORMAT},
    {"negative units per inch", 100, 50, 24, 300, 0, -96, 0, FLT_ERR_FORMAT},
    {"units per inch beyond 16 bits", 100, 50, 24, 300, 0, 65536, 0, FLT_ERR_FORMAT},
    {"rows beyond 32-bit sizes", 1, 50, 24, 0x7FFFFFFC, 0, 96, FLT_ERR_FORMAT, FLT_ERR_FORMAT},
};

}  // namespace

// Each parameter pairs one table row with one format, so the 20 rows give 40 tests, and a failure
// names both.
class ConvertedImageTest : public SaveFixture,
                           public ::testing::WithParamInterface<std::tuple<BadImage, int32_t>> {};

TEST_P(ConvertedImageTest, IsRefusedBeforeAnyByteOrAcceptedWhole) {
    const BadImage &c = std::get<0>(GetParam());
    const int32_t format = std::get<1>(GetParam());
    const int32_t expected = format == FLT_FORMAT_EMF ? c.EmfResult : c.WmfResult;
    // Only small images are stored; a wide one gets a row buffer of its
    // declared length anyway, so an accepted save really writes it.
    host.SetConverted(c.Width, c.Height, c.Bits, c.BytesPerLine, c.Colors, c.XResolution);
    // The request has to be a depth the writers support, so odd image depths such as 7 or -24 are
    // asked for as 24. The refusal then comes from the image and not from the request.
    const int32_t bits = c.Bits == 8 ? 8 : 24;
    const int32_t result = Save(format, bits);
    if (expected == 0) {
        EXPECT_EQ(result, FLT_SUCCESS);
    } else {
        EXPECT_EQ(result, expected);
        EXPECT_TRUE(Out().empty()) << "nothing written";
        // Asking for no row and no device context shows that the check runs before the writer
        // starts any work that would need undoing.
        EXPECT_EQ(host.RowCalls, 0);
        EXPECT_EQ(host.DCsTaken, 0);
    }
    // These hold for refused and accepted saves alike: the conversion is ended once, the file
    // closed once and all memory given back.
    EXPECT_EQ(host.Ends, 1);
    EXPECT_EQ(host.Closes, 1);
    EXPECT_EQ(host.LiveBytes, 0);
    EXPECT_FALSE(host.GuardBroken);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertedImageTest,
    ::testing::Combine(::testing::ValuesIn(BAD_IMAGES), ::testing::Values(FLT_FORMAT_EMF, FLT_FORMAT_WMF)),
    [](const auto &info) {
        std::string name = std::get<0>(info.param).Name;
        // Test names may hold only letters, digits and underscores, so "257 colours" becomes
        // 257_colours_Emf. The cast keeps isalnum defined for negative char values.
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name + (std::get<1>(info.param) == FLT_FORMAT_EMF ? "_Emf" : "_Wmf");
    });

class MissingBuffersTest : public SaveFixture, public ::testing::WithParamInterface<int32_t> {};
INSTANTIATE_TEST_SUITE_P(Formats, MissingBuffersTest, ::testing::Values(FLT_FORMAT_EMF, FLT_FORMAT_WMF),
                         [](const auto &info) { return info.param == FLT_FORMAT_EMF ? "Emf" : "Wmf"; });

TEST_P(MissingBuffersTest, AreRefusedWhereTheyWouldBeRead) {
    struct Case {
        bool NullConverted, NullRowBuffer, NullPalette;
        int32_t Height, Colors, Bits;
        int32_t Result;
    };
    const bool emf = GetParam() == FLT_FORMAT_EMF;
    const Case cases[] = {
        {true, false, false, 50, 0, 24, FLT_FAILURE},
        {false, true, false, 50, 0, 24, FLT_FAILURE},
        {false, true, false, 0, 0, 24, FLT_SUCCESS},  // no row, no buffer needed
        {false, false, true, 50, 256, 8, FLT_FAILURE},
        {false, false, true, 50, 0, 24, FLT_SUCCESS},  // no entry is read
        // An 8-bit EMF reads 256 entries for its end-of-file palette.
        {false, false, true, 50, 0, 8, emf ? FLT_FAILURE : FLT_SUCCESS},
    };
    for (const Case &c : cases) {
        // Save takes no host argument, yet its output is looked up in this object, so the newest
        // FakeHost is the one in use. Each case thus starts with fresh counters and an empty disk.
        FakeHost fresh;
        fresh.ExpectSource = &source;
        fresh.SetConverted(100, c.Height, c.Bits, c.Bits == 8 ? 100 : 300, c.Colors);
        fresh.NullConverted = c.NullConverted;
        fresh.NullRowBuffer = c.NullRowBuffer;
        fresh.NullPalette = c.NullPalette;
        EXPECT_EQ(Save(GetParam(), c.Bits), c.Result);
        if (c.Result != FLT_SUCCESS) {
            EXPECT_TRUE(fresh.Disk[name].empty());
        }
        // A conversion that returned no image still has to be ended, exactly once and with its
        // context.
        EXPECT_EQ(fresh.Ends, 1);
        EXPECT_TRUE(fresh.EndSawContext);
    }
}

TEST_P(MissingBuffersTest, LargestAcceptedPaletteFitsTheScratchBuffer) {
    // 256 colours is the upper edge, as the table above has 257 refused. The broken guard would
    // show an entry written past a buffer.
    host.SetConverted(100, 50, 8, 100, 256);
    EXPECT_EQ(Save(GetParam(), 8), FLT_SUCCESS);
    EXPECT_FALSE(host.GuardBroken);
    // 32767 pixels pad to a row of 32768 bytes. One pixel more is refused for WMF in the table
    // above.
    host.SetConverted(32767, 1, 8, 32768, 256);
    EXPECT_EQ(Save(GetParam(), 8), FLT_SUCCESS) << "the widest a WMF can describe";
}

// Seeded random conversions: every save either is refused with nothing
// written, or writes a file whose own totals describe it exactly.
TEST_F(SaveFixture, RandomConversionsGiveWholeFilesOrNone) {
    // The fixed seed gives the same numbers on each run, so a failing round can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed](int32_t low, int32_t high) {
        // Both bounds are inclusive. The lowest 8 bits are dropped because the low bits of such a
        // generator repeat after a short period. 24 bits remain, plenty for the widest range used,
        // -1 to 70000.
        seed = seed * 1664525u + 1013904223u;
        return low + static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(high - low + 1));
    };
    const int32_t depths[] = {0, 1, 4, 7, 8, 16, 24, 32, 33};
    int accepted = 0;
    for (int i = 0; i < 3000; ++i) {
        FakeHost fresh;
        fresh.ExpectSource = &source;
        // The source height varies as well, so some conversions have more rows than their source
        // and must be refused.
        source.Height = next(0, 40);
        const int32_t bits = depths[next(0, 8)];
        fresh.SetConverted(next(-2, 40), next(-2, 42), bits, next(-4, 180), next(-2, 300), next(-1, 70000));
        const int32_t format = next(0, 1) ? FLT_FORMAT_EMF : FLT_FORMAT_WMF;
        const int32_t requested = next(0, 1) ? 8 : 24;
        const int32_t result = Save(format, requested);
        ASSERT_FALSE(fresh.GuardBroken);
        ASSERT_EQ(fresh.LiveBytes, 0);
        ASSERT_EQ(fresh.Ends, 1);
        const std::vector<uint8_t> &f = fresh.Disk[name];
        if (result != FLT_SUCCESS) {
            ASSERT_TRUE(result == FLT_FAILURE || result == FLT_ERR_FORMAT) << result;
            ASSERT_TRUE(f.empty());
            continue;
        }
        ++accepted;
        const HostBitmap &c = fresh.Converted;
        const uint64_t rows = static_cast<uint64_t>(c.BytesPerLine) * c.Height;
        if (format == FLT_FORMAT_EMF) {
            // The end record follows the requested depth, not the converted one: 20 bytes, plus 4
            // * 256 for the palette of an 8-bit save.
            const uint64_t eof = requested == 8 ? 1044 : 20;
            // 296 is the header of 100, the mapping records of 76, the 80 byte head of the picture
            // record and the 40 byte bitmap header.
            ASSERT_EQ(f.size(), 296 + 4 * static_cast<uint64_t>(c.ColorCount) + rows + eof);
            ASSERT_EQ(U32At(f, 48), f.size());
        } else {
            ASSERT_EQ(f.size(), (c.ColorCount ? 166 + 8 * static_cast<uint64_t>(c.ColorCount) : 142) + rows);
            // The size field counts 16-bit words and leaves out the 22 byte placeable header in
            // front of it.
            ASSERT_EQ(f.size(), 22 + 2 * static_cast<uint64_t>(U32At(f, 28)));
        }
    }
    // Without this the test could pass with every conversion refused and no file ever measured.
    EXPECT_GT(accepted, 100) << "the generator should also make acceptable conversions";
}
