// Platform calls that a test defines itself, for the Windows build of the
// tests that compile the module's sources beside a fake system.
//
// On Linux such a test simply defines the calls and does not link the
// platform stand-in.  The system headers of Windows declare every call as an
// import from a system DLL, which a definition in the program cannot satisfy;
// so this header, included first in every source of such a test, renames each
// call the module makes to ZephFake_NAME and declares it as an ordinary
// function.  The module's sources, the fake and the tests all see the same
// names, and the real system is never reached through them.
#pragma once

#if defined(_WIN32)
#include "zephwin.h"

#ifndef ZWAPI
#define ZWAPI
#endif

#define GlobalAlloc ZephFake_GlobalAlloc
#define GlobalLock ZephFake_GlobalLock
#define GlobalUnlock ZephFake_GlobalUnlock
#define GlobalFree ZephFake_GlobalFree
#define MulDiv ZephFake_MulDiv
#define OutputDebugStringA ZephFake_OutputDebugStringA
#define SetEnhMetaFileBits ZephFake_SetEnhMetaFileBits
#define SetMetaFileBitsEx ZephFake_SetMetaFileBitsEx
#define DeleteEnhMetaFile ZephFake_DeleteEnhMetaFile
#define DeleteMetaFile ZephFake_DeleteMetaFile
#define CopyEnhMetaFileA ZephFake_CopyEnhMetaFileA
#define CopyMetaFileA ZephFake_CopyMetaFileA
#define GetEnhMetaFilePaletteEntries ZephFake_GetEnhMetaFilePaletteEntries
#define PlayEnhMetaFile ZephFake_PlayEnhMetaFile
#define PlayMetaFile ZephFake_PlayMetaFile
#define CreatePalette ZephFake_CreatePalette
#define SelectPalette ZephFake_SelectPalette
#define RealizePalette ZephFake_RealizePalette
#define DeleteObject ZephFake_DeleteObject
#define SetMapMode ZephFake_SetMapMode
#define SetWindowOrgEx ZephFake_SetWindowOrgEx
#define SetWindowExtEx ZephFake_SetWindowExtEx
#define SetViewportOrgEx ZephFake_SetViewportOrgEx
#define SetViewportExtEx ZephFake_SetViewportExtEx
#define SetStretchBltMode ZephFake_SetStretchBltMode
#define GetDeviceCaps ZephFake_GetDeviceCaps
#define GetDC ZephFake_GetDC
#define ReleaseDC ZephFake_ReleaseDC
#define LoadLibraryA ZephFake_LoadLibraryA
#define LoadLibraryExA ZephFake_LoadLibraryExA
#define GetModuleHandleExA ZephFake_GetModuleHandleExA
#define GetModuleFileNameA ZephFake_GetModuleFileNameA
#define GetProcAddress ZephFake_GetProcAddress
#define FreeLibrary ZephFake_FreeLibrary

#ifdef __cplusplus
extern "C" {
#endif
HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID WINAPI GlobalLock(HGLOBAL mem);
BOOL WINAPI GlobalUnlock(HGLOBAL mem);
HGLOBAL WINAPI GlobalFree(HGLOBAL mem);
int WINAPI MulDiv(int number, int numerator, int denominator);
void WINAPI OutputDebugStringA(LPCSTR text);
HENHMETAFILE WINAPI SetEnhMetaFileBits(UINT size, const BYTE *data);
HMETAFILE WINAPI SetMetaFileBitsEx(UINT size, const BYTE *data);
BOOL WINAPI DeleteEnhMetaFile(HENHMETAFILE metafile);
BOOL WINAPI DeleteMetaFile(HMETAFILE metafile);
HENHMETAFILE WINAPI CopyEnhMetaFileA(HENHMETAFILE metafile, LPCSTR fileName);
HMETAFILE WINAPI CopyMetaFileA(HMETAFILE metafile, LPCSTR fileName);
UINT WINAPI GetEnhMetaFilePaletteEntries(HENHMETAFILE metafile, UINT count, LPPALETTEENTRY entries);
BOOL WINAPI PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT *rect);
BOOL WINAPI PlayMetaFile(HDC dc, HMETAFILE metafile);
HPALETTE WINAPI CreatePalette(const LOGPALETTE *palette);
HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL background);
UINT WINAPI RealizePalette(HDC dc);
BOOL WINAPI DeleteObject(HGDIOBJ object);
int WINAPI SetMapMode(HDC dc, int mode);
BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous);
BOOL WINAPI SetWindowExtEx(HDC dc, int x, int y, LPSIZE previous);
BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
BOOL WINAPI SetViewportExtEx(HDC dc, int x, int y, LPSIZE previous);
int WINAPI SetStretchBltMode(HDC dc, int mode);
int WINAPI GetDeviceCaps(HDC dc, int index);
HDC WINAPI GetDC(HWND window);
int WINAPI ReleaseDC(HWND window, HDC dc);
HMODULE WINAPI LoadLibraryA(LPCSTR fileName);
HMODULE WINAPI LoadLibraryExA(LPCSTR fileName, HANDLE file, DWORD flags);
BOOL WINAPI GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE *module);
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR path, DWORD size);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
BOOL WINAPI FreeLibrary(HMODULE module);
#ifdef __cplusplus
}
#endif
#endif
