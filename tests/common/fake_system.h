// A test host and platform for the load path: the kernel's file, memory and
// bitmap services over an in-memory disk, and the platform calls of the
// module's read and vector code (global memory, metafile handles, playback,
// palettes, mapping, the screen DC, library loading, debug output, a vector
// engine).  The module's sources are built into the test against these, so
// every acquisition and release is seen in order and each step can be made
// to fail.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "zephcore.h"
#include "zephwin.h"
#include "zephwmf.h"

struct FakeSystem {
    // ---- Host: files --------------------------------------------------------
    std::map<std::string, std::vector<uint8_t>> Disk;
    struct OpenFile {
        std::vector<uint8_t> data;
        int64_t pos = 0;
        bool open = true;
    };
    std::vector<OpenFile> Files;
    int OpenFlags = 0, OpenPermission = 0;
    int ReadCalls = 0;
    std::vector<int32_t> ReadCounts;  // counts asked for, in order
    // Makes read call number n (from 1) return the value instead of reading.
    std::map<int, int32_t> ReadResultOverride;
    // Most bytes one read hands over (a host may give less than asked).
    int32_t MaxReadChunk = INT32_MAX;

    // ---- Host: memory and bitmaps -------------------------------------------
    std::function<bool(int32_t count, int call)> FailHostAlloc;  // true: return null
    int HostAllocCalls = 0;
    std::map<void *, int32_t> HostBlocks;  // live blocks and their sizes
    struct BitmapStore {
        std::vector<uint8_t> pixels;
        int locks = 0;
    };
    std::map<HostBitmap *, BitmapStore> Storage;
    int32_t AllocateResult = 1;   // HostBitmapAllocate's answer
    int32_t OrderAtAllocate = -99;
    bool NoBitmapDC = false;
    int LiveBitmapDCs = 0;
    HostBitmap *DCBitmap = nullptr;  // the bitmap whose DC is out
    // Draws into the working bitmap while a metafile plays (row-major, row 0 first).
    std::function<void(HostBitmap *working, std::vector<uint8_t> &pixels)> Painter;

    // ---- Platform: global memory ----------------------------------------------
    struct GlobalBlock {
        std::vector<uint8_t> data;
        int locks = 0;
    };
    std::set<GlobalBlock *> GlobalBlocks;
    bool FailGlobalAlloc = false;
    bool FailGlobalLock = false;
    UINT GlobalAllocFlags = 0;
    SIZE_T GlobalAllocBytes = 0;
    bool FreedWhileLocked = false;
    static constexpr SIZE_T kGlobalBudget = SIZE_T{1} << 28;

    // ---- Platform: metafiles ---------------------------------------------------
    struct Metafile {
        bool emf;
        std::vector<uint8_t> bytes;
    };
    std::map<uintptr_t, Metafile> Metafiles;
    uintptr_t NextHandle = 0x1000;
    bool RefuseBits = false;
    std::vector<uint8_t> BitsGiven;  // what the last SetXBits call received
    bool FileOpenAtBits = false;
    int BlockLocksAtBits = -1;
    UINT PaletteCount = 0;                // GetEnhMetaFilePaletteEntries with no buffer
    int64_t PaletteFetchResult = -2;      // -2: copy and return the count asked for
    bool RefuseCreatePalette = false;
    std::set<uintptr_t> Palettes;         // live palettes made by CreatePalette
    std::vector<PALETTEENTRY> PaletteCreatedWith;
    uintptr_t SelectedPalette = kDefaultPalette;
    static constexpr uintptr_t kDefaultPalette = 0xDEF0;
    uintptr_t PaletteAtPlay = 0;
    bool BitmapLockedAtCallback = false;
    RECT PlayRect{};
    bool PlayHadRect = false;

    // ---- Platform: screen DC, libraries, engine --------------------------------
    bool NoScreenDC = false;
    int LiveScreenDCs = 0;
    bool NoEngine = false;
    std::set<std::string> MissingEntries;
    int LibraryRefs = 0;
    std::string LibraryName;
    int32_t EngineLoadResult = 1;
    bool EngineSaveNull = false;
    bool FailCopy = false;
    HDC EngineSawDC = nullptr;
    uintptr_t EngineSawDrawing = 0;
    uintptr_t EngineSawMetafile = 0;
    bool EngineSawLibraryLoaded = false;

    // ---- Debug output ------------------------------------------------------------
    std::vector<std::string> DebugTexts;

    // Every call, in order, as "Name arg arg".
    std::vector<std::string> Log;

    // Counts of what is still held.
    int OpenFileCount() const;
    size_t LiveMetafiles() const { return Metafiles.size(); }

    // Index in Log of the first entry starting with `prefix` at or after `from`, or -1.
    int Find(const std::string &prefix, int from = 0) const;
    // True when entries starting with these prefixes appear in this order.
    bool InOrder(const std::vector<std::string> &prefixes) const;
    int Count(const std::string &prefix) const;
};

extern FakeSystem *g_fake;

// Engine entries the fake library hands out.
extern "C" {
int32_t WINAPI FakeFromEmf(HDC dc, uintptr_t drawing, HENHMETAFILE emf);
int32_t WINAPI FakeFromWmf(HDC dc, uintptr_t drawing, HMETAFILE wmf);
HENHMETAFILE WINAPI FakeToEmf(HDC dc, uintptr_t drawing);
HMETAFILE WINAPI FakeToWmf(HDC dc, uintptr_t drawing);
}
