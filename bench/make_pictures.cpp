// Writes the benchmark's pictures as SGI files: a rendered one (flat areas,
// gradients, discs) or a noisy one (plasma with grain), RGB or RGBA,
// verbatim, and the same packed run-length with its rows stored channel
// after channel, as other tools write it, and the same verbatim in 2 bytes
// a value (each byte doubled, so that its high byte is the 8-bit value).
// Usage: make_pictures rendered|noisy SIZE CHANNELS VERBATIM.sgi CHANNELWISE.sgi VERBATIM16.sgi
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../sgifile/rle.h"

using namespace pixolt;

namespace {

using Plane = std::vector<uint8_t>;

uint8_t clamp(double v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Pixel (x, y), y from the top, of the rendered picture.
void rendered(int x, int y, int size, uint8_t *px) {
    const double u = double(x) / size, v = double(y) / size;
    px[0] = clamp(255 * u);
    px[1] = clamp(255 * v);
    px[2] = clamp(128 + 100 * std::sin(6 * u));
    px[3] = 255;
    if ((x / (size / 8) + y / (size / 8)) % 3 == 0) {  // flat tiles
        px[0] = 40, px[1] = 120, px[2] = 200;
    }
    const double d = std::hypot(u - 0.5, v - 0.5);
    if (d < 0.25) {  // a disc, half transparent at its core
        px[0] = 250, px[1] = 200, px[2] = 30;
        px[3] = d < 0.1 ? 128 : 255;
    }
}

void noisy(int x, int y, int size, uint8_t *px) {
    const double u = 20.0 * x / size, v = 20.0 * y / size;
    const double plasma = std::sin(u) + std::sin(v * 1.3) + std::sin((u + v) * 0.7) + std::sin(std::hypot(u, v));
    uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995;
    const int grain = static_cast<int>(h & 63) - 32;
    px[0] = clamp(128 + 30 * plasma + grain);
    px[1] = clamp(128 + 30 * std::sin(plasma * 2) + grain);
    px[2] = clamp(128 - 30 * plasma + (static_cast<int>(h >> 8 & 63) - 32));
    px[3] = clamp(200 + 50 * std::sin(plasma));
}

void putHeader(std::FILE *f, int storage, int size, int channels, int bytesPerValue = 1) {
    uint8_t h[512] = {};
    auto put16 = [&](int at, int v) { h[at] = uint8_t(v >> 8), h[at + 1] = uint8_t(v); };
    put16(0, 474);
    h[2] = uint8_t(storage);
    h[3] = uint8_t(bytesPerValue);
    put16(4, 3);
    put16(6, size);
    put16(8, size);
    put16(10, channels);
    h[19] = 255;
    if (bytesPerValue == 2) h[18] = 255;
    std::fwrite(h, 1, sizeof h, f);
}

void put32(std::FILE *f, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    std::fwrite(b, 1, 4, f);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: make_pictures rendered|noisy SIZE CHANNELS VERBATIM CHANNELWISE VERBATIM16\n");
        return 2;
    }
    const bool isNoisy = std::strcmp(argv[1], "noisy") == 0;
    const int size = std::atoi(argv[2]), channels = std::atoi(argv[3]);
    // Planes of file rows: row 0 is the bottom of the picture.
    std::vector<Plane> planes(channels, Plane(size_t(size) * size));
    uint8_t px[4];
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            (isNoisy ? noisy : rendered)(x, y, size, px);
            for (int c = 0; c < channels; ++c) planes[c][size_t(size - 1 - y) * size + x] = px[c];
        }

    std::FILE *verbatim = std::fopen(argv[4], "wb");
    putHeader(verbatim, 0, size, channels);
    for (const Plane &p : planes) std::fwrite(p.data(), 1, p.size(), verbatim);
    std::fclose(verbatim);

    // Run-length, channel after channel.
    std::vector<std::vector<uint8_t>> rows;
    for (const Plane &p : planes)
        for (int y = 0; y < size; ++y) {
            std::vector<uint8_t> packed(rleBoundUnits(size));
            packed.resize(image_rle_compact(&p[size_t(y) * size], 1, packed.data(), 1, size));
            rows.push_back(std::move(packed));
        }
    std::FILE *rle = std::fopen(argv[5], "wb");
    putHeader(rle, 1, size, channels);
    uint32_t at = 512 + 8 * uint32_t(rows.size());
    for (const auto &r : rows) put32(rle, at), at += uint32_t(r.size());
    for (const auto &r : rows) put32(rle, uint32_t(r.size()));
    for (const auto &r : rows) std::fwrite(r.data(), 1, r.size(), rle);
    std::fclose(rle);

    std::FILE *wide = std::fopen(argv[6], "wb");
    putHeader(wide, 0, size, channels, 2);
    for (const Plane &p : planes) {
        std::vector<uint8_t> doubled(2 * p.size());
        for (size_t i = 0; i < p.size(); ++i) doubled[2 * i] = doubled[2 * i + 1] = p[i];
        std::fwrite(doubled.data(), 1, doubled.size(), wide);
    }
    std::fclose(wide);
    return 0;
}
