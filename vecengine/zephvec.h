/*
 * zephvec.h - the vector engine stand-in (libzephvec.so, ZEPHVEC.DLL).
 *
 * A drawing is a small object held by the engine: the bytes of one metafile
 * (a WMF as a METAHEADER and its records, or an EMF) and its kind.  Hosts
 * name a drawing by the pointer-sized value that Zeph_VecCreateDrawing gives
 * and pass that value as VectorHandle in load and save requests.
 *
 * The four conversion entries are what the filter module looks up by name;
 * the drawing calls below them are for hosts and tests.  All entries use the
 * platform's standard calling convention and are exported undecorated.
 */
#ifndef ZEPHVEC_H
#define ZEPHVEC_H

#include <stdint.h>
#include "zephwin.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#if defined(ZEPHVEC_BUILD)
#define ZEPHVEC_API /* exported undecorated through zephvec.def */
#else
#define ZEPHVEC_API __declspec(dllimport)
#endif
#else
#define ZEPHVEC_API __attribute__((visibility("default")))
#endif

/* Kinds of drawing content: the filter's format codes, or none yet. */
#define ZEPHVEC_KIND_NONE 0
#define ZEPHVEC_KIND_WMF 15
#define ZEPHVEC_KIND_EMF 116

/* Results of the load entries besides 1 (success). */
#define ZEPHVEC_ERR_DRAWING (-1)  /* VectorHandle designates no drawing */
#define ZEPHVEC_ERR_METAFILE (-9) /* the metafile handle gives no bytes */

/* Conversion entries, as the filter calls them. */
typedef int32_t(WINAPI *ZephVecConvertFromEMF)(HDC dc, uintptr_t drawing, HENHMETAFILE emf);
typedef int32_t(WINAPI *ZephVecConvertFromWMF)(HDC dc, uintptr_t drawing, HMETAFILE wmf);
typedef HENHMETAFILE(WINAPI *ZephVecConvertToEMF)(HDC dc, uintptr_t drawing);
typedef HMETAFILE(WINAPI *ZephVecConvertToWMF)(HDC dc, uintptr_t drawing);

/* Load: the drawing takes a copy of the metafile's bytes; the handle stays
 * the caller's.  Returns 1, or one of the ZEPHVEC_ERR_ codes. */
ZEPHVEC_API int32_t WINAPI Zeph_VecConvertFromEMF(HDC dc, uintptr_t drawing, HENHMETAFILE emf);
ZEPHVEC_API int32_t WINAPI Zeph_VecConvertFromWMF(HDC dc, uintptr_t drawing, HMETAFILE wmf);
/* Save: a new metafile handle, owned by the caller, from a drawing that
 * holds a metafile of that kind; null otherwise (the engine converts
 * nothing between the two kinds). */
ZEPHVEC_API HENHMETAFILE WINAPI Zeph_VecConvertToEMF(HDC dc, uintptr_t drawing);
ZEPHVEC_API HMETAFILE WINAPI Zeph_VecConvertToWMF(HDC dc, uintptr_t drawing);

/* Drawings. Create gives 0 when out of memory. SetBytes replaces the
 * content (returns 1, or 0 for a bad drawing or kind). Bytes points at the
 * content, valid until the next change; it returns the kind and 0 bytes
 * for an empty or bad drawing. */
ZEPHVEC_API uintptr_t WINAPI Zeph_VecCreateDrawing(void);
ZEPHVEC_API void WINAPI Zeph_VecFreeDrawing(uintptr_t drawing);
ZEPHVEC_API int32_t WINAPI Zeph_VecSetDrawingBytes(uintptr_t drawing, int32_t kind,
                                                   const uint8_t *data, uint32_t size);
ZEPHVEC_API int32_t WINAPI Zeph_VecDrawingBytes(uintptr_t drawing, const uint8_t **data,
                                                uint32_t *size);

#if !defined(_WIN32)
/* Documents: the drawing played onto a page of width x height pixels (1/96
 * inch each) and written as an SVG or a PDF.  An EMF's frame is stretched
 * over the page; a WMF's window (its SetWindowExt, else 640 x 480 units,
 * from the origin) is mapped onto it.  *data and *size give the document,
 * valid until the drawing changes or is freed.  Returns 1, or a
 * ZEPHVEC_ERR_ code.  Not in the Windows build of the engine. */
#define ZEPHVEC_DOC_SVG 1
#define ZEPHVEC_DOC_PDF 2
#define ZEPHVEC_ERR_DOCUMENT (-10) /* no such format or size, or the page failed */
ZEPHVEC_API int32_t WINAPI Zeph_VecDrawingDocument(uintptr_t drawing, int32_t format, int32_t width,
                                                   int32_t height, const uint8_t **data, uint32_t *size);
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZEPHVEC_H */
