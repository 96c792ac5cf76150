/*
 * zephrender.h - render Windows Metafiles (WMF, plain or placeable) and
 * Enhanced Metafiles (EMF) from bytes in memory into RGB or RGBA pixels.
 *
 * This is the library for programs and people; it stands apart from the
 * filter module's interface (zephwmf.h) and draws with the same platform.
 * Bytes that start as a gzip stream (.wmz, .emz) are inflated first.
 *
 * Size rules, the same for both formats: a picture has a size of its own in
 * inches (an EMF its frame, a placeable WMF its bounding box over its units
 * per inch, a WMF without placeable header its window extent as 96 units per
 * inch).  The pixels are that size at Dpi dots per inch (96 when 0) times
 * Scale (1 when 0), rounded up; Width or Height, when given, replaces the
 * side it names and the other side follows in proportion; both given fix
 * the size.
 *
 * Every call is independent of every other: no state is kept between calls,
 * and calls on different threads may run at the same time.  Usable from C
 * and C++.
 */
#ifndef ZEPHRENDER_H
#define ZEPHRENDER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#if defined(ZEPHRENDER_BUILD)
#define ZEPH_RENDER_API __declspec(dllexport)
#else
#define ZEPH_RENDER_API __declspec(dllimport)
#endif
#else
#define ZEPH_RENDER_API __attribute__((visibility("default")))
#endif

/* Result codes: 0 is success, every failure is positive. */
#define ZEPH_RENDER_OK 0
#define ZEPH_RENDER_ERR_ARGUMENT 1    /* a null pointer, an option out of range, a buffer too small */
#define ZEPH_RENDER_ERR_FORMAT 2      /* neither a WMF nor an EMF */
#define ZEPH_RENDER_ERR_DAMAGED 3     /* a metafile whose header or data the platform refuses */
#define ZEPH_RENDER_ERR_SIZE 4        /* the picture comes to no pixels or to more than the budget */
#define ZEPH_RENDER_ERR_MEMORY 5      /* no memory for the bitmap or the inflated bytes */
#define ZEPH_RENDER_ERR_STOPPED 6     /* the row callback asked to stop */
#define ZEPH_RENDER_ERR_UNSUPPORTED 7 /* compressed bytes, and this build has no zlib */

/* Formats of the input. */
#define ZEPH_RENDER_FORMAT_WMF 1
#define ZEPH_RENDER_FORMAT_EMF 2

/* Largest picture rendered: bytes of one 24-bit bitmap (two for Transparent). */
#define ZEPH_RENDER_MAX_BITMAP_BYTES ((uint64_t)1 << 30)

typedef struct ZephRenderOptions {
    double Dpi;          /* dots per inch; 0: 96 */
    double Scale;        /* factor on the size that Dpi gives; 0: 1 */
    int32_t Width;       /* pixels; 0: from Dpi and Scale (or in proportion to Height) */
    int32_t Height;      /* pixels; 0: from Dpi and Scale (or in proportion to Width) */
    uint32_t Background; /* 0xRRGGBB laid under the picture; Zeph_RenderOptionsInit sets white */
    int32_t Transparent; /* non-zero: RGBA pixels, Background unused; see Zeph_Render */
} ZephRenderOptions;

typedef struct ZephPictureInfo {
    int32_t Format;      /* ZEPH_RENDER_FORMAT_WMF or ZEPH_RENDER_FORMAT_EMF */
    int32_t Width;       /* pixels the options give */
    int32_t Height;
    int32_t Channels;    /* 3 (RGB) or 4 (RGBA, with Transparent) */
    double WidthInches;  /* the picture's own size */
    double HeightInches;
} ZephPictureInfo;

typedef struct ZephRenderError {
    int32_t Code;        /* the call's result */
    char Message[256];   /* one line saying why, empty on success */
} ZephRenderError;

/* Pixels: Height rows of Width pixels, top row first, Stride bytes apart;
 * R, G, B (and A) bytes in that order.  Alpha is straight, not premultiplied. */
