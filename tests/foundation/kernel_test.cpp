// The kernel part of the platform stand-in: global memory, libraries,
// lstrcpyA, debug output, the last error (MulDiv: muldiv_test.cpp).
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "zephwin.h"
#include "zephwin_debug.h"

namespace {

// Checks the kernel calls of the platform layer against Win32 behaviour, failure results included.
// Memory handles go through allocate, lock, unlock and free, and libraries through load, lookup
// and free. Where an error code matters, the test first sets the last error to another value, so
// the code it reads must come from the call under test. Some tests change state of the whole
// process, such as the current directory, an environment variable or the debug sink, and put it
// back or clear it before they end.
TEST(GlobalMemory, MoveableBlockLocksCountsAndFrees) {
    HGLOBAL h = GlobalAlloc(GHND, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 100u);
    auto *p = static_cast<uint8_t *>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void *>(p), h) << "a moveable handle is not the address";
    for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0) << "GMEM_ZEROINIT at " << i;
    p[99] = 7;
    EXPECT_EQ(GlobalLock(h), p);
    // Two locks are held. The first unlock leaves one and returns true; the second reaches zero
    // and returns false with NO_ERROR; a third returns false with ERROR_NOT_LOCKED. False alone is
    // therefore no sign of failure.
    EXPECT_TRUE(GlobalUnlock(h)) << "still locked once";
    SetLastError(12345);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR)) << "unlocked, no error";
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
    EXPECT_EQ(static_cast<uint8_t *>(GlobalLock(h))[99], 7);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

// Fixed memory keeps no lock count, so Unlock returns true here, where a moveable block would
// return false at its last unlock.
TEST(GlobalMemory, FixedBlockHandleIsItsAddress) {
    HGLOBAL h = GlobalAlloc(GPTR, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), h);
    EXPECT_EQ(static_cast<uint8_t *>(h)[15], 0);
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_EQ(GlobalFree(h), nullptr);
}

// The handle is valid although it has no memory behind it: Lock gives null, but the handle still
// has to be freed.
TEST(GlobalMemory, ZeroSizedMoveableBlockIsDiscarded) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, HugeSizesFailWithoutCrashing) {
    // With SIZE_T(-1), adding even one byte of bookkeeping would wrap to a tiny size, so the size
    // must be checked before any sum. The last value is 2^40 bytes.
    for (SIZE_T size : {SIZE_T(-1), SIZE_T(-1) / 2, SIZE_T(uint64_t{1} << 40)}) {
        SetLastError(0);
        EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, size), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        EXPECT_EQ(GlobalAlloc(GPTR, size), nullptr);
    }
}

TEST(GlobalMemory, StaleAndForeignHandlesAreRefused) {
    HGLOBAL h = GlobalAlloc(GHND, 8);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalSize(h), 0u);
    // GlobalFree returns null on success, so getting the handle back means that nothing was freed.
    EXPECT_EQ(GlobalFree(h), h) << "a failed free hands the handle back";
    // The address of a local variable was never handed out by GlobalAlloc and must be refused
    // without being treated as a block.
    int local = 0;
    EXPECT_EQ(GlobalLock(&local), nullptr);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(Libraries, VectorEngineLoadsByItsWindowsName) {
    HMODULE m = LoadLibraryA("ZEPHVEC.DLL");
    ASSERT_NE(m, nullptr) << "libzephvec.so through the loader's search";
    EXPECT_TRUE(FreeLibrary(m));
    HMODULE bare = LoadLibraryA("zephvec");
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(FreeLibrary(bare));
}

TEST(Libraries, MissingAndWindowsPathsFail) {
    // A well-formed name with no library behind it and names that cannot be mapped at all end in
    // the same error.
    for (const char *name : {"NOSUCHLIBRARY.DLL", "C:\\zeph\\ZEPHVEC.DLL", "..\\ZEPHVEC.DLL", ""}) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(name), nullptr) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << name;
    }
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

