#include "base64.h"

#include <array>
#include <bit>
#include <cstring>

#include "../module/cpu.h"

#if PIXOLT_X86_VECTORS
#include <immintrin.h>
#endif

namespace pixolt {

namespace {

// Eight lines of text, the vector encoder's piece: 456 bytes, 608 symbols.
constexpr size_t kBlockBytes = 8 * (kBase64LineLength / 4 * 3);
constexpr size_t kBlockSymbols = 8 * kBase64LineLength;
// Its loads read a little past the piece.
constexpr size_t kBlockSlack = 4;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The markers have one of the top two bits set, which no symbol value (0 to 63) has; the decoder's
// fast path relies on this.
constexpr uint8_t kSpace = 0xFE;    // white space, skipped
constexpr uint8_t kPadding = 0xFD;  // '=', ends the data
constexpr uint8_t kInvalid = 0xFF;

constexpr std::array<uint8_t, 256> makeDecodeTable() {
    std::array<uint8_t, 256> t{};
    for (auto &v : t) v = kInvalid;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<uint8_t>(i);
    for (unsigned char c : {' ', '\t', '\n', '\r', '\f', '\v'}) t[c] = kSpace;
    t['='] = kPadding;
    return t;
}
constexpr std::array<uint8_t, 256> kDecode = makeDecodeTable();

#if PIXOLT_X86_VECTORS

#define PIXOLT_AVX2 PIXOLT_TARGET("avx2")

PIXOLT_AVX2 inline __m256i load32(const unsigned char *p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// The 64 symbols' numbers of 24 bytes, four to a group of three: each
// group's bytes placed so that two multiplications of 16-bit halves move
// every 6 bits into a byte of its own (Mula and Lemire's encoder).
PIXOLT_AVX2 __m256i symbolNumbers(const unsigned char *src) {
    const __m256i in = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src))),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 12)), 1);
    const __m256i v = _mm256_shuffle_epi8(in, _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10, 1,
                                                                0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10));
    const __m256i first = _mm256_mulhi_epu16(_mm256_and_si256(v, _mm256_set1_epi32(0x0fc0fc00)),
                                             _mm256_set1_epi32(0x04000040));
    const __m256i second = _mm256_mullo_epi16(_mm256_and_si256(v, _mm256_set1_epi32(0x003f03f0)),
                                              _mm256_set1_epi32(0x01000010));
    return _mm256_or_si256(first, second);
}

// (Helpers, not lambdas: a lambda does not take its function's unit.)
PIXOLT_AVX2 inline __m256i bytesOf(int value) { return _mm256_set1_epi8(static_cast<char>(value)); }
PIXOLT_AVX2 inline __m256i below(__m256i v, int limit) { return _mm256_cmpgt_epi8(bytesOf(limit), v); }
PIXOLT_AVX2 inline __m256i within(__m256i v, int low, int high) {
    return _mm256_and_si256(_mm256_cmpgt_epi8(v, bytesOf(low - 1)), below(v, high + 1));
}
PIXOLT_AVX2 inline __m256i equals(__m256i v, int value) { return _mm256_cmpeq_epi8(v, bytesOf(value)); }
PIXOLT_AVX2 inline __m256i amountWhere(__m256i where, int amount) { return _mm256_and_si256(where, bytesOf(amount)); }

// Numbers 0 to 63 into their symbols: each range of the alphabet is its
// numbers moved by one amount.
PIXOLT_AVX2 __m256i symbolsOf(__m256i n) {
    __m256i shift = bytesOf('/' - 63);
    shift = _mm256_blendv_epi8(shift, bytesOf('+' - 62), equals(n, 62));
    shift = _mm256_blendv_epi8(shift, bytesOf('0' - 52), below(n, 62));
    shift = _mm256_blendv_epi8(shift, bytesOf('a' - 26), below(n, 52));
    shift = _mm256_blendv_epi8(shift, bytesOf('A'), below(n, 26));
    return _mm256_add_epi8(n, shift);
}

