// The run-length codec: the exact packets it writes, round trips over every
// width combination, and damaged rows that must stay in bounds.
#include <algorithm>
#include <memory>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "../../sgifile/rle.h"

using namespace pixolt;

namespace {

using U8 = std::vector<uint8_t>;
using U16 = std::vector<uint16_t>;

U8 pack8(const U8 &values) {
    U8 out(rleBoundUnits(values.size()));
    out.resize(image_rle_compact(values.data(), 1, out.data(), 1, values.size()));
    return out;
}

U8 repeated(size_t n, uint8_t v) { return U8(n, v); }

U8 counting(size_t n) {
    U8 v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i);
    return v;
}

}  // namespace

TEST(RleCompact, PacksOneByteValuesExactly) {
    struct Case {
        U8 values;
        U8 packed;
    };
    U8 run127 = {0x7E, 9, 0x01, 9, 0};
    U8 literal128 = {0xFE};
    for (int i = 0; i < 126; ++i) literal128.push_back(static_cast<uint8_t>(i));
    literal128.insert(literal128.end(), {0x01, 126, 0x01, 127, 0});
    const Case cases[] = {
        {{}, {0x00}},
        {{5}, {0x01, 5, 0}},
        {{5, 6}, {0x01, 5, 0x01, 6, 0}},
        {{5, 5}, {0x02, 5, 0}},
        {{1, 2, 3}, {0x81, 1, 0x01, 2, 0x01, 3, 0}},
        {{1, 2, 2, 3, 3, 3}, {0x83, 1, 2, 2, 0x03, 3, 0}},
        {{7, 7, 7, 7, 1, 2}, {0x04, 7, 0x01, 1, 0x01, 2, 0}},
        {{1, 2, 3, 3, 3, 4, 5}, {0x82, 1, 2, 0x03, 3, 0x01, 4, 0x01, 5, 0}},
        {repeated(126, 9), {0x7E, 9, 0}},
        {repeated(127, 9), run127},
        {counting(128), literal128},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.values.size() << " values");
        EXPECT_EQ(pack8(c.values), c.packed);
    }
}

TEST(RleCompact, PacksOtherWidthCombinations) {
    const U16 wide = {0x0100, 0x0200, 0x0300, 0x0300, 0x0300};
    U16 units(rleBoundUnits(wide.size()));
    units.resize(image_rle_compact(wide.data(), 2, units.data(), 2, wide.size()));
    EXPECT_EQ(units, (U16{0x0082, 0x0100, 0x0200, 0x0003, 0x0300, 0x0000}));

    const U8 narrow = {1, 2, 3};

    // Equality is decided on all 16 bits, before narrowing.
    const U16 sameLowByte = {0x0105, 0x0205, 0x0305};
    U8 narrowed(rleBoundUnits(3));
    narrowed.resize(image_rle_compact(sameLowByte.data(), 2, narrowed.data(), 1, 3));
    EXPECT_EQ(narrowed, (U8{0x81, 0x05, 0x01, 0x05, 0x01, 0x05, 0x00}));

    U8 unused(8);
    EXPECT_EQ(image_rle_compact(narrow.data(), 3, unused.data(), 1, 3), 0u);
    EXPECT_EQ(image_rle_compact(narrow.data(), 1, unused.data(), 4, 3), 0u);
    // Bytes go into 1-byte packets only: a 1-byte image's own.
    EXPECT_EQ(image_rle_compact(narrow.data(), 1, unused.data(), 2, 3), 0u);
}

TEST(RleExpand, StopsAtAnyTerminatorAndIgnoresTheHighHeaderByte) {
    const U8 packed = {0x82, 1, 2, 0x80, 3, 9, 0};
    U16 values(8, 0xEE);
    EXPECT_EQ(image_rle_expand(packed.data(), packed.size(), 1, values.data(), values.size(), 2), 2);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 0xEE);

    const U16 units = {0xFF82, 0x1234, 0xABCD, 0x0000};
    U16 wide(4, 0);
    EXPECT_EQ(image_rle_expand(units.data(), units.size(), 2, wide.data(), wide.size(), 2), 2);
    EXPECT_EQ(wide[0], 0x1234);
    EXPECT_EQ(wide[1], 0xABCD);
}