// A library that only the current directory holds is not found by name, but
// the same file is loaded when named by its path.
TEST(Libraries, CurrentDirectoryIsNotSearched) {
    namespace fs = std::filesystem;
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char dirName[] = "/tmp/zephwmf-lib-XXXXXX";
    ASSERT_NE(mkdtemp(dirName), nullptr);
    fs::path dir(dirName);
    // The copy gets a new name, so a libzephvec.so that the loader can find elsewhere cannot
    // satisfy the lookup.
    fs::copy_file(ZEPHVEC_LIBRARY_FILE, dir / "libzephcwdonly.so");
    fs::path before = fs::current_path();
    fs::current_path(dir);
    HMODULE byName = LoadLibraryA("ZEPHCWDONLY.DLL");
    HMODULE byPath = LoadLibraryA("./libzephcwdonly.so");
    // The current directory belongs to the whole process, so it is restored before any check and
    // before the directory is removed.
    fs::current_path(before);
    EXPECT_EQ(byName, nullptr);
    EXPECT_NE(byPath, nullptr);
    if (byPath) FreeLibrary(byPath);
    fs::remove_all(dir);
}

TEST(Libraries, ProcedureLookup) {
    HMODULE libc = LoadLibraryA("libc.so.6");
    ASSERT_NE(libc, nullptr) << "a name with its own extension is used as given";
    EXPECT_NE(GetProcAddress(libc, "strlen"), nullptr);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(libc, "NoSuchEntryPoint"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    // Win32 callers may pass a small integer in place of the name pointer. It must be recognised
    // and never read as a string.
    EXPECT_EQ(GetProcAddress(libc, reinterpret_cast<LPCSTR>(uintptr_t{5})), nullptr)
        << "ordinals mean nothing here";
    EXPECT_EQ(GetProcAddress(nullptr, "strlen"), nullptr);
    EXPECT_TRUE(FreeLibrary(libc));
}

TEST(Strings, LstrcpyCopiesAndRefusesNull) {
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(lstrcpyA(buffer, "None"), buffer);
    EXPECT_STREQ(buffer, "None");
    EXPECT_EQ(lstrcpyA(nullptr, "a"), nullptr);
    EXPECT_EQ(lstrcpyA(buffer, nullptr), nullptr);
}

void Collect(const char *text, void *context) {
    // The text is copied into a string, so it stays valid after the debug call returns.
    static_cast<std::vector<std::string> *>(context)->push_back(text);
}

TEST(DebugOutput, SilentUnlessAskedAndSeenBySink) {
    std::vector<std::string> seen;
    ZephSetDebugOutputSink(Collect, &seen);
    // The variable may be inherited from the environment, so it is cleared before silence is
    // tested. The sink gets the text either way.
    unsetenv("ZEPH_DEBUG_OUTPUT");
    ::testing::internal::CaptureStderr();
    OutputDebugStringA("quiet\r\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    setenv("ZEPH_DEBUG_OUTPUT", "1", 1);
    ::testing::internal::CaptureStderr();
    OutputDebugStringA("loud\r\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "loud\r\n");
    unsetenv("ZEPH_DEBUG_OUTPUT");
    OutputDebugStringA(nullptr);
    // The sink holds the address of the local vector, so it has to be removed before the test
    // ends; "after" must not arrive.
    ZephSetDebugOutputSink(nullptr, nullptr);
    OutputDebugStringA("after");
    EXPECT_EQ(seen, (std::vector<std::string>{"quiet\r\n", "loud\r\n"}));
}

TEST(LastError, BelongsToTheThread) {
    SetLastError(42);
    // Starting from 1 shows that the 0 was really read in the new thread; join makes it safe to
    // look at.
    DWORD other = 1;
    std::thread t([&] { other = GetLastError(); });
    t.join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(GetLastError(), 42u);
}

}  // namespace
