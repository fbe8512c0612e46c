// The fuzz read target's second decoder, on files whose pixels are known:
// it is only an oracle if it is right itself.
#include <gtest/gtest.h>

#include "../fuzz/oracle.h"
#include "tcl_env.h"

using namespace pixolt;

namespace {

using Verdict = OracleImage::Verdict;

Bytes rgba(std::initializer_list<int> values) {
    Bytes b;
    for (int v : values) b.push_back(static_cast<uint8_t>(v));
    return b;
}

}  // namespace

TEST(Oracle, DecodesVerbatimFilesOfEveryDimension) {
    // Channels stored one after the other, rows from the bottom up.
    const Bytes rgb = verbatimFile({.dimension = 3, .xsize = 2, .ysize = 2, .zsize = 3},
                                   {1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24});
    const OracleImage a = decodeSgi(rgb, true);
    ASSERT_EQ(a.verdict, Verdict::Decoded);
    EXPECT_EQ(a.rgba, rgba({3, 13, 23, 255, 4, 14, 24, 255, 1, 11, 21, 255, 2, 12, 22, 255}));
    // Dimension 2 with 3 channels in its header: grey from channel 0.
    const OracleImage b = decodeSgi(verbatimFile({.dimension = 2, .xsize = 2, .ysize = 1, .zsize = 3}, {9, 8}), true);
    EXPECT_EQ(b.rgba, rgba({9, 9, 9, 255, 8, 8, 8, 255}));
    // Dimension 1: its one row for every row.
    const OracleImage c = decodeSgi(verbatimFile({.dimension = 1, .xsize = 1, .ysize = 3, .zsize = 1}, {5}), true);
    EXPECT_EQ(c.rgba, rgba({5, 5, 5, 255, 5, 5, 5, 255, 5, 5, 5, 255}));
}

TEST(Oracle, TwoByteValuesGiveTheirHighByteInEitherOrder) {
    const Bytes big = verbatimFile({.bpv = 2, .dimension = 2, .xsize = 2, .ysize = 1}, {0x12, 0xAB, 0x00, 0xFF});
    EXPECT_EQ(decodeSgi(big, true).rgba, rgba({0x12, 0x12, 0x12, 255, 0, 0, 0, 255}));
    const Bytes little = verbatimFile({.bpv = 2, .dimension = 2, .xsize = 2, .ysize = 1, .littleEndian = true},
                                    {0xAB, 0x12, 0xFF, 0x00});
    EXPECT_EQ(decodeSgi(little, true).rgba, rgba({0x12, 0x12, 0x12, 255, 0, 0, 0, 255}));
}

TEST(Oracle, UnpacksRowsAndKnowsDamage) {
    const HeaderFields f{.dimension = 3, .xsize = 4, .ysize = 3, .zsize = 2};
    // Entries y + z * 3: channel 0 rows 0, 1, 2, then channel 1's.
    Bytes file = runLengthFile(f, {{0x82, 1, 2, 0x02, 3, 0},  // literal and repeat
                                   {0x02, 7, 0},               // short: ends in zeros
                                   {0x04, 9, 0},
                                   {0x04, 200, 0},
                                   {0x05, 1, 0},               // more values than the row
                                   {0x03, 50}});               // no terminator, short of the width
    const OracleImage o = decodeSgi(file, true);
    ASSERT_EQ(o.verdict, Verdict::Decoded);
    // Top row (file row 2): channel 1 cannot be read; the first channel damaged is named.
    EXPECT_EQ(o.damage[0].row, 2);
    EXPECT_EQ(o.damage[0].channel, 1);
    EXPECT_EQ(o.damage[1].row, 1);
    EXPECT_EQ(o.damage[1].channel, 1);
    EXPECT_FALSE(o.damaged(2));
    EXPECT_EQ(Bytes(o.rgba.begin(), o.rgba.begin() + 32), Bytes(32, 0));
    EXPECT_EQ(Bytes(o.rgba.begin() + 32, o.rgba.end()),
              rgba({1, 1, 1, 200, 2, 2, 2, 200, 3, 3, 3, 200, 3, 3, 3, 200}));
    const OracleImage opaque = decodeSgi(file, false);
    EXPECT_EQ(opaque.rgba[32 + 3], 255);
}

TEST(Oracle, RefusesWhatDetectionRefusesAndCountsChannels) {
    Bytes cut = verbatimFile({.xsize = 2, .ysize = 2, .zsize = 3});
    cut.pop_back();
    Bytes tablesCut = runLengthFile({.xsize = 2, .ysize = 2, .zsize = 3}, {});
    tablesCut.pop_back();
    const std::pair<const char *, Bytes> notSgi[] = {
        {"bad magic", verbatimFile({.magic = 0x1234})},
        {"cut pixels", cut},
        {"cut tables", tablesCut},
        {"width 0", verbatimFile({.xsize = 0}, {1})},
        {"dimension 4", verbatimFile({.dimension = 4}, {1, 2})},
        {"3 bytes per value", verbatimFile({.bpv = 3}, {1, 2, 3})},
        {"511 bytes", Bytes(511, 0)},
    };
    for (const auto &[what, bytes] : notSgi) EXPECT_EQ(decodeSgi(bytes, true).verdict, Verdict::NotSgi) << what;
    EXPECT_EQ(decodeSgi(verbatimFile({.xsize = 2, .ysize = 1, .zsize = 5}), true).verdict, Verdict::BadChannels);
}
