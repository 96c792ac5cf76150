// Metafile handles of the platform stand-in.  A handle owns a private copy
// of the metafile's bytes; the players read them through these accessors.
#pragma once
#include <cstddef>
#include <cstdint>
#include "zephwin.h"

namespace zeph {

struct MetafileBytes {
    const uint8_t *data = nullptr;
    size_t size = 0;
};

// False when the handle is not a live metafile handle of that kind.
bool GetWmfBytes(HMETAFILE metafile, MetafileBytes *out);
bool GetEmfBytes(HENHMETAFILE metafile, MetafileBytes *out);

// The platform's test of metafile bits (see handles.cpp).  For an EMF,
// *keep receives how many bytes the handle holds (the header's nBytes).
bool EmfBitsAcceptable(const uint8_t *data, size_t size, uint32_t *keep);
bool WmfBitsAcceptable(const uint8_t *data, size_t size);

// Number of metafile handles of both kinds that are alive (for tests).
size_t LiveMetafileHandles();

}  // namespace zeph
