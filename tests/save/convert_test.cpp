// The command-line host's conversion callbacks and PNG input.
#include <gtest/gtest.h>
#include <png.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "convert.h"
#include "png_input.h"

namespace {

// A picture whose pixel (x, y from the top) is a function of both.
SavePicture MakePicture(int32_t width, int32_t height, int colours = 0) {
    SavePicture p;
    p.Width = width;
    p.Height = height;
    p.Resolution = 150;
    p.Pixels.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows lie top row first with no padding, three bytes a pixel, so in a 5 pixel wide
            // picture pixel (1, 2) starts at byte (2 * 5 + 1) * 3 = 33.
            uint8_t *px = &p.Pixels[(static_cast<size_t>(y) * width + x) * 3];
            if (colours > 0) {
                // With 5 colours k stays in 0 to 4, and k = 4 gives 240, 55, 90, so no channel
                // wraps and the five colours stay well apart.
                const int k = (x + y) % colours;  // a few flat colours
                px[0] = static_cast<uint8_t>(k * 60), px[1] = static_cast<uint8_t>(255 - k * 50),
                px[2] = static_cast<uint8_t>(k * 20 + 10);
            } else {
                px[0] = static_cast<uint8_t>(x * 3), px[1] = static_cast<uint8_t>(y * 5),
                px[2] = static_cast<uint8_t>(x + y);
            }
        }
    // A function that returns a value cannot use ASSERT_TRUE, which leaves with a plain return, so
    // a failure here is recorded and the test goes on.
    EXPECT_TRUE(PrepareSavePicture(&p, false));
    return p;
}

// Holds what BeginSave hands out and EndSave takes back. The pointers must start as null, because
// the tests also pass them to EndSave after a BeginSave that failed.
struct Converted {
    HostBitmap *Image = nullptr;
    uint8_t *Row = nullptr;
    uint8_t *Palette = nullptr;
};

std::string TempPath(const char *leaf) {
    return std::string(::testing::TempDir()) + "/" + leaf;
}

}  // namespace

TEST(SaveConversion, TwentyFourBitRowsArePaddedAndNumberedByTheSource) {
    SavePicture p = MakePicture(5, 3);
    uint32_t flags = FLT_SAVE_24BIT;
    Converted c;
    ASSERT_EQ(BeginSave(&p.Source, &c.Image, 24, &flags, &c.Row, 1, 0, 0, &c.Palette), FLT_SUCCESS);
    ASSERT_NE(c.Image, nullptr);
    EXPECT_EQ(c.Image->Width, 5);
    EXPECT_EQ(c.Image->Height, 3);
    EXPECT_EQ(c.Image->BitsPerPixel, 24);
    // Five pixels take 15 bytes, rounded up to the next multiple of four.
    EXPECT_EQ(c.Image->BytesPerLine, 16);
    EXPECT_EQ(c.Image->ColorCount, 0);
    EXPECT_EQ(c.Image->XResolution, 150);
    for (int32_t row = 0; row < 3; ++row) {
        // The filler makes the padding check below mean something: byte 15 can only read 0 if
        // GetSaveRow wrote it.
        std::memset(c.Row, 0x77, 16);
        ASSERT_EQ(GetSaveRow(&p.Source, c.Image, c.Row, row, 1, flags, 0, 0, c.Palette), FLT_SUCCESS);
        const int32_t top = 2 - row;  // row 0 is the bottom row of the picture
        // The source rows are unpadded, 15 bytes each, so row 0 is compared with the bytes from 30
        // on and row 2 with those from 0 on.
        EXPECT_EQ(0, std::memcmp(c.Row, &p.Pixels[top * 15], 15)) << row;
        EXPECT_EQ(c.Row[15], 0) << "padding";
    }
    p.Source.RowOrder = 1;  // a host that numbers rows from the top
    ASSERT_EQ(GetSaveRow(&p.Source, c.Image, c.Row, 0, 1, flags, 0, 0, c.Palette), FLT_SUCCESS);
    EXPECT_EQ(0, std::memcmp(c.Row, &p.Pixels[0], 15));
    // Rows 3 and -1 are the nearest ones outside the valid range 0 to 2, one on each side.
    EXPECT_EQ(GetSaveRow(&p.Source, c.Image, c.Row, 3, 1, flags, 0, 0, c.Palette), FLT_FAILURE);
    EXPECT_EQ(GetSaveRow(&p.Source, c.Image, c.Row, -1, 1, flags, 0, 0, c.Palette), FLT_FAILURE);
    EndSave(&p.Source, &c.Image, &flags, &c.Row, &c.Palette);
    EXPECT_EQ(c.Image, nullptr);
    EXPECT_EQ(c.Row, nullptr);
    EXPECT_EQ(c.Palette, nullptr);
}

