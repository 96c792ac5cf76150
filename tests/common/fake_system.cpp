// The test host and platform of the load path (see fake_system.h).
#include "fake_system.h"

#include <cstdlib>
#include <cstring>

// The system under test. Log dereferences it without a check, so a test has to set it before the
// first logged call.
FakeSystem *g_fake = nullptr;

namespace {

std::string Str(long long v) { return std::to_string(v); }

void Log(const std::string &entry) { g_fake->Log.push_back(entry); }

// A handle is an index into Files. Closed entries stay in the vector, so a handle is not reused
// and a stale one gives null. The pointer holds until the next open, which may move the vector's
// storage.
FakeSystem::OpenFile *FileOf(int32_t handle) {
    if (handle < 0 || static_cast<size_t>(handle) >= g_fake->Files.size()) return nullptr;
    FakeSystem::OpenFile *f = &g_fake->Files[static_cast<size_t>(handle)];
    return f->open ? f : nullptr;
}

// Fixed handle values: release and lookup calls compare against them, so passing the wrong kind of
// handle shows up as a failed call.
constexpr uintptr_t kScreenDC = 0x5C00;
constexpr uintptr_t kBitmapDC = 0xB0DC;
constexpr uintptr_t kEngineModule = 0xE000;

// Copies the bytes, so the caller may free its buffer at once. The counter is shared with
// CreatePalette, which keeps metafile and palette handles apart.
uintptr_t NewMetafile(bool emf, const uint8_t *data, size_t size) {
    uintptr_t h = g_fake->NextHandle++;
    g_fake->Metafiles[h] = FakeSystem::Metafile{emf, std::vector<uint8_t>(data, data + size)};
    return h;
}

}  // namespace

int FakeSystem::OpenFileCount() const {
    int n = 0;
    for (const OpenFile &f : Files) n += f.open ? 1 : 0;
    return n;
}

