// The row reader's read-ahead windows: the file's own bytes whatever the
// order of the rows asked for, and few reads where rows follow on.
#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <random>

#include "../../sgifile/readwindow.h"
#include "tcl_env.h"

using namespace pixolt;

namespace {

Bytes noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto &v : b) v = static_cast<uint8_t>(rng());
    return b;
}

struct Row {
    int64_t offset;
    size_t n;
    int stream;
};

// Fetches every row and checks it against the file; gives how many reads
// the channel was asked for.
int fetchAll(const Bytes &file, const std::vector<Row> &rows) {
    ChannelGuard chan(memoryChannel(file));
    Tcl_SetChannelBufferSize(chan.get(), ReadWindows::kMaxWindow);
    ReadWindows windows;
    for (const Row &r : rows) {
        Fault fault = Fault::NoFault;
        const uint8_t *got = windows.fetch(chan.get(), static_cast<int64_t>(file.size()), r.offset, r.n, r.stream, fault);
        EXPECT_NE(got, nullptr) << "row at " << r.offset;
        if (got == nullptr) return -1;
        EXPECT_TRUE(std::equal(got, got + r.n, file.begin() + r.offset)) << "row at " << r.offset;
    }
    return memoryChannelReads();
}

// Rows of `width` bytes for `streams` channels stored one after the other,
// asked for from the last row of each channel back to the first.
std::vector<Row> channelsBackwards(int streams, int rows, size_t width) {
    std::vector<Row> out;
    for (int y = rows - 1; y >= 0; --y)
        for (int z = 0; z < streams; ++z)
            out.push_back({static_cast<int64_t>((size_t(z) * rows + y) * width), width, z});
    return out;
}

}  // namespace

TEST(ReadWindows, GiveTheFilesBytesWhateverTheOrder) {
    const int rows = 600;
    const size_t width = 1000;
    const Bytes file = noise(4 * rows * width, 1);
    const auto backwards = channelsBackwards(4, rows, width);
    std::vector<Row> forwards(backwards.rbegin(), backwards.rend());
    std::vector<Row> shuffled = backwards;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(2));
    // Rows of every length at every offset, the file's last byte included.
    std::vector<Row> ragged;
    std::mt19937 rng(3);
    for (int i = 0; i < 2000; ++i) {
        const size_t n = 1 + rng() % 5000;
        ragged.push_back({static_cast<int64_t>(rng() % (file.size() - n + 1)), n, static_cast<int>(rng() % 7)});
    }
    ragged.push_back({static_cast<int64_t>(file.size() - 1), 1, 0});
    // Rows that each run out of the one before at its end, or at its start.
    std::vector<Row> overlapping, overlappingBack;
    for (int64_t at = 0; at + 3000 <= static_cast<int64_t>(file.size()); at += 1700) overlapping.push_back({at, 3000, 0});
    overlappingBack.assign(overlapping.rbegin(), overlapping.rend());
    for (const auto &order : {backwards, forwards, shuffled, ragged, overlapping, overlappingBack})
        EXPECT_GT(fetchAll(file, order), 0);
}

TEST(ReadWindows, RowsThatFollowOnAreReadInFewPieces) {
    const int rows = 2000;
    const size_t width = 1000;  // 8 MB in all, as 4 channels of 2 MB
    const Bytes file = noise(4 * rows * width, 4);
    // Each channel's 2 MB in windows that double up to 256 KB: a few dozen reads.
    EXPECT_LT(fetchAll(file, channelsBackwards(4, rows, width)), 4 * 20) << "backwards";
    // Channels side by side in each line, lines from the last back to the
    // first, as ImageMagick stores them: the same few reads.
    std::vector<Row> interleaved;
    for (int y = rows - 1; y >= 0; --y)
        for (int z = 0; z < 4; ++z) interleaved.push_back({static_cast<int64_t>((size_t(y) * 4 + z) * width), width, z});
    EXPECT_LT(fetchAll(file, interleaved), 4 * 20) << "interleaved";
    // Rows in no order are read one by one, as they would be without windows.
    auto shuffled = channelsBackwards(4, rows, width);
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    EXPECT_GT(fetchAll(file, shuffled), rows);
}

