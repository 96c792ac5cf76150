// A save request wired to the fake host, with a 100 x 50 source bitmap whose
// row 0 is the bottom row.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include "../common/fake_host.h"
#include "zephwmf.h"

// One little-endian field of a written file, as the layout tables give it.
struct Field {
    size_t At;
    int Bits;
    uint32_t Value;
    const char *Name;
};

inline void ExpectFields(const std::vector<uint8_t> &file, std::initializer_list<Field> fields,
                         size_t base = 0) {
    for (const Field &f : fields) {
        const uint32_t got = f.Bits == 16 ? U16At(file, base + f.At) : U32At(file, base + f.At);
        EXPECT_EQ(got, f.Value) << f.Name << " at " << base + f.At;
    }
}

class SaveFixture : public ::testing::Test {
protected:
    FakeHost host;
    HostBitmap source{};
    FltSaveRequest request{};
    std::string name = "picture.out";

    void SetUp() override {
        source.Width = 100;
        source.Height = 50;
        source.BitsPerPixel = 24;
        source.RowOrder = ROW_ORDER_BOTTOM_UP;
        host.ExpectSource = &source;
        request.FileName = name.c_str();
        request.Bitmap = &source;
        request.Flags = 0x40;
        request.ConvertParam1 = 0x11223344u;
        request.ConvertParam2 = 0x55667788u;
        host.ExpectParam1 = request.ConvertParam1;
        host.ExpectParam2 = request.ConvertParam2;
        request.BeginSave = FakeBeginSave;
        request.GetSaveRow = FakeGetSaveRow;
        request.EndSave = FakeEndSave;
        host.SetConverted(100, 50, 24, 300, 0);
    }

    int32_t Save(int32_t format, int32_t bitsPerPixel) {
        request.Format = format;
        request.BitsPerPixel = bitsPerPixel;
        return fltSave(&request);
    }

    const std::vector<uint8_t> &Out() { return host.Disk[name]; }
    bool Created() { return host.Disk.count(name) != 0; }

    // The log without the writes and seeks of the writers, for order checks.
    std::vector<std::string> Lifecycle() const {
        std::vector<std::string> out;
        for (const std::string &line : host.Log)
            if (line.rfind("Write", 0) != 0 && line.rfind("Seek", 0) != 0 &&
                line.rfind("GetSaveRow", 0) != 0 && line.rfind("Caps", 0) != 0)
                out.push_back(line);
        return out;
    }
};
