/*
 * Plays the host program for tests: files held in memory, a heap with guard bytes, a bitmap DC and
 * the begin, row and end callbacks of a save. The functions find the current FakeHost through
 * g_fakeHost, where they count and log calls, note the arguments and look up which call should
 * fail. SetConverted prepares the bitmap, row buffer and palette that FakeBeginSave hands out,
 * FakeGetSaveRow fills and FakeEndSave checks. A FakeHost must exist before these functions run,
 * since the pointer is used unchecked. The file and block tables are shared by nested hosts.
 */
#include "fake_host.h"
#include <cstdlib>
#include <cstring>
#include "vector/vector_bridge.h"
#include "zephcore.h"

FakeHost *g_fakeHost = nullptr;

namespace {

// The state of one handle, which is its index in g_files. The bytes live in the host's Disk under
// Name, so a test can still read them after the close.
struct DiskFile {
    std::string Name;
    int64_t Position = 0;
    bool Open = false;
};
std::vector<DiskFile> g_files;

// Bytes placed after each block; HostFree looks there for writes past the end.
constexpr size_t GUARD_BYTES = 32;
constexpr uint8_t GUARD_FILL = 0xA5;
// Maps each live block to the size asked for, without the guard.
std::map<void *, size_t> g_blocks;

// Only its address matters: it is the DC that HostBitmapGetDC gives out.
int g_dcToken;

}  // namespace

// Hosts nest: a test may stand up a fresh one for a case and then go back
// to its fixture's.
FakeHost::FakeHost() : Outer(g_fakeHost) {
    // Handles start at 0 for each new host.
    g_files.clear();
    g_fakeHost = this;
}

// Frees what the test left allocated, without looking at the guards. Hosts must go in the reverse
// order of their making, or Outer would bring back the wrong one.
FakeHost::~FakeHost() {
    for (auto &entry : g_blocks) std::free(entry.first);
    g_blocks.clear();
    g_files.clear();
    g_fakeHost = Outer;
}

// Starts from a blank HostBitmap, so fields not set here are zero. The one resolution serves both
// axes.
void FakeHost::SetConverted(int32_t width, int32_t height, int32_t bits, int32_t bytesPerLine,
                            int32_t colors, int32_t xResolution) {
    Converted = HostBitmap{};
    Converted.Width = width;
    Converted.Height = height;
    Converted.BitsPerPixel = bits;
    Converted.BytesPerLine = bytesPerLine;
    Converted.ColorCount = colors;
    Converted.XResolution = xResolution;
    Converted.YResolution = xResolution;
    // Absurd row lengths are only ever refused, so their buffer need not be whole.
    const size_t rowBytes = bytesPerLine > 0 ? static_cast<size_t>(bytesPerLine) : 0;
    // Capped at 16 MiB; a zero or negative row length gives an empty buffer.
    RowBuffer.assign(rowBytes < (size_t{1} << 24) ? rowBytes : size_t{1} << 24, 0);
    // The 0xEE remains only in the bytes before the first entry. The entries have a different
    // formula per byte, so swapped channels show: entry 1 is 1, 0x54, 254, 0x99.
    Palette.assign(FLT_PALETTE_ENTRY_OFFSET + 4 * 256, 0xEE);
    for (int i = 0; i < 256; ++i) {
        uint8_t *entry = &Palette[FLT_PALETTE_ENTRY_OFFSET + 4 * i];
        entry[0] = static_cast<uint8_t>(i);
        entry[1] = static_cast<uint8_t>(i ^ 0x55);
        entry[2] = static_cast<uint8_t>(255 - i);
        entry[3] = 0x99;
    }
}

