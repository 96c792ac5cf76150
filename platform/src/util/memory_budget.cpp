#include "util/memory_budget.h"

#include <cstdlib>

namespace zeph {

namespace {

struct MemoryState {
    // Bytes the budgeted containers hold on this thread.  Signed: a
    // container made on one thread may be freed on another.
    int64_t held = 0;
    bool active = false;
    int64_t ceiling = 0;  // most `held` may reach while active
};

thread_local MemoryState t_memory;

}  // namespace

bool ChargeBytes(size_t bytes) {
    MemoryState &m = t_memory;
    const int64_t b = bytes > size_t(INT64_MAX) ? INT64_MAX : int64_t(bytes);
    if (m.active && (b > m.ceiling - m.held)) return false;
    m.held += b;
    return true;
}

void ReleaseBytes(size_t bytes) { t_memory.held -= bytes > size_t(INT64_MAX) ? INT64_MAX : int64_t(bytes); }

bool ZeroedBytes::Allocate(size_t n) {
    Reset();
    if (n == 0 || !ChargeBytes(n)) return n == 0;
    data_ = static_cast<uint8_t *>(std::calloc(n, 1));
    if (!data_) {
        ReleaseBytes(n);
        return false;
    }
    size_ = n;
    return true;
}

void ZeroedBytes::Reset() {
    if (!data_) return;
    std::free(data_);
    ReleaseBytes(size_);
    data_ = nullptr;
    size_ = 0;
}

void OpenMemoryBudget(uint64_t limit) {
    MemoryState &m = t_memory;
    m.active = limit != 0;
    m.ceiling = limit > uint64_t(INT64_MAX / 2) ? INT64_MAX / 2 + m.held : m.held + int64_t(limit);
}

void CloseMemoryBudget() { t_memory.active = false; }

MemoryBudgetLifted::MemoryBudgetLifted() : active_(t_memory.active) { t_memory.active = false; }

MemoryBudgetLifted::~MemoryBudgetLifted() { t_memory.active = active_; }

}  // namespace zeph
