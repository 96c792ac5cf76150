// The command-line host's conversion for a raster save.  24 bits: each row
// is the picture's own, padded to a multiple of 4 bytes.  8 bits: the whole
// picture is quantised once in BeginSave (a palette needs every pixel), and
// rows are then served from the index image.
#include "convert.h"
#include <omp.h>
#include <sched.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <libimagequant.h>
#include "zephcore.h"

namespace {

constexpr size_t PALETTE_ENTRIES_AT = FLT_PALETTE_ENTRY_OFFSET;
constexpr size_t PALETTE_BLOCK_SIZE = PALETTE_ENTRIES_AT + 4 * 256;

// What BeginSave hands out; Image comes first so that GetSaveRow and
// EndSave, which get the image back, find the rest.
struct Conversion {
    HostBitmap Image;
    std::vector<uint8_t> Indices;  // 8 bits: one byte per pixel, top row first
    std::vector<uint8_t> Row;      // the row buffer, BytesPerLine bytes
    std::vector<uint8_t> Palette;  // 8 bytes of ours, then 256 blue, green, red, 0 entries
};

SavePicture *PictureOf(HostBitmap *bitmap) { return reinterpret_cast<SavePicture *>(bitmap); }
Conversion *ConversionOf(HostBitmap *image) { return reinterpret_cast<Conversion *>(image); }

// Quantises the picture to at most 256 colours; false when libimagequant
// cannot.
bool Quantise(const SavePicture &picture, Conversion *conversion) {
    const size_t width = static_cast<size_t>(picture.Width);
    const size_t height = static_cast<size_t>(picture.Height);
    std::vector<uint8_t> rgba(width * height * 4);
    for (size_t i = 0; i < width * height; ++i) {
        rgba[4 * i] = picture.Pixels[3 * i + 2];
        rgba[4 * i + 1] = picture.Pixels[3 * i + 1];
        rgba[4 * i + 2] = picture.Pixels[3 * i];
        rgba[4 * i + 3] = 255;
    }
    // libimagequant runs its loops on OpenMP's threads; on a busy machine
    // more threads than free cores only add switching.
    omp_set_num_threads(picture.QuantiserThreads > 0 ? picture.QuantiserThreads : FreeCores());
    liq_attr *attr = liq_attr_create();
    if (attr == nullptr) return false;
    bool ok = false;
    liq_image *image = liq_image_create_rgba(attr, rgba.data(), picture.Width, picture.Height, 0);
    liq_result *result = nullptr;
    if (image != nullptr && liq_image_quantize(image, attr, &result) == LIQ_OK) {
        conversion->Indices.resize(width * height);
        if (liq_write_remapped_image(result, image, conversion->Indices.data(),
                                     conversion->Indices.size()) == LIQ_OK) {
            const liq_palette *palette = liq_get_palette(result);
            const unsigned count = palette->count <= 256 ? palette->count : 256;
            for (unsigned i = 0; i < count; ++i) {
                uint8_t *entry = &conversion->Palette[PALETTE_ENTRIES_AT + 4 * i];
                entry[0] = palette->entries[i].b;
                entry[1] = palette->entries[i].g;
                entry[2] = palette->entries[i].r;
                entry[3] = 0;
            }
            conversion->Image.ColorCount = static_cast<int32_t>(count);
            ok = count > 0;
        }
        liq_result_destroy(result);
    }
    if (image != nullptr) liq_image_destroy(image);
    liq_attr_destroy(attr);
    return ok;
}

Conversion *Convert(const SavePicture &picture, int32_t bits) {
    const int64_t rowBytes = (static_cast<int64_t>(picture.Width) * bits + 31) / 32 * 4;
    if (picture.Width <= 0 || picture.Height <= 0 || rowBytes > INT32_MAX) return nullptr;
    Conversion *conversion = new Conversion();
    std::memset(&conversion->Image, 0, sizeof conversion->Image);
    HostBitmap &image = conversion->Image;
    image.Width = picture.Width;
    image.Height = picture.Height;
    image.BitsPerPixel = bits;
    image.BytesPerLine = static_cast<int32_t>(rowBytes);
    image.ColorCount = 0;
    image.RowOrder = ROW_ORDER_BOTTOM_UP;
    image.XResolution = picture.Resolution;
    image.YResolution = picture.Resolution;
    conversion->Row.assign(static_cast<size_t>(rowBytes), 0);
    conversion->Palette.assign(PALETTE_BLOCK_SIZE, 0);
    conversion->Palette[0] = static_cast<uint8_t>(bits);  // ours: the depth converted to
    if (bits == 8 && !Quantise(picture, conversion)) {
        delete conversion;
        return nullptr;
    }
    return conversion;
}

}  // namespace

