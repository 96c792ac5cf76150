/*
 * zephwin_vector.h - vector pages of the platform stand-in: a memory DC over
 * a white 24-bit bitmap whose drawing is also drawn, through cairo, as an
 * SVG or a PDF page of the bitmap's size (a pixel is 1/96 inch).  What a page
 * cannot draw as vectors (raster operations other than a copy, XOR drawing,
 * bitmaps) it takes from the bitmap as images, so the document shows what
 * the bitmap holds.  No Windows counterpart: for the vector engine stand-in,
 * tests and tools on systems other than Windows.
 */
#ifndef ZEPHWIN_VECTOR_H
#define ZEPHWIN_VECTOR_H

#if !defined(_WIN32)
#include <stddef.h>
#include <stdint.h>

#include "zephwin_api.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ZEPH_PAGE_SVG 1
#define ZEPH_PAGE_PDF 2

typedef struct ZephVectorPage ZephVectorPage;

/* A page of width x height pixels in that format; null when the size or
 * the format is not one, or out of memory. */
ZWAPI ZephVectorPage *ZephCreateVectorPage(int32_t width, int32_t height, int32_t format);
/* The memory DC to draw on (the page's own: do not delete it). */
ZWAPI HDC ZephVectorPageDC(ZephVectorPage *page);
/* Ends the page: *data and *size give the document, valid until the page
 * is freed.  Returns 1, or 0 when the document could not be made (or the
 * page was ended before).  Drawing after the end reaches the bitmap only. */
ZWAPI int32_t ZephEndVectorPage(ZephVectorPage *page, const uint8_t **data, size_t *size);
ZWAPI void ZephFreeVectorPage(ZephVectorPage *page);
/* How many images of the bitmap's pixels the page holds so far, and their
 * pixels in all (*pixels may be null). */
ZWAPI int64_t ZephVectorPageFillIns(ZephVectorPage *page, uint64_t *pixels);

#ifdef __cplusplus
}
#endif
#endif /* !_WIN32 */

#endif /* ZEPHWIN_VECTOR_H */
