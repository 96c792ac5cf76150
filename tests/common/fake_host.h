// A test host for the save path: the kernel's file, memory and DC services
// over an in-memory disk, the three conversion callbacks, GetDeviceCaps of a
// configurable reference device and a stand-in for the vector bridge.  Every
// call is logged in order, and each service can be made to fail on demand.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "zephwmf.h"

struct FakeHost {
    // The disk: file name to contents.
    std::map<std::string, std::vector<uint8_t>> Disk;

    // Every service and callback appends one line here, in call order.
    std::vector<std::string> Log;

    // Failure injection; call numbers count from 1, 0 never fails.
    bool FailOpen = false;
    int FailWriteCall = 0;  // that write transfers one byte less than asked
    int FailAllocCall = 0;
    int FailSeekCall = 0;   // that seek reports -1
    bool NoDC = false;
    int32_t DeviceCaps[4] = {320, 240, 1024, 768};  // HORZSIZE, VERTSIZE, HORZRES, VERTRES
    int32_t VectorSaveResult = FLT_SUCCESS;
    bool DiscardWrites = false;  // count written bytes only, for very large pictures
    int64_t BytesWritten = 0;

    // Counters.
    int Opens = 0, Closes = 0, Writes = 0, Seeks = 0, Allocs = 0, Frees = 0;
    int VectorSaves = 0, DCsTaken = 0, DCsReleased = 0;
    int64_t LiveBytes = 0, PeakLiveBytes = 0;
    bool GuardBroken = false;  // a byte past an allocated block was written

    // The conversion the callbacks hand out.
    int32_t BeginResult = 1;
    HostBitmap Converted{};
    std::vector<uint8_t> Palette;  // 8 bytes of the host's, then 4-byte entries
    std::vector<uint8_t> RowBuffer;
    bool NullConverted = false, NullRowBuffer = false, NullPalette = false;
    int FailRowCall = 0;        // that GetSaveRow call returns FailRowResult
    int32_t FailRowResult = 2;
    uint32_t FlagsSetByBegin = 0;  // ORed into the flags through BeginSave's pointer

    // What the callbacks saw.
    int Begins = 0, Ends = 0, RowCalls = 0;
    std::vector<int32_t> RowsAsked;
    uint32_t *FlagsPointerAtBegin = nullptr;
    uint32_t FlagsValueAtBegin = 0;
    std::vector<uint32_t> FlagsValueAtRow;
    bool EndSawContext = false;  // EndSave's pointers led back to what BeginSave set
    bool RowArgsRight = true;    // every GetSaveRow had the documented arguments
    uint32_t ExpectParam1 = 0, ExpectParam2 = 0;
    HostBitmap *ExpectSource = nullptr;

    int OpenFlags = 0, OpenPermission = 0;
    std::string OpenedName;

    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost &) = delete;
    FakeHost &operator=(const FakeHost &) = delete;
    FakeHost *Outer;

    // The converted image: all fields the writers read, and storage for its
    // row buffer and palette block (256 entries, entry i = blue i, green
    // i ^ 0x55, red 255 - i, fourth byte 0x99).
    void SetConverted(int32_t width, int32_t height, int32_t bits, int32_t bytesPerLine,
                      int32_t colors, int32_t xResolution = 96);

    // The byte the host puts at column x of source row r.
    static uint8_t RowByte(int32_t row, int32_t x) {
        return static_cast<uint8_t>(row * 31 + x * 7 + 1);
    }

    const std::vector<uint8_t> &File(const std::string &name) { return Disk[name]; }
};

// The host the services and callbacks talk to; a test sets it for its span.
extern FakeHost *g_fakeHost;

extern "C" {
int32_t FLT_CALL FakeBeginSave(HostBitmap *bitmap, HostBitmap **converted, int32_t bitsPerPixel,
                               uint32_t *flags, uint8_t **rowBuffer, int32_t one, uint32_t param1,
                               uint32_t param2, uint8_t **palette);
int32_t FLT_CALL FakeGetSaveRow(HostBitmap *bitmap, HostBitmap *converted, uint8_t *rowBuffer,
                                int32_t row, int32_t count, uint32_t flags, uint32_t param1,
                                uint32_t param2, uint8_t *palette);
int32_t FLT_CALL FakeEndSave(HostBitmap *bitmap, HostBitmap **converted, uint32_t *flags,
                             uint8_t **rowBuffer, uint8_t **palette);
}

// Little-endian reads of a written file, for the layout checks.
inline uint32_t U16At(const std::vector<uint8_t> &f, size_t at) {
    return at + 2 <= f.size() ? f[at] | (f[at + 1] << 8) : 0xDEADu;
}
inline uint32_t U32At(const std::vector<uint8_t> &f, size_t at) {
    return at + 4 <= f.size() ? f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) |
                                    (static_cast<uint32_t>(f[at + 3]) << 24)
                              : 0xDEADBEEFu;
}