TEST(RleExpand, DamagedRowsFailWithoutLeavingTheirBuffers) {
    struct Case {
        const char *what;
        U8 packed;
        size_t capacity;
        long result;
    };
    const Case cases[] = {
        {"repeat count past the destination", {0x05, 7, 0}, 4, kRleTooManyValues},
        {"literal count past the destination", {0x85, 1, 2, 3, 4, 5, 0}, 4, kRleTooManyValues},
        {"second packet past the destination", {0x03, 7, 0x02, 8, 0}, 4, kRleTooManyValues},
        {"no terminator", {0x02, 7}, 4, kRleNoTerminator},
        {"literal values missing", {0x84, 1, 2}, 8, kRleNoTerminator},
        {"repeat value missing", {0x03}, 8, kRleNoTerminator},
        {"nothing at all", {}, 8, kRleNoTerminator},
    };
    // Every unpacker the reader takes: 1-byte packets into 16-bit values,
    // into bytes with the reader's padding, and 2-byte packets (the same
    // packets, each unit widened) into their values' high bytes.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Exact-size heap copies, so that AddressSanitizer sees any stray access.
        auto packed = std::make_unique<uint8_t[]>(c.packed.size() + (c.packed.empty() ? 1 : 0));
        std::copy(c.packed.begin(), c.packed.end(), packed.get());
        auto values = std::make_unique<uint16_t[]>(c.capacity);
        EXPECT_EQ(image_rle_expand(packed.get(), c.packed.size(), 1, values.get(), c.capacity, 2), c.result);
        // The padded one may read and write kRlePadding past its bytes, no further.
        auto paddedIn = std::make_unique<uint8_t[]>(c.packed.size() + kRlePadding);
        std::copy(c.packed.begin(), c.packed.end(), paddedIn.get());
        auto paddedOut = std::make_unique<uint8_t[]>(c.capacity + kRlePadding);
        EXPECT_EQ(image_rle_expand_padded(paddedIn.get(), c.packed.size(), paddedOut.get(), c.capacity), c.result);
        auto units = std::make_unique<uint16_t[]>(c.packed.size() + 1);
        std::copy(c.packed.begin(), c.packed.end(), units.get());
        auto high = std::make_unique<uint8_t[]>(c.capacity);
        EXPECT_EQ(image_rle_expand_high(units.get(), c.packed.size(), high.get(), c.capacity), c.result);
    }
    U8 ok = {0x04, 7, 0};
    U16 room(4 + 3);
    EXPECT_EQ(image_rle_expand(ok.data(), ok.size(), 1, room.data(), 4, 2), 4);
    EXPECT_EQ(image_rle_expand(ok.data(), ok.size(), 3, room.data(), 4, 2), kRleBadWidth);
    // Bytes come from image_rle_expand_padded and image_rle_expand_high.
    EXPECT_EQ(image_rle_expand(ok.data(), ok.size(), 1, room.data(), 4, 1), kRleBadWidth);
    // A row may state fewer values than there is room for.
    EXPECT_EQ(image_rle_expand(ok.data(), ok.size(), 1, room.data(), 4 + 3, 2), 4);
}

// Rows mixing runs of every length with noise, so that literal packets,
// repeat packets and the 126 splits all occur.
template <class V> std::vector<V> randomRow(std::mt19937 &rng, size_t n, unsigned maxValue) {
    std::vector<V> row;
    std::uniform_int_distribution<unsigned> value(0, maxValue), kind(0, 3), runLength(1, 300);
    while (row.size() < n) {
        const V v = static_cast<V>(value(rng));
        const size_t len = kind(rng) == 0 ? runLength(rng) : 1;
        for (size_t i = 0; i < len && row.size() < n; ++i) row.push_back(v);
    }
    return row;
}

template <class V, class P> void roundTrip(std::mt19937 &rng, size_t n) {
    const unsigned maxValue = sizeof(V) == 1 ? 0xFF : 0xFFFF;
    // Few distinct values make long runs likely, many make noise.
    const auto row = randomRow<V>(rng, n, rng() % 2 ? 3 : maxValue);
    std::vector<P> packed(rleBoundUnits(n));
    const size_t units = image_rle_compact(row.data(), sizeof(V), packed.data(), sizeof(P), n);
    ASSERT_GE(units, 1u);
    ASSERT_LE(units, rleBoundUnits(n));
    // Unpacked as the reader does, into 16-bit values.
    U16 back(n);
    ASSERT_EQ(image_rle_expand(packed.data(), units, sizeof(P), back.data(), n, 2), static_cast<long>(n));
    for (size_t i = 0; i < n; ++i) {
        // 2-byte values come back as their low bytes through 1-byte packets.
        const uint16_t expected = sizeof(P) < sizeof(V) ? row[i] & 0xFF : row[i];
        ASSERT_EQ(back[i], expected) << "value " << i << " of " << n;
    }
}

TEST(RleRoundTrip, RandomRowsOfEveryWidthPutrowPacks) {
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<size_t> length(0, 4000);
    for (int i = 0; i < 400; ++i) {
        const size_t n = i < 10 ? static_cast<size_t>(i) : length(rng);
        SCOPED_TRACE(testing::Message() << "row " << i << ", " << n << " values");
        roundTrip<uint8_t, uint8_t>(rng, n);
        roundTrip<uint16_t, uint8_t>(rng, n);
        roundTrip<uint16_t, uint16_t>(rng, n);
    }
}

