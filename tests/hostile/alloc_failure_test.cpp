// Allocation failures at every step of a load and a save: each call ends
// with a result code, whichever allocation fails, and nothing is left
// behind.  Global operator new is replaced here so that the n-th
// allocation after arming throws, wherever it happens below the exports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "zephcore.h"
#include "zephwin.h"
#include "zephwin_debug.h"
#include "zephwmf.h"

// Under the address sanitizer the libraries allocate through its own
// operator new, not this one.
#if defined(__SANITIZE_ADDRESS__)
#define ZEPH_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEPH_ADDRESS_SANITIZER 1
#endif
#endif

namespace {
long g_allocationsLeft = -1;  // -1: never fail
long g_allocations = 0;
}  // namespace

void *operator new(size_t size) {
    ++g_allocations;
    if (g_allocationsLeft == 0) throw std::bad_alloc();
    if (g_allocationsLeft > 0) --g_allocationsLeft;
    if (void *p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The blocks come from malloc, whatever the compiler infers from the names.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }

namespace {

int32_t FLT_CALL TakeRow(FltImageInfo *, HostBitmap *, uint8_t *, int32_t, int32_t, int32_t, uintptr_t) {
    return FLT_SUCCESS;
}

int32_t Load(const std::string &path) {
    HostBitmap bitmap;
    HostBitmapInit(&bitmap, 80, 60, 24);
    FltImageInfo info{};
    FltLoadRequest request{};
    request.FileName = path.c_str();
    request.Bitmap = &bitmap;
    request.RowCallback = TakeRow;
    request.Info = &info;
    request.Resolution = 24;
    return fltLoad(&request);
}

bool Known(int32_t r) { return r == FLT_SUCCESS || r == FLT_FAILURE || r == FLT_ERR_READ || r == FLT_ERR_FORMAT; }

TEST(AllocationFailure, EveryFailingAllocationOfALoadEndsWithAResult) {
#if ZEPH_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer keeps its own allocator";
#endif
    for (const char *name : {"shapes.emf", "shapes.wmf"}) {
        const std::string path = std::string(ZEPH_SAMPLES_DIR) + "/" + name;
        GetStockObject(WHITE_BRUSH);
        ASSERT_EQ(Load(path), FLT_SUCCESS);  // warms the font and object caches
        g_allocations = 0;
        ASSERT_EQ(Load(path), FLT_SUCCESS);
        const long total = g_allocations;
        ASSERT_GT(total, 0);
        const size_t handles = ZephLiveMetafileHandles(), objects = ZephLiveGdiObjects();
        for (long n = 0; n < total; ++n) {
            g_allocationsLeft = n;
            int32_t result = FLT_FAILURE;
            bool threw = false;
            try {
                result = Load(path);
            } catch (...) {
                threw = true;
            }
            g_allocationsLeft = -1;
            ASSERT_FALSE(threw) << name << ": allocation " << n << " of " << total;
            EXPECT_TRUE(Known(result)) << name << ": allocation " << n << ": " << result;
            EXPECT_EQ(ZephLiveMetafileHandles(), handles) << name << ": allocation " << n;
            EXPECT_EQ(ZephLiveGdiObjects(), objects) << name << ": allocation " << n;
        }
    }
}

}  // namespace
