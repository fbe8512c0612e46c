// A second decoder of SGI files, plain and slow, written from the format's
// description alone and sharing no code with the module: the fuzz read
// target holds the module's photo against what it gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct OracleImage {
    enum class Verdict {
        NotSgi,       // detection must refuse it
        BadChannels,  // recognised, but more than 4 channels
        Decoded,
    };
    Verdict verdict = Verdict::NotSgi;
    int width = 0;
    int height = 0;
    // Red, green, blue, alpha of each pixel, the top row first, as a fresh
    // photo holds them after the read: a row that cannot be read stays 0.
    std::vector<uint8_t> rgba;
    // Per photo row, the top row first: the first of its channels that
    // cannot be read, as the file numbers its rows and channels (its row
    // -1 when the whole row can be read).
    struct Damage {
        int row = -1;
        int channel = -1;
    };
    std::vector<Damage> damage;
    bool damaged(int top) const { return damage[static_cast<size_t>(top)].row >= 0; }
};

// Decodes a whole file; matte: alpha from the 2nd or 4th channel, else 255.
OracleImage decodeSgi(const std::vector<uint8_t> &file, bool matte);
