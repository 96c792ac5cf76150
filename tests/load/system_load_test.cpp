// fltLoad through the module and the host kernel as a host calls them, on
// the platform underneath: our stand-in here, the system itself in the
// Windows build.  Small metafiles with a known picture: what the rows hold,
// how they are numbered and flagged, how a callback stops the load, which
// short files load, the MM_TEXT rewrite, an EMF palette and the failures a
// host can see.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#define ZEPH_GETPID _getpid
#else
#include <unistd.h>
#define ZEPH_GETPID getpid
#endif

#include "load_fixtures.h"
#include "emf_format.h"
#include "zephcore.h"

namespace load_test {
namespace {

constexpr uint32_t kRed = 0x0000FF;  // COLORREF: red in the low byte

// ---- Pictures: a red rectangle from (10, 10) to (60, 40) on white --------------

// WMF records of the rectangle, drawn with a solid red brush and no pen at
// logical (left, top)-(right, bottom).
std::vector<std::vector<uint8_t>> WmfRectangle(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    return {
        Record(FMT_META_CREATEBRUSHINDIRECT, {0, static_cast<int32_t>(kRed & 0xFFFF), static_cast<int32_t>(kRed >> 16), 0}),  // brush
        Record(FMT_META_SELECTOBJECT, {0}),
        Record(FMT_META_CREATEPENINDIRECT, {5, 0, 0, 0, 0}),  // PS_NULL
        Record(FMT_META_SELECTOBJECT, {1}),
        Record(FMT_META_RECTANGLE, {bottom, right, top, left}),
        Eof(),
    };
}

// A placeable WMF of 100 x 50 pixels at 96 dots per inch, mtSize as given
// (-1: the right count of words).
std::vector<uint8_t> PlaceableRectangle(int64_t mtSize = -1) {
    std::vector<uint8_t> wmf = Wmf(WmfRectangle(10, 10, 60, 40));
    wmf[10] = 2;  // mtNoObjects: the brush and the pen
    if (mtSize >= 0)
        for (int i = 0; i < 4; ++i) wmf[6 + i] = static_cast<uint8_t>(mtSize >> (8 * i));
    Bytes b;
    b.add(Placeable(0, 0, 100, 50, 96)).add(wmf);
    return b.v;
}

// An EMF of 96 x 48 pixels at 96 dots per inch with the rectangle, and a
// palette of `palette` entries in its EMR_EOF.
std::vector<uint8_t> EmfRectangle(uint32_t palette = 0) {
    Bytes records;
    records.u32(FMT_EMR_CREATEBRUSHINDIRECT).u32(24).u32(1).u32(0).u32(kRed).u32(0);  // handle 1
    records.u32(FMT_EMR_SELECTOBJECT).u32(12).u32(1);
    records.u32(FMT_EMR_SELECTOBJECT).u32(12).u32(0x80000008u);  // NULL_PEN
    records.u32(FMT_EMR_RECTANGLE).u32(24).i32(10).i32(10).i32(60).i32(40);
    const uint32_t eofSize = 20 + 4 * palette;
    records.u32(FMT_EMR_EOF).u32(eofSize).u32(palette).u32(16);
    for (uint32_t i = 0; i < palette; ++i) records.u32(0x00204080u * (i + 1) & 0x00FFFFFFu);
    records.u32(eofSize);
    const uint32_t total = static_cast<uint32_t>(100 + records.size());
    std::vector<uint8_t> emf = EmfHeader(total, 2540, 1270);
    emf[52] = 6;                           // nRecords
    emf[56] = 2;                           // nHandles: the table slot 0 and the brush
    emf[68] = static_cast<uint8_t>(palette);  // nPalEntries
    Bytes b;
    b.add(emf).add(records.v);
    return b.v;
}

// ---- The host side -------------------------------------------------------------

struct Load {
    int32_t result = 0;
    int32_t width = 0, height = 0;
    struct Row {
        int32_t flags, index, count;
    };
    std::vector<Row> rows;
    std::vector<std::vector<uint8_t>> pixels;  // row 0 (the bottom row) first
    int32_t stopAt = -1, stopWith = 0;

