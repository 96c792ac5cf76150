// ReadMetafileBits: the whole metafile into one block of moveable global
// memory, read in pieces the host's file service accepts.
#include <cstdint>

#include "read/load.h"
#include "zephcore.h"

namespace {

constexpr int32_t kMaxReadCount = 0x7FFF;

// A WMF may come up short of what its header claims by exactly one of four
// amounts, each the trace of a known writer's mistake: mtSize that also
// counted the placeable header (StartPosition), a file missing its last byte
// (1), mtSize in bytes instead of words (H), and mtSize in bytes of the whole
// file, placeable header included (StartPosition + H).  An EMF has no such
// allowance.
bool ShortfallAccepted(MetafileKind kind, int32_t startPosition, uint32_t fileSize,
                       uint32_t remaining) {
    if (kind != METAFILE_WMF) return false;
    const uint32_t start = static_cast<uint32_t>(startPosition);
    const uint32_t half = fileSize / 2;
    return remaining == start || remaining == 1 || remaining == half ||
           remaining == start + half;  // 32-bit sum, as the header arithmetic wraps
}

}  // namespace

int32_t ReadMetafileBits(int32_t file, int32_t startPosition, uint32_t fileSize, MetafileKind kind,
                         MetafileBits *bits) {
    HostFileSeek(file, startPosition, HOST_SEEK_SET);

    // FileSize + 2 must fit in 32 bits: the block's size is a 32-bit count.
    const uint64_t blockSize = uint64_t{fileSize} + 2;
    HGLOBAL block = nullptr;
    if (blockSize <= UINT32_MAX) block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(blockSize));
    if (!block) {
        HostFileClose(file);
        return FLT_FAILURE;
    }
    uint8_t *bytes = static_cast<uint8_t *>(GlobalLock(block));
    if (!bytes) {
        HostFileClose(file);
        GlobalFree(block);
        return FLT_FAILURE;
    }
    // The spare bytes give the trailing word somewhere to land.
    bytes[fileSize] = 0;
    bytes[uint64_t{fileSize} + 1] = 0;

    uint32_t remaining = fileSize;
    uint8_t *next = bytes;
    uint32_t length = fileSize;
    while (remaining != 0) {
        const int32_t ask = remaining < kMaxReadCount ? static_cast<int32_t>(remaining) : kMaxReadCount;
        int32_t got = HostFileRead(file, next, ask);
        if (got > 0) {
            // A host that claims more than it was asked for wrote no further
            // than `ask` bytes into the block; count only those.
            const uint32_t n = got < ask ? static_cast<uint32_t>(got) : static_cast<uint32_t>(ask);
            remaining -= n;
            next += n;
            continue;
        }
        if (!ShortfallAccepted(kind, startPosition, fileSize, remaining)) {
            HostFileClose(file);
            GlobalUnlock(block);
            GlobalFree(block);
            return FLT_ERR_FORMAT;
        }
        length = fileSize - remaining;
        break;
    }

    // Some writers end the metafile with a zero word that its size leaves
    // out; take it in when it is there.
    if (HostFileRead(file, next, 2) == 2 && next[0] == 0 && next[1] == 0) length += 2;

    bits->block = block;
    bits->bytes = bytes;
    bits->length = length;
    return FLT_SUCCESS;
}
