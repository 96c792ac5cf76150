// Device-independent bitmaps as metafile records carry them: the sizes of the
// header forms.  Sizes count bytes.
#pragma once
#include <cstdint>

constexpr uint32_t FMT_DIB_CORE_HEADER_BYTES = 12;  // BITMAPCOREHEADER
constexpr uint32_t FMT_DIB_INFO_HEADER_BYTES = 40;  // BITMAPINFOHEADER
constexpr uint32_t FMT_DIB_V4_HEADER_BYTES = 108;   // BITMAPV4HEADER
constexpr uint32_t FMT_DIB_V5_HEADER_BYTES = 124;   // BITMAPV5HEADER