PIXOLT_AVX2 void encodeLinesAvx2(const unsigned char *src, char *out) {
    alignas(32) char text[kBlockSymbols];
    for (size_t k = 0; k < kBlockBytes / 24; ++k)
        _mm256_store_si256(reinterpret_cast<__m256i *>(text + 32 * k), symbolsOf(symbolNumbers(src + 24 * k)));
    for (size_t line = 0; line < 8; ++line) {
        if (line > 0) *out++ = '\n';
        std::memcpy(out, text + kBase64LineLength * line, kBase64LineLength);
        out += kBase64LineLength;
    }
}

// The numbers of 32 characters, and a bit for each that is not one of
// the 64 symbols.
PIXOLT_AVX2 uint32_t numbersOf(__m256i c, __m256i &numbers) {
    const __m256i upper = within(c, 'A', 'Z'), lower = within(c, 'a', 'z'), digit = within(c, '0', '9');
    const __m256i plus = equals(c, '+'), slash = equals(c, '/');
    const __m256i shift = _mm256_or_si256(
        _mm256_or_si256(amountWhere(upper, -'A'), amountWhere(lower, 26 - 'a')),
        _mm256_or_si256(amountWhere(digit, 52 - '0'),
                        _mm256_or_si256(amountWhere(plus, 62 - '+'), amountWhere(slash, 63 - '/'))));
    numbers = _mm256_add_epi8(c, shift);
    const __m256i symbol = _mm256_or_si256(_mm256_or_si256(upper, lower), _mm256_or_si256(digit, _mm256_or_si256(plus, slash)));
    return ~static_cast<uint32_t>(_mm256_movemask_epi8(symbol));
}

// 32 numbers into 24 bytes at dst, which must have 32 bytes of room: four
// numbers into a 24-bit group by two multiply-adds, its bytes put in order.
PIXOLT_AVX2 void storeGroups(__m256i numbers, unsigned char *dst) {
    const __m256i pairs = _mm256_maddubs_epi16(numbers, _mm256_set1_epi32(0x01400140));
    const __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    const __m256i ordered = _mm256_shuffle_epi8(groups, _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1,
                                                                         -1, 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1,
                                                                         -1, -1, -1));
    const __m256i packed = _mm256_permutevar8x32_epi32(ordered, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst), packed);
}

PIXOLT_AVX2 size_t decodeSymbolsAvx2(const unsigned char **nextp, const unsigned char *end, unsigned char *dst,
                                     size_t room) {
    const unsigned char *next = *nextp;
    const unsigned char *const start = next;
    size_t made = 0;
    while (end - next >= 32 && room - made >= 32) {
        __m256i numbers;
        const uint32_t others = numbersOf(load32(next), numbers);
        if (others == 0) {
            storeGroups(numbers, dst + made);
            next += 32;
            made += 24;
            continue;
        }
        // The whole groups before the first character that is not a
        // symbol: as the 32 symbols that end there, decoded again, where
        // the run of symbols is that long; else the caller's groups.
        const size_t whole = static_cast<size_t>(std::countr_zero(others)) & ~size_t{3};
        if (whole > 0 && static_cast<size_t>(next - start) + whole >= 32) {
            numbersOf(load32(next + whole - 32), numbers);
            storeGroups(numbers, dst + made + whole / 4 * 3 - 24);
            next += whole;
            made += whole / 4 * 3;
        }
        break;
    }
    *nextp = next;
    return made;
}

#endif  // PIXOLT_X86_VECTORS

struct Paths {
    Base64Path path[2];
    size_t count = 0;
};

Paths availablePaths() {
    Paths paths;
    paths.path[paths.count++] = {"portable", nullptr, nullptr};
#if PIXOLT_X86_VECTORS
    if (vectorUnits().avx2) paths.path[paths.count++] = {"avx2", encodeLinesAvx2, decodeSymbolsAvx2};
#endif
    return paths;
}

const Paths &paths() {
    static const Paths found = availablePaths();
    return found;
}

const Base64Path &pathOf(const Base64Path *chosen) { return chosen ? *chosen : paths().path[paths().count - 1]; }

}  // namespace

std::span<const Base64Path> base64Paths() { return {paths().path, paths().count}; }

