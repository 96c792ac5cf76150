// The load path: from a file name to rows delivered to the host, or to a
// drawing of the vector engine.
#pragma once
#include <cstdint>

#include "read/probe.h"
#include "zephwin.h"
#include "zephwmf.h"

enum MetafileKind { METAFILE_EMF, METAFILE_WMF };

// The bits block of one load: moveable global memory holding the metafile
// from its EMF header or METAHEADER on, FileSize + 2 bytes long.  While
// locked, `bytes` points into it; `length` is the loaded length L that GDI
// is given.
struct MetafileBits {
    HGLOBAL block;
    uint8_t *bytes;
    uint32_t length;
};

// Reads the whole metafile from `startPosition` (tolerating the shortfalls
// that the kind allows, and taking in a trailing zero word).  On success the
// block is locked and the file still open; on failure the file is closed and
// the block freed.
int32_t ReadMetafileBits(int32_t file, int32_t startPosition, uint32_t fileSize, MetafileKind kind,
                         MetafileBits *bits);

// Rewrites the mode word of every META_SETMAPMODE selecting MM_TEXT into
// MM_ANISOTROPIC, walking the records from byte 18 of `bytes` up to `length`.
void PatchWmfMapModes(uint8_t *bytes, uint32_t length);

// Raster path: each takes over the metafile handle and the (unlocked) bits
// block and releases both on every path; returns fltLoad's result.
int32_t RenderEmf(FltLoadRequest *request, HENHMETAFILE emf, HGLOBAL block,
                  const EmfHeaderProbe *probe);
int32_t RenderWmf(FltLoadRequest *request, HMETAFILE wmf, HGLOBAL block,
                  const WmfHeaderProbe *probe);

// Hands the working bitmap's rows to the request's RowCallback from row 0
// up, then releases the working bitmap (storage and record).
int32_t DeliverRows(FltLoadRequest *request, HostBitmap *working);

// The EMF's own palette as an HPALETTE (or null), and its bits-per-pixel
// class written into the request's Info.
HPALETTE CreateEmfPalette(HENHMETAFILE emf, FltLoadRequest *request);

// The class written into Info.BitsPerPixel for a palette of n entries
// (n as GetEnhMetaFilePaletteEntries reports it, 0xFFFFFFFF on error).
int32_t EmfPaletteClass(uint32_t n);
