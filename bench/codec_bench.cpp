// Packing and unpacking throughput of the run-length codec on a set of
// 4096-wide rows: bytes into and out of 1-byte packets, as the photo writer
// and reader use it, and 16-bit cells, as the row writer's general form
// does.  Prints MB/s of unpacked values (1 byte each); then four-byte
// pixels split and packed on each path of the pixel split.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "../sgifile/pixelsplit.h"
#include "../sgifile/rle.h"

using namespace pixolt;

namespace {

constexpr size_t kWidth = 4096;
constexpr size_t kRows = 4096;

std::vector<uint16_t> rowSet(bool noisy) {
    std::vector<uint16_t> v(kWidth * kRows);
    std::mt19937 rng(7);
    for (size_t y = 0; y < kRows; ++y)
        for (size_t x = 0; x < kWidth; ++x) {
            const double wave = 128 + 100 * std::sin(x / 300.0 + y / 500.0);
            const int flat = ((x / 512 + y / 512) % 3 == 0) ? 60 : static_cast<int>(wave);
            v[y * kWidth + x] = static_cast<uint16_t>(noisy ? (flat + rng() % 48) & 0xFF : flat);
        }
    return v;
}

template <class F> double bestSeconds(F &&f) {
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

void measure(const char *name, bool noisy) {
    const auto values = rowSet(noisy);
    const std::vector<uint8_t> bytes(values.begin(), values.end());
    // Packed rows with room for the padded unpacker to read past each.
    const size_t stride = rleBoundUnits(kWidth) + kRlePadding;
    std::vector<uint8_t> packed(kRows * stride);
    std::vector<size_t> lengths(kRows);
    const double packWide = bestSeconds([&] {
        for (size_t y = 0; y < kRows; ++y)
            lengths[y] = image_rle_compact(&values[y * kWidth], 2, &packed[y * stride], 1, kWidth);
    });
    const double packBytes = bestSeconds([&] {
        for (size_t y = 0; y < kRows; ++y)
            lengths[y] = image_rle_compact(&bytes[y * kWidth], 1, &packed[y * stride], 1, kWidth);
    });
    std::vector<uint16_t> back(kWidth);
    std::vector<uint8_t> backBytes(kWidth + kRlePadding);
    long check = 0;
    const double unpackWide = bestSeconds([&] {
        for (size_t y = 0; y < kRows; ++y)
            check += image_rle_expand(&packed[y * stride], lengths[y], 1, back.data(), kWidth, 2);
    });
    const double unpackBytes = bestSeconds([&] {
        for (size_t y = 0; y < kRows; ++y)
            check += image_rle_expand_padded(&packed[y * stride], lengths[y], backBytes.data(), kWidth);
    });
    size_t total = 0;
    for (size_t n : lengths) total += n;
    const double mb = double(kWidth * kRows) / 1e6;
    std::printf("%-9s packed to %5.1f%%   bytes: pack %6.0f MB/s, unpack %6.0f MB/s   "
                "16-bit cells: pack %6.0f MB/s, unpack %6.0f MB/s   (%ld)\n",
                name, 100.0 * total / (kWidth * kRows), mb / packBytes, mb / unpackBytes, mb / packWide,
                mb / unpackWide, check % 7);
}

// Rows of four-byte pixels, each channel the rows of rowSet shifted, split
// and packed channel by channel as the photo writer's run-length write
// does, on each path this processor has.  MB/s of pixels (4 bytes each).
void measurePixels(const char *name, bool noisy) {
    const auto values = rowSet(noisy);
    std::vector<uint8_t> pixels(4 * kWidth * kRows);
    for (size_t i = 0; i < kWidth * kRows; ++i)
        for (size_t c = 0; c < 4; ++c) pixels[4 * i + c] = static_cast<uint8_t>(values[(i + 97 * c) % values.size()]);
    std::vector<uint8_t> planes(4 * kWidth);
    std::vector<uint64_t> equal(4 * equalWords(kWidth));
    SplitRow split{};
    for (size_t c = 0; c < 4; ++c) {
        split.plane[c] = &planes[c * kWidth];
        split.equal[c] = &equal[c * equalWords(kWidth)];
    }
    std::vector<uint8_t> packed(4 * rleBoundUnits(kWidth));
    std::printf("%-9s pixels split and packed, 4 channels:", name);
    for (const auto &path : pixelSplitPaths()) {
        size_t total = 0;
        const double seconds = bestSeconds([&] {
            total = 0;
            for (size_t y = 0; y < kRows; ++y) {
                const uint8_t *row = &pixels[4 * y * kWidth];
                split.ahead = y + 1 < kRows ? row + 4 * kWidth : nullptr;
                ByteRange range;
                path.split(row, kWidth, 4, split, range);
                for (size_t c = 0; c < 4; ++c)
                    total += image_rle_compact_marked(split.plane[c], split.equal[c], packed.data(), kWidth);
            }
        });
        std::printf("  %s %6.0f MB/s", path.name, 4.0 * kWidth * kRows / 1e6 / seconds);
    }
    std::printf("\n");
}

}  // namespace

int main() {
    std::printf("run-length codec, %zu rows of %zu values, best of 5\n", kRows, kWidth);
    measure("rendered", false);
    measure("noisy", true);
    measurePixels("rendered", false);
    measurePixels("noisy", true);
}