TEST(ReadWindows, ARowPastTheEndOfTheChannelIsNotGiven) {
    const Bytes file = noise(3000, 6);
    ChannelGuard chan(memoryChannel(file));
    ReadWindows windows;
    Fault fault = Fault::NoFault;
    // The length the caller believes is wrong: the file is shorter.
    EXPECT_EQ(windows.fetch(chan.get(), 5000, 2500, 1000, 0, fault), nullptr);
    EXPECT_EQ(fault, Fault::EndPastEnd);
    EXPECT_EQ(windows.channelPosition(), -1);
    const uint8_t *tail = windows.fetch(chan.get(), 5000, 2000, 1000, 0, fault);
    ASSERT_NE(tail, nullptr);
    EXPECT_TRUE(std::equal(tail, tail + 1000, file.begin() + 2000));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST(ReadWindows, ARowNoMemoryCanHoldIsNoMemoryAndTheWindowStillServes) {
    const Bytes file = noise(3000, 7);
    ChannelGuard chan(memoryChannel(file));
    ReadWindows windows;
    Fault fault;
    // More than any heap holds: the window cannot grow to it.  On 32 bits
    // half the address space may be had; AddressSanitizer stops the
    // process at such a request, as it should for any other.
    if (sizeof(size_t) < 8) GTEST_SKIP() << "half of a 32-bit address space may be had";
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer refuses the request itself";
    EXPECT_EQ(windows.fetch(chan.get(), -1, 0, SIZE_MAX / 2, 0, fault), nullptr);
    EXPECT_EQ(fault, Fault::NoMemory);
    const uint8_t *row = windows.fetch(chan.get(), -1, 100, 500, 0, fault);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(std::equal(row, row + 500, file.begin() + 100));
}

// Every storage order the reader meets, at the sizes textures have: the
// header's first load (as the open makes it), then each row once, and the
// file read no more than 1.2 times over in all.
TEST(ReadWindows, EachByteOfTheFileIsReadOnceInEveryOrder) {
    struct Size {
        int rows;
        size_t width;
    };
    for (const Size size : {Size{64, 64}, Size{256, 256}, Size{1024, 1024}, Size{2048, 4096}}) {
        const int streams = 3;
        const size_t header = 512;
        const Bytes file = noise(header + size_t(streams) * size.rows * size.width, 7);
        auto at = [&](size_t index) { return static_cast<int64_t>(header + index * size.width); };
        std::vector<Row> planar, linesDown, linesUp;
        for (int y = size.rows - 1; y >= 0; --y)
            for (int z = 0; z < streams; ++z) {
                // Channel after channel, row 0 first (verbatim; other tools' run-length).
                planar.push_back({at(size_t(z) * size.rows + y), size.width, z});
                // Line after line from the top (as this format writes), or from row 0 up.
                linesDown.push_back({at(size_t(size.rows - 1 - y) * streams + z), size.width, z});
                linesUp.push_back({at(size_t(y) * streams + z), size.width, z});
            }
        for (const auto *order : {&planar, &linesDown, &linesUp}) {
            SCOPED_TRACE(testing::Message() << size.rows << " rows of " << size.width << ", order "
                                            << (order == &planar ? "planar" : order == &linesDown ? "lines down" : "lines up"));
            ChannelGuard chan(memoryChannel(file));
            ReadWindows windows;
            Fault fault;
            const auto fileSize = static_cast<int64_t>(file.size());
            ASSERT_NE(windows.fetch(chan.get(), fileSize, 0, header, 0, fault,
                                    std::min<size_t>(file.size(), ReadWindows::kMaxWindow)), nullptr);
            for (const Row &r : *order) {
                const uint8_t *got = windows.fetch(chan.get(), fileSize, r.offset, r.n, r.stream, fault);
                ASSERT_NE(got, nullptr);
                ASSERT_TRUE(std::equal(got, got + r.n, file.begin() + r.offset));
            }
            EXPECT_LE(static_cast<double>(windows.bytesRead()), 1.2 * static_cast<double>(file.size()));
        }
    }
}
