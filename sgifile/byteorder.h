// Byte-order helpers shared by the file layer and the photo handlers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "blocks.h"

namespace pixolt {

inline uint16_t swap16(uint16_t v) { return static_cast<uint16_t>((v << 8) | (v >> 8)); }
// Compilers turn these shifts into their one byte-swap instruction.
inline uint32_t swap32(uint32_t v) { return (v << 24) | ((v << 8) & 0xff0000u) | ((v >> 8) & 0xff00u) | (v >> 24); }

// True on a little-endian host: the integer 513 then occupies the bytes 1, 2.
inline bool hostIsLittleEndian() {
    const uint16_t probe = 513;
    unsigned char bytes[2];
    std::memcpy(bytes, &probe, 2);
    return bytes[0] == 1 && bytes[1] == 2;
}

// A block at a time (blocks.h): 2-byte rows go through here.
inline void swap16InPlace(uint16_t *units, size_t count) {
    inBlocks(count, [&](size_t at, size_t n) {
        uint16_t *block = units + at;
        for (size_t j = 0; j < n; ++j) block[j] = swap16(block[j]);
    });
}

inline void swap32InPlace(uint32_t *words, size_t count) {
    for (size_t i = 0; i < count; ++i) words[i] = swap32(words[i]);
}

}  // namespace pixolt
