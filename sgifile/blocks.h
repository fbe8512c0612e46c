// The row loops' unit of work.  GCC at -O2, as distributions build, uses a
// cost model that vectorises a loop only when its trip count is known, so
// the hot loops go over blocks of this many pixels or values, each an
// inner loop of fixed length the compiler does many at a time, and then
// over what is left one by one.
#pragma once

#include <cstddef>

namespace pixolt {

inline constexpr size_t kVectorBlock = 64;

// Calls part(at, count) for each whole block of n elements, count being
// kVectorBlock (a constant the compiler sees once part is inlined), then
// once for what is left.
template <class Part> void inBlocks(size_t n, Part part) {
    const size_t blocked = n - n % kVectorBlock;
    for (size_t at = 0; at < blocked; at += kVectorBlock) part(at, kVectorBlock);
    part(blocked, n - blocked);
}

}  // namespace pixolt
