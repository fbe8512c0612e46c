#include "pixelsplit.h"

#include <algorithm>

#include "../module/cpu.h"
#include "blocks.h"

// The vector forms are built for x86 whatever the compiler's flags, each
// function marked for its unit, and run only where the processor has it.
#if PIXOLT_X86_VECTORS
#include <immintrin.h>
#endif

namespace pixolt {

namespace {

// ---- portable ----

// Four-byte pixels into four planes, in the form (outputs that overlap
// nothing, a block of pixels at a time: blocks.h) the compiler vectorises
// where it may.
void deinterleaveSome(const uint8_t *px, uint8_t *__restrict red, uint8_t *__restrict green,
                      uint8_t *__restrict blue, uint8_t *__restrict alpha, size_t count) {
    for (size_t x = 0; x < count; ++x) {
        red[x] = px[4 * x];
        green[x] = px[4 * x + 1];
        blue[x] = px[4 * x + 2];
        alpha[x] = px[4 * x + 3];
    }
}

// Asks for Lines cache lines of the next row from `at` on as the same part
// of this row is split: by the time that row is split they are in the
// cache, where the hardware's own look-ahead, which stops at a page's end,
// would have left the split waiting on memory.  Written out, not a loop:
// the compiler may drop a loop that does nothing but prefetch.
template <int Lines> inline void askAhead(const uint8_t *ahead, size_t at) {
#if defined(__GNUC__) || defined(__clang__)
    if (ahead == nullptr) return;
    __builtin_prefetch(ahead + at, 0, 3);
    if constexpr (Lines >= 2) __builtin_prefetch(ahead + at + 64, 0, 3);
    if constexpr (Lines >= 3) __builtin_prefetch(ahead + at + 128, 0, 3);
    if constexpr (Lines >= 4) __builtin_prefetch(ahead + at + 192, 0, 3);
#else
    static_cast<void>(ahead);
    static_cast<void>(at);
#endif
}

void deinterleaveFrom(const uint8_t *px, size_t from, size_t n, const SplitRow &out) {
    inBlocks(n - from, [&](size_t at, size_t count) {
        at += from;
        if (count == kVectorBlock) askAhead<4>(out.ahead, 4 * at);
        deinterleaveSome(px + 4 * at, out.plane[0] + at, out.plane[1] + at, out.plane[2] + at, out.plane[3] + at,
                         count);
    });
}

// Whole words of equal bits: those whose 64 values all have a neighbour.
size_t wholeWords(size_t n) { return n == 0 ? 0 : (n - 1) / 64; }

// The equal bits of values from word `from` on, one by one, then the clear
// words after them; the range of those values.
void markTail(const uint8_t *v, size_t n, size_t from, uint64_t *equal, ByteRange &range) {
    uint64_t bits = 0;
    const size_t start = 64 * from;
    for (size_t i = start; i + 1 < n; ++i) bits |= uint64_t{v[i] == v[i + 1]} << (i - start);
    size_t w = from;
    equal[w++] = bits;
    for (; w < equalWords(n); ++w) equal[w] = 0;
    for (size_t i = start; i < n; ++i) {
        range.least = std::min(range.least, v[i]);
        range.greatest = std::max(range.greatest, v[i]);
    }
}

void markPortable(const uint8_t *v, size_t n, uint64_t *equal, ByteRange &range) {
    const size_t whole = wholeWords(n);
    uint8_t least = range.least, greatest = range.greatest;
    for (size_t w = 0; w < whole; ++w) {
        const uint8_t *word = v + 64 * w;
        uint64_t bits = 0;
        for (unsigned k = 0; k < 64; ++k) {
            bits |= uint64_t{word[k] == word[k + 1]} << k;
            least = word[k] < least ? word[k] : least;
            greatest = word[k] > greatest ? word[k] : greatest;
        }
        equal[w] = bits;
    }
    range = {least, greatest};
    markTail(v, n, whole, equal, range);
}

// The least and the greatest of n >= 1 bytes, a block at a time
// (blocks.h): each block's range in a loop of fixed length, which the
// compiler does many bytes at a time.
void rangePortable(const uint8_t *v, size_t n, ByteRange &range) {
    inBlocks(n, [&](size_t at, size_t count) {
        const uint8_t *block = v + at;
        uint8_t blockLo = 255, blockHi = 0;
        for (size_t j = 0; j < count; ++j) {
            blockLo = block[j] < blockLo ? block[j] : blockLo;
            blockHi = block[j] > blockHi ? block[j] : blockHi;
        }
        range.least = std::min(range.least, blockLo);
        range.greatest = std::max(range.greatest, blockHi);
    });
}

void splitPortable(const uint8_t *pixels, size_t n, int channels, const SplitRow &out, ByteRange &range) {
    deinterleaveFrom(pixels, 0, n, out);
    for (int c = 0; c < channels; ++c) markPortable(out.plane[c], n, out.equal[c], range);
}

#if PIXOLT_X86_VECTORS

// ---- SSE2: sixteen at a time ----

#define PIXOLT_SSE2 PIXOLT_TARGET("sse2")

// The words from `whole` on of a row of n >= 65 values, from the bits of
// its last 65 (bit k: v[n - 65 + k] == v[n - 64 + k]): the partial word is
// those bits moved to where the word starts, the ones past the row falling
// off; then the clear words.  The range needs no such care: bytes taken
// twice change no least or greatest.
void finishWords(size_t n, size_t whole, uint64_t lastBits, uint64_t *equal) {
    const size_t shift = 64 * whole + 65 - n;  // 1 to 64
    equal[whole] = shift < 64 ? lastBits >> shift : 0;
    for (size_t w = whole + 1; w < equalWords(n); ++w) equal[w] = 0;
}

PIXOLT_SSE2 inline __m128i load16(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
PIXOLT_SSE2 inline void store16(uint8_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }

// The sixteen pixels at px into sixteen bytes of each plane at `at`: each
// round of byte unpacking halves the distance between a channel's bytes.
PIXOLT_SSE2 void splitSixteen(const uint8_t *px, uint8_t *const plane[4], size_t at) {
    const __m128i p0 = load16(px), p1 = load16(px + 16), p2 = load16(px + 32), p3 = load16(px + 48);
    const __m128i t0 = _mm_unpacklo_epi8(p0, p1), t1 = _mm_unpackhi_epi8(p0, p1);
    const __m128i t2 = _mm_unpacklo_epi8(p2, p3), t3 = _mm_unpackhi_epi8(p2, p3);
    const __m128i u0 = _mm_unpacklo_epi8(t0, t1), u1 = _mm_unpackhi_epi8(t0, t1);
    const __m128i u2 = _mm_unpacklo_epi8(t2, t3), u3 = _mm_unpackhi_epi8(t2, t3);
    const __m128i v0 = _mm_unpacklo_epi8(u0, u1), v1 = _mm_unpackhi_epi8(u0, u1);  // red, green | blue, alpha
    const __m128i v2 = _mm_unpacklo_epi8(u2, u3), v3 = _mm_unpackhi_epi8(u2, u3);
    store16(plane[0] + at, _mm_unpacklo_epi64(v0, v2));
    store16(plane[1] + at, _mm_unpackhi_epi64(v0, v2));
    store16(plane[2] + at, _mm_unpacklo_epi64(v1, v3));
    store16(plane[3] + at, _mm_unpackhi_epi64(v1, v3));
}

// Bit k: v[k] == v[k + 1], for k below 16.
PIXOLT_SSE2 inline uint64_t equalSixteen(const uint8_t *v) {
    return static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(load16(v), load16(v + 1))));
}

// The least (Pick: _mm_min_epu8) or greatest (_mm_max_epu8) of a
// register's sixteen bytes, halving it each time.
template <__m128i (*Pick)(__m128i, __m128i)> PIXOLT_SSE2 uint8_t across16(__m128i v) {
    v = Pick(v, _mm_srli_si128(v, 8));
    v = Pick(v, _mm_srli_si128(v, 4));
    v = Pick(v, _mm_srli_si128(v, 2));
    v = Pick(v, _mm_srli_si128(v, 1));
    return static_cast<uint8_t>(_mm_cvtsi128_si32(v));
}

PIXOLT_SSE2 inline __m128i min16(__m128i a, __m128i b) { return _mm_min_epu8(a, b); }
PIXOLT_SSE2 inline __m128i max16(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }

// Bit k: word[k] == word[k + 1], for k below 64.
PIXOLT_SSE2 inline uint64_t equalSixtyFour16(const uint8_t *word) {
    return equalSixteen(word) | equalSixteen(word + 16) << 16 | equalSixteen(word + 32) << 32 |
           equalSixteen(word + 48) << 48;
}

PIXOLT_SSE2 inline void rangeSixtyFour16(const uint8_t *word, __m128i &lo, __m128i &hi) {
    const __m128i a = load16(word), b = load16(word + 16), c = load16(word + 32), d = load16(word + 48);
    lo = min16(lo, min16(min16(a, b), min16(c, d)));
    hi = max16(hi, max16(max16(a, b), max16(c, d)));
}

// Each word's bits built in a register and stored once; the range in
// registers folded at the end.  A row of 65 values or more ends with the
// last 65 taken whole (tailBits), not one by one.
PIXOLT_SSE2 void markSse2(const uint8_t *v, size_t n, uint64_t *equal, ByteRange &range) {
    const size_t whole = wholeWords(n);
    if (n < 65) return markTail(v, n, 0, equal, range);
    __m128i lo = _mm_set1_epi8(static_cast<char>(range.least)), hi = _mm_set1_epi8(static_cast<char>(range.greatest));
    for (size_t w = 0; w < whole; ++w) {
        equal[w] = equalSixtyFour16(v + 64 * w);
        rangeSixtyFour16(v + 64 * w, lo, hi);
    }
    rangeSixtyFour16(v + n - 64, lo, hi);
    range = {across16<min16>(lo), across16<max16>(hi)};
    finishWords(n, whole, equalSixtyFour16(v + n - 65), equal);
}

// The range in registers, 64 bytes at a time, folded once at the end; the
// last 64 taken whole (bytes taken twice change no least or greatest).
PIXOLT_SSE2 void rangeSse2(const uint8_t *v, size_t n, ByteRange &range) {
    if (n < 64) return rangePortable(v, n, range);
    __m128i lo = _mm_set1_epi8(static_cast<char>(range.least)), hi = _mm_set1_epi8(static_cast<char>(range.greatest));
    for (size_t at = 0; at + 64 <= n; at += 64) rangeSixtyFour16(v + at, lo, hi);
    rangeSixtyFour16(v + n - 64, lo, hi);
    range = {across16<min16>(lo), across16<max16>(hi)};
}

PIXOLT_SSE2 void splitSse2(const uint8_t *pixels, size_t n, int channels, const SplitRow &out, ByteRange &range) {
    size_t x = 0;
    for (; x + 16 <= n; x += 16) {
        askAhead<1>(out.ahead, 4 * x);
        splitSixteen(pixels + 4 * x, out.plane, x);
    }
    deinterleaveFrom(pixels, x, n, out);
    for (int c = 0; c < channels; ++c) markSse2(out.plane[c], n, out.equal[c], range);
}

// ---- AVX2: thirty-two at a time ----

#define PIXOLT_AVX2 PIXOLT_TARGET("avx2")

PIXOLT_AVX2 inline __m256i load32(const uint8_t *p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}
PIXOLT_AVX2 inline void store32(uint8_t *p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }

// The 32 pixels at px into 32 bytes of each plane at `at`: the SSE2 rounds
// in each half, which leaves each plane's groups of four out of order
// across the halves, then one permutation of those groups.
PIXOLT_AVX2 void splitThirtyTwo(const uint8_t *px, uint8_t *const plane[4], size_t at) {
    const __m256i p0 = load32(px), p1 = load32(px + 32), p2 = load32(px + 64), p3 = load32(px + 96);
    const __m256i t0 = _mm256_unpacklo_epi8(p0, p1), t1 = _mm256_unpackhi_epi8(p0, p1);
    const __m256i t2 = _mm256_unpacklo_epi8(p2, p3), t3 = _mm256_unpackhi_epi8(p2, p3);
    const __m256i u0 = _mm256_unpacklo_epi8(t0, t1), u1 = _mm256_unpackhi_epi8(t0, t1);
    const __m256i u2 = _mm256_unpacklo_epi8(t2, t3), u3 = _mm256_unpackhi_epi8(t2, t3);
    const __m256i v0 = _mm256_unpacklo_epi8(u0, u1), v1 = _mm256_unpackhi_epi8(u0, u1);
    const __m256i v2 = _mm256_unpacklo_epi8(u2, u3), v3 = _mm256_unpackhi_epi8(u2, u3);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    store32(plane[0] + at, _mm256_permutevar8x32_epi32(_mm256_unpacklo_epi64(v0, v2), order));
    store32(plane[1] + at, _mm256_permutevar8x32_epi32(_mm256_unpackhi_epi64(v0, v2), order));
    store32(plane[2] + at, _mm256_permutevar8x32_epi32(_mm256_unpacklo_epi64(v1, v3), order));
    store32(plane[3] + at, _mm256_permutevar8x32_epi32(_mm256_unpackhi_epi64(v1, v3), order));
}

// Bit k: v[k] == v[k + 1], for k below 32.
PIXOLT_AVX2 inline uint64_t equalThirtyTwo(const uint8_t *v) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(load32(v), load32(v + 1))));
}

