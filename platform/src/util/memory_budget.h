// The memory budget of a playback.  The containers a file can make large
// (regions, paths and their flattened points, polygon edge tables, DIBs
// decoded from records, pattern brushes, bitmaps, glyph masks, outline
// walks, scratch rows) allocate through BudgetAllocator, which counts their
// bytes against the playback running on the thread.  An allocation past the
// budget fails as any allocation fails (std::bad_alloc): the call that made
// it fails and the player skips its record.  Outside a playback the bytes
// are counted but nothing is refused.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace zeph {

// Counts `bytes` more held on this thread; false (nothing counted) when
// that would pass the running playback's budget.
bool ChargeBytes(size_t bytes);
// Gives back what ChargeBytes counted.
void ReleaseBytes(size_t bytes);

// Opens the memory budget of a playback: `limit` bytes beyond what this
// thread holds now (0: no budget), until CloseMemoryBudget.
void OpenMemoryBudget(uint64_t limit);
void CloseMemoryBudget();

// Lifts the running playback's memory budget for its lifetime, for what a
// player does around the records (saving the DC's state and putting it
// back), which the file does not size and which must not fail half way.
class MemoryBudgetLifted {
public:
    MemoryBudgetLifted();
    ~MemoryBudgetLifted();
    MemoryBudgetLifted(const MemoryBudgetLifted &) = delete;
    MemoryBudgetLifted &operator=(const MemoryBudgetLifted &) = delete;

private:
    bool active_;
};

template <typename T>
struct BudgetAllocator {
    using value_type = T;
    BudgetAllocator() = default;
    template <typename U>
    BudgetAllocator(const BudgetAllocator<U> &) {}

    T *allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        if (!ChargeBytes(n * sizeof(T))) throw std::bad_alloc();
        try {
            return std::allocator<T>().allocate(n);
        } catch (...) {
            ReleaseBytes(n * sizeof(T));
            throw;
        }
    }
    void deallocate(T *p, size_t n) {
        // Counted back first: GCC 12 warns of a use after free when a call
        // follows the delete inside an inlined vector.
        ReleaseBytes(n * sizeof(T));
        std::allocator<T>().deallocate(p, n);
    }
    template <typename U>
    bool operator==(const BudgetAllocator<U> &) const {
        return true;
    }
    template <typename U>
    bool operator!=(const BudgetAllocator<U> &) const {
        return false;
    }
};

template <typename T>
using BudgetVector = std::vector<T, BudgetAllocator<T>>;

// A block of zeroed bytes counted like a BudgetVector's.  It comes from
// calloc, so a large block arrives zero from the system instead of being
// written over first (a surface is whitened or drawn over straight after).
class ZeroedBytes {
public:
    ZeroedBytes() = default;
    ~ZeroedBytes() { Reset(); }
    ZeroedBytes(const ZeroedBytes &) = delete;
    ZeroedBytes &operator=(const ZeroedBytes &) = delete;
    // Replaces the block by n zero bytes; false (and empty) when the budget
    // or the system refuses them.
    bool Allocate(size_t n);
    void Reset();
    uint8_t *data() const { return data_; }
    size_t size() const { return size_; }

private:
    uint8_t *data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace zeph
