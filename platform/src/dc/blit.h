// Blits of the device-context layer for callers inside the platform (the
// metafile players, brushes): the same operations as the API's blit
// functions, with the DIBs given as bounded views instead of bare pointers.
#pragma once
#include <cstdint>

#include "le_cursor.h"
#include "zephwin.h"

namespace zeph {

struct BrushPattern;

// A DIB as two bounded views: header with colour table, and pixels.
struct DibView {
    ByteView info;
    ByteView bits;
    uint32_t usage = DIB_RGB_COLORS;
};

// Splits a packed DIB (header, colour table, pixels) into a DibView; false
// when the header cannot be read or its colour table runs past the end.
bool SplitPackedDib(ByteView packed, uint32_t usage, DibView *out);

// StretchDIBits: source rectangle in DIB pixels with ySrc counted from the
// bottom row.  Returns the number of scan lines drawn, 0 on failure.
int StretchDibView(HDC dc, int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc,
                   int hSrc, const DibView &dib, DWORD rop);

// SetDIBitsToDevice with views.  Returns the number of scan lines drawn.
int SetDibViewToDevice(HDC dc, int xDst, int yDst, DWORD width, DWORD height, int xSrc,
                       int ySrc, UINT startScan, UINT scanLines, const DibView &dib);

// The source of a metafile's BitBlt-like record: its DIB seen through a memory
// DC over it, so source coordinates count from the top row, transformed by
// `srcXform` (scale and offset only; null for identity).  An empty DibView
// means the operation has no source (the ROP must not read one).
struct DibBlitSource {
    DibView dib;
    const XFORM *srcXform = nullptr;
    COLORREF srcBkColor = RGB(255, 255, 255);
};

BOOL StretchBltDib(HDC dc, int x, int y, int w, int h, const DibBlitSource &src, int xSrc,
                   int ySrc, int wSrc, int hSrc, DWORD rop);
BOOL AlphaBlendDib(HDC dc, int x, int y, int w, int h, const DibBlitSource &src, int xSrc,
                   int ySrc, int wSrc, int hSrc, BLENDFUNCTION blend);
BOOL TransparentBltDib(HDC dc, int x, int y, int w, int h, const DibBlitSource &src, int xSrc,
                       int ySrc, int wSrc, int hSrc, UINT transparent);
// The mask is a 1-bit DIB; coordinates as for the source.
BOOL MaskBltDib(HDC dc, int x, int y, int w, int h, const DibBlitSource &src, int xSrc,
                int ySrc, const DibView &mask, int xMask, int yMask, DWORD rop);
BOOL PlgBltDib(HDC dc, const POINT points[3], const DibBlitSource &src, int xSrc, int ySrc,
               int w, int h, const DibView &mask, int xMask, int yMask);

// Decodes a packed DIB once into a brush pattern (CreateDIBPatternBrushPt and
// the metafile pattern-brush records).  DIB_PAL_COLORS patterns keep their
// palette indices, resolved against the DC's palette when drawn.
bool DecodeDibPatternBrush(ByteView packed, uint32_t usage, BrushPattern *out);
// The same for a packed DIB given by pointer alone (CreateDIBPatternBrushPt):
// its header says how long it is, as the platform trusts it.
bool DecodeDibPatternBrushAt(const void *packed, uint32_t usage, BrushPattern *out);

}  // namespace zeph