PIXOLT_AVX2 inline uint64_t equalSixtyFour32(const uint8_t *word) {
    return equalThirtyTwo(word) | equalThirtyTwo(word + 32) << 32;
}

PIXOLT_AVX2 inline void rangeSixtyFour32(const uint8_t *word, __m256i &lo, __m256i &hi) {
    const __m256i a = load32(word), b = load32(word + 32);
    lo = _mm256_min_epu8(lo, _mm256_min_epu8(a, b));
    hi = _mm256_max_epu8(hi, _mm256_max_epu8(a, b));
}

// The least and greatest of the bytes the registers hold.
PIXOLT_AVX2 ByteRange foldRange32(__m256i lo, __m256i hi) {
    const __m128i lo16 = _mm_min_epu8(_mm256_castsi256_si128(lo), _mm256_extracti128_si256(lo, 1));
    const __m128i hi16 = _mm_max_epu8(_mm256_castsi256_si128(hi), _mm256_extracti128_si256(hi, 1));
    return {across16<min16>(lo16), across16<max16>(hi16)};
}

PIXOLT_AVX2 void markAvx2(const uint8_t *v, size_t n, uint64_t *equal, ByteRange &range) {
    const size_t whole = wholeWords(n);
    if (n < 65) return markTail(v, n, 0, equal, range);
    __m256i lo = _mm256_set1_epi8(static_cast<char>(range.least));
    __m256i hi = _mm256_set1_epi8(static_cast<char>(range.greatest));
    for (size_t w = 0; w < whole; ++w) {
        equal[w] = equalSixtyFour32(v + 64 * w);
        rangeSixtyFour32(v + 64 * w, lo, hi);
    }
    rangeSixtyFour32(v + n - 64, lo, hi);
    range = foldRange32(lo, hi);
    finishWords(n, whole, equalSixtyFour32(v + n - 65), equal);
}