// Matching is by prefix, so "HostAlloc 40" also finds "HostAlloc 400" and "HostAlloc 40 failed".
// An entry shorter than the prefix does not match.
int FakeSystem::Find(const std::string &prefix, int from) const {
    for (size_t i = static_cast<size_t>(from < 0 ? 0 : from); i < Log.size(); ++i)
        if (Log[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
    return -1;
}

// Other entries may lie between the matches. The search resumes one past each match, so naming a
// prefix twice needs two separate entries; an empty list is true.
bool FakeSystem::InOrder(const std::vector<std::string> &prefixes) const {
    int at = 0;
    for (const std::string &p : prefixes) {
        int i = Find(p, at);
        if (i < 0) return false;
        at = i + 1;
    }
    return true;
}

int FakeSystem::Count(const std::string &prefix) const {
    int n = 0;
    for (const std::string &e : Log) n += e.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return n;
}

extern "C" {

// ---- Host services -----------------------------------------------------------

int32_t FLT_CALL HostFileOpen(const char *path, int32_t flags, int32_t permission) {
    // Recorded before the lookup, so a test can check the arguments of a failed open as well.
    g_fake->OpenFlags = flags;
    g_fake->OpenPermission = permission;
    auto it = g_fake->Disk.find(path ? path : "");
    if (it == g_fake->Disk.end()) {
        Log("HostFileOpen failed");
        return -1;
    }
    // The open file gets its own copy of the contents; a later change to Disk does not reach it.
    g_fake->Files.push_back(FakeSystem::OpenFile{it->second, 0, true});
    Log("HostFileOpen");
    return static_cast<int32_t>(g_fake->Files.size() - 1);
}

int32_t FLT_CALL HostFileClose(int32_t handle) {
    Log("HostFileClose");
    // Closing the same handle twice returns -1 the second time, because FileOf rejects a closed
    // entry.
    FakeSystem::OpenFile *f = FileOf(handle);
    if (!f) return -1;
    f->open = false;
    return 0;
}

int32_t FLT_CALL HostFileRead(int32_t handle, void *buffer, int32_t count) {
    int call = ++g_fake->ReadCalls;
    g_fake->ReadCounts.push_back(count);
    Log("HostFileRead " + Str(count));
    auto o = g_fake->ReadResultOverride.find(call);
    // An override wins over the handle check and leaves both the buffer and the position
    // untouched. An overridden call still uses up its call number.
    if (o != g_fake->ReadResultOverride.end()) return o->second;
    FakeSystem::OpenFile *f = FileOf(handle);
    if (!f || count < 0) return -1;
    int64_t left = static_cast<int64_t>(f->data.size()) - f->pos;
    if (left <= 0) return 0;
    int64_t n = count < left ? count : left;
    // Caps the read to force short reads: with 10 bytes left, a request for 8 and a chunk of 3,
    // this call returns 3 and the next one continues at the fourth byte.
    if (n > g_fake->MaxReadChunk) n = g_fake->MaxReadChunk;
    std::memcpy(buffer, f->data.data() + f->pos, static_cast<size_t>(n));
    f->pos += n;
    return static_cast<int32_t>(n);
}

// Refuses each write without logging it.
int32_t FLT_CALL HostFileWrite(int32_t, const void *, int32_t) { return -1; }

int32_t FLT_CALL HostFileSeek(int32_t handle, int32_t offset, int32_t origin) {
    Log("HostFileSeek " + Str(offset) + " " + Str(origin));
    FakeSystem::OpenFile *f = FileOf(handle);
    if (!f) return -1;
    int64_t base = origin == HOST_SEEK_CUR ? f->pos : 0;
    int64_t to = base + offset;
    if (to < 0) return -1;
    // A position beyond the end is accepted; the next read finds nothing left and returns 0. A
    // negative target has already returned -1 with the position unchanged.
    f->pos = to;
    return static_cast<int32_t>(to);
}

void *FLT_CALL HostAlloc(int32_t count) {
    int call = ++g_fake->HostAllocCalls;
    // The callback gets the size and the call number from 1, so a test can fail either a certain
    // size or a certain call.
    if (g_fake->FailHostAlloc && g_fake->FailHostAlloc(count, call)) {
        Log("HostAlloc " + Str(count) + " failed");
        return nullptr;
    }
    // A count of zero or less still gets a real one-byte block, so null is left to mean failure.
    // HostBlocks keeps the count as asked, which HostFree logs.
    void *p = std::calloc(count > 0 ? static_cast<size_t>(count) : 1, 1);
    g_fake->HostBlocks[p] = count;
    Log("HostAlloc " + Str(count));
    return p;
}

int32_t FLT_CALL HostFree(void *block) {
    // The size has to be looked up before the erase below. A block that is not live is logged as
    // -1 and is not passed to free.
    Log("HostFree " + Str(g_fake->HostBlocks.count(block) ? g_fake->HostBlocks[block] : -1));
    if (!g_fake->HostBlocks.erase(block)) return -1;
    std::free(block);
    return 0;
}

int32_t FLT_CALL HostBitmapInit(HostBitmap *bitmap, int32_t width, int32_t height, int32_t bitsPerPixel) {
    Log("HostBitmapInit " + Str(width) + " " + Str(height) + " " + Str(bitsPerPixel));
    std::memset(bitmap, 0, sizeof *bitmap);
    bitmap->Width = width;
    bitmap->Height = height;
    bitmap->BitsPerPixel = bitsPerPixel;
    // Rows are padded to 4 bytes, computed in 64 bits so a large width cannot overflow the
    // product. Width 3 at 24 bits is 72 bits, which rounds up to 3 words, or 12 bytes.
    int64_t bits = static_cast<int64_t>(width) * bitsPerPixel;
    bitmap->BytesPerLine = width > 0 ? static_cast<int32_t>(((bits + 31) / 32) * 4) : 0;
    bitmap->RowOrder = ROW_ORDER_BOTTOM_UP;
    return 1;
}

int32_t FLT_CALL HostBitmapAllocate(HostBitmap *bitmap, int32_t mode) {
    Log("HostBitmapAllocate " + Str(mode));
    // Captured before the forced result is checked, so the row order the caller had set is known
    // even when the allocation is made to fail.
    g_fake->OrderAtAllocate = bitmap->Order;
    if (g_fake->AllocateResult != 1) return g_fake->AllocateResult;
    // A negative height counts as zero rows and gives an empty store. The product is 64-bit, so
    // the limit of 64 MiB is tested on the true size.
    int64_t bytes = static_cast<int64_t>(bitmap->BytesPerLine) * (bitmap->Height > 0 ? bitmap->Height : 0);
    if (bitmap->Width < 0 || bytes > (int64_t{1} << 26)) return -1;  // the kernel's budget, smaller
    g_fake->Storage[bitmap].pixels.assign(static_cast<size_t>(bytes), 0);
    return 1;
}

int32_t FLT_CALL HostBitmapFill(HostBitmap *bitmap, uint32_t colour) {
    Log("HostBitmapFill " + Str(colour));
    auto it = g_fake->Storage.find(bitmap);
    if (it == g_fake->Storage.end()) return -1;
    // The colour reaches the log alone; the pixels become 0xFF bytes whatever was asked. The empty
    // check keeps a possibly null data pointer away from memset.
    if (!it->second.pixels.empty()) std::memset(it->second.pixels.data(), 0xFF, it->second.pixels.size());
    return 1;
}

HostDC FLT_CALL HostBitmapGetDC(HostBitmap *bitmap) {
    // A bitmap without allocated storage has no DC, so HostBitmapAllocate has to come first.
    if (g_fake->NoBitmapDC || !g_fake->Storage.count(bitmap)) {
        Log("HostBitmapGetDC failed");
        return nullptr;
    }
    Log("HostBitmapGetDC");
    ++g_fake->LiveBitmapDCs;
    // The play calls ignore the DC they are given and paint into this bitmap, so they draw
    // something only between this call and HostBitmapReleaseDC.
    g_fake->DCBitmap = bitmap;
    return reinterpret_cast<HostDC>(kBitmapDC);
}

int32_t FLT_CALL HostBitmapReleaseDC(HostDC dc) {
    Log("HostBitmapReleaseDC");
    if (reinterpret_cast<uintptr_t>(dc) != kBitmapDC) return -1;
    --g_fake->LiveBitmapDCs;
    g_fake->DCBitmap = nullptr;
    return 1;
}

int32_t FLT_CALL HostBitmapLock(HostBitmap *bitmap) {
    Log("HostBitmapLock");
    // Lock and unlock just move this counter. HostBitmapGetRow does not require a lock; the log
    // shows whether one was taken around it.
    ++g_fake->Storage[bitmap].locks;
    return 1;
}

int32_t FLT_CALL HostBitmapGetRow(HostBitmap *bitmap, void *buffer, int32_t row, int32_t count) {
    Log("HostBitmapGetRow " + Str(row) + " " + Str(count));
    auto it = g_fake->Storage.find(bitmap);
    if (it == g_fake->Storage.end()) return -1;
    // Row 0 lies first in the store, whatever RowOrder says: with 12 bytes per line, row 2 starts
    // at byte 24.
    size_t at = static_cast<size_t>(row) * static_cast<size_t>(bitmap->BytesPerLine);
    if (count > 0) std::memcpy(buffer, it->second.pixels.data() + at, static_cast<size_t>(count));
    return 1;
}

int32_t FLT_CALL HostBitmapUnlock(HostBitmap *bitmap) {
    Log("HostBitmapUnlock");
    --g_fake->Storage[bitmap].locks;
    return 1;
}

int32_t FLT_CALL HostBitmapFree(HostBitmap *bitmap) {
    Log("HostBitmapFree");
    // Drops the pixels and the lock count. The HostBitmap structure belongs to the caller and is
    // left as it is.
    g_fake->Storage.erase(bitmap);
    return 1;
}

// ---- Platform: kernel --------------------------------------------------------

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
    g_fake->GlobalAllocFlags = flags;
    g_fake->GlobalAllocBytes = bytes;
    // The budget is 256 MiB, so a test can ask for a huge block and see the refusal without the
    // memory being claimed.
    if (g_fake->FailGlobalAlloc || bytes > FakeSystem::kGlobalBudget) {
        Log("GlobalAlloc " + Str(static_cast<long long>(bytes)) + " failed");
        return nullptr;
    }
    Log("GlobalAlloc " + Str(static_cast<long long>(bytes)));
    auto *b = new FakeSystem::GlobalBlock;
    // Not zeroed unless asked: the module's own zeroing then shows.
    b->data.assign(bytes, (flags & GMEM_ZEROINIT) ? 0 : 0xCD);
    g_fake->GlobalBlocks.insert(b);
    return b;
}

LPVOID WINAPI GlobalLock(HGLOBAL mem) {
    auto *b = static_cast<FakeSystem::GlobalBlock *>(mem);
    // The handle is the block's address. It is looked up in the set before anything is read
    // through it, so a freed handle fails here instead of being dereferenced.
    if (g_fake->FailGlobalLock || !g_fake->GlobalBlocks.count(b)) {
        Log("GlobalLock failed");
        return nullptr;
    }
    Log("GlobalLock");
    ++b->locks;
    return b->data.data();
}

BOOL WINAPI GlobalUnlock(HGLOBAL mem) {
    Log("GlobalUnlock");
    auto *b = static_cast<FakeSystem::GlobalBlock *>(mem);
    if (!g_fake->GlobalBlocks.count(b) || b->locks == 0) return FALSE;
    --b->locks;
    // As on Windows, the result says whether the block is still locked: after two locks the first
    // unlock returns TRUE and the second FALSE. FALSE is therefore also the normal end, not just
    // an error.
    return b->locks > 0;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL mem) {
    Log("GlobalFree");
    auto *b = static_cast<FakeSystem::GlobalBlock *>(mem);
    // Follows the Windows convention: null means freed, and getting the handle back means failure.
    if (!g_fake->GlobalBlocks.erase(b)) return mem;
    // A block freed under a lock is still released; the flag stays set for the test to check
    // afterwards.
    if (b->locks) g_fake->FreedWhileLocked = true;
    delete b;
    return nullptr;
}

int WINAPI MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    // Two 32-bit factors always fit in 64 bits, so only the quotient can go out of range.
    int64_t p = static_cast<int64_t>(number) * numerator;
    int64_t d = denominator;
    bool negative = (p < 0) != (d < 0);
    uint64_t ap = p < 0 ? static_cast<uint64_t>(-p) : static_cast<uint64_t>(p);
    uint64_t ad = d < 0 ? static_cast<uint64_t>(-d) : static_cast<uint64_t>(d);
    // Adding half the divisor to the magnitudes rounds halves away from zero: -5 * 1 / 2 gives (5
    // + 1) / 2 = 3, and the sign is put back to make -3.
    uint64_t q = (ap + ad / 2) / ad;
    if (q > 0x7FFFFFFF) return -1;
    return negative ? static_cast<int>(-static_cast<int64_t>(q)) : static_cast<int>(q);
}

void WINAPI OutputDebugStringA(LPCSTR text) {
    Log("OutputDebugStringA");
    g_fake->DebugTexts.push_back(text ? text : "");
}

// ---- Platform: metafile handles --------------------------------------------

HENHMETAFILE WINAPI SetEnhMetaFileBits(UINT size, const BYTE *data) {
    // These records are taken before a refusal, so a test sees what was handed over even when the
    // call is made to fail.
    g_fake->BitsGiven.assign(data, data + size);
    g_fake->FileOpenAtBits = g_fake->OpenFileCount() > 0;
    // Reads the lock count of the first live block, or -1 with none. The set is ordered by
    // address, so the value is clear only while a single block is live.
    g_fake->BlockLocksAtBits = g_fake->GlobalBlocks.empty() ? -1 : (*g_fake->GlobalBlocks.begin())->locks;
    if (g_fake->RefuseBits) {
        Log("SetEnhMetaFileBits " + Str(size) + " refused");
        return nullptr;
    }
    Log("SetEnhMetaFileBits " + Str(size));
    return reinterpret_cast<HENHMETAFILE>(NewMetafile(true, data, size));
}

HMETAFILE WINAPI SetMetaFileBitsEx(UINT size, const BYTE *data) {
    g_fake->BitsGiven.assign(data, data + size);
    g_fake->FileOpenAtBits = g_fake->OpenFileCount() > 0;
    g_fake->BlockLocksAtBits = g_fake->GlobalBlocks.empty() ? -1 : (*g_fake->GlobalBlocks.begin())->locks;
    if (g_fake->RefuseBits) {
        Log("SetMetaFileBitsEx " + Str(size) + " refused");
        return nullptr;
    }
    Log("SetMetaFileBitsEx " + Str(size));
    return reinterpret_cast<HMETAFILE>(NewMetafile(false, data, size));
}

BOOL WINAPI DeleteEnhMetaFile(HENHMETAFILE metafile) {
    Log("DeleteEnhMetaFile");
    auto it = g_fake->Metafiles.find(reinterpret_cast<uintptr_t>(metafile));
    // The handle must be of the right kind: a WMF handle is refused here, as an EMF handle is in
    // DeleteMetaFile, and it then stays counted in LiveMetafiles.
    if (it == g_fake->Metafiles.end() || !it->second.emf) return FALSE;
    g_fake->Metafiles.erase(it);
    return TRUE;
}

BOOL WINAPI DeleteMetaFile(HMETAFILE metafile) {
    Log("DeleteMetaFile");
    auto it = g_fake->Metafiles.find(reinterpret_cast<uintptr_t>(metafile));
    if (it == g_fake->Metafiles.end() || it->second.emf) return FALSE;
    g_fake->Metafiles.erase(it);
    return TRUE;
}

HENHMETAFILE WINAPI CopyEnhMetaFileA(HENHMETAFILE metafile, LPCSTR fileName) {
    auto it = g_fake->Metafiles.find(reinterpret_cast<uintptr_t>(metafile));
    if (g_fake->FailCopy || it == g_fake->Metafiles.end() || !it->second.emf) {
        Log("CopyEnhMetaFileA failed");
        return nullptr;
    }
    Log(std::string("CopyEnhMetaFileA ") + fileName);
    g_fake->Disk[fileName] = it->second.bytes;
    std::vector<uint8_t> bytes = it->second.bytes;
    // The copy is a second live metafile beside the source, so the caller has to delete both
    // handles.
    return reinterpret_cast<HENHMETAFILE>(NewMetafile(true, bytes.data(), bytes.size()));
}

HMETAFILE WINAPI CopyMetaFileA(HMETAFILE metafile, LPCSTR fileName) {
    auto it = g_fake->Metafiles.find(reinterpret_cast<uintptr_t>(metafile));
    if (g_fake->FailCopy || it == g_fake->Metafiles.end() || it->second.emf) {
        Log("CopyMetaFileA failed");
        return nullptr;
    }
    Log(std::string("CopyMetaFileA ") + fileName);
    g_fake->Disk[fileName] = it->second.bytes;
    std::vector<uint8_t> bytes = it->second.bytes;
    return reinterpret_cast<HMETAFILE>(NewMetafile(false, bytes.data(), bytes.size()));
}

UINT WINAPI GetEnhMetaFilePaletteEntries(HENHMETAFILE, UINT count, LPPALETTEENTRY entries) {
    Log("GetEnhMetaFilePaletteEntries " + Str(count) + (entries ? " buffer" : " null"));
    // The first of the usual two calls: without a buffer it reports how many entries there are.
    if (!entries) return g_fake->PaletteCount;
    // Any value but -2 is returned with the buffer left unfilled; -1 becomes 0xFFFFFFFF, the value
    // of GDI_ERROR.
    if (g_fake->PaletteFetchResult != -2) return static_cast<UINT>(g_fake->PaletteFetchResult);
    // The channels differ so that a swapped order shows. They wrap at 256: entry 100 is red 100,
    // green 200, blue 300 - 256 = 44.
    for (UINT i = 0; i < count; ++i)
        entries[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(i * 2), static_cast<BYTE>(i * 3), 0};
    return count;
}

// Stands in for the drawing a playback does. Without a painter or a bitmap whose DC is out,
// playback leaves the pixels alone and still succeeds.
static void PaintWorking() {
    if (!g_fake->Painter || !g_fake->DCBitmap) return;
    g_fake->Painter(g_fake->DCBitmap, g_fake->Storage[g_fake->DCBitmap].pixels);
}

BOOL WINAPI PlayEnhMetaFile(HDC, HENHMETAFILE metafile, const RECT *rect) {
    Log("PlayEnhMetaFile");
    // Keeps the palette selected at this moment, since the caller may well restore the old one
    // before the test looks.
    g_fake->PaletteAtPlay = g_fake->SelectedPalette;
    g_fake->PlayHadRect = rect != nullptr;
    // Copied by value, because the caller's rectangle may be gone after the call.
    if (rect) g_fake->PlayRect = *rect;
    if (!g_fake->Metafiles.count(reinterpret_cast<uintptr_t>(metafile))) return FALSE;
    PaintWorking();
    return TRUE;
}

BOOL WINAPI PlayMetaFile(HDC, HMETAFILE metafile) {
    Log("PlayMetaFile");
    g_fake->PaletteAtPlay = g_fake->SelectedPalette;
    if (!g_fake->Metafiles.count(reinterpret_cast<uintptr_t>(metafile))) return FALSE;
    PaintWorking();
    return TRUE;
}

// ---- Platform: palettes and DC state -------------------------------------------

HPALETTE WINAPI CreatePalette(const LOGPALETTE *palette) {
    Log("CreatePalette " + Str(palette->palVersion) + " " + Str(palette->palNumEntries));
    // The entries are kept even when creation is refused, so this reads palNumEntries entries in
    // both cases.
    g_fake->PaletteCreatedWith.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    if (g_fake->RefuseCreatePalette) return nullptr;
    uintptr_t h = g_fake->NextHandle++;
    g_fake->Palettes.insert(h);
    return reinterpret_cast<HPALETTE>(h);
}

HPALETTE WINAPI SelectPalette(HDC, HPALETTE palette, BOOL background) {
    // The handle is logged in decimal, so 0x1000 appears as 4096 in an expected entry.
    Log("SelectPalette " + Str(static_cast<long long>(reinterpret_cast<uintptr_t>(palette))) + " " +
        Str(background));
    uintptr_t previous = g_fake->SelectedPalette;
    g_fake->SelectedPalette = reinterpret_cast<uintptr_t>(palette);
    // Returning the previous handle lets the caller put it back. The first selection returns
    // kDefaultPalette unless a test changed the start value.
    return reinterpret_cast<HPALETTE>(previous);
}

UINT WINAPI RealizePalette(HDC) {
    Log("RealizePalette");
    return 0;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    uintptr_t h = reinterpret_cast<uintptr_t>(object);
    // The mark in the log shows a palette deleted while still selected. The default palette is not
    // in Palettes, so deleting it returns FALSE.
    Log("DeleteObject" + std::string(g_fake->SelectedPalette == h ? " selected" : ""));
    return g_fake->Palettes.erase(h) ? TRUE : FALSE;
}

int WINAPI SetMapMode(HDC, int mode) {
    Log("SetMapMode " + Str(mode));
    return 1;
}
BOOL WINAPI SetWindowOrgEx(HDC, int x, int y, LPPOINT previous) {
    // The suffix records that the caller asked for the old origin; the structure itself is not
    // filled in. The three calls below do the same.
    Log("SetWindowOrgEx " + Str(x) + " " + Str(y) + (previous ? " previous" : ""));
    return TRUE;
}
BOOL WINAPI SetWindowExtEx(HDC, int x, int y, LPSIZE previous) {
    Log("SetWindowExtEx " + Str(x) + " " + Str(y) + (previous ? " previous" : ""));
    return TRUE;
}
BOOL WINAPI SetViewportOrgEx(HDC, int x, int y, LPPOINT previous) {
    Log("SetViewportOrgEx " + Str(x) + " " + Str(y) + (previous ? " previous" : ""));
    return TRUE;
}
BOOL WINAPI SetViewportExtEx(HDC, int x, int y, LPSIZE previous) {
    Log("SetViewportExtEx " + Str(x) + " " + Str(y) + (previous ? " previous" : ""));
    return TRUE;
}
int WINAPI SetStretchBltMode(HDC, int mode) {
    Log("SetStretchBltMode " + Str(mode));
    return 1;
}

// ---- Platform: screen DC and libraries ------------------------------------------

HDC WINAPI GetDC(HWND window) {
    // Only a null window, which means the whole screen, gets a DC; ReleaseDC has the same
    // condition, so the pair must agree.
    if (window || g_fake->NoScreenDC) {
        Log("GetDC failed");
        return nullptr;
    }
    Log("GetDC");
    ++g_fake->LiveScreenDCs;
    return reinterpret_cast<HDC>(kScreenDC);
}

int WINAPI ReleaseDC(HWND window, HDC dc) {
    Log("ReleaseDC");
    if (window || reinterpret_cast<uintptr_t>(dc) != kScreenDC) return 0;
    --g_fake->LiveScreenDCs;
    return 1;
}

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
    g_fake->LibraryName = fileName ? fileName : "";
    if (g_fake->NoEngine) {
        Log("LoadLibraryA failed");
        return nullptr;
    }
    Log("LoadLibraryA");
    // Repeated loads return the same module and add a reference, as the system does, so each load
    // needs its own FreeLibrary.
    ++g_fake->LibraryRefs;
    return reinterpret_cast<HMODULE>(kEngineModule);
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
    std::string n = name ? name : "";
    // Lets a test remove single entries from the engine while the library itself still loads.
    if (reinterpret_cast<uintptr_t>(module) != kEngineModule || g_fake->MissingEntries.count(n)) {
        Log("GetProcAddress " + n + " missing");
        return nullptr;
    }
    Log("GetProcAddress " + n);
    // A plain function pointer type carries the four different signatures; the caller must convert
    // the result back to the entry's own type before calling it. A name that matches none of the
    // four leaves it null.
    void (*entry)(void) = nullptr;
    if (n == "Zeph_VecConvertFromEMF") entry = reinterpret_cast<void (*)(void)>(FakeFromEmf);
    if (n == "Zeph_VecConvertFromWMF") entry = reinterpret_cast<void (*)(void)>(FakeFromWmf);
    if (n == "Zeph_VecConvertToEMF") entry = reinterpret_cast<void (*)(void)>(FakeToEmf);
    if (n == "Zeph_VecConvertToWMF") entry = reinterpret_cast<void (*)(void)>(FakeToWmf);
    return reinterpret_cast<FARPROC>(entry);
}

