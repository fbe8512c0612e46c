/*
 * Converts between bytes and base64 text in pieces of whatever size the caller passes. The decoder
 * looks characters up in a table built from the same alphabet that the encoder writes with. Both
 * keep an unfinished group in their own fields between calls, so those fields must be carried from
 * one call to the next. Encoding takes any number of writes, then one finish for the last one or
 * two bytes.
 */
#include "base64.h"

#include <array>

namespace pixolt {

namespace {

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

}  // namespace

// Empty or all-blank text gives false, and so does a leading '=', whose marker is above 63.
bool base64MayStart(const unsigned char *text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const uint8_t v = kDecode[text[i]];
        if (v != kSpace) return v < 64;
    }
    return false;
}

size_t Base64Decoder::read(unsigned char *dst, size_t count) {
    size_t produced = 0;
    while (produced < count) {
        // Whole groups of four symbols, the common case, go without the
        // per-symbol bookkeeping.
        if (bitCount == 0) {
            while (produced + 3 <= count && end - next >= 4) {
                const uint8_t a = kDecode[next[0]], b = kDecode[next[1]], c = kDecode[next[2]],
                              d = kDecode[next[3]];
                // A marker among the four leaves a top bit set in the OR; nothing is consumed yet,
                // so the loop below takes the characters singly.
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
            // Dropping the rest of the text makes later calls return 0.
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
        // The count before a symbol is 0, 2, 4 or 6, so one symbol completes at most one byte.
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
    for (; i + 3 <= count; i += 3) {
        const uint32_t group = uint32_t{src[i]} << 16 | uint32_t{src[i + 1]} << 8 | src[i + 2];
        out = putGroup(group, 4, column, out);
    }
    // One or two bytes at most are left here, and they wait for the next call.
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
