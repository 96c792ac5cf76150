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

}  // namespace zeph