typedef struct ZephImage {
    int32_t Width;
    int32_t Height;
    int32_t Channels;
    size_t Stride;
    uint8_t *Pixels;
} ZephImage;

/* Called once per row, top row first; y counts from 0 at the top.  A
 * non-zero return ends the render with ZEPH_RENDER_ERR_STOPPED. */
typedef int32_t (*ZephRowCallback)(void *context, const uint8_t *row, int32_t y);

/* Defaults: 96 dpi, scale 1, white background, opaque. */
ZEPH_RENDER_API void Zeph_RenderOptionsInit(ZephRenderOptions *options);

/* Identifies the bytes and works out the picture's size; nothing is drawn.
 * options may be null (the defaults); error may be null. */
ZEPH_RENDER_API int32_t Zeph_RenderInfo(const void *data, size_t size, const ZephRenderOptions *options,
                                        ZephPictureInfo *info, ZephRenderError *error);

/* Renders into pixels the library allocates; free them with Zeph_FreeImage.
 *
 * With Transparent the picture is drawn twice, on black and on white, and
 * each pixel's alpha is 255 minus the largest difference of its channels:
 * exact wherever the picture paints over what is beneath it (opaque fills,
 * anti-aliased text, alpha-blended bitmaps).  Raster operations that read
 * the destination (XOR, inversion, masks made with AND/OR) give colours that
 * depend on the background; there the alpha is the closest opaque reading. */
ZEPH_RENDER_API int32_t Zeph_Render(const void *data, size_t size, const ZephRenderOptions *options,
                                    ZephImage *image, ZephRenderError *error);

/* Renders into the caller's buffer: Height rows of Stride bytes (the last
 * may be just Width * Channels long), sized from Zeph_RenderInfo with the
 * same options. */
ZEPH_RENDER_API int32_t Zeph_RenderInto(const void *data, size_t size, const ZephRenderOptions *options,
                                        uint8_t *pixels, size_t bufferSize, size_t stride,
                                        ZephRenderError *error);

/* Renders and hands the rows to callback one at a time, top row first,
 * from a row buffer the library owns; nothing beyond the bitmap the picture
 * is drawn into is held.  info (may be null) receives the picture's size
 * before the first row. */
ZEPH_RENDER_API int32_t Zeph_RenderRows(const void *data, size_t size, const ZephRenderOptions *options,
                                        ZephRowCallback callback, void *context, ZephPictureInfo *info,
                                        ZephRenderError *error);

ZEPH_RENDER_API void Zeph_FreeImage(ZephImage *image);

/* Documents of the picture: a page of the size the options give (a pixel
 * 1/96 inch), drawn by the platform's vector page: shapes, pens, brushes,
 * clips and text as vectors, what a page cannot say (raster operations,
 * bitmaps) as images of the picture's pixels.  The page is white;
 * Background and Transparent are for pixels only.  write is called once
 * with the whole document; a non-zero return gives ZEPH_RENDER_ERR_STOPPED.
 * Builds without vector pages (Windows) answer ZEPH_RENDER_ERR_UNSUPPORTED. */
#define ZEPH_RENDER_DOCUMENT_SVG 1
#define ZEPH_RENDER_DOCUMENT_PDF 2
typedef int32_t (*ZephWriteCallback)(void *context, const uint8_t *data, size_t size);
ZEPH_RENDER_API int32_t Zeph_RenderDocument(const void *data, size_t size, const ZephRenderOptions *options,
                                            int32_t format, ZephWriteCallback write, void *context,
                                            ZephPictureInfo *info, ZephRenderError *error);

/* The constant's name ("ZEPH_RENDER_ERR_FORMAT"), or null for another value. */
ZEPH_RENDER_API const char *Zeph_RenderResultName(int32_t result);

#ifdef __cplusplus
}
#endif

#endif /* ZEPHRENDER_H */
