// `zephwmf save` end to end: PNG in, the module and the host kernel in
// between, a metafile out.
#include <gtest/gtest.h>
#include <png.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "commands.h"
#include "zephcore.h"

namespace {

// Calls CmdSave in-process with the arguments a user would type and examines the file it leaves
// behind. WritePng makes the input in the temporary directory, Save builds argv and returns the
// status with the captured stderr text, and ReadAll with U16 and U32 picks header fields out of
// the result by byte offset. Tests cover both depths of WMF and EMF, the thread count, the choice
// of format and the error messages. The EMF test is skipped when the host kernel supplies no
// bitmap DC.
std::string TempPath(const std::string &leaf) { return ::testing::TempDir() + "/cmdsave_" + leaf; }

// A W x H RGB PNG with a gradient; returns its path.
std::string WritePng(const std::string &leaf, int width, int height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            // Runs from 0 to 255 across the width: at width 33, x = 16 gives 127 and x = 32 gives
            // 255. The test for width 1 avoids dividing by zero.
            p[0] = static_cast<uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
            p[1] = static_cast<uint8_t>(y * 255 / (height > 1 ? height - 1 : 1));
            // A checkerboard of 4 x 4 pixel cells on top of the two ramps.
            p[2] = static_cast<uint8_t>((x / 4 + y / 4) % 2 ? 200 : 40);
        }
    png_image image;
    // libpng requires the structure to be zeroed before its fields are filled in.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    const std::string path = TempPath(leaf);
    EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr));
    return path;
}

// An unreadable file gives an empty vector, so check the size before using U16 or U32, which do no
// range check.
std::vector<uint8_t> ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t U16(const std::vector<uint8_t> &f, size_t at) { return f[at] | (f[at + 1] << 8); }
uint32_t U32(const std::vector<uint8_t> &f, size_t at) {
    // The top byte is widened before the shift because a byte of 0x80 or more, such as the 0x9A of
    // the placeable key, does not fit a signed int when moved up 24 bits.
    return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (static_cast<uint32_t>(f[at + 3]) << 24);
}

struct SaveRun {
    int Status;
    std::string Error;
};

SaveRun Save(std::vector<std::string> args) {
    // Inserted before any pointer is taken, as a later change to the vector could move the
    // strings. The closing null is not counted in argc.
    args.insert(args.begin(), "save");
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::testing::internal::CaptureStderr();
    const int status = CmdSave(static_cast<int>(args.size()), argv.data());
    return SaveRun{status, ::testing::internal::GetCapturedStderr()};
}

// The EMF writer needs a DC for the source bitmap from the kernel.
bool KernelGivesBitmapDCs() {
    HostBitmap bitmap;
    HostBitmapInit(&bitmap, 4, 4, 24);
    if (HostBitmapAllocate(&bitmap, 1) != FLT_SUCCESS) return false;
    HostDC dc = HostBitmapGetDC(&bitmap);
    // The DC goes back before its bitmap is freed; afterwards dc is only compared with null.
    if (dc) HostBitmapReleaseDC(dc);
    HostBitmapFree(&bitmap);
    return dc != nullptr;
}

}  // namespace

TEST(CmdSave, WritesA24BitPlaceableWmfAtTheGivenResolution) {
    const std::string in = WritePng("a.png", 33, 20);
    const std::string out = TempPath("a.wmf");
    SaveRun r = Save({in, "-o", out, "--dpi", "300"});
    ASSERT_EQ(r.Status, 0) << r.Error;
    EXPECT_TRUE(r.Error.empty());
    const std::vector<uint8_t> f = ReadAll(out);
    // Rows are padded to 4 bytes: 33 * 3 = 99 becomes 100, so the file is 142 + 2000 bytes.
    const uint32_t rowBytes = (33 * 3 + 3) & ~3u;
    ASSERT_EQ(f.size(), 142 + rowBytes * 20);
    EXPECT_EQ(U32(f, 0), 0x9AC6CDD7u);
    EXPECT_EQ(U16(f, 10), 33u);
    EXPECT_EQ(U16(f, 12), 20u);
    // The bounding box is in pixels, so the resolution is recorded only as units per inch.
    EXPECT_EQ(U16(f, 14), 300u);
    // biBitCount is 14 bytes into the BITMAPINFOHEADER, which therefore starts at 96, 28 bytes
    // into the record at 68.
    EXPECT_EQ(U16(f, 68 + 42), 24u) << "biBitCount";
}

