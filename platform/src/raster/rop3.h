// The 256 ternary raster operations.  The high byte of a ROP code
// (bits 16..23) is the truth table of the result over the pattern
// (P = 0xF0), the source (S = 0xCC) and the destination (D = 0xAA): result
// bit i is set where the three inputs spell i as P*4 + S*2 + D.  The
// operation works on every bit of a pixel, so on each colour channel alike.
//
// A plain, correct general path is the reference; fast paths for the common
// codes sit in front of it and must give the same pixels (SetFastPaths turns
// them off).
#pragma once
#include <cstddef>
#include <cstdint>

#include "raster/fast_paths.h"

namespace zeph {

inline uint8_t Rop3Index(uint32_t rop) { return static_cast<uint8_t>(rop >> 16); }

// Whether the operation reads each input (so callers can skip fetching it).
inline bool Rop3UsesPattern(uint8_t rop) { return ((rop >> 4) ^ rop) & 0x0F; }
inline bool Rop3UsesSource(uint8_t rop) { return ((rop >> 2) ^ rop) & 0x33; }
inline bool Rop3UsesDest(uint8_t rop) { return ((rop >> 1) ^ rop) & 0x55; }

// One pixel (or any 32 bits) through the general path.
uint32_t Rop3General(uint8_t rop, uint32_t pat, uint32_t src, uint32_t dst);

// dst[i] = rop(pat[i], src[i], dst[i]) for n pixels.  `pat` or `src` may be
// null when the operation does not read it.
void Rop3RowGeneral(uint8_t rop, uint32_t *dst, const uint32_t *src, const uint32_t *pat,
                    size_t n);
// The same through the fast paths where one exists.
void Rop3Row(uint8_t rop, uint32_t *dst, const uint32_t *src, const uint32_t *pat, size_t n);

// The binary raster operations (R2_BLACK .. R2_WHITE) as their ternary twins
// over pattern and destination: the pen or brush colour takes P's place.
uint8_t Rop2ToRop3(int rop2);
// The binary operation of a ternary one that does not read the source.
int Rop3ToRop2(uint8_t rop3);

}  // namespace zeph