    // Blue, green, red of the pixel at column x, row y counted from the top.
    uint32_t At(int x, int y) const {
        const std::vector<uint8_t> &row = pixels.at(static_cast<size_t>(height - 1 - y));
        return row.at(3 * x) | row.at(3 * x + 1) << 8 | row.at(3 * x + 2) << 16;
    }
};

int32_t FLT_CALL KeepRow(FltImageInfo *, HostBitmap *bitmap, uint8_t *row, int32_t flags, int32_t index,
                         int32_t count, uintptr_t data) {
    Load *load = reinterpret_cast<Load *>(data);
    load->rows.push_back({flags, index, count});
    load->pixels.emplace_back(row, row + 3 * load->width);
    return index == load->stopAt ? load->stopWith : FLT_SUCCESS;
}

class SystemLoad : public ::testing::Test {
protected:
    std::vector<std::string> files;
    void TearDown() override {
        for (const std::string &f : files) std::remove(f.c_str());
    }
    std::string Put(const std::vector<uint8_t> &bytes) {
        std::string path = "zeph_system_load_" + std::to_string(ZEPH_GETPID()) + "_" + std::to_string(files.size());
        files.push_back(path);
        FILE *f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (!f) return path;
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
    // A raster load at 96 dots per inch into a host bitmap of width x height
    // (the size an EMF is stretched to; a WMF takes the size of its header).
    Load Run(const std::string &path, int32_t width, int32_t height, int32_t stopAt = -1, int32_t stopWith = 0) {
        Load load;
        load.width = width;
        load.height = height;
        load.stopAt = stopAt;
        load.stopWith = stopWith;
        HostBitmap bitmap{};
        HostBitmapInit(&bitmap, width, height, 24);
        FltImageInfo info{};
        FltLoadRequest request{};
        request.FileName = path.c_str();
        request.Bitmap = &bitmap;
        request.RowCallback = KeepRow;
        request.CallbackData = reinterpret_cast<uintptr_t>(&load);
        request.Info = &info;
        request.Resolution = 96;
        load.result = fltLoad(&request);
        return load;
    }
};

void ExpectRectangle(const Load &load) {
    ASSERT_EQ(load.result, FLT_SUCCESS);
    ASSERT_EQ(static_cast<int32_t>(load.pixels.size()), load.height);
    EXPECT_EQ(load.At(20, 20), 0xFF0000u) << "inside the rectangle: red";
    EXPECT_EQ(load.At(55, 35), 0xFF0000u);
    EXPECT_EQ(load.At(5, 5), 0xFFFFFFu) << "outside: white";
    EXPECT_EQ(load.At(70, 20), 0xFFFFFFu);
    EXPECT_EQ(load.At(20, 45), 0xFFFFFFu);
}

TEST_F(SystemLoad, RowsGoOutBottomFirstOneAtATimeWithTheirFlags) {
    Load load = Run(Put(EmfRectangle()), 96, 48);
    ASSERT_EQ(load.result, FLT_SUCCESS);
    ASSERT_EQ(load.rows.size(), 48u);
    for (int32_t i = 0; i < 48; ++i) {
        EXPECT_EQ(load.rows[i].index, i);
        EXPECT_EQ(load.rows[i].count, 1);
        EXPECT_EQ(load.rows[i].flags, ROW_FLAG_BASE | (i == 0 ? ROW_FLAG_FIRST : 0) | (i == 47 ? ROW_FLAG_LAST : 0));
    }
    Load single = Run(Put(EmfRectangle()), 8, 1);
    ASSERT_EQ(single.rows.size(), 1u);
    EXPECT_EQ(single.rows[0].flags, ROW_FLAG_BASE | ROW_FLAG_FIRST | ROW_FLAG_LAST);
}

TEST_F(SystemLoad, BothFormatsDrawThePicture) {
    {
        SCOPED_TRACE("emf");
        ExpectRectangle(Run(Put(EmfRectangle()), 96, 48));
    }
    {
        SCOPED_TRACE("emf with a palette");
        ExpectRectangle(Run(Put(EmfRectangle(3)), 96, 48));
    }
    {
        SCOPED_TRACE("placeable wmf");
        ExpectRectangle(Run(Put(PlaceableRectangle()), 100, 50));
    }
}

TEST_F(SystemLoad, AnEmfIsStretchedOverTheBitmap) {
    Load load = Run(Put(EmfRectangle()), 192, 96);
    ASSERT_EQ(load.result, FLT_SUCCESS);
    EXPECT_EQ(load.At(110, 70), 0xFF0000u);
    EXPECT_EQ(load.At(130, 70), 0xFFFFFFu);
}

TEST_F(SystemLoad, MmTextRecordsFollowTheHeadersScale) {
    // Logical units twice the pixels: 200 x 100 units over 100 x 50 pixels.
    std::vector<std::vector<uint8_t>> records = WmfRectangle(20, 20, 120, 80);
    records.insert(records.begin(), Record(FMT_META_SETMAPMODE, {1}));  // MM_TEXT
    std::vector<uint8_t> wmf = Wmf(records);
    wmf[10] = 2;
    Bytes b;
    b.add(Placeable(0, 0, 200, 100, 192)).add(wmf);
    ExpectRectangle(Run(Put(b.v), 100, 50));
}

TEST_F(SystemLoad, ShortFilesLoadWhenTheirMtSizeIsAKnownMistake) {
    const size_t body = PlaceableRectangle().size() - 22;  // METAHEADER and records, in bytes
    struct {
        const char *name;
        int64_t mtSize;
        int32_t result;
    } cases[] = {
        {"words", static_cast<int64_t>(body / 2), FLT_SUCCESS},
        {"words_with_the_placeable_header", static_cast<int64_t>(body / 2 + 11), FLT_SUCCESS},
        {"bytes", static_cast<int64_t>(body), FLT_SUCCESS},
        {"bytes_with_the_placeable_header", static_cast<int64_t>(body + 22), FLT_SUCCESS},
        {"one_word_more", static_cast<int64_t>(body / 2 + 1), FLT_ERR_FORMAT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Load load = Run(Put(PlaceableRectangle(c.mtSize)), 100, 50);
        EXPECT_EQ(load.result, c.result);
        if (c.result == FLT_SUCCESS)
            ExpectRectangle(load);
        else
            EXPECT_TRUE(load.rows.empty());
    }
}

TEST_F(SystemLoad, ACallbackResultOtherThanOneEndsTheLoadUnchanged) {
    for (int32_t stop : {0, 2, -5, 1000}) {
        SCOPED_TRACE(stop);
        Load load = Run(Put(EmfRectangle()), 96, 48, 3, stop);
        EXPECT_EQ(load.result, stop);
        EXPECT_EQ(load.rows.size(), 4u);
    }
}

TEST_F(SystemLoad, FailuresAHostSees) {
    std::vector<uint8_t> cut = EmfRectangle();
    cut.resize(cut.size() - 4);
    std::vector<uint8_t> huge = EmfRectangle();
    huge[48] = huge[49] = huge[50] = huge[51] = 0xFF;  // nBytes: no block of FileSize + 2
    Bytes enormous;  // 32767 inches wide at 96 dots per inch: no bitmap storage
    enormous.add(Placeable(0, 0, 32767, 10, 1)).add(Wmf({Eof()}));
    struct {
        const char *name;
        std::string path;
        int32_t width, height;
        int32_t result;
    } cases[] = {
        {"no_such_file", "zeph_system_load_missing", 10, 10, FLT_ERR_READ},
        {"not_a_metafile", Put(std::vector<uint8_t>(300, 'x')), 10, 10, FLT_ERR_FORMAT},
        {"emf_short", Put(cut), 96, 48, FLT_ERR_FORMAT},
        {"emf_beyond_32_bits", Put(huge), 96, 48, FLT_FAILURE},
        {"emf_bitmap_too_big", Put(EmfRectangle()), 1 << 20, 1 << 12, FLT_FAILURE},
        {"wmf_bitmap_too_big", Put(enormous.v), 10, 10, FLT_FAILURE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Load load = Run(c.path, c.width, c.height);
        EXPECT_EQ(load.result, c.result);
        EXPECT_TRUE(load.rows.empty());
    }
}

}  // namespace
}  // namespace load_test
