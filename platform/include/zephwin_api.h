/*
 * zephwin_api.h - our declarations of the Windows kernel and graphics API
 * (types, constants, functions) implemented by libzephplatform.  Written from
 * the public documentation of the API: names, values and signatures are the
 * documented ones, so code written against them also builds on Windows.
 *
 * Fixed-width types are used where the platform's are 32-bit (LONG is 32
 * bits here, as on Windows), and WCHAR is UTF-16.
 */
#ifndef ZEPHWIN_API_H
#define ZEPHWIN_API_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Drawing code written against these declarations works through a device context: it gets or
   creates an HDC, selects pens, brushes, fonts and bitmaps into it, sets mapping and colour state,
   and then issues shape, text or blit calls that read that state. The structs carry pixel formats,
   regions and fonts across the C boundary, so their field order and widths are part of the
   contract. Objects a Create call returns belong to the caller, who selects them out again before
   deleting them. ZWAPI keeps each function exported even if the library is built with hidden
   visibility, and the empty calling-convention macros let Windows signatures compile unchanged. */
#define ZWAPI __attribute__((visibility("default")))
#define WINAPI
#define CALLBACK
#define APIENTRY

/* ---- Basic types ------------------------------------------------------ */
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t INT;
/* A plain long is 8 bytes on most 64-bit Unix systems; using it here would grow BITMAPINFOHEADER
   past its 40 bytes and break each struct that is read straight from file data. */
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
/* This differs from wchar_t, which is usually 4 bytes outside Windows, so L"..." literals do not
   fit LPCWSTR there. Counts of WCHAR are UTF-16 units: a character beyond U+FFFF takes two. */
typedef uint16_t WCHAR;
typedef float FLOAT;
/* The _PTR types follow the pointer width, so a pointer or handle survives a round trip through
   them; going through DWORD would drop the upper half on a 64-bit build. */
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t SIZE_T;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef char *LPSTR;
typedef const char *LPCSTR;
typedef WCHAR *LPWSTR;
typedef const WCHAR *LPCWSTR;
typedef BYTE *LPBYTE;
typedef DWORD *LPDWORD;
typedef INT *LPINT;
typedef DWORD COLORREF;
typedef void *HANDLE;
typedef HANDLE HGLOBAL;

#define TRUE 1
#define FALSE 0

/* Handles are distinct pointer types, as in a strict Windows build. */
#define ZW_DECLARE_HANDLE(n) struct n##__ { int unused; }; typedef struct n##__ *n
/* Each line makes a dummy struct (HINSTANCE__) and a pointer typedef to it. Passing an HPEN where
   an HBRUSH is expected is then a compile error in C++, which a shared void pointer would let
   through. */
ZW_DECLARE_HANDLE(HINSTANCE);
ZW_DECLARE_HANDLE(HWND);
ZW_DECLARE_HANDLE(HDC);
ZW_DECLARE_HANDLE(HPEN);
ZW_DECLARE_HANDLE(HBRUSH);
ZW_DECLARE_HANDLE(HFONT);
ZW_DECLARE_HANDLE(HBITMAP);
ZW_DECLARE_HANDLE(HPALETTE);
ZW_DECLARE_HANDLE(HRGN);
ZW_DECLARE_HANDLE(HMETAFILE);
ZW_DECLARE_HANDLE(HENHMETAFILE);
ZW_DECLARE_HANDLE(HCOLORSPACE);
#undef ZW_DECLARE_HANDLE
typedef HINSTANCE HMODULE;
/* Being void *, this accepts each of the handle types above without a cast, which is what lets
   SelectObject and DeleteObject take pens, brushes, fonts and bitmaps. The way back needs a cast
   in C++, and the compiler cannot check that it names the right type. */
typedef void *HGDIOBJ;
/* A placeholder signature: cast the result of GetProcAddress to the function's real type before
   calling it, since a call through a mismatched type is undefined. */
typedef intptr_t(WINAPI *FARPROC)(void);

/* ---- Geometry --------------------------------------------------------- */
typedef struct tagPOINT { LONG x, y; } POINT, *LPPOINT;
/* Four bytes against the eight of POINT, so an array of one cannot be passed as the other; widen
   element by element. */
typedef struct tagPOINTS { SHORT x, y; } POINTS;
typedef struct tagSIZE { LONG cx, cy; } SIZE, *LPSIZE;
typedef struct tagRECT { LONG left, top, right, bottom; } RECT, *LPRECT;
typedef const RECT *LPCRECT;
typedef struct tagRECTL { LONG left, top, right, bottom; } RECTL;
/* Points are row vectors: x' = x*eM11 + y*eM21 + eDx and y' = x*eM12 + y*eM22 + eDy. With eM11 =
   eM22 = 2, eDx = 10 and the rest 0, (3, 4) becomes (16, 8). */