extern "C" {

int32_t FLT_CALL FakeBeginSave(HostBitmap *bitmap, HostBitmap **converted, int32_t bitsPerPixel,
                               uint32_t *flags, uint8_t **rowBuffer, int32_t one, uint32_t param1,
                               uint32_t param2, uint8_t **palette) {
    FakeHost *h = g_fakeHost;
    h->Begins++;
    // "clean" means that all three output pointers arrived as null.
    h->Log.push_back("BeginSave " + std::to_string(bitsPerPixel) + " " + std::to_string(one) +
                     " " + std::to_string(param1) + " " + std::to_string(param2) +
                     (*converted == nullptr && *rowBuffer == nullptr && *palette == nullptr
                          ? " clean"
                          : " dirty"));
    h->FlagsPointerAtBegin = flags;
    // Taken before the host's own bits are added below, so it shows what the caller passed in.
    h->FlagsValueAtBegin = *flags;
    *flags |= h->FlagsSetByBegin;
    if (bitmap != h->ExpectSource) h->RowArgsRight = false;
    *converted = h->NullConverted ? nullptr : &h->Converted;
    *rowBuffer = h->NullRowBuffer ? nullptr : h->RowBuffer.data();
    *palette = h->NullPalette ? nullptr : h->Palette.data();
    // The outputs are filled in even when this result is a failure.
    return h->BeginResult;
}

int32_t FLT_CALL FakeGetSaveRow(HostBitmap *bitmap, HostBitmap *converted, uint8_t *rowBuffer,
                                int32_t row, int32_t count, uint32_t flags, uint32_t param1,
                                uint32_t param2, uint8_t *palette) {
    FakeHost *h = g_fakeHost;
    h->RowCalls++;
    h->RowsAsked.push_back(row);
    h->FlagsValueAtRow.push_back(flags);
    h->Log.push_back("GetSaveRow " + std::to_string(row));
    if (bitmap != h->ExpectSource || converted != &h->Converted ||
        rowBuffer != h->RowBuffer.data() || count != 1 || param1 != h->ExpectParam1 ||
        param2 != h->ExpectParam2 || palette != h->Palette.data())
        h->RowArgsRight = false;
    // RowCalls has already been raised, so FailRowCall counts from 1. The buffer keeps its old
    // content on a failed row.
    if (h->FailRowCall == h->RowCalls) return h->FailRowResult;
    if (h->DiscardWrites) return FLT_SUCCESS;  // nobody looks at the rows
    // The bytes depend on both row and column, so a test can tell which row ended up where.
    for (size_t x = 0; x < h->RowBuffer.size(); ++x)
        rowBuffer[x] = FakeHost::RowByte(row, static_cast<int32_t>(x));
    return FLT_SUCCESS;
}

int32_t FLT_CALL FakeEndSave(HostBitmap *bitmap, HostBitmap **converted, uint32_t *flags,
                             uint8_t **rowBuffer, uint8_t **palette) {
    FakeHost *h = g_fakeHost;
    h->Ends++;
    h->Log.push_back("EndSave");
    // True only if the end call gets the same source, flags pointer and buffers that the begin
    // call gave out, nulls included.
    h->EndSawContext =
        bitmap == h->ExpectSource && flags == h->FlagsPointerAtBegin &&
        *converted == (h->NullConverted ? nullptr : &h->Converted) &&
        *rowBuffer == (h->NullRowBuffer ? nullptr : h->RowBuffer.data()) &&
        *palette == (h->NullPalette ? nullptr : h->Palette.data());
    return 0;
}

HOST_API int32_t FLT_CALL HostFileOpen(const char *path, int32_t flags, int32_t permission) {
    FakeHost *h = g_fakeHost;
    h->Opens++;
    h->Log.push_back("Open");
    h->OpenedName = path ? path : "";
    h->OpenFlags = flags;
    h->OpenPermission = permission;
    if (h->FailOpen) return -1;
    // An open truncates the file whatever the flags say. It comes after the FailOpen test, so a
    // refused open leaves earlier content alone.
    h->Disk[h->OpenedName].clear();
    g_files.push_back(DiskFile{h->OpenedName, 0, true});
    return static_cast<int32_t>(g_files.size() - 1);
}

HOST_API int32_t FLT_CALL HostFileClose(int32_t handle) {
    FakeHost *h = g_fakeHost;
    h->Closes++;
    h->Log.push_back("Close");
    if (handle >= 0 && static_cast<size_t>(handle) < g_files.size()) g_files[handle].Open = false;
    return 0;
}

HOST_API int32_t FLT_CALL HostFileRead(int32_t, void *, int32_t) { return -1; }

HOST_API int32_t FLT_CALL HostFileWrite(int32_t handle, const void *buffer, int32_t count) {
    FakeHost *h = g_fakeHost;
    h->Writes++;
    h->Log.push_back("Write " + std::to_string(count));
    if (handle < 0 || static_cast<size_t>(handle) >= g_files.size() || !g_files[handle].Open ||
        count < 0)
        return -1;
    DiskFile &file = g_files[handle];
    int32_t n = count;
    // The chosen call comes up one byte short, 99 of 100, and those 99 are still stored.
    if (h->FailWriteCall == h->Writes) n = count > 0 ? count - 1 : 0;
    h->BytesWritten += n;
    // Keeps the position and the totals right without holding the data, for very large outputs.
    if (h->DiscardWrites) {
        file.Position += n;
        return n;
    }
    std::vector<uint8_t> &bytes = h->Disk[file.Name];
    const size_t end = static_cast<size_t>(file.Position) + static_cast<size_t>(n);
    // Grows the file but does not shrink it. Writing 4 bytes at position 10 of an empty file makes
    // 14 bytes, the first 10 zero.
    if (bytes.size() < end) bytes.resize(end);
    if (n > 0) std::memcpy(bytes.data() + file.Position, buffer, static_cast<size_t>(n));
    file.Position = static_cast<int64_t>(end);
    return n;
}

HOST_API int32_t FLT_CALL HostFileSeek(int32_t handle, int32_t offset, int32_t origin) {
    FakeHost *h = g_fakeHost;
    h->Seeks++;
    h->Log.push_back("Seek " + std::to_string(offset) + " " + std::to_string(origin));
    if (h->FailSeekCall == h->Seeks) return -1;
    if (handle < 0 || static_cast<size_t>(handle) >= g_files.size()) return -1;
    DiskFile &file = g_files[handle];
    // Origin 1 is relative to the current position: from 20, an offset of -5 gives 15. Other
    // origins count from the start. Going past the end is allowed; going below 0 fails.
    const int64_t target = (origin == 1 ? file.Position : 0) + offset;
    if (target < 0) return -1;
    file.Position = target;
    return static_cast<int32_t>(target);
}

HOST_API void *FLT_CALL HostAlloc(int32_t count) {
    FakeHost *h = g_fakeHost;
    h->Allocs++;
    h->Log.push_back("Alloc " + std::to_string(count));
    if (h->FailAllocCall == h->Allocs || count < 0) return nullptr;
    uint8_t *block = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(count) + GUARD_BYTES));
    // Filled with 0xCD so that code relying on zeroed memory is noticed.
    std::memset(block, 0xCD, static_cast<size_t>(count));
    std::memset(block + count, GUARD_FILL, GUARD_BYTES);
    g_blocks[block] = static_cast<size_t>(count);
    // Guard bytes are not counted: a request for 100 takes 132 from malloc and adds 100 here.
    h->LiveBytes += count;
    if (h->LiveBytes > h->PeakLiveBytes) h->PeakLiveBytes = h->LiveBytes;
    return block;
}

