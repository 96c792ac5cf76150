/*
 * Loads the same input twice, first as a raster picture and then, with no bitmap in the request,
 * as a vector one. Each pass has its own FakeSystem, reached through g_fake, which holds the input
 * as a file and counts what is acquired. TakeRow notes bad rows during the load, and the checks
 * follow once fltLoad has returned.
 */
#include "load_fuzz_target.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../common/fake_system.h"

namespace load_test {
namespace {

struct Rows {
    int32_t count = 0;
    bool wrong = false;
    int32_t height = -1;
};

// Rows must come singly and in order: the index has to equal the number already taken, and only
// row 0 may carry ROW_FLAG_FIRST.
int32_t FLT_CALL TakeRow(FltImageInfo *, HostBitmap *, uint8_t *row, int32_t flags, int32_t index, int32_t count,
                         uintptr_t data) {
    auto *rows = reinterpret_cast<Rows *>(data);
    if (!row || count != 1 || index != rows->count || (flags & 3) != 3) rows->wrong = true;
    if (((flags & ROW_FLAG_FIRST) != 0) != (index == 0)) rows->wrong = true;
    ++rows->count;
    return FLT_SUCCESS;
}

void Check(bool ok, const char *what) {
    if (ok) return;
    std::fprintf(stderr, "load fuzz: %s\n", what);
    std::abort();
}

void CheckReleased(const FakeSystem &f) {
    Check(f.OpenFileCount() == 0, "file left open");
    Check(f.GlobalBlocks.empty(), "global block left");
    Check(f.LiveMetafiles() == 0, "metafile handle left");
    Check(f.HostBlocks.empty(), "host memory left");
    Check(f.Storage.empty(), "bitmap storage left");
    Check(f.LiveBitmapDCs == 0, "bitmap DC left");
    Check(f.Palettes.empty(), "palette left");
    Check(f.SelectedPalette == FakeSystem::kDefaultPalette, "palette left selected");
    Check(f.LiveScreenDCs == 0, "screen DC left");
    Check(f.LibraryRefs == 0, "engine left loaded");
    Check(!f.FreedWhileLocked, "block freed while locked");
}

// TakeRow never stops a load, so no callback code can come back, only these four.
bool Known(int32_t r) { return r == FLT_SUCCESS || r == FLT_FAILURE || r == FLT_ERR_READ || r == FLT_ERR_FORMAT; }

}  // namespace

void RunLoadFuzzInput(const uint8_t *data, size_t size) {
    for (int vector = 0; vector < 2; ++vector) {
        FakeSystem fake;
        g_fake = &fake;
        fake.Disk["in"] = std::vector<uint8_t>(data, data + size);
        // The input's length picks the settings, so the same input always runs the same way: 6
        // bytes give 16 colours and resolution 0, 7 give 0 and 96, 8 give 300 and 0.
        fake.PaletteCount = (size % 3 == 0) ? 16 : (size % 3 == 1 ? 0 : 300);
        HostBitmap bitmap{};
        bitmap.Width = 16;
        bitmap.Height = 12;
        FltImageInfo info{};
        Rows rows;
        FltLoadRequest request{};
        request.FileName = "in";
        request.Bitmap = vector ? nullptr : &bitmap;
        request.RowCallback = TakeRow;
        request.CallbackData = reinterpret_cast<uintptr_t>(&rows);
        request.Info = &info;
        request.Resolution = (size % 2) ? 96 : 0;
        request.VectorHandle = 1;
        const int32_t result = fltLoad(&request);
        Check(Known(result), "unknown result");
        Check(!rows.wrong, "row out of order or with wrong flags");
        // Failures have to be found before the first row goes out.
        if (result != FLT_SUCCESS) Check(rows.count == 0, "rows delivered before a failure");
        if (vector) Check(rows.count == 0 && fake.Count("HostAlloc") == 0, "vector load touched the raster path");
        CheckReleased(fake);
        // Cleared before `fake` goes out of scope, so the pointer never outlasts it.
        g_fake = nullptr;
    }
}

}  // namespace load_test
