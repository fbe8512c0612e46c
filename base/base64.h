// Base64 as the base package reads and writes image data: a streaming
// decoder that skips white space and stops at the padding or at the first
// character that base64 does not have, and an encoder that breaks lines at
// 76 characters.  No Tcl here, so the codec can be tested on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pixolt {

inline constexpr int kBase64LineLength = 76;

// The forms of the codec's inner loops, the portable one first and the
// widest the processor has last, which the codec uses; the tests hold
// each to the portable one.
struct Base64Path {
    const char *name;
    // Eight whole lines: 456 bytes (src holds 4 more that may be read) into
    // 8 lines of 76 characters with a line break between each two, 615
    // characters.  Null in the portable form, which goes a group at a time.
    void (*encodeLines)(const unsigned char *src, char *out);
    // Symbols from *next on, while they are base64's, a whole group of four
    // at a time, into at most `room` bytes at dst; stops short of the text's
    // end and of the room by up to a vector.  Moves *next past the symbols
    // it took; gives the bytes made.  Null in the portable form.
    size_t (*decodeSymbols)(const unsigned char **next, const unsigned char *end, unsigned char *dst,
                            size_t room);
};
std::span<const Base64Path> base64Paths();

// True when the first character of text that is not white space is one of
// base64's 64 symbols: all that is looked at before the decoder runs.
bool base64MayStart(const unsigned char *text, size_t length);

// The most bytes that `length` more characters of text can give, with
// bitCount bits already carried.
inline int64_t base64MostBytes(int64_t length, int bitCount) { return (6 * length + bitCount) / 8; }

struct Base64Decoder {
    const unsigned char *next;
    const unsigned char *end;
    uint32_t bits = 0;
    int bitCount = 0;
    bool invalid = false;  // a character base64 does not have was met
    const Base64Path *path = nullptr;  // the form to use; null: the widest
    // Decodes up to count bytes into dst; returns how many it gave, fewer
    // only when the text is used up, its padding reached, or it turned out
    // invalid.
    size_t read(unsigned char *dst, size_t count);
};

struct Base64Encoder {
    uint32_t pending = 0;  // bytes waiting for a group of three
    int pendingCount = 0;
    int column = 0;
    const Base64Path *path = nullptr;  // the form to use; null: the widest
    // Room that write() or finish() may need for count more bytes: four
    // characters for every three bytes, a line break for every line, a
    // little over.  In 64 bits, so that it holds for any file's size.
    static uint64_t maxOutput(uint64_t count) {
        const uint64_t characters = (count + 2) / 3 * 4;
        return characters + characters / kBase64LineLength + 8;
    }
    // Writes the text for the bytes that complete groups of three into out;
    // gives the number of characters written.
    size_t write(const unsigned char *src, size_t count, char *out);
    // Writes what is pending, padded with '='.
    size_t finish(char *out);
};

}  // namespace pixolt
