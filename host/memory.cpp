// Memory services of the host kernel.
#include <cstdint>
#include <cstdlib>

#include "zephcore.h"

extern "C" {

// Blocks come zeroed, so a caller that forgets to fill a record sees zeros,
// not yesterday's bytes.  A count of 0 still gives a block of its own.
void *FLT_CALL HostAlloc(int32_t count) {
    if (count < 0) return nullptr;
    return std::calloc(count > 0 ? static_cast<size_t>(count) : 1, 1);
}

int32_t FLT_CALL HostFree(void *block) {
    std::free(block);
    return 1;
}

}  // extern "C"