typedef struct tagXFORM { FLOAT eM11, eM12, eM21, eM22, eDx, eDy; } XFORM, *LPXFORM;

/* ---- Colours, palettes ------------------------------------------------ */
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
/* Red sits in the lowest byte: RGB(0x11, 0x22, 0x33) is 0x00332211, and this mask gives back 0x11. */
#define GetRValue(c) ((BYTE)((c) & 0xFF))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xFF))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xFF))
/* The top byte tags how a COLORREF is to be read: 0 for plain RGB, 1 for a palette index, 2 for a
   palette-matched RGB. PALETTEINDEX(5) is 0x01000005, so GetRValue on it yields 5, part of the
   index and not a red level. */
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
/* RGB() leaves the top byte 0 and so cannot produce this value, which keeps the error result
   distinct from white, 0x00FFFFFF. */
#define CLR_INVALID 0xFFFFFFFFu

typedef struct tagPALETTEENTRY { BYTE peRed, peGreen, peBlue, peFlags; } PALETTEENTRY, *LPPALETTEENTRY;
/* A variable-length struct: the array is declared with one entry but palNumEntries of them follow.
   Allocate sizeof(LOGPALETTE) + (n - 1) * 4 bytes, so 8 + 255 * 4 = 1028 for 256 colours. */
typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;
/* These go into peFlags. AnimatePalette changes just the entries that were marked PC_RESERVED. */
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

/* Blue comes first here and red first in PALETTEENTRY, so copying a colour table between the two
   must swap the channels. Read as a little-endian DWORD this is 0x00RRGGBB, the reverse of
   COLORREF. */
typedef struct tagRGBQUAD { BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved; } RGBQUAD;

/* ---- Device-independent bitmaps -------------------------------------- */
typedef struct tagBITMAPINFOHEADER {
    /* The header's own size, 40 for this struct and 12 for BITMAPCOREHEADER. Readers use it to
       tell the layouts apart and to find the colour table, so it must be set before the header is
       passed on. */
    DWORD biSize;
    LONG biWidth;
    /* A positive height means the first row in memory is the bottom one; a negative height means
       top-down. Take the absolute value before computing sizes. */
    LONG biHeight;
    WORD biPlanes;
    /* Rows are padded to 4 bytes: stride = ((biWidth * biBitCount + 31) / 32) * 4. Ten pixels at
       24 bits are 240 bits, and 271 / 32 = 8 gives 32 bytes, not 30. */
    WORD biBitCount;
    DWORD biCompression;
    /* May be 0 for BI_RGB, where the size follows from stride and height; compressed data needs
       the real byte count. */
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    /* Zero at 8 bits or less stands for the full table of 1 << biBitCount entries, not for an
       empty one. */
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;
typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    /* The real length depends on the header: an 8-bit image with a full table needs 40 + 256 * 4 =
       1064 bytes. With DIB_PAL_COLORS the same space holds 16-bit palette indices, and with
       BI_BITFIELDS it starts with three DWORD channel masks. */
    RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;
/* The older layout has unsigned 16-bit dimensions, so it cannot express a top-down image, and its
   colour table uses 3-byte entries rather than RGBQUAD. */
typedef struct tagBITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth, bcHeight, bcPlanes, bcBitCount;
} BITMAPCOREHEADER;
typedef struct tagBITMAP {
    LONG bmType, bmWidth, bmHeight, bmWidthBytes;
    WORD bmPlanes, bmBitsPixel;
    LPVOID bmBits;
} BITMAP;
/* It begins with a BITMAP, so the size given to GetObjectW decides what comes back for a DIB
   section: sizeof(BITMAP) yields the first part, sizeof(DIBSECTION) the whole. */
typedef struct tagDIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION;

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
#define BI_JPEG 4
#define BI_PNG 5
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define DIB_PAL_INDICES 2
/* Passed as init to CreateDIBitmap to fill the new bitmap from the bits argument; without it the
   pixels start undefined. */
#define CBM_INIT 0x04

/* ---- Logical objects -------------------------------------------------- */
typedef struct tagLOGPEN { UINT lopnStyle; POINT lopnWidth; COLORREF lopnColor; } LOGPEN;
/* lbHatch is pointer-wide because lbStyle changes its meaning: an HS_ value for BS_HATCHED, a
   bitmap handle for BS_PATTERN, a pointer to a packed DIB for BS_DIBPATTERNPT. */
typedef struct tagLOGBRUSH { UINT lbStyle; COLORREF lbColor; ULONG_PTR lbHatch; } LOGBRUSH;
typedef struct tagEXTLOGPEN {
    DWORD elpPenStyle, elpWidth;
    UINT elpBrushStyle;
    COLORREF elpColor;
    ULONG_PTR elpHatch;
    DWORD elpNumEntries;
    /* The first of elpNumEntries dash and gap lengths; allocate for the rest when the count is
       above one. */
    DWORD elpStyleEntry[1];
} EXTLOGPEN;

