// fltSave through the DLLs on Windows: a test host with stdcall conversion
// callbacks, then the file loaded back with fltInfo and fltLoad, which play
// it with the system's own PlayMetaFile and PlayEnhMetaFile.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "zephcore.h"

namespace {

// Source first: the callbacks get back to the picture from its bitmap.
struct Picture {
    HostBitmap Source;
    int32_t Width, Height;
};

// Image has to stay the first member, because End turns the bitmap pointer back into a Conversion
// to delete it. The two vectors own the memory the host lends out, so they must not be resized
// between Begin and End.
struct Conversion {
    HostBitmap Image;
    std::vector<uint8_t> Row;
    std::vector<uint8_t> Palette;
};

// Save clears this list, so it holds the rows of the latest save only. g_flagsAtBegin is not reset
// and keeps its old value when a save is refused before Begin.
std::vector<int32_t> g_rowsAsked;
uint32_t g_flagsAtBegin;

// Blue and green wrap past 255, but within 61 x 37 they reach only 240 and 216, so no two pixels
// there are alike. Red alternates in blocks of 5 x 3.
void Colour(int x, int y, uint8_t *bgr) {
    bgr[0] = static_cast<uint8_t>(x * 4);
    bgr[1] = static_cast<uint8_t>(y * 6);
    bgr[2] = static_cast<uint8_t>(((x / 5 + y / 3) % 2) ? 230 : 20);
}

// 8 bits: a fixed 3-3-2 palette, entry i = blue (i & 7) * 36, green
// ((i >> 3) & 7) * 36, red (i >> 6) * 85, and the nearest index by channel.
void PaletteEntry(int i, uint8_t *bgr) {
    // The factors keep the largest entries inside a byte: 7 * 36 = 252 and 3 * 85 = 255.
    bgr[0] = static_cast<uint8_t>((i & 7) * 36);
    bgr[1] = static_cast<uint8_t>(((i >> 3) & 7) * 36);
    bgr[2] = static_cast<uint8_t>((i >> 6) * 85);
}
uint8_t IndexOf(const uint8_t *bgr) {
    // Adding half a step before dividing rounds to the nearest level. Pixel (60, 36) is 240, 216,
    // 20, which gives levels 7, 6 and 0, index 7 + 48 = 55, and entry 55 is 252, 216, 0.
    return static_cast<uint8_t>((bgr[0] + 18) / 36 | ((bgr[1] + 18) / 36) << 3 | ((bgr[2] + 42) / 85) << 6);
}

int32_t FLT_CALL Begin(HostBitmap *bitmap, HostBitmap **converted, int32_t bits, uint32_t *flags,
                       uint8_t **rowBuffer, int32_t one, uint32_t, uint32_t, uint8_t **palette) {
    if (one != 1) return FLT_FAILURE;
    g_flagsAtBegin = *flags;
    Picture *p = reinterpret_cast<Picture *>(bitmap);
    Conversion *c = new Conversion();
    std::memset(&c->Image, 0, sizeof c->Image);
    c->Image.Width = p->Width;
    c->Image.Height = p->Height;
    c->Image.BitsPerPixel = bits;
    // Rows are padded to four bytes: 61 pixels take 183 bytes at 24 bits and become 184, while at
    // 8 bits they take 61 and become 64.
    c->Image.BytesPerLine = (p->Width * bits + 31) / 32 * 4;
    c->Image.ColorCount = bits == 8 ? 256 : 0;
    c->Image.XResolution = 96;
    // Row fills in the pixels only, so the padding reaches the file as these zeros.
    c->Row.assign(c->Image.BytesPerLine, 0);
    // Entries are four bytes wide and start FLT_PALETTE_ENTRY_OFFSET bytes in; PaletteEntry sets
    // three and the fourth stays zero.
    c->Palette.assign(FLT_PALETTE_ENTRY_OFFSET + 4 * 256, 0);
    for (int i = 0; i < 256; ++i) PaletteEntry(i, &c->Palette[FLT_PALETTE_ENTRY_OFFSET + 4 * i]);
    *converted = &c->Image;
    *rowBuffer = c->Row.data();
    *palette = c->Palette.data();
    return FLT_SUCCESS;
}

int32_t FLT_CALL Row(HostBitmap *bitmap, HostBitmap *converted, uint8_t *rowBuffer, int32_t row,
                     int32_t count, uint32_t, uint32_t, uint32_t, uint8_t *) {
    Picture *p = reinterpret_cast<Picture *>(bitmap);
    // A wrongly numbered row ends the save here and is not recorded, so g_rowsAsked lists accepted
    // rows only.
    if (count != 1 || row < 0 || row >= p->Height) return FLT_FAILURE;
    g_rowsAsked.push_back(row);
    const int top = bitmap->RowOrder == ROW_ORDER_BOTTOM_UP ? p->Height - 1 - row : row;
    for (int x = 0; x < p->Width; ++x) {
        uint8_t bgr[3];
        Colour(x, top, bgr);
        if (converted->BitsPerPixel == 24)
            std::memcpy(rowBuffer + 3 * x, bgr, 3);
        else
            rowBuffer[x] = IndexOf(bgr);
    }
    return FLT_SUCCESS;
}

int32_t FLT_CALL End(HostBitmap *, HostBitmap **converted, uint32_t *, uint8_t **rowBuffer,
                     uint8_t **palette) {
    // Deleting the Conversion frees the row buffer and the palette with it, which is why all three
    // of the host's pointers are cleared.
    delete reinterpret_cast<Conversion *>(*converted);
    *converted = nullptr;
    *rowBuffer = nullptr;
    *palette = nullptr;
    // The saves below still report FLT_SUCCESS, so this result does not decide theirs.
    return 0;
}

// What a pixel of the saved picture is, at either depth.
void Expected(int x, int y, int bits, uint8_t *bgr) {
    Colour(x, y, bgr);
    // IndexOf has read bgr before PaletteEntry overwrites it, so the same array can serve as input
    // and output.
    if (bits == 8) PaletteEntry(IndexOf(bgr), bgr);
}

int32_t Save(const std::string &path, int32_t format, int32_t bits, int32_t width, int32_t height,
             int32_t rowOrder = ROW_ORDER_BOTTOM_UP) {
    Picture p;
    HostBitmapInit(&p.Source, width, height, 24);
    if (HostBitmapAllocate(&p.Source, 1) != FLT_SUCCESS) return FLT_FAILURE;  // for its DC
    p.Source.RowOrder = rowOrder;
    p.Width = width;
    p.Height = height;
    FltSaveRequest request;
    // Zeroed flags let the tests compare g_flagsAtBegin exactly: 0 at 8 bits, and FLT_SAVE_24BIT
    // alone at 24.
    std::memset(&request, 0, sizeof request);
    request.FileName = path.c_str();
    request.Bitmap = &p.Source;
    request.BitsPerPixel = bits;
    request.Format = format;
    request.BeginSave = Begin;
    request.GetSaveRow = Row;
    request.EndSave = End;
    g_rowsAsked.clear();
    const int32_t result = fltSave(&request);
    HostBitmapFree(&p.Source);
    return result;
}

struct Loaded {
    int32_t Width = 0, Height = 0;
    std::vector<std::vector<uint8_t>> Rows;  // row 0 is the bottom row
    const uint8_t *Pixel(int x, int yFromTop) const { return &Rows[Height - 1 - yFromTop][3 * x]; }
};

int32_t FLT_CALL Collect(FltImageInfo *, HostBitmap *, uint8_t *row, int32_t, int32_t index, int32_t,
                         uintptr_t data) {
    Loaded *loaded = reinterpret_cast<Loaded *>(data);
    if (index < 0 || index >= loaded->Height) return FLT_FAILURE;
    // Copies the pixels without the row's padding. Width must therefore be set before fltLoad
    // runs.
    loaded->Rows[index].assign(row, row + 3 * loaded->Width);
    return FLT_SUCCESS;
}

int32_t Load(const std::string &path, Loaded *loaded) {
    FltImageInfo info;
    std::memset(&info, 0, sizeof info);
    FltInfoRequest infoRequest;
    std::memset(&infoRequest, 0, sizeof infoRequest);
    infoRequest.FileHandle = HostFileOpen(path.c_str(), HOST_O_BINARY | HOST_O_RDONLY, HOST_S_IREAD);
    if (infoRequest.FileHandle < 0) return FLT_ERR_READ;
    infoRequest.Info = &info;
    const int32_t identified = fltInfo(&infoRequest);
    // Closed before the result is looked at, so a file that is not recognised does not leave its
    // handle open. fltLoad is given the name instead.
    HostFileClose(infoRequest.FileHandle);
    if (identified != FLT_SUCCESS) return identified;
    HostBitmap bitmap;
    HostBitmapInit(&bitmap, info.Width, info.Height, 24);
    loaded->Width = info.Width;
    loaded->Height = info.Height;
    // One empty row per line has to exist already, because Collect assigns into Rows by index.
    loaded->Rows.assign(info.Height, {});
    FltLoadRequest request;
    std::memset(&request, 0, sizeof request);
    request.FileName = path.c_str();
    request.Bitmap = &bitmap;
    request.RowCallback = Collect;
    request.CallbackData = reinterpret_cast<uintptr_t>(loaded);
    request.Info = &info;
    request.Resolution = infoRequest.Resolution;
    return fltLoad(&request);
}

std::vector<uint8_t> ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t U32(const std::vector<uint8_t> &f, size_t at) {
    // Little-endian. The bytes are promoted to int, so the top one is cast first: shifted by 24, a
    // value of 128 or more would run into the sign bit.
    return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (static_cast<uint32_t>(f[at + 3]) << 24);
}

// No separator is added, so TempDir() has to end in one.
std::string TempPath(const std::string &leaf) { return ::testing::TempDir() + "save_win_" + leaf; }

}  // namespace