PIXOLT_AVX2 void rangeAvx2(const uint8_t *v, size_t n, ByteRange &range) {
    if (n < 64) return rangePortable(v, n, range);
    __m256i lo = _mm256_set1_epi8(static_cast<char>(range.least));
    __m256i hi = _mm256_set1_epi8(static_cast<char>(range.greatest));
    for (size_t at = 0; at + 64 <= n; at += 64) rangeSixtyFour32(v + at, lo, hi);
    rangeSixtyFour32(v + n - 64, lo, hi);
    range = foldRange32(lo, hi);
}

PIXOLT_AVX2 void splitAvx2(const uint8_t *pixels, size_t n, int channels, const SplitRow &out, ByteRange &range) {
    size_t x = 0;
    for (; x + 32 <= n; x += 32) {
        askAhead<2>(out.ahead, 4 * x);
        splitThirtyTwo(pixels + 4 * x, out.plane, x);
    }
    deinterleaveFrom(pixels, x, n, out);
    for (int c = 0; c < channels; ++c) markAvx2(out.plane[c], n, out.equal[c], range);
}

#endif  // PIXOLT_X86_VECTORS

struct Paths {
    PixelSplitPath path[3];
    size_t count = 0;
    void add(const PixelSplitPath &p) { path[count++] = p; }
};

Paths availablePaths() {
    Paths paths;
    paths.add({"portable", splitPortable, markPortable, rangePortable});
#if PIXOLT_X86_VECTORS
    const VectorUnits units = vectorUnits();
    if (units.sse2) paths.add({"sse2", splitSse2, markSse2, rangeSse2});
    if (units.avx2) paths.add({"avx2", splitAvx2, markAvx2, rangeAvx2});
#endif
    return paths;
}

const Paths &paths() {
    static const Paths found = availablePaths();
    return found;
}

}  // namespace

std::span<const PixelSplitPath> pixelSplitPaths() { return {paths().path, paths().count}; }

const PixelSplitPath &bestPixelSplitPath() { return paths().path[paths().count - 1]; }

}  // namespace pixolt
