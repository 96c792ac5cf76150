/*
 * zephwmf.h - the filter module's binary interface.
 *
 * Every record here is owned by the host and crosses the module boundary as
 * raw memory, so all of them are byte-packed.  In a 32-bit build the layout
 * is the documented one (4-byte pointers) and every offset is checked at
 * compile time; a 64-bit build keeps the same field order with natural
 * pointer width, so offsets after a pointer move.
 *
 * Usable from C and C++.
 */
#ifndef ZEPHWMF_H
#define ZEPHWMF_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Calling convention of the exports, the host services and the callbacks. */
#if defined(_WIN32) && !defined(_WIN64)
#define FLT_CALL __stdcall
#else
#define FLT_CALL
#endif

#if defined(_WIN32)
#if defined(ZEPHWMF_BUILD)
#define FLT_EXPORT __declspec(dllexport)
#else
#define FLT_EXPORT __declspec(dllimport)
#endif
#else
#define FLT_EXPORT __attribute__((visibility("default")))
#endif

/* Result codes. */
#define FLT_SUCCESS 1
#define FLT_FAILURE (-1)
#define FLT_ERR_WRITE (-5)
#define FLT_ERR_READ (-7)
#define FLT_ERR_FORMAT (-9)
#define FLT_ERR_CREATE (-14)
#define FLT_ERR_BPP (-27)

/* Format codes. */
#define FLT_FORMAT_WMF 15
#define FLT_FORMAT_EMF 116

/* Row numbering: row 0 is the bottom row of the picture. */
#define ROW_ORDER_BOTTOM_UP 2

/* Save flag set by fltSave for a 24-bit save. */
#define FLT_SAVE_24BIT 0x1000u

/* Row flags of RowCallback: 3 on every row, plus these. */
#define ROW_FLAG_BASE 3
#define ROW_FLAG_FIRST 4
#define ROW_FLAG_LAST 8

#pragma pack(push, 1)

/* The kernel's bitmap descriptor, 156 bytes.  Only the named fields are the
 * module's business; the reserved bytes belong to the kernel. */
typedef struct HostBitmap {
    uint8_t HostReserved0[8];   /* 0x00 */
    int32_t Width;              /* 0x08 */
    int32_t Height;             /* 0x0C */
    int32_t BitsPerPixel;       /* 0x10 */
    int32_t BytesPerLine;       /* 0x14 */
    uint8_t HostReserved1[12];  /* 0x18 */
    int32_t ColorCount;         /* 0x24 */
    uint8_t HostReserved2[4];   /* 0x28 */
    int32_t RowOrder;           /* 0x2C */
    int32_t Order;              /* 0x30 */
    uint8_t HostReserved3[16];  /* 0x34 */
    int32_t XResolution;        /* 0x44 */
    int32_t YResolution;        /* 0x48 */
    uint8_t HostReserved4[80];  /* 0x4C */
} HostBitmap;

#define HOST_BITMAP_SIZE 156

/* What fltInfo reports, at least 84 bytes. */
typedef struct FltImageInfo {
    int32_t Format;             /* 0x00 */
    uint8_t Reserved0[16];      /* 0x04 */
    int32_t Width;              /* 0x14 */
    int32_t Height;             /* 0x18 */
    int32_t BitsPerPixel;       /* 0x1C */
    uint8_t Reserved1[4];       /* 0x20 */
    uint32_t ImageSize;         /* 0x24 */
    char Compression[20];       /* 0x28 */
    int32_t RowOrder;           /* 0x3C */
    int32_t Order;              /* 0x40 */
    uint8_t Reserved2[8];       /* 0x44 */
    int32_t XResolution;        /* 0x4C */
    int32_t YResolution;        /* 0x50 */
} FltImageInfo;

/* Argument of fltInfo, at least 52 bytes. */
typedef struct FltInfoRequest {
    uint8_t Reserved0[4];       /* 0x00 */
    int32_t FileHandle;         /* 0x04 */
    FltImageInfo *Info;         /* 0x08 */
    uint8_t Reserved1[36];      /* 0x0C */
    int32_t Resolution;         /* 0x30 */
} FltInfoRequest;

typedef int32_t(FLT_CALL *FltRowCallback)(FltImageInfo *info, HostBitmap *bitmap, uint8_t *row,
                                          int32_t flags, int32_t index, int32_t count,
                                          uintptr_t callbackData);

