/*
 * zephcore.h - the host kernel services that the filter module imports.
 *
 * On Windows the kernel (ZEPHCORE.DLL) exports them by ordinal; the ordinals
 * are listed in host/zephcore.def.  Usable from C and C++.
 */
#ifndef ZEPHCORE_H
#define ZEPHCORE_H

#include <stdint.h>
#include "zephwmf.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#if defined(ZEPHCORE_BUILD)
#define HOST_API __declspec(dllexport)
#else
#define HOST_API __declspec(dllimport)
#endif
#else
#define HOST_API __attribute__((visibility("default")))
#endif

/* File open flags and permissions, as the C runtime of the platform spells them. */
#define HOST_O_RDONLY 0x0000
#define HOST_O_WRONLY 0x0001
#define HOST_O_RDWR 0x0002
#define HOST_O_CREAT 0x0100
#define HOST_O_TRUNC 0x0200
#define HOST_O_EXCL 0x0400
#define HOST_O_BINARY 0x8000
#define HOST_S_IREAD 0x0100
#define HOST_S_IWRITE 0x0080

#define HOST_SEEK_SET 0
#define HOST_SEEK_CUR 1

/* A device context, as the platform's graphics interface knows it (HDC). */
typedef void *HostDC;

HOST_API int32_t FLT_CALL HostFileOpen(const char *path, int32_t flags, int32_t permission);
HOST_API int32_t FLT_CALL HostFileClose(int32_t handle);
HOST_API int32_t FLT_CALL HostFileRead(int32_t handle, void *buffer, int32_t count);
HOST_API int32_t FLT_CALL HostFileWrite(int32_t handle, const void *buffer, int32_t count);
HOST_API int32_t FLT_CALL HostFileSeek(int32_t handle, int32_t offset, int32_t origin);

HOST_API void *FLT_CALL HostAlloc(int32_t count);
HOST_API int32_t FLT_CALL HostFree(void *block);

HOST_API int32_t FLT_CALL HostBitmapInit(HostBitmap *bitmap, int32_t width, int32_t height,
                                         int32_t bitsPerPixel);
HOST_API int32_t FLT_CALL HostBitmapAllocate(HostBitmap *bitmap, int32_t mode);
HOST_API int32_t FLT_CALL HostBitmapFill(HostBitmap *bitmap, uint32_t colour);
HOST_API HostDC FLT_CALL HostBitmapGetDC(HostBitmap *bitmap);
HOST_API int32_t FLT_CALL HostBitmapReleaseDC(HostDC dc);
HOST_API int32_t FLT_CALL HostBitmapLock(HostBitmap *bitmap);
HOST_API int32_t FLT_CALL HostBitmapGetRow(HostBitmap *bitmap, void *buffer, int32_t row,
                                           int32_t count);
HOST_API int32_t FLT_CALL HostBitmapUnlock(HostBitmap *bitmap);
HOST_API int32_t FLT_CALL HostBitmapFree(HostBitmap *bitmap);

#ifdef __cplusplus
}
#endif

#endif /* ZEPHCORE_H */