/* Counted in characters with the terminator, so a name has at most 31. The field takes 32 bytes in
   LOGFONTA and 64 in LOGFONTW, which is why the two structs cannot be cast to each other. */
#define LF_FACESIZE 32
typedef struct tagLOGFONTA {
    LONG lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
    BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision,
        lfQuality, lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA;
typedef struct tagLOGFONTW {
    /* The sign of lfHeight matters: negative asks for a character height, positive for a cell
       height that includes internal leading, and 0 for a default. 12 points at 96 dpi is
       -MulDiv(12, 96, 72) = -16. Escapement and orientation are in tenths of a degree. */
    LONG lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
    BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision,
        lfQuality, lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW;
typedef struct tagTEXTMETRICW {
    LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth,
        tmMaxCharWidth, tmWeight, tmOverhang, tmDigitizedAspectX, tmDigitizedAspectY;
    WCHAR tmFirstChar, tmLastChar, tmDefaultChar, tmBreakChar;
    /* The lowest bit of tmPitchAndFamily is set for variable-pitch fonts, the opposite of what
       FIXED_PITCH suggests, so do not test it with that constant. */
    BYTE tmItalic, tmUnderlined, tmStruckOut, tmPitchAndFamily, tmCharSet;
} TEXTMETRICW;

typedef struct tagPOLYTEXTW {
    int x, y;
    UINT n;
    LPCWSTR lpstr;
    UINT uiFlags;
    RECT rcl;
    int *pdx;
} POLYTEXTW;

/* Channels are 16 bits wide with the 8-bit level in the high byte: full red is 0xFF00, and a plain
   0xFF would come out almost black. */
typedef struct _TRIVERTEX { LONG x, y; USHORT Red, Green, Blue, Alpha; } TRIVERTEX;
/* The members are indices into the TRIVERTEX array given to GradientFill, not coordinates. */
typedef struct _GRADIENT_RECT { ULONG UpperLeft, LowerRight; } GRADIENT_RECT;
typedef struct _GRADIENT_TRIANGLE { ULONG Vertex1, Vertex2, Vertex3; } GRADIENT_TRIANGLE;
typedef struct _BLENDFUNCTION { BYTE BlendOp, BlendFlags, SourceConstantAlpha, AlphaFormat; } BLENDFUNCTION;

/* dwSize is the size of this header, 32 bytes, while nRgnSize covers just the rectangles that
   follow it. */
typedef struct _RGNDATAHEADER { DWORD dwSize, iType, nCount, nRgnSize; RECT rcBound; } RGNDATAHEADER;
/* Buffer holds nCount RECTs of 16 bytes, so three rectangles need 32 + 48 = 80 bytes. Compute from
   sizeof(RGNDATAHEADER): sizeof(RGNDATA) is 36, because the one-byte array is padded. */
typedef struct _RGNDATA { RGNDATAHEADER rdh; char Buffer[1]; } RGNDATA;

/* ---- Constants -------------------------------------------------------- */
/* Mapping modes */
#define MM_TEXT 1
/* From here to MM_TWIPS the units are physical and y grows upwards, so drawing below the origin
   takes negative y; MM_TEXT uses pixels with y growing downwards. */
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
/* The viewport extent is adjusted to keep both axes at one scale, so set the window extent before
   the viewport extent. */
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8
/* Graphics modes, world transform */
#define GM_COMPATIBLE 1
/* World transforms need this mode; SetWorldTransform fails while the context is still
   GM_COMPATIBLE. */
#define GM_ADVANCED 2
#define MWT_IDENTITY 1
/* Left multiplication applies the new matrix before the current one, right multiplication after
   it. Scaling by 2 on top of a shift of 10 sends x = 1 to 12 with left and to 22 with right. */
#define MWT_LEFTMULTIPLY 2
#define MWT_RIGHTMULTIPLY 3
#define MWT_SET 4
/* Background modes */
#define TRANSPARENT 1
#define OPAQUE 2
/* Poly fill modes */
#define ALTERNATE 1
#define WINDING 2
/* Stretch modes */
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE
/* Arc directions */
#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2
/* Binary raster operations */
#define R2_BLACK 1
/* Each code is a four-bit truth table plus one, taking pen = 1100 and destination = 1010 in
   binary. XOR gives 0110 = 6, hence R2_XORPEN is 7; a plain copy gives 1100 = 12, hence 13. */
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16
/* Ternary raster operations */
#define SRCCOPY 0x00CC0020u
/* Bits 16 to 23 are the truth table for pattern = 0xF0, source = 0xCC and destination = 0xAA:
   source OR destination is 0xEE. Codes whose result does not depend on the source, such as PATCOPY
   (0xF0), also suit PatBlt. */
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u
/* This and CAPTUREBLT are flags ORed onto a raster operation; mask them off before comparing with
   a code such as SRCCOPY. */
#define NOMIRRORBITMAP 0x80000000u
#define CAPTUREBLT 0x40000000u
/* The table byte of back moves into the top byte, above fore: MAKEROP4(SRCCOPY, PATCOPY) is
   0xF0CC0020. MaskBlt uses fore where the mask bit is 1 and back where it is 0. */
#define MAKEROP4(fore, back) (DWORD)((((back) << 8) & 0xFF000000) | (fore))
/* Pen styles */
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
/* An extended pen style packs four fields. PS_GEOMETRIC | PS_JOIN_MITER | PS_ENDCAP_FLAT | PS_DASH
   is 0x00012201. Solid, round cap, round join and cosmetic are all 0, so apply the field's mask
   and compare with ==. */
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000
/* Brush styles and hatches */
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6
#define BS_PATTERN8X8 7
#define BS_DIBPATTERN8X8 8
#define BS_MONOPATTERN 9
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5
/* Stock objects */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
/* Its colour, like that of DC_PEN, is an attribute of the device context, changed by
   SetDCBrushColor and SetDCPenColor without creating an object. */
#define DC_BRUSH 18
#define DC_PEN 19
/* Object types */
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13
#define OBJ_COLORSPACE 14
/* Text alignment */
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
/* TA_CENTER (6) contains the TA_RIGHT bit (2), and TA_BASELINE (24) contains TA_BOTTOM (8). Mask
   the whole field and compare: align & TA_RIGHT is also true for centred text. */
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_RTLREADING 256
#define TA_MASK (TA_BASELINE + TA_CENTER + TA_UPDATECP + TA_RTLREADING)
#define VTA_BASELINE TA_BASELINE
#define VTA_CENTER TA_CENTER
/* ExtTextOut options */
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010
#define ETO_RTLREADING 0x0080
#define ETO_NUMERICSLOCAL 0x0400
#define ETO_NUMERICSLATIN 0x0800
#define ETO_IGNORELANGUAGE 0x1000
/* The dx array then holds a pair of x and y advances per character, so it needs twice as many
   entries as the text count. */
#define ETO_PDY 0x2000
/* Font weights, charsets, pitch and family */
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
/* A zeroed LOGFONT asks for ANSI_CHARSET, not this value, so the default has to be set explicitly. */
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define MAC_CHARSET 77
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define JOHAB_CHARSET 130
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define OEM_CHARSET 255
#define DEFAULT_PITCH 0
/* Pitch occupies the low two bits and family the high four, so they combine by OR: FF_ROMAN |
   VARIABLE_PITCH is 0x12. */
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
/* Regions */
#define ERROR 0
/* An empty region is a successful result; failure is ERROR, which is 0. */
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
#define RDH_RECTANGLES 1
/* PolyDraw point types */
#define PT_CLOSEFIGURE 0x01
#define PT_LINETO 0x02
#define PT_BEZIERTO 0x04
/* PT_MOVETO has the bits of both PT_LINETO and PT_BEZIERTO, so strip PT_CLOSEFIGURE and compare
   for equality instead of testing bits. A closing line is 2 | 1 = 3. */
#define PT_MOVETO 0x06
/* Flood fill */
#define FLOODFILLBORDER 0
#define FLOODFILLSURFACE 1
/* Gradient fill, alpha blend */
#define GRADIENT_FILL_RECT_H 0x00
#define GRADIENT_FILL_RECT_V 0x01
#define GRADIENT_FILL_TRIANGLE 0x02
#define AC_SRC_OVER 0x00
/* The source colours must already be multiplied by their alpha: full red at alpha 128 is stored as
   128, not 255. */
#define AC_SRC_ALPHA 0x01
/* Layout */
#define LAYOUT_RTL 0x00000001
#define LAYOUT_BITMAPORIENTATIONPRESERVED 0x00000008
/* Device capabilities */
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define RASTERCAPS 38
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
#define DT_RASDISPLAY 1
#define RC_PALETTE 0x0100
/* Global memory */
#define GMEM_FIXED 0x0000
/* The returned handle is not an address; GlobalLock turns it into one, and each lock needs a
   matching GlobalUnlock. */
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
/* Library loading */
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

/* Error codes of GetLastError */
#define ERROR_SUCCESS 0
#define NO_ERROR 0
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_PARAMETER 87
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127
#define ERROR_NOT_LOCKED 158

/* ---- Kernel ----------------------------------------------------------- */
ZWAPI HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
ZWAPI LPVOID WINAPI GlobalLock(HGLOBAL mem);
/* Returns FALSE both when the last lock is released and on failure; GetLastError tells them apart,
   being NO_ERROR in the first case. */
ZWAPI BOOL WINAPI GlobalUnlock(HGLOBAL mem);
/* Success is a null return; on failure the handle itself comes back. */
ZWAPI HGLOBAL WINAPI GlobalFree(HGLOBAL mem);
ZWAPI SIZE_T WINAPI GlobalSize(HGLOBAL mem);
ZWAPI HMODULE WINAPI LoadLibraryA(LPCSTR fileName);
ZWAPI FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
ZWAPI BOOL WINAPI FreeLibrary(HMODULE module);
/* The product is held in 64 bits and the quotient is rounded, not truncated: MulDiv(11, 96, 72) is
   15 from 14.67. A zero denominator or an overflowing result gives -1, which can also be a genuine
   answer. */
ZWAPI int WINAPI MulDiv(int number, int numerator, int denominator);
ZWAPI LPSTR WINAPI lstrcpyA(LPSTR dest, LPCSTR src);
ZWAPI void WINAPI OutputDebugStringA(LPCSTR text);
ZWAPI DWORD WINAPI GetLastError(void);
ZWAPI void WINAPI SetLastError(DWORD error);

/* ---- Device contexts, objects ------------------------------------------ */
ZWAPI HDC WINAPI GetDC(HWND window);
/* Pairs with GetDC, while DeleteDC pairs with CreateCompatibleDC; the two are not interchangeable. */
ZWAPI int WINAPI ReleaseDC(HWND window, HDC dc);
ZWAPI HDC WINAPI CreateCompatibleDC(HDC dc);
ZWAPI BOOL WINAPI DeleteDC(HDC dc);
ZWAPI int WINAPI GetDeviceCaps(HDC dc, int index);
ZWAPI int WINAPI SaveDC(HDC dc);
/* A positive value is a level returned by SaveDC, a negative one counts back from the top, so -1
   undoes the latest save. Levels saved after the restored one are discarded. */
ZWAPI BOOL WINAPI RestoreDC(HDC dc, int saved);
/* Returns the object it replaced; keep it and select it back before deleting your own. For a
   region the result is a complexity code instead. */
ZWAPI HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
ZWAPI BOOL WINAPI DeleteObject(HGDIOBJ object);
ZWAPI HGDIOBJ WINAPI GetStockObject(int index);
ZWAPI HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type);
ZWAPI DWORD WINAPI GetObjectType(HGDIOBJ object);
ZWAPI int WINAPI GetObjectW(HGDIOBJ object, int size, LPVOID out);
/* Call this before touching the pixels of a DIB section directly, because batched drawing may not
   have reached them yet. */
ZWAPI BOOL WINAPI GdiFlush(void);

/* With a null section the memory behind bits belongs to the bitmap and goes away with
   DeleteObject, so the caller must not free it. */
ZWAPI HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO *info, UINT usage, void **bits,
                                      HANDLE section, DWORD offset);
