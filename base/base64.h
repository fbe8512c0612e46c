// Base64 as the base package reads and writes image data: a streaming
// decoder that skips white space and stops at the padding or at the first
// character that base64 does not have, and an encoder that breaks lines at
// 76 characters.  No Tcl here, so the codec can be tested on its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pixolt {

inline constexpr int kBase64LineLength = 76;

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
    // Decodes up to count bytes into dst; returns how many it gave, fewer
    // only when the text is used up, its padding reached, or it turned out
    // invalid.
    size_t read(unsigned char *dst, size_t count);
};

struct Base64Encoder {
    uint32_t pending = 0;  // bytes waiting for a group of three
    int pendingCount = 0;
    int column = 0;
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
