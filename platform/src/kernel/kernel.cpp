// Kernel part of the platform stand-in: global memory, libraries, MulDiv,
// string copy, debug output, the thread's last error.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

#include "kernel/library_names.h"
#include "util/limits.h"
#include "zephwin.h"
#include "zephwin_debug.h"

namespace {

thread_local DWORD tLastError = ERROR_SUCCESS;

// ---- Global memory --------------------------------------------------------
//
// A fixed block's handle is its address; a moveable block's handle is the
// address of its bookkeeping record, so code that forgets to lock a moveable
// handle does not silently work.  Every live handle is registered, which lets
// the functions answer a stale or foreign handle with a failure instead of
// touching memory that is not ours.

struct GlobalBlock {
    uint8_t *data = nullptr;  // null for a moveable block of size 0 (discarded)
    size_t size = 0;
    bool moveable = false;
    uint32_t locks = 0;
};

struct GlobalTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, GlobalBlock *> blocks;
};

GlobalTable &Globals() {
    static GlobalTable *table = new GlobalTable;  // never destroyed: usable during exit
    return *table;
}

GlobalBlock *FindBlock(GlobalTable &table, HGLOBAL mem) {
    auto it = table.blocks.find(reinterpret_cast<uintptr_t>(mem));
    return it == table.blocks.end() ? nullptr : it->second;
}

// ---- Debug output ---------------------------------------------------------

struct DebugSink {
    std::mutex lock;
    ZephDebugOutputSink sink = nullptr;
    void *context = nullptr;
};

DebugSink &Sink() {
    static DebugSink *sink = new DebugSink;
    return *sink;
}

bool DebugOutputToStderr() {
    const char *value = std::getenv("ZEPH_DEBUG_OUTPUT");
    return value && std::strcmp(value, "1") == 0;
}

// ---- Library names ----------------------------------------------------------

bool EndsWithNoCase(const std::string &s, const char *suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char a = s[s.size() - n + i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != suffix[i]) return false;
    }
    return true;
}

// The directory of the running program, or "" when it cannot be told.
std::string ProgramDirectory() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    std::string s(path, static_cast<size_t>(n));
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? std::string() : s.substr(0, slash);
}

}  // namespace

namespace zeph {

// The shared object that stands for a Windows library name, or false when the
// name cannot stand for one here.  "ZEPHVEC.DLL" and "zephvec" become
// "libzephvec.so", found by the dynamic loader's own search.  A name with a
// '/' is a path and is used as given; a Windows path ('\\' or a drive colon)
// means nothing on this system and is refused, so no name is ever looked up
// relative to the current directory by us.  A name with another extension
// ("libfoo.so.1") is used as given.
bool MapLibraryName(const char *name, std::string *out) {
    if (!name || !*name) return false;
    std::string s(name);
    if (s.find('\\') != std::string::npos || s.find(':') != std::string::npos) return false;
    if (s.find('/') != std::string::npos) {
        *out = s;
        return true;
    }
    if (EndsWithNoCase(s, ".dll")) {
        s.resize(s.size() - 4);
    } else if (s.find('.') != std::string::npos) {
        *out = s;
        return true;
    }
    if (s.empty()) return false;
    std::string mapped = "lib";
    for (char c : s) mapped += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    mapped += ".so";
    *out = mapped;
    return true;
}

}  // namespace zeph