#if defined(_WIN32)
// The Windows build looks for the engine beside the module first; here the
// module has no folder of its own, so the engine is loaded by name only.
BOOL WINAPI GetModuleHandleExA(DWORD, LPCSTR, HMODULE *module) {
    *module = nullptr;
    return FALSE;
}
DWORD WINAPI GetModuleFileNameA(HMODULE, LPSTR, DWORD) { return 0; }
// Forwarding keeps the log entry and the reference count the same as for a plain LoadLibraryA.
HMODULE WINAPI LoadLibraryExA(LPCSTR fileName, HANDLE, DWORD) { return LoadLibraryA(fileName); }
#endif

BOOL WINAPI FreeLibrary(HMODULE module) {
    Log("FreeLibrary");
    // An unload beyond the number of loads fails and does not take the count below zero.
    if (reinterpret_cast<uintptr_t>(module) != kEngineModule || g_fake->LibraryRefs == 0) return FALSE;
    --g_fake->LibraryRefs;
    return TRUE;
}

// ---- The engine's entries ---------------------------------------------------------

static void EngineSaw(HDC dc, uintptr_t drawing, uintptr_t metafile) {
    g_fake->EngineSawDC = dc;
    g_fake->EngineSawDrawing = drawing;
    g_fake->EngineSawMetafile = metafile;
    // Shows whether the library was still loaded when its entry ran, which a test could not tell
    // from the final count. The save entries pass 0 as the metafile, having none yet.
    g_fake->EngineSawLibraryLoaded = g_fake->LibraryRefs > 0;
}

