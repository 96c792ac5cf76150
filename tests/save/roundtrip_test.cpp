// Save, then load back through fltInfo and fltLoad: a 24-bit WMF gives the
// same pixels, an 8-bit WMF the palette-mapped ones, and an EMF the same
// picture up to the rescale of its frame (whole hundredths of a millimetre
// per reference-device pixel).
#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "convert.h"
#include "zephcore.h"

namespace {

std::string TempPath(const std::string &leaf) { return ::testing::TempDir() + "/roundtrip_" + leaf; }

// Blue, green, red of pixel (x, y counted from the top).
void Colour(int x, int y, uint8_t *bgr) {
    bgr[0] = static_cast<uint8_t>(x * 4);
    bgr[1] = static_cast<uint8_t>(y * 6);
    bgr[2] = static_cast<uint8_t>(((x / 5 + y / 3) % 2) ? 230 : 20);
}

struct Loaded {
    int32_t Width = 0, Height = 0;
    std::vector<std::vector<uint8_t>> Rows;  // row 0 is the bottom row
    uint8_t Pixel(int x, int yFromTop, int k) const { return Rows[Height - 1 - yFromTop][3 * x + k]; }
};

int32_t FLT_CALL CollectRow(FltImageInfo *, HostBitmap *, uint8_t *row, int32_t, int32_t index,
                            int32_t, uintptr_t data) {
    Loaded *loaded = reinterpret_cast<Loaded *>(data);
    if (index < 0 || index >= loaded->Height) return FLT_FAILURE;
    loaded->Rows[index].assign(row, row + 3 * loaded->Width);
    return FLT_SUCCESS;
}

int32_t SavePictureAs(const std::string &path, int32_t format, int32_t bits, int32_t width,
                      int32_t height, int32_t resolution = 96) {
    SavePicture picture;
    picture.Width = width;
    picture.Height = height;
    picture.Resolution = resolution;
    picture.Pixels.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) Colour(x, y, &picture.Pixels[(static_cast<size_t>(y) * width + x) * 3]);
    if (!PrepareSavePicture(&picture, format == FLT_FORMAT_EMF)) return FLT_FAILURE;
    FltSaveRequest request;
    std::memset(&request, 0, sizeof request);
    request.FileName = path.c_str();
    request.Bitmap = &picture.Source;
    request.BitsPerPixel = bits;
    request.Format = format;
    SetSaveCallbacks(&request);
    const int32_t result = fltSave(&request);
    ReleaseSavePicture(&picture);
    return result;
}

// fltInfo for the size, then fltLoad at the file's own resolution.
int32_t Load(const std::string &path, Loaded *loaded) {
    FltImageInfo info;
    std::memset(&info, 0, sizeof info);
    FltInfoRequest infoRequest;
    std::memset(&infoRequest, 0, sizeof infoRequest);
    infoRequest.FileHandle = HostFileOpen(path.c_str(), HOST_O_BINARY | HOST_O_RDONLY, HOST_S_IREAD);
    if (infoRequest.FileHandle < 0) return FLT_ERR_READ;
    infoRequest.Info = &info;
    const int32_t identified = fltInfo(&infoRequest);
    HostFileClose(infoRequest.FileHandle);
    if (identified != FLT_SUCCESS) return identified;

    HostBitmap bitmap;
    HostBitmapInit(&bitmap, info.Width, info.Height, 24);
    loaded->Width = info.Width;
    loaded->Height = info.Height;
    loaded->Rows.assign(static_cast<size_t>(info.Height), {});
    FltLoadRequest request;
    std::memset(&request, 0, sizeof request);
    request.FileName = path.c_str();
    request.Bitmap = &bitmap;
    request.RowCallback = CollectRow;
    request.CallbackData = reinterpret_cast<uintptr_t>(loaded);
    request.Info = &info;
    request.Resolution = infoRequest.Resolution;
    return fltLoad(&request);
}

std::vector<uint8_t> ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(SaveRoundTrip, TwentyFourBitWmfComesBackPixelForPixel) {
    const std::string path = TempPath("24.wmf");
    ASSERT_EQ(SavePictureAs(path, FLT_FORMAT_WMF, 24, 61, 37), FLT_SUCCESS);
    Loaded loaded;
    ASSERT_EQ(Load(path, &loaded), FLT_SUCCESS);
    ASSERT_EQ(loaded.Width, 61);
    ASSERT_EQ(loaded.Height, 37);
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 61; ++x) {
            uint8_t want[3];
            Colour(x, y, want);
            for (int k = 0; k < 3; ++k) ASSERT_EQ(loaded.Pixel(x, y, k), want[k]) << x << "," << y;
        }
}

TEST(SaveRoundTrip, EightBitWmfComesBackAsItsPaletteMappedPixels) {
    const std::string path = TempPath("8.wmf");
    ASSERT_EQ(SavePictureAs(path, FLT_FORMAT_WMF, 8, 61, 37), FLT_SUCCESS);
    // The file's own colour table and indices say what the picture must be.
    const std::vector<uint8_t> f = ReadAll(path);
    const uint32_t colours = f[76] | (f[77] << 8);
    const size_t table = 92 + 4 * colours + 68, pixels = table + 4 * colours, stride = 64;
    ASSERT_EQ(f.size(), 166 + 8 * colours + stride * 37);
    Loaded loaded;
    ASSERT_EQ(Load(path, &loaded), FLT_SUCCESS);
    ASSERT_EQ(loaded.Width, 61);
    ASSERT_EQ(loaded.Height, 37);
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 61; ++x) {
            const uint8_t index = f[pixels + stride * (36 - y) + x];
            ASSERT_LT(index, colours);
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(loaded.Pixel(x, y, k), f[table + 4 * index + k]) << x << "," << y;
        }
}

