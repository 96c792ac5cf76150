/*
 * Keeps one process-wide flag in a relaxed atomic, which orders no other memory accesses.
 */
#include "raster/fast_paths.h"

#include <atomic>

namespace zeph {
namespace {

std::atomic<bool> gFastPaths{true};

}  // namespace

void SetFastPaths(bool enabled) { gFastPaths.store(enabled, std::memory_order_relaxed); }
bool FastPaths() { return gFastPaths.load(std::memory_order_relaxed); }

}  // namespace zeph