int32_t WINAPI FakeFromEmf(HDC dc, uintptr_t drawing, HENHMETAFILE emf) {
    Log("Engine FromEMF");
    EngineSaw(dc, drawing, reinterpret_cast<uintptr_t>(emf));
    return g_fake->EngineLoadResult;
}

int32_t WINAPI FakeFromWmf(HDC dc, uintptr_t drawing, HMETAFILE wmf) {
    Log("Engine FromWMF");
    EngineSaw(dc, drawing, reinterpret_cast<uintptr_t>(wmf));
    return g_fake->EngineLoadResult;
}

HENHMETAFILE WINAPI FakeToEmf(HDC dc, uintptr_t drawing) {
    Log("Engine ToEMF");
    EngineSaw(dc, drawing, 0);
    if (g_fake->EngineSaveNull) return nullptr;
    const uint8_t bytes[8] = {'E', 'M', 'F', 0, 1, 2, 3, 4};
    // The new metafile is live like any other, so the caller must delete it. The fixed bytes let a
    // test recognise them on Disk after CopyEnhMetaFileA.
    return reinterpret_cast<HENHMETAFILE>(NewMetafile(true, bytes, sizeof bytes));
}

HMETAFILE WINAPI FakeToWmf(HDC dc, uintptr_t drawing) {
    Log("Engine ToWMF");
    EngineSaw(dc, drawing, 0);
    if (g_fake->EngineSaveNull) return nullptr;
    const uint8_t bytes[6] = {'W', 'M', 'F', 0, 5, 6};
    return reinterpret_cast<HMETAFILE>(NewMetafile(false, bytes, sizeof bytes));
}

}  // extern "C"
