// Vector engine bridge.  The engine is loaded by name for each call and
// unloaded before the call returns; the bridge only moves metafile handles
// between the platform and the engine and never looks inside a drawing.
#include "vector/vector_bridge.h"

#include <cstdint>
#include <cstring>

namespace {

const char kEngineName[] = "ZEPHVEC.DLL";

#if defined(_WIN32)
// The system's search for a bare library name also looks in the current
// directory, which is often the folder of the picture being opened; a
// ZEPHVEC.DLL planted beside a picture would run inside the host.  So on
// Windows the engine is taken from beside this module first, and otherwise
// only from where the system's safe search looks (the program's folder and
// the system folder): never from the current directory or along PATH.
HMODULE LoadEngine() {
    HMODULE self = nullptr;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           kEngineName, &self)) {
        char path[MAX_PATH];
        const DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
        if (n > 0 && n < MAX_PATH) {
            DWORD folder = n;
            while (folder > 0 && path[folder - 1] != '\\' && path[folder - 1] != '/') --folder;
            if (folder > 0 && folder + sizeof kEngineName <= MAX_PATH) {
                std::memcpy(path + folder, kEngineName, sizeof kEngineName);
                HMODULE engine = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
                if (engine) return engine;
            }
        }
    }
    return LoadLibraryExA(kEngineName, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}
#else
// The platform stand-in maps the name to the engine's shared object through
// the dynamic loader's search, which never looks in the current directory.
HMODULE LoadEngine() { return LoadLibraryA(kEngineName); }
#endif

typedef int32_t(WINAPI *ConvertFromEmf)(HDC dc, uintptr_t drawing, HENHMETAFILE emf);
typedef int32_t(WINAPI *ConvertFromWmf)(HDC dc, uintptr_t drawing, HMETAFILE wmf);
typedef HENHMETAFILE(WINAPI *ConvertToEmf)(HDC dc, uintptr_t drawing);
typedef HMETAFILE(WINAPI *ConvertToWmf)(HDC dc, uintptr_t drawing);

// GetProcAddress gives a generic function pointer; the entry's real type is
// known only by its name.
template <typename Entry>
Entry FindEntry(HMODULE engine, const char *name) {
    FARPROC proc = GetProcAddress(engine, name);
    return reinterpret_cast<Entry>(reinterpret_cast<void (*)(void)>(proc));
}

template <typename Entry, typename Handle>
int32_t VectorLoad(FltLoadRequest *request, Handle metafile, const char *entryName) {
    HDC screen = GetDC(nullptr);
    if (!screen) return FLT_FAILURE;
    HMODULE engine = LoadEngine();
    if (!engine) {
        ReleaseDC(nullptr, screen);
        return FLT_FAILURE;
    }
    Entry entry = FindEntry<Entry>(engine, entryName);
    if (!entry) {
        ReleaseDC(nullptr, screen);
        FreeLibrary(engine);
        return FLT_FAILURE;
    }
    const int32_t result = entry(screen, request->VectorHandle, metafile);
    ReleaseDC(nullptr, screen);
    FreeLibrary(engine);
    return result;
}

}  // namespace

int32_t VectorLoadEmf(FltLoadRequest *request, HENHMETAFILE emf) {
    return VectorLoad<ConvertFromEmf>(request, emf, "Zeph_VecConvertFromEMF");
}

int32_t VectorLoadWmf(FltLoadRequest *request, HMETAFILE wmf) {
    return VectorLoad<ConvertFromWmf>(request, wmf, "Zeph_VecConvertFromWMF");
}

// Without a screen DC the save still goes to the engine, with a null DC: a
// drawing can become a metafile without a device to measure.
int32_t VectorSave(FltSaveRequest *request) {
    HDC screen = GetDC(nullptr);
    HMODULE engine = LoadEngine();
    if (!engine) {
        if (screen) ReleaseDC(nullptr, screen);
        return FLT_FAILURE;
    }
    const bool emf = request->Format == FLT_FORMAT_EMF;
    HENHMETAFILE enhanced = nullptr;
    HMETAFILE windows = nullptr;
    if (emf) {
        ConvertToEmf entry = FindEntry<ConvertToEmf>(engine, "Zeph_VecConvertToEMF");
        if (!entry) {
            if (screen) ReleaseDC(nullptr, screen);
            FreeLibrary(engine);
            return FLT_FAILURE;
        }
        enhanced = entry(screen, request->VectorHandle);
    } else {
        ConvertToWmf entry = FindEntry<ConvertToWmf>(engine, "Zeph_VecConvertToWMF");
        if (!entry) {
            if (screen) ReleaseDC(nullptr, screen);
            FreeLibrary(engine);
            return FLT_FAILURE;
        }
        windows = entry(screen, request->VectorHandle);
    }
    if (screen) ReleaseDC(nullptr, screen);
    FreeLibrary(engine);

    // The platform's copy writes the file; a WMF written so has no
    // placeable header.
    if (emf) {
        if (!enhanced) return FLT_FAILURE;
        HENHMETAFILE copy = CopyEnhMetaFileA(enhanced, request->FileName);
        DeleteEnhMetaFile(enhanced);
        if (!copy) return FLT_FAILURE;
        DeleteEnhMetaFile(copy);
        return FLT_SUCCESS;
    }
    if (!windows) return FLT_FAILURE;
    HMETAFILE copy = CopyMetaFileA(windows, request->FileName);
    DeleteMetaFile(windows);
    if (!copy) return FLT_FAILURE;
    DeleteMetaFile(copy);
    return FLT_SUCCESS;
}
