/*
 * Puts one input through three calls in turn, an identify, a raster load and a vector load, and
 * aborts when a result or a delivered row breaks the checks. The bytes are first written to a
 * file, since the calls take a path or a file handle rather than memory. The image info from a
 * successful identify sets the bitmap size of the raster load, which is skipped otherwise; the
 * vector load runs for every input. Live handles and objects are counted before the calls and
 * compared after them.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_targets.h"
#include "zephcore.h"
#include "zephvec.h"
#include "zephwin.h"
#include "zephwin_debug.h"
#include "zephwmf.h"

namespace hostile_test {
namespace {

// Bitmaps of the raster load stay small, so that an input's time goes into
// its records rather than into filling pixels.
constexpr int32_t kResolution = 24;
constexpr int32_t kMaxSide = 256;
constexpr int64_t kMaxWmfPixels = 512 * 512;

[[noreturn]] void Broken(const char *what) {
    std::fprintf(stderr, "render fuzz: %s\n", what);
    std::abort();
}

bool Known(int32_t r) { return r == FLT_SUCCESS || r == FLT_FAILURE || r == FLT_ERR_READ || r == FLT_ERR_FORMAT; }

struct Rows {
    int32_t count = 0;
    bool wrong = false;
};

int32_t FLT_CALL TakeRow(FltImageInfo *, HostBitmap *, uint8_t *row, int32_t flags, int32_t index, int32_t count,
                         uintptr_t data) {
    auto *rows = reinterpret_cast<Rows *>(data);
    // The index must equal the number of rows already taken, so rows start at 0 and a repeat or a
    // gap is caught. The mark stays set and the load goes on; RasterLoad judges it afterwards.
    if (!row || count != 1 || index != rows->count || (flags & 3) != 3) rows->wrong = true;
    ++rows->count;
    return FLT_SUCCESS;
}

// One file per process, in memory where the system has it.
const std::string &InputPath() {
    // Built once, so every step and every later input of this process uses the same file, while
    // the process id keeps parallel runs apart.
    static const std::string path = [] {
        const char *folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(folder) + "/zeph_render_fuzz_" + std::to_string(getpid());
    }();
    return path;
}

void WriteInput(const uint8_t *data, size_t size) {
    FILE *f = std::fopen(InputPath().c_str(), "wb");
    if (!f) Broken("cannot write the input file");
    // An empty input skips the write but still leaves an empty file, because opening with "wb" has
    // cut off the previous input.
    if (size && std::fwrite(data, 1, size, f) != size) Broken("cannot write the input file");
    std::fclose(f);
}

// fltInfo as a host calls it: false when the file is not identified.
bool Identify(FltImageInfo *info) {
    int32_t file = HostFileOpen(InputPath().c_str(), HOST_O_BINARY | HOST_O_RDONLY, HOST_S_IREAD);
    if (file < 0) Broken("cannot open the input file");
    FltInfoRequest request;
    std::memset(&request, 0, sizeof request);
    request.FileHandle = file;
    request.Info = info;
    request.Resolution = kResolution;
    int32_t result = fltInfo(&request);
    HostFileClose(file);
    if (!Known(result)) Broken("unknown info result");
    return result == FLT_SUCCESS;
}

void RasterLoad(const FltImageInfo &identified) {
    FltImageInfo info = identified;
    int32_t width = info.Width, height = info.Height;
    if (info.Format == FLT_FORMAT_EMF) {
        // The host picks an EMF's size; a WMF's is its own.
        width = std::min(std::max(width, 1), kMaxSide);
        // An EMF of 3000 x 0 is loaded as 256 x 1.
        height = std::min(std::max(height, 1), kMaxSide);
    } else if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxWmfPixels) {
        // The limit is on the area: 1024 x 256 is exactly 262144 pixels and still loads, 1024 x
        // 257 does not. The product is taken in 64 bits so that two large sides cannot overflow.
        return;
    }
    HostBitmap bitmap;
    HostBitmapInit(&bitmap, width, height, 24);
    Rows rows;
    FltLoadRequest request;
    std::memset(&request, 0, sizeof request);
    request.FileName = InputPath().c_str();
    request.Bitmap = &bitmap;
    request.RowCallback = TakeRow;
    request.CallbackData = reinterpret_cast<uintptr_t>(&rows);
    request.Info = &info;
    request.Resolution = kResolution;
    int32_t result = fltLoad(&request);
    if (!Known(result)) Broken("unknown raster load result");
    if (rows.wrong) Broken("row out of order or with wrong flags");
    if (result == FLT_SUCCESS && rows.count != height) Broken("rows missing after a successful load");
    // A load has to settle its result before the first row: with a height of 64, success means 64
    // rows and failure means 0.
    if (result != FLT_SUCCESS && rows.count != 0) Broken("rows delivered before a failure");
}

void VectorLoad() {
    uintptr_t drawing = Zeph_VecCreateDrawing();
    if (!drawing) Broken("no drawing");
    FltImageInfo info;
    std::memset(&info, 0, sizeof info);
    FltLoadRequest request;
    std::memset(&request, 0, sizeof request);
    request.FileName = InputPath().c_str();
    request.Info = &info;
    request.Resolution = kResolution;
    // The bitmap and the row callback stay null from the memset; the drawing takes their place as
    // the target.
    request.VectorHandle = drawing;
    int32_t result = fltLoad(&request);
    Zeph_VecFreeDrawing(drawing);
    if (!Known(result)) Broken("unknown vector load result");
}

}  // namespace

void RunRenderFuzzInput(const uint8_t *data, size_t size) {
    WriteInput(data, size);
    GetStockObject(WHITE_BRUSH);  // the stock objects are made at first use
    const size_t handles = ZephLiveMetafileHandles(), objects = ZephLiveGdiObjects();
    FltImageInfo info;
    std::memset(&info, 0, sizeof info);
    if (Identify(&info)) {
        // Inputs of odd length load under a memory budget so small that
        // allocations fail part way through records (of either format).
        ZephPlaybackLimits limits;
        ZephGetPlaybackLimits(&limits);
        ZephPlaybackLimits tight = limits;
        // 64 << 10 is 65536 bytes; an input of even length keeps the current limits.
        if (size & 1) tight.MemoryBytes = 64 << 10;
        ZephSetPlaybackLimits(&tight);
        RasterLoad(info);
        // The limits are process-wide state here, so they are put back before the vector load and
        // the next input.
        ZephSetPlaybackLimits(&limits);
    }
    VectorLoad();
    if (ZephLiveMetafileHandles() != handles) Broken("metafile handle left");
    if (ZephLiveGdiObjects() != objects) Broken("graphics object left");
    std::remove(InputPath().c_str());
}

}  // namespace hostile_test