HOST_API int32_t FLT_CALL HostFree(void *block) {
    FakeHost *h = g_fakeHost;
    h->Frees++;
    auto it = g_blocks.find(block);
    // Null and blocks freed before also end up here; they are logged and not passed to free.
    if (it == g_blocks.end()) {
        h->Log.push_back("Free unknown");
        return 0;
    }
    h->Log.push_back("Free " + std::to_string(it->second));
    const uint8_t *guard = static_cast<uint8_t *>(block) + it->second;
    // Has to run before the block is released.
    for (size_t i = 0; i < GUARD_BYTES; ++i)
        if (guard[i] != GUARD_FILL) h->GuardBroken = true;
    h->LiveBytes -= static_cast<int64_t>(it->second);
    std::free(block);
    g_blocks.erase(it);
    return 0;
}

HOST_API int32_t FLT_CALL HostBitmapInit(HostBitmap *, int32_t, int32_t, int32_t) { return 0; }
HOST_API int32_t FLT_CALL HostBitmapAllocate(HostBitmap *, int32_t) { return -1; }
HOST_API int32_t FLT_CALL HostBitmapFill(HostBitmap *, uint32_t) { return 0; }

HOST_API HostDC FLT_CALL HostBitmapGetDC(HostBitmap *bitmap) {
    FakeHost *h = g_fakeHost;
    h->Log.push_back("GetDC");
    // A refusal is logged but not counted in DCsTaken, so that count can be compared with
    // DCsReleased.
    if (h->NoDC || bitmap != h->ExpectSource) return nullptr;
    h->DCsTaken++;
    return &g_dcToken;
}

HOST_API int32_t FLT_CALL HostBitmapReleaseDC(HostDC dc) {
    FakeHost *h = g_fakeHost;
    h->Log.push_back("ReleaseDC");
    if (dc == &g_dcToken) h->DCsReleased++;
    return 0;
}

HOST_API int32_t FLT_CALL HostBitmapLock(HostBitmap *) { return 0; }
HOST_API int32_t FLT_CALL HostBitmapGetRow(HostBitmap *, void *, int32_t, int32_t) { return 0; }
HOST_API int32_t FLT_CALL HostBitmapUnlock(HostBitmap *) { return 0; }
HOST_API int32_t FLT_CALL HostBitmapFree(HostBitmap *) { return 0; }

// The reference device of the DC above.
ZWAPI int WINAPI GetDeviceCaps(HDC dc, int index) {
    FakeHost *h = g_fakeHost;
    h->Log.push_back("Caps " + std::to_string(index));
    // Any other DC reads as 0, though the query is still logged.
    if (static_cast<void *>(dc) != &g_dcToken) return 0;
    switch (index) {
    case HORZSIZE: return h->DeviceCaps[0];
    case VERTSIZE: return h->DeviceCaps[1];
    case HORZRES: return h->DeviceCaps[2];
    case VERTRES: return h->DeviceCaps[3];
    default: return 0;
    }
}

}  // extern "C"

// The vector bridge is another area's; the frame only has to reach it.
int32_t VectorSave(FltSaveRequest *) {
    // The request is not looked at; the test sets the result in advance.
    g_fakeHost->VectorSaves++;
    g_fakeHost->Log.push_back("VectorSave");
    return g_fakeHost->VectorSaveResult;
}