extern "C" {

// ---- Last error -------------------------------------------------------------

DWORD WINAPI GetLastError(void) { return tLastError; }

void WINAPI SetLastError(DWORD error) { tLastError = error; }

// ---- Global memory ----------------------------------------------------------

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (bytes > zeph::PlatformLimits::kMaxGlobalBytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto *block = new (std::nothrow) GlobalBlock;
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    block->moveable = (flags & GMEM_MOVEABLE) != 0;
    block->size = bytes;
    // A moveable block of size 0 is born discarded: it has a handle but no
    // memory.  A fixed one still needs a distinct address to serve as handle.
    if (bytes > 0 || !block->moveable) {
        size_t n = bytes > 0 ? bytes : 1;
        void *p = (flags & GMEM_ZEROINIT) ? std::calloc(n, 1) : std::malloc(n);
        if (!p) {
            delete block;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        block->data = static_cast<uint8_t *>(p);
    }
    HGLOBAL handle = block->moveable ? static_cast<HGLOBAL>(block) : static_cast<HGLOBAL>(block->data);
    GlobalTable &table = Globals();
    std::lock_guard<std::mutex> guard(table.lock);
    try {
        table.blocks.emplace(reinterpret_cast<uintptr_t>(handle), block);
    } catch (...) {
        std::free(block->data);
        delete block;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return handle;
}

LPVOID WINAPI GlobalLock(HGLOBAL mem) {
    GlobalTable &table = Globals();
    std::lock_guard<std::mutex> guard(table.lock);
    GlobalBlock *block = FindBlock(table, mem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!block->data) return nullptr;  // discarded
    if (block->moveable && block->locks < 0xFFFFFFFFu) ++block->locks;
    return block->data;
}

BOOL WINAPI GlobalUnlock(HGLOBAL mem) {
    GlobalTable &table = Globals();
    std::lock_guard<std::mutex> guard(table.lock);
    GlobalBlock *block = FindBlock(table, mem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!block->moveable) return TRUE;  // fixed blocks are always locked
    if (block->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--block->locks == 0) {
        SetLastError(NO_ERROR);
        return FALSE;
    }
    return TRUE;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL mem) {
    if (!mem) return nullptr;
    GlobalBlock *block = nullptr;
    {
        GlobalTable &table = Globals();
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.blocks.find(reinterpret_cast<uintptr_t>(mem));
        if (it == table.blocks.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return mem;  // failure is reported by handing the handle back
        }
        block = it->second;
        table.blocks.erase(it);
    }
    std::free(block->data);
    delete block;
    return nullptr;
}

SIZE_T WINAPI GlobalSize(HGLOBAL mem) {
    GlobalTable &table = Globals();
    std::lock_guard<std::mutex> guard(table.lock);
    GlobalBlock *block = FindBlock(table, mem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return block->data ? block->size : 0;
}

// ---- Libraries ----------------------------------------------------------------

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
    std::string soname;
    if (!zeph::MapLibraryName(fileName, &soname)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void *handle = nullptr;
    // As Windows does, a bare name is looked for first in the directory the
    // program was started from, then by the loader's own search.  (The
    // loader's search alone would depend on which object calls dlopen, which
    // a sanitizer's interposed dlopen changes.)
    if (soname.find('/') == std::string::npos) {
        std::string dir = ProgramDirectory();
        if (!dir.empty()) {
            std::string beside = dir + "/" + soname;
            if (access(beside.c_str(), F_OK) == 0) handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
    }
    if (!handle) handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return static_cast<HMODULE>(handle);
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
    // Lookups by ordinal (a "name" below 0x10000) have no meaning for a
    // shared object.
    if (!module || reinterpret_cast<uintptr_t>(name) < 0x10000u) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    dlerror();
    void *symbol = dlsym(static_cast<void *>(module), name);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    FARPROC proc;
    static_assert(sizeof proc == sizeof symbol, "function and object pointers differ");
    std::memcpy(&proc, &symbol, sizeof proc);
    return proc;
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (dlclose(static_cast<void *>(module)) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// ---- Arithmetic and strings -----------------------------------------------------

// number * numerator / denominator with a 64-bit product, rounded to nearest
// with halves away from zero; -1 for a zero denominator or a result beyond
// +-(2^31 - 1): like the system's, a result of -2^31 counts as an overflow.
int WINAPI MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    int64_t product = static_cast<int64_t>(number) * numerator;  // |product| <= 2^62
    bool negative = (product < 0) != (denominator < 0);
    uint64_t p = product < 0 ? 0 - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
    uint64_t d = denominator < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(denominator))
                                 : static_cast<uint64_t>(denominator);
    // Adding half the divisor before truncating rounds an exact half upwards
    // in magnitude; an odd divisor cannot produce an exact half.
    uint64_t q = (p + d / 2) / d;
    if (negative) {
        if (q > 0x7FFFFFFFu) return -1;
        return static_cast<int>(0 - static_cast<int64_t>(q));
    }
    if (q > 0x7FFFFFFFu) return -1;
    return static_cast<int>(q);
}

LPSTR WINAPI lstrcpyA(LPSTR dest, LPCSTR src) {
    if (!dest || !src) return nullptr;
    std::memmove(dest, src, std::strlen(src) + 1);
    return dest;
}

// ---- Debug output -------------------------------------------------------------

void WINAPI OutputDebugStringA(LPCSTR text) {
    if (!text) return;
    ZephDebugOutputSink sink;
    void *context;
    {
        DebugSink &s = Sink();
        std::lock_guard<std::mutex> guard(s.lock);
        sink = s.sink;
        context = s.context;
    }
    if (sink) sink(text, context);
    if (DebugOutputToStderr()) std::fputs(text, stderr);
}

void ZephSetDebugOutputSink(ZephDebugOutputSink sink, void *context) {
    DebugSink &s = Sink();
    std::lock_guard<std::mutex> guard(s.lock);
    s.sink = sink;
    s.context = context;
}

}  // extern "C"
