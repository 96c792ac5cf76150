// The rendering library: metafile bytes to pixels through the platform's
// own playback, on bitmaps of the host kernel (the surfaces the filter draws
// on), set up as the filter's raster load sets up its working bitmap.
#include "zephrender.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "picture.h"
#include "zephcore.h"
#include "zephwin.h"
#if !defined(_WIN32)
#include "zephwin_vector.h"
#endif

namespace {

// Turns metafile bytes, EMF or WMF and possibly gzipped, into top-down RGB or RGBA rows, or into
// an SVG or PDF document where the build supports it. The rendering entry points clear the error
// record, let Prepare fill a Job with the picture, its pixel size and the options, and then pass
// that Job on. RenderJob plays the whole picture on one or two 24-bit bitmaps before it converts
// the first row for the callback; the calls that fill a buffer pass CopyRow as that callback.
// Between calls only the pixels of a ZephImage live on, until Zeph_FreeImage releases them.
constexpr size_t kInflateLimit = size_t{512} << 20;
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

// Returns the code it was given, so a failing step can report and leave in one statement. A null
// record is allowed, and a message too long for the record is cut short but still terminated.
int32_t Report(ZephRenderError *error, int32_t code, const std::string &message) {
    if (error) {
        error->Code = code;
        std::snprintf(error->Message, sizeof error->Message, "%s", message.c_str());
    }
    return code;
}

// What a render works from: the picture, its size and the options.
struct Job {
    // Stays empty unless the input was gzipped. Prepare points the metafile reader into this
    // storage, so it is kept as long as the picture.
    std::vector<uint8_t> inflated;
    MetafilePicture picture;
    ZephRenderOptions options;
    int32_t width = 0, height = 0, channels = 3;
};

int32_t Prepare(const void *data, size_t size, const ZephRenderOptions *options, Job *job, ZephRenderError *error) {
    // A null pointer passes only with size 0; such empty input is left to the readers to judge.
    if (!data && size != 0) return Report(error, ZEPH_RENDER_ERR_ARGUMENT, "no data");
    // Null options leave these defaults in force. A caller's record replaces all of them, so one
    // that was merely zeroed brings a Dpi and Scale of 0, not 96 and 1.
    Zeph_RenderOptionsInit(&job->options);
    if (options) job->options = *options;
    const ZephRenderOptions &o = job->options;
    // Written as !(x >= 0) because every comparison with NaN is false, so NaN is refused too.
    // Infinity would pass that test and needs its own; zero is accepted.
    if (!(o.Dpi >= 0) || !(o.Scale >= 0) || std::isinf(o.Dpi) || std::isinf(o.Scale) || o.Width < 0 ||
        o.Height < 0)
        return Report(error, ZEPH_RENDER_ERR_ARGUMENT, "the size options must be positive numbers");
    std::string why;
    const auto *bytes = static_cast<const uint8_t *>(data);
    if (IsGzip(bytes, size)) {
        try {
            int32_t result = InflateGzip(bytes, size, kInflateLimit, &job->inflated, &why);
            if (result != ZEPH_RENDER_OK) return Report(error, result, why);
        } catch (const std::bad_alloc &) {
            return Report(error, ZEPH_RENDER_ERR_MEMORY, "no memory to inflate the gzip stream");
        }
        // From here on the inflated stream stands in for the input, so the steps below need not
        // know about gzip.
        bytes = job->inflated.data();
        size = job->inflated.size();
    }
    int32_t result = ReadMetafilePicture(bytes, size, &job->picture, &why);
    if (result != ZEPH_RENDER_OK) return Report(error, result, why);
    if (!PictureSize(job->picture, o, &job->width, &job->height, &why))
        return Report(error, ZEPH_RENDER_ERR_SIZE, why);
    // Needs the pixel size found just above, and may change the picture, so it has to run before
    // MakeHandle builds the platform's handle from the picture's bits.
    if (!ScaleWmfViewport(&job->picture, job->width, job->height, &why))
        return Report(error, ZEPH_RENDER_ERR_SIZE, why);
    job->channels = o.Transparent ? 4 : 3;
    // Rows of a 24-bit bitmap are padded to 4 bytes: a width of 5 gives (15 + 3) / 4 * 4 = 16. The
    // 64-bit arithmetic keeps the product from wrapping before it is compared. Transparent renders
    // use two such bitmaps, and the limit holds for each one.
    const uint64_t rowBytes = (uint64_t{3} * static_cast<uint64_t>(job->width) + 3) / 4 * 4;
    const uint64_t bitmapBytes = rowBytes * static_cast<uint64_t>(job->height);
    // The limit on each side catches long, thin pictures that the byte limit lets through:
    // 2,000,000 x 1 takes only 6,000,000 bytes but is wider than 1,048,576.
    if (bitmapBytes > ZEPH_RENDER_MAX_BITMAP_BYTES || job->width > (1 << 20) || job->height > (1 << 20))
        return Report(error, ZEPH_RENDER_ERR_SIZE,
                      "the picture is " + std::to_string(job->width) + " x " + std::to_string(job->height) +
                          " pixels, more than the 1 GiB a bitmap may take; ask for fewer dots per inch");
    return ZEPH_RENDER_OK;
}

void FillInfo(const Job &job, ZephPictureInfo *info) {
    // The information is optional for Zeph_RenderRows and Zeph_RenderDocument, which pass their
    // pointer on unchecked.
    if (!info) return;
    info->Format = job.picture.Format;
    info->Width = job.width;
    info->Height = job.height;
    info->Channels = job.channels;
    info->WidthInches = job.picture.WidthInches;
    info->HeightInches = job.picture.HeightInches;
}

// The platform's handle of the metafile; one handle serves both renders of
// a transparent picture.
struct Handle {
    // At most one of the two is set, according to the picture's format. The destructor deletes it,
    // so a Handle is passed by reference; a copy would delete it twice.
    HENHMETAFILE emf = nullptr;
    HMETAFILE wmf = nullptr;
    ~Handle() {
        if (emf) DeleteEnhMetaFile(emf);
        if (wmf) DeleteMetaFile(wmf);
    }
};

bool MakeHandle(const MetafilePicture &p, Handle *h) {
    // The platform takes a 32-bit length. Without this test a length of 4 GiB + 100 would be cut
    // to 100 by the cast below.
    if (p.Length > UINT32_MAX) return false;
    const UINT length = static_cast<UINT>(p.Length);
    if (p.Format == ZEPH_RENDER_FORMAT_EMF) {
        h->emf = SetEnhMetaFileBits(length, p.Bits);
        return h->emf != nullptr;
    }
    h->wmf = SetMetaFileBitsEx(length, p.Bits);
    return h->wmf != nullptr;
}

// A host bitmap that frees its storage when it goes.
struct Surface {
    HostBitmap bitmap;
    // Set only once the storage exists. The second surface of an opaque render is never even
    // initialised, and the destructor must leave it alone.
    bool allocated = false;
    ~Surface() {
        if (allocated) HostBitmapFree(&bitmap);
    }
};

// The EMF's own palette, realised while it plays, as the filter does.
HPALETTE EmfPalette(HENHMETAFILE emf) {
    // A null buffer asks only for the number of entries.
    const UINT n = GetEnhMetaFilePaletteEntries(emf, 0, nullptr);
    // No palette (0), the error value 0xFFFFFFFF and palettes of 256 or more entries all end here,
    // and the picture then plays without a palette of its own.
    if (n < 1 || n > 255) return nullptr;
    // LOGPALETTE declares a single entry, so the size is worked out from the offset of the array:
    // 16 entries take 4 + 16 * 4 = 68 bytes. CreatePalette copies them, so the block may go on
    // return, while the caller must delete the palette.
    std::vector<uint8_t> block(offsetof(LOGPALETTE, palPalEntry) + size_t{n} * sizeof(PALETTEENTRY));
    auto *logical = reinterpret_cast<LOGPALETTE *>(block.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(n);
    if (GetEnhMetaFilePaletteEntries(emf, n, logical->palPalEntry) != n) return nullptr;
    return CreatePalette(logical);
}

// Declared ahead for Draw; Zeph_RenderDocument uses it as well, with the DC of a vector page.
void Play(const Job &job, const Handle &handle, HDC dc);

// Plays the metafile over a bitmap of the job's size filled with `colour`
// (0xRRGGBB): the window is the picture's, the viewport the whole bitmap.
int32_t Draw(const Job &job, const Handle &handle, uint32_t colour, Surface *surface, ZephRenderError *error) {
    HostBitmap *bitmap = &surface->bitmap;
    // 24 bits even for a transparent picture, whose alpha is worked out later from two renders.
    HostBitmapInit(bitmap, job.width, job.height, 24);
    if (HostBitmapAllocate(bitmap, 1) != FLT_SUCCESS)
        return Report(error, ZEPH_RENDER_ERR_MEMORY,
                      "no memory for a " + std::to_string(job.width) + " x " + std::to_string(job.height) +
                          " bitmap");
    surface->allocated = true;
    // The fill comes before playback because whatever the metafile leaves unpainted keeps this
    // colour; TransparentRow depends on that.
    HostBitmapFill(bitmap, colour);
    HDC dc = static_cast<HDC>(HostBitmapGetDC(bitmap));
    if (!dc) return Report(error, ZEPH_RENDER_ERR_MEMORY, "the platform gives no drawing surface");
    Play(job, handle, dc);
    // Drawing ends here, before RenderJob locks the bitmap and reads its rows.
    HostBitmapReleaseDC(dc);
    return ZEPH_RENDER_OK;
}

// Plays the metafile on a DC whose surface has the job's size: the window
// is the picture's, the viewport the whole surface.
void Play(const Job &job, const Handle &handle, HDC dc) {
    const MetafilePicture &p = job.picture;
    const bool emf = p.Format == ZEPH_RENDER_FORMAT_EMF;
    // The extents set below take full effect only in this mode: MM_TEXT ignores them, and
    // MM_ISOTROPIC would force equal scales on both axes.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, emf ? 0 : p.OriginX, emf ? 0 : p.OriginY, nullptr);
    // A WMF is scaled by this mapping: with origin 0, extent 1000 and width 500, x = 250 lands on
    // pixel 125. For an EMF one unit is one pixel, because PlayEnhMetaFile fits the picture into
    // the frame itself.
    SetWindowExtEx(dc, emf ? job.width : p.ExtentX, emf ? job.height : p.ExtentY, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetViewportExtEx(dc, job.width, job.height, nullptr);
    // Shrinking a colour image then drops lines, where the default mode would combine them with
    // AND and darken the result.
    SetStretchBltMode(dc, COLORONCOLOR);
    if (emf) {
        HPALETTE palette = EmfPalette(handle.emf);
        HPALETTE replaced = nullptr;
        if (palette) {
            replaced = SelectPalette(dc, palette, FALSE);
            RealizePalette(dc);
        }
        const RECT frame = {0, 0, job.width, job.height};
        PlayEnhMetaFile(dc, handle.emf, &frame);
        if (palette) {
            // The former palette goes back first, since a palette must not be deleted while it is
            // selected into a DC.
            SelectPalette(dc, replaced, FALSE);
            DeleteObject(palette);
        }
    } else {
        PlayMetaFile(dc, handle.wmf);
    }
}

// Blue, green, red rows of the bitmap to red, green, blue.
void OpaqueRow(const uint8_t *bgr, int32_t width, uint8_t *out) {
    // Goes by pixels and not by stride, so the padding at the end of a bitmap row is never read.
    // The bytes 10, 20, 30 come out as 30, 20, 10.
    for (int32_t x = 0; x < width; ++x, bgr += 3, out += 3) {
        out[0] = bgr[2];
        out[1] = bgr[1];
        out[2] = bgr[0];
    }
}

// Alpha from the same picture drawn on black and on white: what the picture
// leaves of the background shows as the difference.  Colours are the black
// render's, which is the picture premultiplied by its alpha, divided out.
void TransparentRow(const uint8_t *onBlack, const uint8_t *onWhite, int32_t width, uint8_t *out) {
    for (int32_t x = 0; x < width; ++x, onBlack += 3, onWhite += 3, out += 4) {
        int shown = 0;
        for (int k = 0; k < 3; ++k) {
            // The largest difference of the three channels counts, and negative ones count as 0.
            // An untouched pixel is 0 and 255, giving 255 and alpha 0; one painted solid is equal
            // in both renders, giving alpha 255.
            const int d = onWhite[k] - onBlack[k];
            if (d > shown) shown = d;
        }
        const int alpha = 255 - shown;
        out[3] = static_cast<uint8_t>(alpha);
        for (int k = 0; k < 3; ++k) {
            int v = 0;
            if (alpha == 255) {
                v = onBlack[k];
            } else if (alpha > 0) {
                // Undoes the premultiplication, rounding to nearest: 64 on black and 191 on white
                // give alpha 128, and (64 * 255 + 64) / 128 = 128. Alpha 0 never gets here, which
                // avoids a division by zero and leaves the colour black.
                v = (onBlack[k] * 255 + alpha / 2) / alpha;
                // A channel can be brighter than the alpha taken from another one: 200 with alpha
                // 100 comes to 510.
                if (v > 255) v = 255;
            }
            // The bitmaps hold blue first, the output red first.
            out[2 - k] = static_cast<uint8_t>(v);
        }
    }
}

int32_t RenderJob(const Job &job, ZephRowCallback callback, void *context, ZephRenderError *error) {
    Handle handle;
    if (!MakeHandle(job.picture, &handle))
        return Report(error, ZEPH_RENDER_ERR_DAMAGED, "the platform refuses the metafile's header");
    const bool transparent = job.options.Transparent != 0;
    Surface first, second;  // transparent: on black, on white
    // The mask drops the top byte of the colour, so 0xFF336699 fills with 0x336699. A transparent
    // render ignores Background.
    int32_t result =
        Draw(job, handle, transparent ? kBlack : (job.options.Background & 0xFFFFFF), &first, error);
    if (result == ZEPH_RENDER_OK && transparent) result = Draw(job, handle, kWhite, &second, error);
    if (result != ZEPH_RENDER_OK) return result;

    try {
        // Both bitmaps have the same width and depth, so one stride serves for both.
        const int32_t stride = first.bitmap.BytesPerLine;
        // The row buffers are made before the bitmaps are locked, so running out of memory here
        // leaves no lock behind.
        std::vector<uint8_t> a(static_cast<size_t>(stride)), b(transparent ? static_cast<size_t>(stride) : 0);
        std::vector<uint8_t> row(static_cast<size_t>(job.width) * static_cast<size_t>(job.channels));
        HostBitmapLock(&first.bitmap);
        if (transparent) HostBitmapLock(&second.bitmap);
        for (int32_t y = 0; y < job.height && result == ZEPH_RENDER_OK; ++y) {
            // With a height of 100, output row 0 is read from stored row 99.
            const int32_t stored = job.height - 1 - y;  // the bitmap's row 0 is the bottom row
            HostBitmapGetRow(&first.bitmap, a.data(), stored, stride);
            if (transparent) {
                HostBitmapGetRow(&second.bitmap, b.data(), stored, stride);
                TransparentRow(a.data(), b.data(), job.width, row.data());
            } else {
                OpaqueRow(a.data(), job.width, row.data());
            }
            // The row buffer is overwritten for the next row, so a callback must use or copy it
            // before returning. A non-zero answer ends the loop through its condition, so the
            // unlocking below still happens.
            if (callback(context, row.data(), y) != 0)
                result = Report(error, ZEPH_RENDER_ERR_STOPPED, "stopped by the row callback");
        }
        HostBitmapUnlock(&first.bitmap);
        if (transparent) HostBitmapUnlock(&second.bitmap);
    } catch (const std::bad_alloc &) {
        return Report(error, ZEPH_RENDER_ERR_MEMORY, "no memory for a row");
    }
    return result;
}

struct BufferTarget {
    uint8_t *pixels;
    // The distance between row starts, which may exceed rowBytes; CopyRow leaves the bytes between
    // rows untouched.
    size_t stride;
    size_t rowBytes;
};

int32_t CopyRow(void *context, const uint8_t *row, int32_t y) {
    auto *t = static_cast<BufferTarget *>(context);
    // There is no bounds check here: the entry points make sure the buffer fits before rendering
    // starts.
    std::memcpy(t->pixels + static_cast<size_t>(y) * t->stride, row, t->rowBytes);
    return 0;
}

}  // namespace

extern "C" {

void Zeph_RenderOptionsInit(ZephRenderOptions *options) {
    if (!options) return;
    // Fields not named below, such as Width, Height and Transparent, start as 0.
    std::memset(options, 0, sizeof *options);
    options->Dpi = 96;
    options->Scale = 1;
    options->Background = kWhite;
}

int32_t Zeph_RenderInfo(const void *data, size_t size, const ZephRenderOptions *options, ZephPictureInfo *info,
                        ZephRenderError *error) {
    Report(error, ZEPH_RENDER_OK, "");
    if (!info) return Report(error, ZEPH_RENDER_ERR_ARGUMENT, "no place for the information");
    // An allocation failure becomes an error code, because callers of the C interface cannot
    // handle a C++ exception.
    try {
        Job job;
        const int32_t result = Prepare(data, size, options, &job, error);
        // Nothing is drawn and no handle is made, so success here does not yet mean that the
        // platform accepts the metafile. On failure info is left as it was.
        if (result == ZEPH_RENDER_OK) FillInfo(job, info);
        return result;
    } catch (const std::bad_alloc &) {
        return Report(error, ZEPH_RENDER_ERR_MEMORY, "out of memory");
    }
}

int32_t Zeph_RenderRows(const void *data, size_t size, const ZephRenderOptions *options, ZephRowCallback callback,
                        void *context, ZephPictureInfo *info, ZephRenderError *error) {
    Report(error, ZEPH_RENDER_OK, "");
    if (!callback) return Report(error, ZEPH_RENDER_ERR_ARGUMENT, "no row callback");
    try {
        Job job;
        const int32_t result = Prepare(data, size, options, &job, error);
        if (result != ZEPH_RENDER_OK) return result;
        // Filled before the first row, so the callback can already rely on the size and channels.
        FillInfo(job, info);
        return RenderJob(job, callback, context, error);
    } catch (const std::bad_alloc &) {
        return Report(error, ZEPH_RENDER_ERR_MEMORY, "out of memory");
    }
}

int32_t Zeph_RenderInto(const void *data, size_t size, const ZephRenderOptions *options, uint8_t *pixels,
                        size_t bufferSize, size_t stride, ZephRenderError *error) {
    Report(error, ZEPH_RENDER_OK, "");
    if (!pixels) return Report(error, ZEPH_RENDER_ERR_ARGUMENT, "no pixel buffer");
    try {
        Job job;
        int32_t result = Prepare(data, size, options, &job, error);
        if (result != ZEPH_RENDER_OK) return result;
        const size_t rowBytes = static_cast<size_t>(job.width) * static_cast<size_t>(job.channels);
        // The last row needs no padding: 10 x 3 RGB pixels with a stride of 32 need 32 * 2 + 30 =
        // 94 bytes. A stride below rowBytes would make rows overlap.
        const uint64_t needed = uint64_t{stride} * static_cast<uint64_t>(job.height - 1) + rowBytes;
        if (stride < rowBytes || needed > bufferSize)
            return Report(error, ZEPH_RENDER_ERR_ARGUMENT,
                          "the buffer holds less than " + std::to_string(job.width) + " x " +
                              std::to_string(job.height) + " x " + std::to_string(job.channels) + " bytes");
        BufferTarget target{pixels, stride, rowBytes};
        return RenderJob(job, CopyRow, &target, error);
    } catch (const std::bad_alloc &) {
        return Report(error, ZEPH_RENDER_ERR_MEMORY, "out of memory");
    }
}

int32_t Zeph_Render(const void *data, size_t size, const ZephRenderOptions *options, ZephImage *image,
                    ZephRenderError *error) {
    Report(error, ZEPH_RENDER_OK, "");
    if (!image) return Report(error, ZEPH_RENDER_ERR_ARGUMENT, "no image to fill");
    // A failed call thus leaves Pixels null. Pixels still held from an earlier call are forgotten,
    // not freed, so the caller must free the image before using it again.
    std::memset(image, 0, sizeof *image);
    try {
        Job job;
        int32_t result = Prepare(data, size, options, &job, error);
        if (result != ZEPH_RENDER_OK) return result;
        const size_t stride = static_cast<size_t>(job.width) * static_cast<size_t>(job.channels);
        auto *pixels = new (std::nothrow) uint8_t[stride * static_cast<size_t>(job.height)];
        if (!pixels) return Report(error, ZEPH_RENDER_ERR_MEMORY, "no memory for the pixels");
        BufferTarget target{pixels, stride, stride};
        result = RenderJob(job, CopyRow, &target, error);
        if (result != ZEPH_RENDER_OK) {
            // The image receives the pixels only after a complete render, so a failed one is
            // released here.
            delete[] pixels;
            return result;
        }
        image->Width = job.width;
        image->Height = job.height;
        image->Channels = job.channels;
        image->Stride = stride;
        image->Pixels = pixels;
        return ZEPH_RENDER_OK;
    } catch (const std::bad_alloc &) {
        return Report(error, ZEPH_RENDER_ERR_MEMORY, "out of memory");
    }
}

void Zeph_FreeImage(ZephImage *image) {
    if (!image) return;
    delete[] image->Pixels;
    // Clearing the record makes a second call harmless, as deleting null does nothing. The record
    // itself stays the caller's.
    std::memset(image, 0, sizeof *image);
}

int32_t Zeph_RenderDocument(const void *data, size_t size, const ZephRenderOptions *options, int32_t format,
                            ZephWriteCallback write, void *context, ZephPictureInfo *info, ZephRenderError *error) {
    Report(error, ZEPH_RENDER_OK, "");
    if (!write) return Report(error, ZEPH_RENDER_ERR_ARGUMENT, "no write callback");
    if (format != ZEPH_RENDER_DOCUMENT_SVG && format != ZEPH_RENDER_DOCUMENT_PDF)
        return Report(error, ZEPH_RENDER_ERR_ARGUMENT, "no such document format");
#if defined(_WIN32)
    (void)data;
    (void)size;
    (void)options;
    (void)context;
    (void)info;
    return Report(error, ZEPH_RENDER_ERR_UNSUPPORTED, "this build draws no documents");
#else
    try {
        Job job;
        int32_t result = Prepare(data, size, options, &job, error);
        if (result != ZEPH_RENDER_OK) return result;
        FillInfo(job, info);
        Handle handle;
        if (!MakeHandle(job.picture, &handle))
            return Report(error, ZEPH_RENDER_ERR_DAMAGED, "the platform refuses the metafile's header");
        ZephVectorPage *page = ZephCreateVectorPage(job.width, job.height,
                                                    format == ZEPH_RENDER_DOCUMENT_SVG ? ZEPH_PAGE_SVG : ZEPH_PAGE_PDF);
        if (!page)
            return Report(error, ZEPH_RENDER_ERR_MEMORY,
                          "no memory for a " + std::to_string(job.width) + " x " + std::to_string(job.height) +
                              " page");
        // No background is filled in on this path; the page receives only what the metafile draws.
        Play(job, handle, ZephVectorPageDC(page));
        const uint8_t *document = nullptr;
        size_t length = 0;
        // The write callback must use or copy the bytes before it returns, since the page that
        // supplied them is freed next. Both failures fall through to that call too.
        if (ZephEndVectorPage(page, &document, &length) != 1)
            result = Report(error, ZEPH_RENDER_ERR_MEMORY, "the page could not be written");
        else if (write(context, document, length) != 0)
            result = Report(error, ZEPH_RENDER_ERR_STOPPED, "stopped by the write callback");
        ZephFreeVectorPage(page);
        return result;
    } catch (const std::bad_alloc &) {
        return Report(error, ZEPH_RENDER_ERR_MEMORY, "out of memory");
    }
#endif
}

const char *Zeph_RenderResultName(int32_t result) {
    switch (result) {
        case ZEPH_RENDER_OK: return "ZEPH_RENDER_OK";
        case ZEPH_RENDER_ERR_ARGUMENT: return "ZEPH_RENDER_ERR_ARGUMENT";
        case ZEPH_RENDER_ERR_FORMAT: return "ZEPH_RENDER_ERR_FORMAT";
        case ZEPH_RENDER_ERR_DAMAGED: return "ZEPH_RENDER_ERR_DAMAGED";
        case ZEPH_RENDER_ERR_SIZE: return "ZEPH_RENDER_ERR_SIZE";
        case ZEPH_RENDER_ERR_MEMORY: return "ZEPH_RENDER_ERR_MEMORY";
        case ZEPH_RENDER_ERR_STOPPED: return "ZEPH_RENDER_ERR_STOPPED";
        case ZEPH_RENDER_ERR_UNSUPPORTED: return "ZEPH_RENDER_ERR_UNSUPPORTED";
        // Unknown codes give null, so check before printing. The names are literals and must not
        // be freed.
        default: return nullptr;
    }
}

}  // extern "C"