TEST(CmdSave, EightBitWmfCarriesTheQuantisedPalette) {
    const std::string in = WritePng("b.png", 40, 30);
    // The capital extension must select WMF just as the small one does.
    const std::string out = TempPath("b.WMF");
    SaveRun r = Save({in, "-o", out, "--bpp", "8"});
    ASSERT_EQ(r.Status, 0) << r.Error;
    const std::vector<uint8_t> f = ReadAll(out);
    ASSERT_GE(f.size(), 80u);
    EXPECT_EQ(U16(f, 14), 96u) << "default resolution";
    // 22 bytes of placeable header plus 10 to the object count in the METAHEADER.
    EXPECT_EQ(U16(f, 32), 1u) << "one palette object";
    EXPECT_EQ(U16(f, 72), 0x00F7u) << "META_CREATEPALETTE";
    const uint32_t colours = U16(f, 76);
    EXPECT_GE(colours, 2u);
    EXPECT_LE(colours, 256u);
    // A colour costs 8 bytes, 4 in the palette record and 4 in the bitmap's colour table. Pixels
    // take one byte each, and 40 is already a multiple of 4. With 256 colours that is 166 + 2048 +
    // 1200 = 3414.
    EXPECT_EQ(f.size(), 166 + 8 * colours + 40 * 30);
}

// The quantiser's result does not depend on how many threads it runs on.
TEST(CmdSave, EightBitSaveIsTheSameOnOneThreadOrMany) {
    const std::string in = WritePng("t.png", 61, 47);
    std::vector<uint8_t> files[3];
    // Null leaves the option out, so the third run uses the default thread count.
    const char *threads[] = {"1", "3", nullptr};
    for (int i = 0; i < 3; ++i) {
        const std::string out = TempPath("t" + std::to_string(i) + ".wmf");
        std::vector<std::string> args = {in, "-o", out, "--bpp", "8"};
        if (threads[i]) args.insert(args.end(), {"--threads", threads[i]});
        SaveRun r = Save(args);
        ASSERT_EQ(r.Status, 0) << r.Error;
        files[i] = ReadAll(out);
    }
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(files[0], files[2]);
}

TEST(CmdSave, FormatOptionOverridesTheExtension) {
    const std::string in = WritePng("c.png", 8, 8);
    // An extension that names no metafile format, so only --format can have decided.
    const std::string out = TempPath("c.bin");
    SaveRun r = Save({in, "-o", out, "--format", "wmf"});
    ASSERT_EQ(r.Status, 0) << r.Error;
    EXPECT_EQ(U32(ReadAll(out), 0), 0x9AC6CDD7u);
}

TEST(CmdSave, WritesAnEmf) {
    if (!KernelGivesBitmapDCs()) GTEST_SKIP() << "the kernel gives no DC for bitmaps";
    const std::string in = WritePng("d.png", 50, 40);
    for (const char *bpp : {"24", "8"}) {
        const std::string out = TempPath(std::string("d") + bpp + ".emf");
        SaveRun r = Save({in, "-o", out, "--bpp", bpp});
        ASSERT_EQ(r.Status, 0) << r.Error;
        const std::vector<uint8_t> f = ReadAll(out);
        ASSERT_GE(f.size(), 316u);
        EXPECT_EQ(U32(f, 40), 0x464D4520u);
        // The size in the header must cover the whole file.
        EXPECT_EQ(U32(f, 48), f.size()) << "nBytes";
        EXPECT_EQ(U32(f, 52), 8u) << "nRecords";
    }
}

TEST(CmdSave, BadInputGivesOneLineAndNonZeroStatus) {
    const std::string png = WritePng("e.png", 4, 4);
    const std::string text = TempPath("e.txt");
    // The temporary stream closes at the end of this statement, so the text is on disk before Save
    // reads it.
    std::ofstream(text) << "not a picture";
    struct Case {
        std::vector<std::string> Args;
        const char *Mentions;
    };
    // Each row names a fragment its message must contain. The last one has valid options and fails
    // only when the output file is created.
    const Case cases[] = {
        {{TempPath("missing.png"), "-o", TempPath("x.wmf")}, "cannot read"},
        {{text, "-o", TempPath("x.wmf")}, "cannot read"},
        {{png, "-o", TempPath("x.png")}, "extension"},
        {{png, "-o", TempPath("x.wmf"), "--bpp", "16"}, "8 or 24"},
        {{png, "-o", TempPath("x.wmf"), "--bpp", "eight"}, "--bpp"},
        {{png, "-o", TempPath("x.wmf"), "--dpi", "0"}, "--dpi"},
        {{png, "-o", TempPath("x.wmf"), "--threads", "0"}, "--threads"},
        {{png, "-o", TempPath("x.wmf"), "--format", "gif"}, "format"},
        {{png}, "output"},
        {{"-o", TempPath("x.wmf")}, "input"},
        {{png, "-o", "/nonexistent-dir/x.wmf"}, "FLT_ERR_CREATE"},
    };
    for (const Case &c : cases) {
        SaveRun r = Save(c.Args);
        EXPECT_NE(r.Status, 0) << c.Args[0];
        EXPECT_NE(r.Error.find(c.Mentions), std::string::npos) << r.Error;
        // Exactly one newline, so a message neither repeats nor spills onto a second line.
        EXPECT_EQ(std::count(r.Error.begin(), r.Error.end(), '\n'), 1) << r.Error;
    }
}