// Empty or all-blank text gives false, and so does a leading '=', whose marker is above 63.
bool base64MayStart(const unsigned char *text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const uint8_t v = kDecode[text[i]];
        if (v != kSpace) return v < 64;
    }
    return false;
}

size_t Base64Decoder::read(unsigned char *dst, size_t count) {
    const Base64Path &form = pathOf(path);
    size_t produced = 0;
    while (produced < count) {
        // Whole groups of four symbols, the common case, go without the
        // per-symbol bookkeeping: many at a time where a vector form runs.
        if (bitCount == 0) {
            if (form.decodeSymbols != nullptr)
                produced += form.decodeSymbols(&next, end, dst + produced, count - produced);
            while (produced + 3 <= count && end - next >= 4) {
                const uint8_t a = kDecode[next[0]], b = kDecode[next[1]], c = kDecode[next[2]],
                              d = kDecode[next[3]];
                if ((a | b | c | d) & 0xC0) break;
                const uint32_t group = (uint32_t{a} << 18) | (uint32_t{b} << 12) | (uint32_t{c} << 6) | d;
                dst[produced++] = static_cast<unsigned char>(group >> 16);
                dst[produced++] = static_cast<unsigned char>(group >> 8);
                dst[produced++] = static_cast<unsigned char>(group);
                next += 4;
            }
            if (produced == count) break;
        }
        if (next == end) break;
        const uint8_t v = kDecode[*next++];
        if (v == kPadding) {
            next = end;
            break;
        }
        if (v == kInvalid) {
            invalid = true;
            next = end;
            break;
        }
        if (v == kSpace) continue;
        bits = (bits << 6) | v;
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            dst[produced++] = static_cast<unsigned char>(bits >> bitCount);
            bits &= (1u << bitCount) - 1;
        }
    }
    return produced;
}

namespace {

// One group of four characters, with a line break first when the line is full.
char *putGroup(uint32_t group, int symbols, int &column, char *out) {
    // Breaking before a group, not after it, keeps the text from ending in a newline. Equality is
    // enough because 76 is a multiple of 4.
    if (column == kBase64LineLength) {
        *out++ = '\n';
        column = 0;
    }
    for (int i = 0; i < 4; ++i) out[i] = i < symbols ? kAlphabet[(group >> (18 - 6 * i)) & 0x3F] : '=';
    column += 4;
    return out + 4;
}

}  // namespace

size_t Base64Encoder::write(const unsigned char *src, size_t count, char *out) {
    char *const start = out;
    size_t i = 0;
    // Complete the group that the last call left open.
    while (pendingCount > 0 && pendingCount < 3 && i < count) {
        pending = (pending << 8) | src[i++];
        ++pendingCount;
    }
    if (pendingCount == 3) {
        out = putGroup(pending, 4, column, out);
        pending = 0;
        pendingCount = 0;
    }
    const Base64Path &form = pathOf(path);
    while (i + 3 <= count) {
        // Eight lines at a time where a vector form runs and a line is full.
        if (form.encodeLines != nullptr && column == kBase64LineLength && count - i >= kBlockBytes + kBlockSlack) {
            *out++ = '\n';
            form.encodeLines(src + i, out);
            out += kBlockSymbols + 7;
            i += kBlockBytes;
            continue;
        }
        const uint32_t group = uint32_t{src[i]} << 16 | uint32_t{src[i + 1]} << 8 | src[i + 2];
        out = putGroup(group, 4, column, out);
        i += 3;
    }
    for (; i < count; ++i) {
        pending = (pending << 8) | src[i];
        ++pendingCount;
    }
    return static_cast<size_t>(out - start);
}

size_t Base64Encoder::finish(char *out) {
    if (pendingCount == 0) return 0;
    // Moves the bytes to the top of the 24-bit group: a lone 0x4D becomes 0x4D0000, whose two
    // symbols give "TQ==".
    const uint32_t group = pending << (8 * (3 - pendingCount));
    char *end = putGroup(group, pendingCount + 1, column, out);
    pending = 0;
    pendingCount = 0;
    return static_cast<size_t>(end - out);
}

}  // namespace pixolt