typedef int32_t(FLT_CALL *FltBeginSave)(HostBitmap *bitmap, HostBitmap **converted,
                                        int32_t bitsPerPixel, uint32_t *flags, uint8_t **rowBuffer,
                                        int32_t one, uint32_t param1, uint32_t param2,
                                        uint8_t **palette);

typedef int32_t(FLT_CALL *FltGetSaveRow)(HostBitmap *bitmap, HostBitmap *converted,
                                         uint8_t *rowBuffer, int32_t row, int32_t count,
                                         uint32_t flags, uint32_t param1, uint32_t param2,
                                         uint8_t *palette);

typedef int32_t(FLT_CALL *FltEndSave)(HostBitmap *bitmap, HostBitmap **converted, uint32_t *flags,
                                      uint8_t **rowBuffer, uint8_t **palette);

/* Argument of fltLoad, at least 124 bytes. */
typedef struct FltLoadRequest {
    const char *FileName;       /* 0x00 */
    HostBitmap *Bitmap;         /* 0x04 */
    FltRowCallback RowCallback; /* 0x08 */
    uintptr_t CallbackData;     /* 0x0C */
    uint8_t Reserved0[72];      /* 0x10 */
    FltImageInfo *Info;         /* 0x58 */
    uint8_t Reserved1[12];      /* 0x5C */
    int32_t Resolution;         /* 0x68 */
    uint8_t Reserved2[12];      /* 0x6C */
    uintptr_t VectorHandle;     /* 0x78 */
} FltLoadRequest;

/* Argument of fltSave, at least 1463 bytes; 32-bit fields at odd offsets. */
typedef struct FltSaveRequest {
    const char *FileName;       /* 0x000 */
    HostBitmap *Bitmap;         /* 0x004 */
    int32_t BitsPerPixel;       /* 0x008 */
    int32_t Format;             /* 0x00C */
    uint32_t Flags;             /* 0x010 */
    uint32_t ConvertParam1;     /* 0x014 */
    uint32_t ConvertParam2;     /* 0x018 */
    uint8_t Reserved0[1395];    /* 0x01C */
    FltBeginSave BeginSave;     /* 0x58F */
    FltEndSave EndSave;         /* 0x593 */
    FltGetSaveRow GetSaveRow;   /* 0x597 */
    uint8_t Reserved1[24];      /* 0x59B */
    uintptr_t VectorHandle;     /* 0x5B3 */
} FltSaveRequest;

#pragma pack(pop)

/* Palette block handed back by BeginSave: entries from byte 8, 4 bytes each
 * (blue, green, red, fourth byte). */
#define FLT_PALETTE_ENTRY_OFFSET 8

/* The exports. */
FLT_EXPORT int32_t FLT_CALL fltInfo(FltInfoRequest *request);
FLT_EXPORT int32_t FLT_CALL fltLoad(FltLoadRequest *request);
FLT_EXPORT int32_t FLT_CALL fltSave(FltSaveRequest *request);

#ifdef __cplusplus
}
#endif

