// Base64 as the base package reads and writes image data: a streaming
// decoder that skips white space, and an encoder that breaks lines at 76
// characters.  No Tcl here, so the codec can be tested on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int kBase64LineLength = 76;

// True when text is base64: alphabet characters and white space, with at
// most two '=' at the end (white space may follow), and a character count
// that a decoder can use (not 1 more than a multiple of 4).
bool base64IsValid(const unsigned char *text, size_t length);

struct Base64Decoder {
    const unsigned char *next;
    const unsigned char *end;
    uint32_t bits = 0;
    int bitCount = 0;
    // Decodes up to count bytes into dst; returns how many it gave, fewer
    // only when the text is used up.
    size_t read(unsigned char *dst, size_t count);
};

struct Base64Encoder {
    uint32_t pending = 0;  // bytes waiting for a group of three
    int pendingCount = 0;
    int column = 0;
    // Appends the text for the bytes that complete groups of three.
    void write(const unsigned char *src, size_t count, std::string &out);
    // Appends what is pending, padded with '='.
    void finish(std::string &out);
};