TEST(SaveWindows, CallbacksCrossThe32BitLayout) {
    const std::string path = TempPath("order.wmf");
    // Under stdcall on 32-bit x86 the callee removes the arguments, so a callback whose parameters
    // differ from the DLL's idea of them would upset the stack. The last argument, 1, makes the
    // source top-down.
    ASSERT_EQ(Save(path, FLT_FORMAT_WMF, 24, 8, 3, 1), FLT_SUCCESS);
    EXPECT_EQ(g_rowsAsked, (std::vector<int32_t>{2, 1, 0})) << "rows numbered from the top";
    EXPECT_EQ(g_flagsAtBegin, FLT_SAVE_24BIT);
    ASSERT_EQ(Save(path, FLT_FORMAT_WMF, 8, 8, 3), FLT_SUCCESS);
    EXPECT_EQ(g_rowsAsked, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(g_flagsAtBegin, 0u);
    EXPECT_EQ(Save(path, FLT_FORMAT_WMF, 16, 8, 3), FLT_ERR_BPP);
    EXPECT_EQ(Save(path, 0, 24, 8, 3), FLT_ERR_FORMAT);
}

TEST(SaveWindows, WmfPlaysBackPixelForPixel) {
    for (int bits : {24, 8}) {
        SCOPED_TRACE(bits);
        const std::string path = TempPath("rt" + std::to_string(bits) + ".wmf");
        ASSERT_EQ(Save(path, FLT_FORMAT_WMF, bits, 61, 37), FLT_SUCCESS);
        const std::vector<uint8_t> f = ReadAll(path);
        const uint32_t rows = ((61 * bits + 31) / 32 * 4) * 37;
        // At 24 bits this is 142 + 184 * 37 = 6950 bytes, at 8 bits 2214 + 64 * 37 = 4582.
        EXPECT_EQ(f.size(), (bits == 8 ? 166 + 8 * 256 : 142) + rows);
        // The size field counts 16-bit words and leaves out the 22 bytes in front of the metafile
        // header: (6950 - 22) / 2 = 3464.
        EXPECT_EQ(f.size(), 22 + 2 * U32(f, 28));
        Loaded loaded;
        ASSERT_EQ(Load(path, &loaded), FLT_SUCCESS);
        ASSERT_EQ(loaded.Width, 61);
        ASSERT_EQ(loaded.Height, 37);
        for (int y = 0; y < 37; ++y)
            for (int x = 0; x < 61; ++x) {
                uint8_t want[3];
                Expected(x, y, bits, want);
                // An exact match is fair here, as the picture comes back at its own 61 x 37 and
                // nothing is stretched.
                ASSERT_EQ(0, std::memcmp(loaded.Pixel(x, y), want, 3)) << x << "," << y;
            }
    }
}

TEST(SaveWindows, EmfPlaysBackWithinTheRescaleOfItsFrame) {
    for (int bits : {24, 8}) {
        SCOPED_TRACE(bits);
        const std::string path = TempPath("rt" + std::to_string(bits) + ".emf");
        ASSERT_EQ(Save(path, FLT_FORMAT_EMF, bits, 90, 60), FLT_SUCCESS);
        const std::vector<uint8_t> f = ReadAll(path);
        ASSERT_GE(f.size(), 316u);
        EXPECT_EQ(U32(f, 48), f.size()) << "nBytes";
        EXPECT_EQ(U32(f, 52), 8u) << "nRecords";
        // The frame is whole hundredths of a millimetre per pixel of the
        // system's reference device.
        const uint32_t hundredths = U32(f, 80) * 100 / U32(f, 72);
        // The division drops the fraction, and that shrinks the picture. A device of 320 mm and
        // 1024 pixels gives 31 instead of 31.25, so 90 pixels make a frame of 2790, about 89
        // pixels wide.
        EXPECT_EQ(U32(f, 32), hundredths * 90);
        Loaded loaded;
        ASSERT_EQ(Load(path, &loaded), FLT_SUCCESS);
        EXPECT_NEAR(loaded.Width, 90, 90 * 0.05 + 1);
        EXPECT_NEAR(loaded.Height, 60, 60 * 0.05 + 1);
        int off = 0;
        for (int y = 0; y < loaded.Height; ++y)
            for (int x = 0; x < loaded.Width; ++x) {
                // Scales back to the saved picture, rounding down: at a width of 88, x = 87 gives
                // 88. The search one pixel to each side takes up that rounding and the stretch's
                // own.
                const int sx = x * 90 / loaded.Width, sy = y * 60 / loaded.Height;
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx) {
                        const int cx = sx + dx, cy = sy + dy;
                        if (cx < 0 || cy < 0 || cx >= 90 || cy >= 60) continue;
                        uint8_t want[3];
                        Expected(cx, cy, bits, want);
                        found = std::memcmp(loaded.Pixel(x, y), want, 3) == 0;
                    }
                // Counted once per loaded pixel, when none of up to nine candidates has all three
                // channels equal.
                if (!found) ++off;
            }
        // Wine shrinking this picture to 88 x 58 mixes one destination row
        // out of colours of neighbouring rows; one row's worth is allowed.
        EXPECT_LE(off, loaded.Width) << "pixels unlike any saved pixel nearby";
    }
}
