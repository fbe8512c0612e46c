// The pixel split on every path this processor has, against the rule itself
// worked out one value at a time: planes, equal-neighbour bits (and the
// clear words after them), range, and nothing written past a row.
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "../../sgifile/pixelsplit.h"
#include "../../sgifile/rle.h"

using namespace pixolt;

namespace {

using U8 = std::vector<uint8_t>;

// Bytes past each plane and word array that no split may touch.
constexpr size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;
constexpr uint64_t kGuardWord = 0xA5A5A5A5A5A5A5A5u;

struct Split {
    std::vector<U8> plane;
    std::vector<std::vector<uint64_t>> equal;
    ByteRange range;
};

Split splitWith(const PixelSplitPath &path, const U8 &pixels, size_t n, int channels, const uint8_t *ahead) {
    Split s;
    SplitRow row{};
    s.plane.assign(4, U8(n + kGuard, kGuardByte));
    s.equal.assign(4, std::vector<uint64_t>(equalWords(n) + kGuard / 8, kGuardWord));
    for (int c = 0; c < 4; ++c) {
        row.plane[c] = s.plane[c].data();
        row.equal[c] = c < channels ? s.equal[c].data() : nullptr;
    }
    row.ahead = ahead;
    path.split(pixels.data(), n, channels, row, s.range);
    return s;
}

// Pixels of a kind: noise, runs of every length, one colour, and runs that
// end on either side of every 16, 32 and 64.
U8 pixelsOf(int kind, size_t n, std::mt19937 &rng) {
    U8 px(4 * n);
    for (size_t i = 0; i < 4 * n; ++i) {
        switch (kind) {
        case 0: px[i] = static_cast<uint8_t>(rng()); break;
        case 1: px[i] = static_cast<uint8_t>(rng() % 3 == 0 ? rng() : (i >= 4 ? px[i - 4] : 7)); break;
        case 2: px[i] = static_cast<uint8_t>(i % 4 * 60); break;
        default: px[i] = static_cast<uint8_t>((i / 4 + i % 4) / (1 + i % 4 * 10) % 5 * 50); break;
        }
    }
    return px;
}

}  // namespace

TEST(PixelSplit, ThePortablePathComesFirstAndTheBestLast) {
    const auto paths = pixelSplitPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_STREQ(paths.front().name, "portable");
    EXPECT_EQ(&bestPixelSplitPath(), &paths.back());
}

TEST(PixelSplit, EveryPathGivesThePlanesBitsAndRangeOfTheRule) {
    std::mt19937 rng(2027);
    for (const auto &path : pixelSplitPaths()) {
        SCOPED_TRACE(path.name);
        for (const size_t n : {1u, 2u, 3u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 66u, 127u, 128u, 129u,
                               130u, 200u, 1000u, 4096u, 65535u}) {
            for (int kind = 0; kind < 4; ++kind) {
                const int channels = static_cast<int>((n + kind) % 5);
                SCOPED_TRACE(testing::Message() << n << " pixels, kind " << kind << ", " << channels << " channels");
                const U8 px = pixelsOf(kind, n, rng);
                const U8 next = pixelsOf(0, n, rng);
                const Split s = splitWith(path, px, n, channels, kind % 2 ? next.data() : nullptr);
                ByteRange range;
                for (int c = 0; c < 4; ++c) {
                    for (size_t i = 0; i < n; ++i) ASSERT_EQ(s.plane[c][i], px[4 * i + c]) << "plane " << c << " at " << i;
                    ASSERT_TRUE(std::all_of(s.plane[c].begin() + static_cast<long>(n), s.plane[c].end(),
                                            [](uint8_t b) { return b == kGuardByte; }))
                        << "past plane " << c;
                    if (c >= channels) continue;
                    std::vector<uint64_t> bits(equalWords(n), 0);
                    for (size_t i = 0; i + 1 < n; ++i)
                        if (px[4 * i + c] == px[4 * i + 4 + c]) bits[i / 64] |= uint64_t{1} << (i % 64);
                    for (size_t w = 0; w < bits.size(); ++w) ASSERT_EQ(s.equal[c][w], bits[w]) << "channel " << c << " word " << w;
                    ASSERT_EQ(s.equal[c][bits.size()], kGuardWord) << "past the words of channel " << c;
                    for (size_t i = 0; i < n; ++i) {
                        range.least = std::min(range.least, px[4 * i + c]);
                        range.greatest = std::max(range.greatest, px[4 * i + c]);
                    }
                }
                EXPECT_EQ(s.range.least, range.least);
                EXPECT_EQ(s.range.greatest, range.greatest);
            }
        }
    }
}

// A plane marked alone, as the byte packer marks a row, packs as the
// generic packer packs the same values: on every path.
TEST(PixelSplit, MarkedRowsPackAsTheGenericPackerPacksThem) {
    std::mt19937 rng(3);
    for (const auto &path : pixelSplitPaths()) {
        SCOPED_TRACE(path.name);
        for (int i = 0; i < 300; ++i) {
            const size_t n = i < 70 ? static_cast<size_t>(i) + 1 : 1 + rng() % 5000;
            U8 row(n);
            const unsigned spread = i % 3 == 0 ? 1 : (i % 3 == 1 ? 3 : 256);
            for (auto &b : row) b = static_cast<uint8_t>(rng() % spread);
            std::vector<uint64_t> equal(equalWords(n));
            ByteRange range;
            path.mark(row.data(), n, equal.data(), range);
            EXPECT_EQ(range.least, *std::min_element(row.begin(), row.end()));
            EXPECT_EQ(range.greatest, *std::max_element(row.begin(), row.end()));
            const std::vector<uint16_t> wide(row.begin(), row.end());
            U8 marked(rleBoundUnits(n)), generic(rleBoundUnits(n));
            const size_t a = image_rle_compact_marked(row.data(), equal.data(), marked.data(), n);
            const size_t b = image_rle_compact(wide.data(), 2, generic.data(), 1, n);
            ASSERT_EQ(a, b) << n << " values";
            ASSERT_TRUE(std::equal(marked.begin(), marked.begin() + static_cast<long>(a), generic.begin())) << n;
        }
    }
}

// A verbatim row's range on every path: the least and the greatest byte
// count wherever they lie, in a whole vector or in what is left after it.
TEST(PixelSplit, EveryPathGivesARowsLeastAndGreatestWhereverTheyLie) {
    for (const auto &path : pixelSplitPaths()) {
        SCOPED_TRACE(path.name);
        for (const size_t n : {1u, 2u, 63u, 64u, 65u, 127u, 130u, 4096u}) {
            for (const size_t least : {0u, 1u, 15u, 33u, 63u, 64u, 100u, 4095u}) {
                for (const size_t greatest : {0u, 17u, 62u, 65u, 129u, 4000u}) {
                    if (least >= n || greatest >= n || least == greatest) continue;
                    U8 row(n, 100);
                    row[least] = 3;
                    row[greatest] = 250;
                    ByteRange range;
                    path.range(row.data(), n, range);
                    ASSERT_EQ(range.least, 3) << n << " bytes, least at " << least;
                    ASSERT_EQ(range.greatest, 250) << n << " bytes, greatest at " << greatest;
                }
            }
        }
        // What it is given is widened, never narrowed.
        const U8 row(70, 100);
        ByteRange range{7, 200};
        path.range(row.data(), row.size(), range);
        EXPECT_EQ(range.least, 7);
        EXPECT_EQ(range.greatest, 200);
    }
}