ZWAPI HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitCount,
                                  const void *bits);
/* A fresh memory context holds a 1 by 1 monochrome bitmap, so pass the original device's context
   here to get a colour bitmap. */
ZWAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
ZWAPI HBITMAP WINAPI CreateDIBitmap(HDC dc, const BITMAPINFOHEADER *header, DWORD init,
                                    const void *bits, const BITMAPINFO *info, UINT usage);
ZWAPI int WINAPI GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
                           BITMAPINFO *info, UINT usage);
ZWAPI int WINAPI SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void *bits,
                           const BITMAPINFO *info, UINT usage);

/* Mapping and world transform */
ZWAPI int WINAPI SetMapMode(HDC dc, int mode);
ZWAPI int WINAPI GetMapMode(HDC dc);
/* Device x = (x - window origin) * viewport extent / window extent + viewport origin. With origins
   100 and 20 and extents 200 and 400, x = 150 maps to 50 * 400 / 200 + 20 = 120. */
ZWAPI BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous);
ZWAPI BOOL WINAPI SetWindowExtEx(HDC dc, int x, int y, LPSIZE previous);
ZWAPI BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
ZWAPI BOOL WINAPI SetViewportExtEx(HDC dc, int x, int y, LPSIZE previous);
ZWAPI BOOL WINAPI OffsetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous);
ZWAPI BOOL WINAPI OffsetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
ZWAPI BOOL WINAPI ScaleWindowExtEx(HDC dc, int xNum, int xDenom, int yNum, int yDenom,
                                   LPSIZE previous);