TEST(RleRoundTrip, WorstCaseRowsReachButNeverPassTheBound) {
    // Pairs never open a repeat packet, so all but the last two values are
    // literals, in packets of 126; the last two differ, so each goes into a
    // repeat packet of its own: the bound, exactly, for every n of 3 or more.
    for (size_t n : {3u, 4u, 125u, 126u, 127u, 128u, 129u, 252u, 253u, 4096u, 65535u}) {
        U8 row(n);
        for (size_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>((i / 2) % 251);
        row[n - 1] = static_cast<uint8_t>(row[n - 2] + 1);
        U8 packed(rleBoundUnits(n));
        const size_t units = image_rle_compact(row.data(), 1, packed.data(), 1, n);
        EXPECT_EQ(units, n + (n - 2 + 125) / 126 + 3) << n;
        // The bound counts a header for every 126 of all n values.
        if (n % 126 != 1 && n % 126 != 2) {
            EXPECT_EQ(units, rleBoundUnits(n)) << n;
        }
        EXPECT_LE(units, rleBoundUnits(n)) << n;
        U8 back(n + kRlePadding);
        auto in = packed;
        in.resize(units + kRlePadding);
        EXPECT_EQ(image_rle_expand_padded(in.data(), units, back.data(), n), static_cast<long>(n));
        back.resize(n);
        EXPECT_EQ(back, row) << n;
    }
}

// The padded unpacker against the generic one (into 16-bit values): the
// same values and results on
// rows packed by the encoder and on damaged ones, in buffers of exactly the
// padding it is allowed, so that AddressSanitizer sees any access beyond.
TEST(RleExpandPadded, AgreesWithThePlainUnpackerWithinItsPadding) {
    std::mt19937 rng(4242);
    std::uniform_int_distribution<size_t> length(0, 3000);
    for (int i = 0; i < 300; ++i) {
        const size_t n = i < 20 ? static_cast<size_t>(i) : length(rng);
        SCOPED_TRACE(testing::Message() << "row " << i << ", " << n << " values");
        const auto row = randomRow<uint8_t>(rng, n, rng() % 2 ? 3 : 255);
        U8 packed(rleBoundUnits(n));
        packed.resize(image_rle_compact(row.data(), 1, packed.data(), 1, n));
        // Damage some rows: cut them, or let them claim too much room.
        if (i % 3 == 1 && packed.size() > 1) packed.resize(packed.size() - 1 - rng() % packed.size() / 2);
        const size_t capacity = i % 3 == 2 && n > 0 ? n - 1 : n;
        auto in = std::make_unique<uint8_t[]>(packed.size() + kRlePadding);
        std::copy(packed.begin(), packed.end(), in.get());
        auto padded = std::make_unique<uint8_t[]>(capacity + kRlePadding);
        U16 plain(capacity + 1);
        const long got = image_rle_expand_padded(in.get(), packed.size(), padded.get(), capacity);
        ASSERT_EQ(got, image_rle_expand(packed.data(), packed.size(), 1, plain.data(), capacity, 2));
        if (got > 0) {
            ASSERT_TRUE(std::equal(plain.begin(), plain.begin() + got, padded.get()));
        }
        if (i % 3 == 0) {
            ASSERT_EQ(got, static_cast<long>(n));
        }
    }
}

// Bytes pack, eight places at a time, to exactly what the same values give
// as 16-bit cells, place by place: the rules are the values', not the width's.
TEST(RleCompact, BytesPackAsTheSameValuesInSixteenBitsDo) {
    std::mt19937 rng(77);
    std::uniform_int_distribution<size_t> length(0, 5000);
    for (int i = 0; i < 500; ++i) {
        const size_t n = i < 40 ? static_cast<size_t>(i) : length(rng);
        SCOPED_TRACE(testing::Message() << "row " << i << ", " << n << " values");
        const auto bytes = randomRow<uint8_t>(rng, n, rng() % 3 == 0 ? 1 : (rng() % 2 ? 3 : 255));
        const std::vector<uint16_t> wide(bytes.begin(), bytes.end());
        U8 fromBytes(rleBoundUnits(n)), fromWide(rleBoundUnits(n));
        const size_t a = image_rle_compact(bytes.data(), 1, fromBytes.data(), 1, n);
        const size_t b = image_rle_compact(wide.data(), 2, fromWide.data(), 1, n);
        ASSERT_EQ(a, b);
        ASSERT_TRUE(std::equal(fromBytes.begin(), fromBytes.begin() + a, fromWide.begin()));
    }
}

TEST(RleExpandHigh, TwoBytePacketsGiveTheHighBytesOfTheValuesTheyState) {
    // A repeat of 0x1234 three times, a literal of 0xAB01 0x00FF, the
    // terminator; what the 16-bit unpacker gives, each value's high byte.
    const std::vector<uint16_t> units = {0x0003, 0x1234, 0x0082, 0xAB01, 0x00FF, 0x0000};
    std::vector<uint16_t> wide(5);
    ASSERT_EQ(image_rle_expand(units.data(), units.size(), 2, wide.data(), wide.size(), 2), 5);
    std::vector<uint8_t> high(5);
    EXPECT_EQ(image_rle_expand_high(units.data(), units.size(), high.data(), high.size()), 5);
    for (size_t i = 0; i < wide.size(); ++i) EXPECT_EQ(high[i], wide[i] >> 8) << i;
    // Damage is told as the other unpackers tell it.
    EXPECT_EQ(image_rle_expand_high(units.data(), units.size(), high.data(), 4), kRleTooManyValues);
    EXPECT_EQ(image_rle_expand_high(units.data(), 3, high.data(), 5), kRleNoTerminator);
}