int32_t FreeCores() {
    cpu_set_t set;
    int32_t cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                                 : static_cast<int32_t>(sysconf(_SC_NPROCESSORS_ONLN));
    // The kernel's count of tasks running now, this one among them.
    int32_t running = 1;
    if (FILE *f = std::fopen("/proc/stat", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "procs_running %d", &running) == 1) break;
        std::fclose(f);
    }
    return std::clamp(cores - std::max(running - 1, 0), 1, std::max(cores, 1));
}

bool PrepareSavePicture(SavePicture *picture, bool withStorage) {
    HostBitmapInit(&picture->Source, picture->Width, picture->Height, 24);
    picture->Source.XResolution = picture->Resolution;
    picture->Source.YResolution = picture->Resolution;
    picture->HasStorage = false;
    if (withStorage) {
        if (HostBitmapAllocate(&picture->Source, 1) != FLT_SUCCESS) return false;
        picture->HasStorage = true;
    }
    return true;
}

void ReleaseSavePicture(SavePicture *picture) {
    if (picture->HasStorage) HostBitmapFree(&picture->Source);
    picture->HasStorage = false;
}

void SetSaveCallbacks(FltSaveRequest *request) {
    request->BeginSave = BeginSave;
    request->GetSaveRow = GetSaveRow;
    request->EndSave = EndSave;
}

extern "C" {

int32_t FLT_CALL BeginSave(HostBitmap *bitmap, HostBitmap **converted, int32_t bitsPerPixel,
                           uint32_t *flags, uint8_t **rowBuffer, int32_t one, uint32_t,
                           uint32_t, uint8_t **palette) {
    if (bitmap == nullptr || converted == nullptr || flags == nullptr || rowBuffer == nullptr ||
        palette == nullptr || one != 1)
        return FLT_FAILURE;
    // The flag and the depth must agree: the module sets the one from the other.
    const bool wants24 = (*flags & FLT_SAVE_24BIT) != 0;
    if ((bitsPerPixel != 8 && bitsPerPixel != 24) || wants24 != (bitsPerPixel == 24))
        return FLT_ERR_BPP;
    Conversion *conversion = nullptr;
    try {
        conversion = Convert(*PictureOf(bitmap), bitsPerPixel);
    } catch (const std::bad_alloc &) {
        return FLT_FAILURE;
    }
    if (conversion == nullptr) return FLT_FAILURE;
    *converted = &conversion->Image;
    *rowBuffer = conversion->Row.data();
    *palette = conversion->Palette.data();
    return FLT_SUCCESS;
}

int32_t FLT_CALL GetSaveRow(HostBitmap *bitmap, HostBitmap *converted, uint8_t *rowBuffer,
                            int32_t row, int32_t count, uint32_t, uint32_t, uint32_t,
                            uint8_t *) {
    if (bitmap == nullptr || converted == nullptr || count != 1) return FLT_FAILURE;
    const SavePicture &picture = *PictureOf(bitmap);
    Conversion &conversion = *ConversionOf(converted);
    if (rowBuffer != conversion.Row.data() || row < 0 || row >= picture.Height)
        return FLT_FAILURE;
    // The module numbers rows as the source bitmap does.
    const size_t top = static_cast<size_t>(
        bitmap->RowOrder == ROW_ORDER_BOTTOM_UP ? picture.Height - 1 - row : row);
    const size_t width = static_cast<size_t>(picture.Width);
    const size_t used = converted->BitsPerPixel == 24 ? 3 * width : width;
    const uint8_t *from = converted->BitsPerPixel == 24 ? &picture.Pixels[top * 3 * width]
                                                        : &conversion.Indices[top * width];
    std::memcpy(rowBuffer, from, used);
    std::memset(rowBuffer + used, 0, conversion.Row.size() - used);
    return FLT_SUCCESS;
}

int32_t FLT_CALL EndSave(HostBitmap *, HostBitmap **converted, uint32_t *, uint8_t **rowBuffer,
                         uint8_t **palette) {
    if (converted != nullptr && *converted != nullptr) delete ConversionOf(*converted);
    if (converted != nullptr) *converted = nullptr;
    if (rowBuffer != nullptr) *rowBuffer = nullptr;
    if (palette != nullptr) *palette = nullptr;
    return FLT_SUCCESS;
}

}  // extern "C"