ZWAPI BOOL WINAPI ScaleViewportExtEx(HDC dc, int xNum, int xDenom, int yNum, int yDenom,
                                     LPSIZE previous);
ZWAPI BOOL WINAPI GetWindowOrgEx(HDC dc, LPPOINT out);
ZWAPI BOOL WINAPI GetWindowExtEx(HDC dc, LPSIZE out);
ZWAPI BOOL WINAPI GetViewportOrgEx(HDC dc, LPPOINT out);
ZWAPI BOOL WINAPI GetViewportExtEx(HDC dc, LPSIZE out);
ZWAPI int WINAPI SetGraphicsMode(HDC dc, int mode);
ZWAPI int WINAPI GetGraphicsMode(HDC dc);
ZWAPI BOOL WINAPI SetWorldTransform(HDC dc, const XFORM *xform);
ZWAPI BOOL WINAPI ModifyWorldTransform(HDC dc, const XFORM *xform, DWORD mode);
ZWAPI BOOL WINAPI GetWorldTransform(HDC dc, LPXFORM out);
ZWAPI BOOL WINAPI LPtoDP(HDC dc, LPPOINT points, int count);
ZWAPI BOOL WINAPI DPtoLP(HDC dc, LPPOINT points, int count);

/* Attributes */
ZWAPI COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour);
ZWAPI COLORREF WINAPI GetBkColor(HDC dc);
ZWAPI int WINAPI SetBkMode(HDC dc, int mode);
ZWAPI int WINAPI GetBkMode(HDC dc);
ZWAPI COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour);
ZWAPI COLORREF WINAPI GetTextColor(HDC dc);
ZWAPI int WINAPI SetROP2(HDC dc, int rop2);
ZWAPI int WINAPI GetROP2(HDC dc);
ZWAPI int WINAPI SetPolyFillMode(HDC dc, int mode);
ZWAPI int WINAPI GetPolyFillMode(HDC dc);
ZWAPI int WINAPI SetStretchBltMode(HDC dc, int mode);
ZWAPI int WINAPI GetStretchBltMode(HDC dc);
ZWAPI UINT WINAPI SetTextAlign(HDC dc, UINT align);
ZWAPI UINT WINAPI GetTextAlign(HDC dc);
ZWAPI int WINAPI SetTextCharacterExtra(HDC dc, int extra);
ZWAPI BOOL WINAPI SetTextJustification(HDC dc, int extra, int count);
ZWAPI DWORD WINAPI SetMapperFlags(HDC dc, DWORD flags);
ZWAPI DWORD WINAPI SetLayout(HDC dc, DWORD layout);
ZWAPI int WINAPI SetArcDirection(HDC dc, int direction);
ZWAPI int WINAPI GetArcDirection(HDC dc);
ZWAPI BOOL WINAPI SetMiterLimit(HDC dc, FLOAT limit, FLOAT *previous);
ZWAPI BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);
ZWAPI BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous);
ZWAPI BOOL WINAPI GetCurrentPositionEx(HDC dc, LPPOINT out);
ZWAPI COLORREF WINAPI SetDCBrushColor(HDC dc, COLORREF colour);
ZWAPI COLORREF WINAPI SetDCPenColor(HDC dc, COLORREF colour);

