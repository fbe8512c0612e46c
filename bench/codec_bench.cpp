// Packing and unpacking throughput of the run-length codec on a set of
// 4096-wide rows, as the writer and the reader use it: 16-bit cells into
// and out of 1-byte packets.  Prints MB/s of unpacked values (1 byte each).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "../sgifile/rle.h"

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
    std::vector<uint8_t> packed(kRows * rleBoundUnits(kWidth));
    std::vector<size_t> lengths(kRows);
    const double packSeconds = bestSeconds([&] {
        for (size_t y = 0; y < kRows; ++y)
            lengths[y] = image_rle_compact(&values[y * kWidth], 2, &packed[y * rleBoundUnits(kWidth)], 1, kWidth);
    });
    std::vector<uint16_t> back(kWidth);
    long check = 0;
    const double unpackSeconds = bestSeconds([&] {
        for (size_t y = 0; y < kRows; ++y)
            check += image_rle_expand(&packed[y * rleBoundUnits(kWidth)], lengths[y], 1, back.data(), kWidth, 2);
    });
    size_t total = 0;
    for (size_t n : lengths) total += n;
    const double mb = double(kWidth * kRows) / 1e6;
    std::printf("%-9s packed to %5.1f%%   pack %7.0f MB/s   unpack %7.0f MB/s   (%ld)\n", name,
                100.0 * total / (kWidth * kRows), mb / packSeconds, mb / unpackSeconds, check % 7);
}

}  // namespace

int main() {
    std::printf("run-length codec, %zu rows of %zu values, best of 5\n", kRows, kWidth);
    measure("rendered", false);
    measure("noisy", true);
}