TEST(SaveConversion, EightBitRowsIndexAPaletteThatHoldsThePicturesColours) {
    SavePicture p = MakePicture(37, 11, 5);
    uint32_t flags = 0;
    Converted c;
    ASSERT_EQ(BeginSave(&p.Source, &c.Image, 8, &flags, &c.Row, 1, 0, 0, &c.Palette), FLT_SUCCESS);
    EXPECT_EQ(c.Image->BitsPerPixel, 8);
    // 37 one-byte pixels are padded to 40, which leaves bytes 37 to 39 of each row as padding.
    EXPECT_EQ(c.Image->BytesPerLine, 40);
    EXPECT_GE(c.Image->ColorCount, 1);
    EXPECT_LE(c.Image->ColorCount, 256);
    for (int32_t row = 0; row < 11; ++row) {
        ASSERT_EQ(GetSaveRow(&p.Source, c.Image, c.Row, row, 1, flags, 0, 0, c.Palette), FLT_SUCCESS);
        const int32_t top = 10 - row;
        for (int x = 0; x < 37; ++x) {
            // This must hold before the palette is read, since an index at or past ColorCount
            // names no entry.
            ASSERT_LT(c.Row[x], c.Image->ColorCount);
            // Entries are four bytes apart, and their first three bytes have the same channel
            // order as the source pixels, so both can be compared index by index.
            const uint8_t *entry = c.Palette + FLT_PALETTE_ENTRY_OFFSET + 4 * c.Row[x];
            const uint8_t *px = &p.Pixels[(static_cast<size_t>(top) * 37 + x) * 3];
            for (int k = 0; k < 3; ++k) ASSERT_NEAR(entry[k], px[k], 2) << x << "," << row;
        }
        EXPECT_EQ(c.Row[37], 0);
    }
    EndSave(&p.Source, &c.Image, &flags, &c.Row, &c.Palette);
}

TEST(SaveConversion, DepthAndFlagMustAgree) {
    SavePicture p = MakePicture(4, 4);
    struct Case {
        int32_t Bits;
        uint32_t Flags;
        int32_t Result;
    };
    // Without the flag 24 bits is refused, and with it 8 and 32 are. The last case shows that a
    // further flag bit, 0x40, does not disturb a matching pair. All cases share one picture, so a
    // refused or finished save must leave its source fit for the next.
    for (const Case &k : {Case{24, 0, FLT_ERR_BPP}, Case{8, FLT_SAVE_24BIT, FLT_ERR_BPP},
                          Case{16, 0, FLT_ERR_BPP}, Case{32, FLT_SAVE_24BIT, FLT_ERR_BPP},
                          Case{24, FLT_SAVE_24BIT | 0x40, FLT_SUCCESS}}) {
        uint32_t flags = k.Flags;
        Converted c;
        EXPECT_EQ(BeginSave(&p.Source, &c.Image, k.Bits, &flags, &c.Row, 1, 0, 0, &c.Palette), k.Result);
        EXPECT_EQ(c.Image != nullptr, k.Result == FLT_SUCCESS);
        EndSave(&p.Source, &c.Image, &flags, &c.Row, &c.Palette);  // also after a failure
        EXPECT_EQ(c.Image, nullptr);
    }
}

TEST(SaveConversion, PngIsReadTopRowFirstOntoWhite) {
    // 2 x 2 RGBA: opaque red, transparent, half-transparent black, opaque blue.
    const uint8_t rgba[16] = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 255, 255};
    ASSERT_EQ(sizeof rgba, 16u);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 2;
    image.format = PNG_FORMAT_RGBA;
    const std::string path = TempPath("convert_test.png");
    // The row stride of 8 is two pixels of four bytes. The 0 before the pixels asks for no
    // conversion to 8 bits, as the samples already have that depth.
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba, 8, nullptr));

    SavePicture p;
    std::string error;
    ASSERT_TRUE(ReadPngPicture(path.c_str(), &p, &error)) << error;
    EXPECT_EQ(p.Width, 2);
    EXPECT_EQ(p.Height, 2);
    ASSERT_EQ(p.Pixels.size(), 12u);
    // The transparent pixel is stored as black with alpha 0, so only blending onto white can turn
    // it into 255, 255, 255.
    EXPECT_EQ(std::vector<uint8_t>(p.Pixels.begin(), p.Pixels.begin() + 6),
              (std::vector<uint8_t>{0, 0, 255, 255, 255, 255}));  // blue, green, red
    // Pixel 2 starts at byte 6. Alpha 128 leaves 255 - 128 = 127 of the white, and the tolerance
    // allows for rounding.
    EXPECT_NEAR(p.Pixels[6], 127, 2) << "half black over white";
    EXPECT_EQ(std::vector<uint8_t>(p.Pixels.begin() + 9, p.Pixels.end()), (std::vector<uint8_t>{255, 0, 0}));
}

TEST(SaveConversion, NonPngInputIsRefusedWithAReason) {
    const std::string path = TempPath("convert_test.txt");
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("GIF89a not really", f);
    std::fclose(f);
    SavePicture p;
    std::string error;
    EXPECT_FALSE(ReadPngPicture(path.c_str(), &p, &error));
    EXPECT_FALSE(error.empty());
    // Only the result is checked for a missing file, because error may still hold the text of the
    // call before.
    EXPECT_FALSE(ReadPngPicture(TempPath("missing.png").c_str(), &p, &error));
}