TEST(SaveRoundTrip, EmfComesBackAsThePictureRescaledByItsFrame) {
    for (int bits : {24, 8}) {
        SCOPED_TRACE(bits);
        const std::string path = TempPath("rt" + std::to_string(bits) + ".emf");
        ASSERT_EQ(SavePictureAs(path, FLT_FORMAT_EMF, bits, 90, 60), FLT_SUCCESS);
        const std::vector<uint8_t> f = ReadAll(path);
        auto u32 = [&](size_t at) { return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (f[at + 3] << 24); };
        Loaded loaded;
        ASSERT_EQ(Load(path, &loaded), FLT_SUCCESS);
        // The frame counts whole hundredths of a millimetre per device pixel,
        // so the picture comes back a few per cent smaller at most (and the
        // device's two resolutions may differ by a pixel's rounding).
        EXPECT_NEAR(loaded.Width, 90, 90 * 0.05 + 1);
        EXPECT_NEAR(loaded.Height, 60, 60 * 0.05 + 1);
        ASSERT_GT(loaded.Width, 0);
        ASSERT_GT(loaded.Height, 0);
        // The picture as the file holds it: its DIB, palette-mapped at 8 bits.
        const uint32_t colours = u32(176 + 112);
        const size_t table = 296, rows = 296 + 4 * colours;
        const size_t stride = bits == 8 ? 92 : 272;
        auto filePixel = [&](int x, int yFromTop, int k) -> int {
            const size_t at = rows + stride * (59 - yFromTop);
            return bits == 8 ? f[table + 4 * f[at + x] + k] : f[at + 3 * x + k];
        };
        // Each pixel is one of the file's around the place it maps to, or
        // where the frame shrinks the picture by a fraction of a pixel, two
        // neighbours ANDed together (the default BLACKONWHITE stretch).
        int off = 0;
        for (int y = 0; y < loaded.Height; ++y)
            for (int x = 0; x < loaded.Width; ++x) {
                const int sx = x * 90 / loaded.Width, sy = y * 60 / loaded.Height;
                auto is = [&](int cx, int cy, int ax, int ay) {
                    if (cx < 0 || cy < 0 || cx + ax >= 90 || cy + ay >= 60) return false;
                    for (int k = 0; k < 3; ++k)
                        if (loaded.Pixel(x, y, k) != (filePixel(cx, cy, k) & filePixel(cx + ax, cy + ay, k)))
                            return false;
                    return true;
                };
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx)
                        found = is(sx + dx, sy + dy, 0, 0) || is(sx + dx, sy + dy, 1, 0) ||
                                is(sx + dx, sy + dy, 0, 1);
                if (!found) ++off;
            }
        EXPECT_EQ(off, 0) << "pixels unlike any source pixel nearby";
    }
}

namespace {
int g_rowsBeforeFailure;
int32_t FLT_CALL FailingGetSaveRow(HostBitmap *bitmap, HostBitmap *converted, uint8_t *rowBuffer,
                                   int32_t row, int32_t count, uint32_t flags, uint32_t param1,
                                   uint32_t param2, uint8_t *palette) {
    if (g_rowsBeforeFailure-- == 0) return -77;
    return GetSaveRow(bitmap, converted, rowBuffer, row, count, flags, param1, param2, palette);
}
int32_t FLT_CALL RefusingBeginSave(HostBitmap *, HostBitmap **, int32_t, uint32_t *, uint8_t **, int32_t,
                                   uint32_t, uint32_t, uint8_t **) {
    return 0;
}
}  // namespace

TEST(SaveRoundTrip, FailedSavesLeaveWhatWasWrittenOnDisk) {
    SavePicture picture;
    picture.Width = 10;
    picture.Height = 6;
    picture.Pixels.assign(10 * 6 * 3, 0x5A);
    ASSERT_TRUE(PrepareSavePicture(&picture, true));
    struct Case {
        int32_t Format;
        bool RefuseBegin;
        size_t Bytes;  // on disk afterwards
        int32_t Result;
    };
    const Case cases[] = {
        {FLT_FORMAT_WMF, true, 0, 0},                // created, then the conversion refused
        {FLT_FORMAT_WMF, false, 136 + 2 * 32, -77},  // two rows of 32 bytes, then the host stops
        {FLT_FORMAT_EMF, false, 296 + 2 * 32, -77},
    };
    for (const Case &c : cases) {
        const std::string path = TempPath("partial");
        {
            std::ofstream old(path, std::ios::binary);
            old << std::string(5000, 'x');  // an older, longer file is emptied first
        }
        FltSaveRequest request;
        std::memset(&request, 0, sizeof request);
        request.FileName = path.c_str();
        request.Bitmap = &picture.Source;
        request.BitsPerPixel = 24;
        request.Format = c.Format;
        SetSaveCallbacks(&request);
        if (c.RefuseBegin) request.BeginSave = RefusingBeginSave;
        request.GetSaveRow = FailingGetSaveRow;
        g_rowsBeforeFailure = 2;
        EXPECT_EQ(fltSave(&request), c.Result);
        const std::vector<uint8_t> f = ReadAll(path);
        EXPECT_EQ(f.size(), c.Bytes);
        if (c.Bytes > 0 && c.Format == FLT_FORMAT_WMF) {
            EXPECT_EQ(f[28], 9) << "provisional mtSize";
        }
        if (c.Bytes > 0 && c.Format == FLT_FORMAT_EMF) {
            EXPECT_EQ(f[48], 100) << "provisional nBytes";
        }
    }
    ReleaseSavePicture(&picture);
}