/* Layout checks: the documented offsets hold for the 32-bit layout. */
#if defined(__cplusplus)
#define FLT_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#define FLT_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif
#include <stddef.h>
FLT_STATIC_ASSERT(sizeof(HostBitmap) == 156, "HostBitmap is 156 bytes");
FLT_STATIC_ASSERT(offsetof(HostBitmap, Width) == 0x08, "HostBitmap.Width");
FLT_STATIC_ASSERT(offsetof(HostBitmap, Height) == 0x0C, "HostBitmap.Height");
FLT_STATIC_ASSERT(offsetof(HostBitmap, BitsPerPixel) == 0x10, "HostBitmap.BitsPerPixel");
FLT_STATIC_ASSERT(offsetof(HostBitmap, BytesPerLine) == 0x14, "HostBitmap.BytesPerLine");
FLT_STATIC_ASSERT(offsetof(HostBitmap, ColorCount) == 0x24, "HostBitmap.ColorCount");
FLT_STATIC_ASSERT(offsetof(HostBitmap, RowOrder) == 0x2C, "HostBitmap.RowOrder");
FLT_STATIC_ASSERT(offsetof(HostBitmap, Order) == 0x30, "HostBitmap.Order");
FLT_STATIC_ASSERT(offsetof(HostBitmap, XResolution) == 0x44, "HostBitmap.XResolution");
FLT_STATIC_ASSERT(offsetof(HostBitmap, YResolution) == 0x48, "HostBitmap.YResolution");
FLT_STATIC_ASSERT(sizeof(FltImageInfo) == 84, "FltImageInfo is 84 bytes");
FLT_STATIC_ASSERT(offsetof(FltImageInfo, Width) == 0x14, "FltImageInfo.Width");
FLT_STATIC_ASSERT(offsetof(FltImageInfo, Height) == 0x18, "FltImageInfo.Height");
FLT_STATIC_ASSERT(offsetof(FltImageInfo, BitsPerPixel) == 0x1C, "FltImageInfo.BitsPerPixel");
FLT_STATIC_ASSERT(offsetof(FltImageInfo, ImageSize) == 0x24, "FltImageInfo.ImageSize");
FLT_STATIC_ASSERT(offsetof(FltImageInfo, Compression) == 0x28, "FltImageInfo.Compression");
FLT_STATIC_ASSERT(offsetof(FltImageInfo, RowOrder) == 0x3C, "FltImageInfo.RowOrder");
FLT_STATIC_ASSERT(offsetof(FltImageInfo, Order) == 0x40, "FltImageInfo.Order");
FLT_STATIC_ASSERT(offsetof(FltImageInfo, XResolution) == 0x4C, "FltImageInfo.XResolution");
FLT_STATIC_ASSERT(offsetof(FltImageInfo, YResolution) == 0x50, "FltImageInfo.YResolution");
#if UINTPTR_MAX == 0xFFFFFFFFu
FLT_STATIC_ASSERT(sizeof(FltInfoRequest) == 52, "FltInfoRequest is 52 bytes");
FLT_STATIC_ASSERT(offsetof(FltInfoRequest, FileHandle) == 0x04, "FltInfoRequest.FileHandle");
FLT_STATIC_ASSERT(offsetof(FltInfoRequest, Info) == 0x08, "FltInfoRequest.Info");
FLT_STATIC_ASSERT(offsetof(FltInfoRequest, Resolution) == 0x30, "FltInfoRequest.Resolution");
FLT_STATIC_ASSERT(sizeof(FltLoadRequest) == 124, "FltLoadRequest is 124 bytes");
FLT_STATIC_ASSERT(offsetof(FltLoadRequest, Bitmap) == 0x04, "FltLoadRequest.Bitmap");
FLT_STATIC_ASSERT(offsetof(FltLoadRequest, RowCallback) == 0x08, "FltLoadRequest.RowCallback");
FLT_STATIC_ASSERT(offsetof(FltLoadRequest, CallbackData) == 0x0C, "FltLoadRequest.CallbackData");
FLT_STATIC_ASSERT(offsetof(FltLoadRequest, Info) == 0x58, "FltLoadRequest.Info");
FLT_STATIC_ASSERT(offsetof(FltLoadRequest, Resolution) == 0x68, "FltLoadRequest.Resolution");
FLT_STATIC_ASSERT(offsetof(FltLoadRequest, VectorHandle) == 0x78, "FltLoadRequest.VectorHandle");
FLT_STATIC_ASSERT(sizeof(FltSaveRequest) == 1463, "FltSaveRequest is 1463 bytes");
FLT_STATIC_ASSERT(offsetof(FltSaveRequest, Bitmap) == 0x004, "FltSaveRequest.Bitmap");
FLT_STATIC_ASSERT(offsetof(FltSaveRequest, BitsPerPixel) == 0x008, "FltSaveRequest.BitsPerPixel");
FLT_STATIC_ASSERT(offsetof(FltSaveRequest, Format) == 0x00C, "FltSaveRequest.Format");
FLT_STATIC_ASSERT(offsetof(FltSaveRequest, Flags) == 0x010, "FltSaveRequest.Flags");
FLT_STATIC_ASSERT(offsetof(FltSaveRequest, ConvertParam1) == 0x014, "FltSaveRequest.ConvertParam1");
FLT_STATIC_ASSERT(offsetof(FltSaveRequest, ConvertParam2) == 0x018, "FltSaveRequest.ConvertParam2");
FLT_STATIC_ASSERT(offsetof(FltSaveRequest, BeginSave) == 0x58F, "FltSaveRequest.BeginSave");
FLT_STATIC_ASSERT(offsetof(FltSaveRequest, EndSave) == 0x593, "FltSaveRequest.EndSave");
FLT_STATIC_ASSERT(offsetof(FltSaveRequest, GetSaveRow) == 0x597, "FltSaveRequest.GetSaveRow");
FLT_STATIC_ASSERT(offsetof(FltSaveRequest, VectorHandle) == 0x5B3, "FltSaveRequest.VectorHandle");
#endif

#endif /* ZEPHWMF_H */
