// The one switch of the rasteriser's fast paths (span fills, blits and their
// raster operations, stretching): every fast path must write the pixels of
// the plain path it stands in for, and tests and benchmarks turn them off to
// compare the two.  On by default.
#pragma once

namespace zeph {

void SetFastPaths(bool enabled);
bool FastPaths();

}  // namespace zeph
