// The row loops' unit of work.  GCC at -O2, as distributions build, uses a
// cost model that vectorises a loop only when its trip count is known, so
// the hot loops go over blocks of this many pixels or values, each an
// inner loop of fixed length the compiler does many at a time, and then
// over what is left one by one.
#pragma once

#include <cstddef>

inline constexpr size_t kVectorBlock = 64;

// How many leading elements of n fill whole blocks.
inline constexpr size_t wholeBlocks(size_t n) { return n - n % kVectorBlock; }