/* Pens, brushes, fonts */
ZWAPI HPEN WINAPI CreatePen(int style, int width, COLORREF colour);
ZWAPI HPEN WINAPI CreatePenIndirect(const LOGPEN *pen);
ZWAPI HPEN WINAPI ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH *brush, DWORD styleCount,
                               const DWORD *styles);
ZWAPI HBRUSH WINAPI CreateSolidBrush(COLORREF colour);
ZWAPI HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF colour);
ZWAPI HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap);
ZWAPI HBRUSH WINAPI CreateDIBPatternBrushPt(const void *packedDib, UINT usage);
ZWAPI HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH *brush);
ZWAPI HFONT WINAPI CreateFontIndirectW(const LOGFONTW *font);
ZWAPI HFONT WINAPI CreateFontIndirectA(const LOGFONTA *font);
ZWAPI BOOL WINAPI GetTextMetricsW(HDC dc, TEXTMETRICW *out);
ZWAPI BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE out);

/* Palettes */
ZWAPI HPALETTE WINAPI CreatePalette(const LOGPALETTE *palette);
ZWAPI HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL background);
/* Maps the palette chosen by SelectPalette onto the device, so it has to follow that call. */
ZWAPI UINT WINAPI RealizePalette(HDC dc);
ZWAPI UINT WINAPI SetPaletteEntries(HPALETTE palette, UINT start, UINT count,
                                    const PALETTEENTRY *entries);
ZWAPI UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count,
                                    LPPALETTEENTRY entries);
ZWAPI BOOL WINAPI ResizePalette(HPALETTE palette, UINT count);
ZWAPI BOOL WINAPI AnimatePalette(HPALETTE palette, UINT start, UINT count,
                                 const PALETTEENTRY *entries);
ZWAPI UINT WINAPI GetNearestPaletteIndex(HPALETTE palette, COLORREF colour);

