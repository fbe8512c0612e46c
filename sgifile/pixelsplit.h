// A row of four-byte pixels (red, green, blue, alpha: Tk's own layout)
// made ready for run-length packing in one pass: each channel's bytes in a
// plane of its own, the bits that say which neighbours are equal, and the
// range of the values; and the range of a verbatim row alone.  Pure byte
// work, no I/O, no allocation.
//
// The work is done by the widest vector unit the processor has, chosen
// once: AVX2, SSE2 or a portable form, every one giving the same bytes and
// bits (the tests and the write fuzz target hold each to the portable one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pixolt {

// 64-bit words of equal-neighbour bits for a row of n values: bit i of
// word i / 64 is set when value i equals value i + 1; bits from n - 1 on
// are clear, and one more word, all clear, follows (the packer looks a
// word ahead).
inline constexpr size_t equalWords(size_t n) { return n / 64 + 2; }

// The least and greatest byte seen so far: start with least 255, greatest 0.
struct ByteRange {
    uint8_t least = 255;
    uint8_t greatest = 0;
};

// Where a split row goes: plane[c] holds n bytes, for c below 4 (a row is
// always split into all four); equal[c] equalWords(n) words, for c below
// `channels`, 0 to 4, the channels whose bits and range are taken.
// `ahead`, if not null, is the next row to be split, which is asked for
// from memory as this one is split.
struct SplitRow {
    uint8_t *plane[4];
    uint64_t *equal[4];
    const uint8_t *ahead;
};

struct PixelSplitPath {
    const char *name;
    // Splits n pixels into out, as above.
    void (*split)(const uint8_t *pixels, size_t n, int channels, const SplitRow &out, ByteRange &range);
    // The equal bits and the range of one plane of n values, as a split
    // gives them for each channel.
    void (*mark)(const uint8_t *values, size_t n, uint64_t *equal, ByteRange &range);
    // The range alone of n >= 1 values (verbatim rows).
    void (*range)(const uint8_t *values, size_t n, ByteRange &range);
};

// The paths this processor can run, the portable one first.
std::span<const PixelSplitPath> pixelSplitPaths();

// The widest of them, chosen on the first call.
const PixelSplitPath &bestPixelSplitPath();

}  // namespace pixolt
