// EMF playback: walks an enhanced metafile's records through bounded views
// and turns each one into calls of the drawing API on a device context.
#pragma once
#include <cstddef>
#include <cstdint>
#include "zephwin.h"

namespace zeph {

// Plays the EMF held in `data` onto `dc`, its frame stretched over `rect`
// (logical units of `dc`).  The bytes are trusted no further than their own
// record sizes.  False when the bytes do not start with an EMF header; a
// record that cannot be played is skipped and the picture goes on.
bool PlayEmfBytes(HDC dc, const uint8_t *data, size_t size, const RECT *rect);

// The EMR_ name of a record type, or null for a type the player does not know.
const char *EmfRecordName(uint32_t type);

// One row of the player's record table, for tools that list or fuzz records.
struct EmfRecordInfo {
    uint32_t type;
    const char *name;
    uint32_t minBytes;  // smallest record (type and size included) the player plays
    bool drawn;         // false: accepted and ignored (comments, colour management, ...)
};
// The player's record table; `*count` receives its length.
const EmfRecordInfo *EmfRecordTable(size_t *count);

}  // namespace zeph