/* Lines and shapes */
ZWAPI BOOL WINAPI LineTo(HDC dc, int x, int y);
ZWAPI BOOL WINAPI Polyline(HDC dc, const POINT *points, int count);
ZWAPI BOOL WINAPI PolylineTo(HDC dc, const POINT *points, DWORD count);
ZWAPI BOOL WINAPI PolyPolyline(HDC dc, const POINT *points, const DWORD *counts, DWORD polys);
ZWAPI BOOL WINAPI Polygon(HDC dc, const POINT *points, int count);
ZWAPI BOOL WINAPI PolyPolygon(HDC dc, const POINT *points, const INT *counts, int polys);
ZWAPI BOOL WINAPI PolyBezier(HDC dc, const POINT *points, DWORD count);
/* Continues from the current position, so it takes 3 points per curve, whereas PolyBezier needs a
   starting point as well: two joined curves are 6 points here and 7 there. */
ZWAPI BOOL WINAPI PolyBezierTo(HDC dc, const POINT *points, DWORD count);
ZWAPI BOOL WINAPI PolyDraw(HDC dc, const POINT *points, const BYTE *types, int count);
ZWAPI BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
ZWAPI BOOL WINAPI RoundRect(HDC dc, int left, int top, int right, int bottom, int width,
                            int height);
ZWAPI BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom);
ZWAPI BOOL WINAPI Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart,
                      int xEnd, int yEnd);
ZWAPI BOOL WINAPI ArcTo(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart,
                        int xEnd, int yEnd);
ZWAPI BOOL WINAPI Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart,
                        int xEnd, int yEnd);
ZWAPI BOOL WINAPI Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart,
                      int xEnd, int yEnd);
ZWAPI BOOL WINAPI AngleArc(HDC dc, int x, int y, DWORD radius, FLOAT start, FLOAT sweep);
ZWAPI COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF colour);
ZWAPI BOOL WINAPI SetPixelV(HDC dc, int x, int y, COLORREF colour);
ZWAPI COLORREF WINAPI GetPixel(HDC dc, int x, int y);
ZWAPI BOOL WINAPI FloodFill(HDC dc, int x, int y, COLORREF colour);
ZWAPI BOOL WINAPI ExtFloodFill(HDC dc, int x, int y, COLORREF colour, UINT type);
ZWAPI int WINAPI FillRect(HDC dc, const RECT *rect, HBRUSH brush);

/* Paths */
ZWAPI BOOL WINAPI BeginPath(HDC dc);
/* The path must be closed off here before FillPath, StrokePath, SelectClipPath or PathToRegion can
   use it, and each of those consumes it. */
ZWAPI BOOL WINAPI EndPath(HDC dc);
ZWAPI BOOL WINAPI CloseFigure(HDC dc);
ZWAPI BOOL WINAPI AbortPath(HDC dc);
ZWAPI BOOL WINAPI FillPath(HDC dc);
ZWAPI BOOL WINAPI StrokePath(HDC dc);
ZWAPI BOOL WINAPI StrokeAndFillPath(HDC dc);
ZWAPI BOOL WINAPI FlattenPath(HDC dc);
ZWAPI BOOL WINAPI WidenPath(HDC dc);
ZWAPI BOOL WINAPI SelectClipPath(HDC dc, int mode);
ZWAPI HRGN WINAPI PathToRegion(HDC dc);

/* Regions and clipping */
ZWAPI HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
ZWAPI HRGN WINAPI CreateRectRgnIndirect(const RECT *rect);
ZWAPI HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom);
ZWAPI HRGN WINAPI CreateRoundRectRgn(int left, int top, int right, int bottom, int width,
                                     int height);
ZWAPI HRGN WINAPI CreatePolygonRgn(const POINT *points, int count, int mode);
ZWAPI HRGN WINAPI CreatePolyPolygonRgn(const POINT *points, const INT *counts, int polys,
                                       int mode);
ZWAPI HRGN WINAPI ExtCreateRegion(const XFORM *xform, DWORD count, const RGNDATA *data);
/* dest must already be a valid region, since its contents are replaced and no new handle is made;
   it may be the same as a or b. */
ZWAPI int WINAPI CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
ZWAPI int WINAPI OffsetRgn(HRGN region, int x, int y);
ZWAPI BOOL WINAPI SetRectRgn(HRGN region, int left, int top, int right, int bottom);
ZWAPI int WINAPI GetRgnBox(HRGN region, LPRECT out);
/* Call with a null out to learn the size in bytes, then again with a buffer of that size. */
ZWAPI DWORD WINAPI GetRegionData(HRGN region, DWORD size, RGNDATA *out);
ZWAPI BOOL WINAPI PtInRegion(HRGN region, int x, int y);
ZWAPI BOOL WINAPI FillRgn(HDC dc, HRGN region, HBRUSH brush);
ZWAPI BOOL WINAPI FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
ZWAPI BOOL WINAPI InvertRgn(HDC dc, HRGN region);
ZWAPI BOOL WINAPI PaintRgn(HDC dc, HRGN region);
/* The context keeps a copy, so the caller still owns the region and may delete it. Its coordinates
   are device units, and a null region removes the clipping. */
