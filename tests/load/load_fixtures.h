// Metafiles as bytes, small enough to write inside a test, and a fixture
// that puts a fresh FakeSystem in place for each test.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>
#include "../common/le_bytes.h"

#include "../common/fake_system.h"
#include "wmf_format.h"

namespace load_test {

using Bytes = zephtest::LeBytes;

// The reference device of an EMF header: pixels over millimetres.  960
// over 254 is 96 dots per inch; 40 over 14 gives 72 (72.57 truncated).
struct EmfDevice {
    int32_t cx = 960, cy = 960, mmX = 254, mmY = 254;
};

// The first 100 bytes of an EMF, as far as the probe reads.  The frame is in
// hundredths of a millimetre: 2540 x 1270 is 96 x 48 pixels of the default
// device.
inline std::vector<uint8_t> EmfHeader(uint32_t nBytes, int32_t frameRight = 2540, int32_t frameBottom = 1270,
                                      EmfDevice d = {}) {
    Bytes b;
    b.u32(1).u32(100);
    b.i32(0).i32(0).i32(95).i32(47);
    b.i32(0).i32(0).i32(frameRight).i32(frameBottom);
    b.u32(0x464D4520).u32(0x00010000).u32(nBytes);
    b.u32(2).u16(1).u16(0).u32(0).u32(0).u32(0);
    b.i32(d.cx).i32(d.cy).i32(d.mmX).i32(d.mmY);
    b.u32(0).u32(0).u32(0);
    return b.v;
}

// A whole EMF of `total` bytes (a multiple of 4, at least 120): header,
// a comment record as filler, EMR_EOF.
inline std::vector<uint8_t> Emf(uint32_t total, int32_t frameRight = 2540, int32_t frameBottom = 1270,
                                EmfDevice d = {}) {
    Bytes b;
    b.add(EmfHeader(total, frameRight, frameBottom, d));
    uint32_t filler = total - 100 - 20;
    if (filler) b.u32(70).u32(filler).zeros(filler - 8);
    b.u32(14).u32(20).u32(0).u32(16).u32(20);
    return b.v;
}

inline std::vector<uint8_t> Placeable(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t inch) {
    Bytes b;
    b.u32(0x9AC6CDD7u).u16(0).i16(left).i16(top).i16(right).i16(bottom).u16(inch).u32(0).u16(0);
    return b.v;
}

inline std::vector<uint8_t> MetaHeader(uint32_t mtSize) {
    Bytes b;
    b.u16(1).u16(9).u16(0x0300).u32(mtSize).u16(0).u32(5).u16(0);
    return b.v;
}

inline std::vector<uint8_t> Record(uint16_t function, std::initializer_list<int32_t> params, int64_t rdSize = -1) {
    Bytes b;
    b.u32(rdSize >= 0 ? static_cast<uint32_t>(rdSize) : static_cast<uint32_t>(3 + params.size()));
    b.u16(function);
    for (int32_t p : params) b.i16(p);
    return b.v;
}

inline std::vector<uint8_t> Eof() { return Record(0, {}); }

// A WMF of METAHEADER and records, mtSize counting them all in words.
inline std::vector<uint8_t> Wmf(const std::vector<std::vector<uint8_t>> &records) {
    size_t bytes = 18;
    for (const auto &r : records) bytes += r.size();
    Bytes b;
    b.add(MetaHeader(static_cast<uint32_t>(bytes / 2)));
    for (const auto &r : records) b.add(r);
    return b.v;
}

inline uint16_t U16At(const std::vector<uint8_t> &v, size_t at) {
    return static_cast<uint16_t>(v.at(at) | (v.at(at + 1) << 8));
}

// A fresh fake system for each test; the module's load request points at
// a host bitmap and an info record owned by the fixture.
class LoadTest : public ::testing::Test {
protected:
    FakeSystem fake;
    HostBitmap bitmap{};
    FltImageInfo info{};
    FltLoadRequest request{};
    struct Row {
        int32_t flags, index, count;
        FltImageInfo *info;
        HostBitmap *bitmap;
        uintptr_t data;
        std::vector<uint8_t> bytes;
        bool locked;
    };
    std::vector<Row> rows;
    int32_t stopAtRow = -1;
    int32_t stopValue = 0;

    static int32_t FLT_CALL Callback(FltImageInfo *i, HostBitmap *b, uint8_t *row, int32_t flags, int32_t index,
                                     int32_t count, uintptr_t data) {
        LoadTest *self = reinterpret_cast<LoadTest *>(data);
        g_fake->Log.push_back("RowCallback " + std::to_string(index));
        bool locked = g_fake->DCBitmap == nullptr;  // the DC is gone while rows go out
        for (auto &s : g_fake->Storage) locked = locked && s.second.locks > 0;
        self->rows.push_back(Row{flags, index, count, i, b, data,
                                 std::vector<uint8_t>(row, row + (g_fake->Storage.empty() ? 0 : g_fake->Storage.begin()->first->BytesPerLine)),
                                 locked && !g_fake->Storage.empty()});
        if (index == self->stopAtRow) return self->stopValue;
        return FLT_SUCCESS;
    }

    void SetUp() override {
        g_fake = &fake;
        bitmap.Width = 40;
        bitmap.Height = 30;
        bitmap.Order = 77;
        bitmap.XResolution = -1;
        bitmap.YResolution = -1;
        info.BitsPerPixel = 24;
        request.FileName = "picture";
        request.Bitmap = &bitmap;
        request.RowCallback = Callback;
        request.CallbackData = reinterpret_cast<uintptr_t>(this);
        request.Info = &info;
        request.Resolution = 0;
        request.VectorHandle = 0xD4A7;
    }
    void TearDown() override { g_fake = nullptr; }

    void Put(const std::vector<uint8_t> &bytes, const std::string &name = "picture") { fake.Disk[name] = bytes; }

    // Nothing the load acquired is still held.
    void ExpectAllReleased() {
        EXPECT_EQ(fake.OpenFileCount(), 0) << "file left open";
        EXPECT_TRUE(fake.GlobalBlocks.empty()) << "global block left";
        EXPECT_EQ(fake.LiveMetafiles(), 0u) << "metafile handle left";
        EXPECT_TRUE(fake.HostBlocks.empty()) << "host memory left";
        EXPECT_TRUE(fake.Storage.empty()) << "bitmap storage left";
        EXPECT_EQ(fake.LiveBitmapDCs, 0) << "bitmap DC left";
        EXPECT_TRUE(fake.Palettes.empty()) << "palette left";
        EXPECT_EQ(fake.SelectedPalette, FakeSystem::kDefaultPalette) << "palette left selected";
        EXPECT_EQ(fake.LiveScreenDCs, 0) << "screen DC left";
        EXPECT_EQ(fake.LibraryRefs, 0) << "engine left loaded";
        EXPECT_FALSE(fake.FreedWhileLocked) << "a global block was freed while locked";
    }

    std::string LogText() const {
        std::string s;
        for (const auto &e : fake.Log) s += e + "\n";
        return s;
    }
};

}  // namespace load_test
