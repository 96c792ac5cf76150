// WMF playback: walks a Windows metafile's records through bounded views and
// turns each one into calls of the drawing API on a device context, as the
// platform's own PlayMetaFile does.
#pragma once
#include <cstddef>
#include <cstdint>
#include "zephwin.h"

namespace zeph {

// Plays the metafile held in `data` (starting with its METAHEADER, no
// placeable header) onto `dc` under the DC's current mapping.  The bytes are
// trusted no further than their own record sizes.  False when the bytes are
// too short to hold a METAHEADER; a record that cannot be played is skipped
// and the picture goes on.
bool PlayWmfBytes(HDC dc, const uint8_t *data, size_t size);

// The META_ name of a function number, or null for one the player does not know.
const char *WmfRecordName(uint16_t function);

// One row of the player's record table, for tools that list or fuzz records.
struct WmfRecordInfo {
    uint16_t function;
    const char *name;
    uint16_t minBytes;  // smallest record (header included) the player plays
};
// The player's record table; `*count` receives its length.
const WmfRecordInfo *WmfRecordTable(size_t *count);

}  // namespace zeph