ZWAPI int WINAPI SelectClipRgn(HDC dc, HRGN region);
ZWAPI int WINAPI ExtSelectClipRgn(HDC dc, HRGN region, int mode);
ZWAPI int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
ZWAPI int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
ZWAPI int WINAPI OffsetClipRgn(HDC dc, int x, int y);
ZWAPI int WINAPI SetMetaRgn(HDC dc);
ZWAPI int WINAPI GetClipBox(HDC dc, LPRECT out);
ZWAPI int WINAPI GetClipRgn(HDC dc, HRGN out);

/* Bitmaps and blits */
ZWAPI BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
ZWAPI BOOL WINAPI BitBlt(HDC dc, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                         DWORD rop);
ZWAPI BOOL WINAPI StretchBlt(HDC dc, int x, int y, int width, int height, HDC src, int xSrc,
                             int ySrc, int wSrc, int hSrc, DWORD rop);
ZWAPI BOOL WINAPI MaskBlt(HDC dc, int x, int y, int width, int height, HDC src, int xSrc,
                          int ySrc, HBITMAP mask, int xMask, int yMask, DWORD rop);
/* points gives three corners: upper left A, upper right B and lower left C. The fourth is B + C -
   A. */
ZWAPI BOOL WINAPI PlgBlt(HDC dc, const POINT *points, HDC src, int xSrc, int ySrc, int width,
                         int height, HBITMAP mask, int xMask, int yMask);
ZWAPI int WINAPI StretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc,
                               int ySrc, int wSrc, int hSrc, const void *bits,
                               const BITMAPINFO *info, UINT usage, DWORD rop);
ZWAPI int WINAPI SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height,
                                   int xSrc, int ySrc, UINT startScan, UINT scanLines,
                                   const void *bits, const BITMAPINFO *info, UINT usage);
ZWAPI BOOL WINAPI AlphaBlend(HDC dc, int x, int y, int width, int height, HDC src, int xSrc,
                             int ySrc, int wSrc, int hSrc, BLENDFUNCTION blend);
ZWAPI BOOL WINAPI TransparentBlt(HDC dc, int x, int y, int width, int height, HDC src, int xSrc,
                                 int ySrc, int wSrc, int hSrc, UINT transparent);
/* mode decides how mesh is read, as GRADIENT_RECT or GRADIENT_TRIANGLE, and meshCount counts those
   elements, not vertices. */
ZWAPI BOOL WINAPI GradientFill(HDC dc, TRIVERTEX *vertices, ULONG count, void *mesh,
                               ULONG meshCount, ULONG mode);

/* Text */
ZWAPI BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
ZWAPI BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
ZWAPI BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT *rect, LPCSTR text,
                              UINT count, const INT *dx);
ZWAPI BOOL WINAPI ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT *rect, LPCWSTR text,
                              UINT count, const INT *dx);
ZWAPI BOOL WINAPI PolyTextOutW(HDC dc, const POLYTEXTW *texts, int count);

/* Metafiles */
ZWAPI HMETAFILE WINAPI SetMetaFileBitsEx(UINT size, const BYTE *data);
ZWAPI UINT WINAPI GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID data);
ZWAPI BOOL WINAPI DeleteMetaFile(HMETAFILE metafile);
ZWAPI HMETAFILE WINAPI CopyMetaFileA(HMETAFILE metafile, LPCSTR fileName);
ZWAPI BOOL WINAPI PlayMetaFile(HDC dc, HMETAFILE metafile);
ZWAPI HENHMETAFILE WINAPI SetEnhMetaFileBits(UINT size, const BYTE *data);
/* As with GetMetaFileBitsEx, a null data pointer returns the size needed. The handle stays valid
   afterwards and still has to be deleted. */
ZWAPI UINT WINAPI GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, LPBYTE data);
ZWAPI BOOL WINAPI DeleteEnhMetaFile(HENHMETAFILE metafile);
ZWAPI HENHMETAFILE WINAPI CopyEnhMetaFileA(HENHMETAFILE metafile, LPCSTR fileName);
ZWAPI BOOL WINAPI PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT *rect);
ZWAPI UINT WINAPI GetEnhMetaFilePaletteEntries(HENHMETAFILE metafile, UINT count,
                                               LPPALETTEENTRY entries);

#ifdef __cplusplus
}
#endif

#endif /* ZEPHWIN_API_H */
