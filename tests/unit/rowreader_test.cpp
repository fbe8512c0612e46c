// The channel row reader: value reduction, placement, run-length rows and
// every way a stored row can be damaged.
#include <filesystem>
#include <memory>
#include <gtest/gtest.h>

#include "../../sgifile/rle.h"
#include "../../sgifile/rowreader.h"
#include "tcl_env.h"

using namespace pixolt;

namespace {

// Runs channel row reads against small hand-made SGI files and checks the destination bytes, the
// return value and, for damaged rows, the fault. A helper writes the given bytes to a temporary
// file, opens it as an image for reading, and then reads rows into a buffer prefilled with 0xEE.
// The channel, the image and its recorded file position last as long as the helper, so successive
// reads in one test share them. Expected rows therefore show both what was written and what was
// left alone.
struct OpenReader {
    ChannelGuard chan;
    SgiFile file;
    explicit OpenReader(const Bytes &bytes) : chan(channelOver(bytes)) {
        EXPECT_EQ(imageopen(chan.get(), file.image, "r", 0, 0, 0, 0, 0), 1);
    }
    // Reads into a row of 0xEE bytes, so that untouched bytes show.
    Bytes read(int channel, int stride, int fileRow, int count, int *ok, Fault *fault = nullptr) {
        // The row is sized for the full width even when count is smaller, so pixels past count
        // stay visible as 0xEE.
        Bytes row(static_cast<size_t>(stride) * file.image.header.xsize, 0xEE);
        *ok = readChannel(file, row.data(), channel, stride, fileRow, count, fault);
        return row;
    }
};

Bytes untouched(size_t n) { return Bytes(n, 0xEE); }

}  // namespace

TEST(ReadChannel, ReducesValuesToTheirHighByte) {
    // Values are stored high byte first: 0x12AB gives 0x12 and 0xFE01 gives 0xFE. 0x00FF gives
    // 0x00, which shows that the low byte is dropped, not rounded.
    const Bytes b = verbatimFile({.bpv = 2, .dimension = 2, .xsize = 3, .ysize = 1}, {0x12, 0xAB, 0x00, 0xFF, 0xFE, 0x01});
    OpenReader r(b);
    int ok;
    EXPECT_EQ(r.read(0, 1, 0, 3, &ok), (Bytes{0x12, 0x00, 0xFE}));
    EXPECT_EQ(ok, 1);
}

TEST(ReadChannel, PlacesEveryStrideByteAndReadsWholeRows) {
    const Bytes b = verbatimFile({.dimension = 3, .xsize = 4, .ysize = 2, .zsize = 2}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    OpenReader r(b);
    int ok;
    EXPECT_EQ(r.read(1, 2, 1, 4, &ok), (Bytes{0xEE, 13, 0xEE, 14, 0xEE, 15, 0xEE, 16}));
    EXPECT_EQ(r.read(0, 2, 0, 2, &ok), (Bytes{1, 0xEE, 2, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    // The file was read whole at the open, and the rows came from that read.
    EXPECT_EQ(r.file.image.filePosition, static_cast<int64_t>(b.size()));
}

TEST(ReadChannel, FourBytePixelsTakeEachChannelInItsOwnByte) {
    // Channels side by side in four-byte pixels, one channel each call, the
    // other bytes as they were; count may stop short of the row.
    const Bytes b = verbatimFile({.dimension = 3, .xsize = 5, .ysize = 1, .zsize = 4},
                                 {1, 2, 3, 4, 5, 11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 31, 32, 33, 34, 35});
    OpenReader r(b);
    Bytes row(20, 0xEE);
    // Channel 3 stops after three pixels, so its bytes in pixels 3 and 4, at 15 and 19, must keep
    // 0xEE.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(readChannel(r.file, row.data(), c, 4, 0, c == 3 ? 3 : 5), 1);
    EXPECT_EQ(row, (Bytes{1, 11, 21, 31, 2, 12, 22, 32, 3, 13, 23, 33, 4, 14, 24, 0xEE, 5, 15, 25, 0xEE}));
    // A destination that ends at the last pixel's own byte, as the contract
    // allows: nothing is touched past it (AddressSanitizer would see it).
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        // The last of five pixels starts at byte 16, so channel c ends at byte 16 + c. For channel
        // 0 that makes 17 bytes; storing a whole four-byte pixel there would run three bytes over.
        auto exact = std::make_unique<uint8_t[]>(static_cast<size_t>(c + 4 * 4 + 1));
        std::fill_n(exact.get(), c + 17, uint8_t{0xEE});
        EXPECT_EQ(readChannel(r.file, exact.get(), c, 4, 0, 5), 1);
        EXPECT_EQ(exact[static_cast<size_t>(c + 16)], 10 * c + 5);
        EXPECT_EQ(exact[static_cast<size_t>(c)], 10 * c + 1);
    }
}

TEST(ReadChannel, FewerDimensionsRepeatTheirRows) {
    // With one dimension the single stored row, 7 and 8, answers for row 2 of channel 1 too. The
    // 9s would show up if the row number were used to find the data.
    const Bytes one = verbatimFile({.dimension = 1, .xsize = 2, .ysize = 3, .zsize = 2}, {7, 8, 9, 9, 9, 9});
    OpenReader r1(one);
    int ok;
    EXPECT_EQ(r1.read(1, 2, 2, 2, &ok), (Bytes{0xEE, 7, 0xEE, 8}));
    EXPECT_EQ(ok, 1);

    // With two dimensions the row number counts but the channel does not: channel 2, row 1 gives 3
    // and 4. The 99s lie where a second channel would begin.
    const Bytes two = verbatimFile({.dimension = 2, .xsize = 2, .ysize = 2, .zsize = 3}, {1, 2, 3, 4, 99, 99});
    OpenReader r2(two);
    EXPECT_EQ(r2.read(2, 3, 1, 2, &ok), (Bytes{0xEE, 0xEE, 3, 0xEE, 0xEE, 4}));
}

TEST(ReadChannel, RunLengthGivesWhatVerbatimGives) {
    const std::vector<uint16_t> values = {0x1000, 0x1000, 0x1000, 0x2000, 0x3400, 0xFF00};
    Bytes bigEndian;
    for (uint16_t v : values) {
        bigEndian.push_back(static_cast<uint8_t>(v >> 8));
        bigEndian.push_back(static_cast<uint8_t>(v));
    }
    const Bytes verbatim = verbatimFile({.bpv = 2, .dimension = 2, .xsize = 6, .ysize = 1}, bigEndian);
    std::vector<uint16_t> units(rleBoundUnits(6));
    // The packer returns how many units it used, and the buffer, sized for the worst case, is cut
    // to that.
    units.resize(image_rle_compact(values.data(), 2, units.data(), 2, 6));
    Bytes packed;
    // Packed units are in host order in memory, but the file needs them high byte first.
    for (uint16_t u : units) packed.insert(packed.end(), {static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)});
    OpenReader v(verbatim);
    OpenReader p(runLengthFile({.bpv = 2, .dimension = 2, .xsize = 6, .ysize = 1}, {packed}));
    int okV, okP;
    const Bytes fromVerbatim = v.read(0, 1, 0, 6, &okV);
    EXPECT_EQ(fromVerbatim, (Bytes{0x10, 0x10, 0x10, 0x20, 0x34, 0xFF}));
    EXPECT_EQ(p.read(0, 1, 0, 6, &okP), fromVerbatim);
    EXPECT_EQ(okV + okP, 2);
}

TEST(ReadChannel, DamagedRowsFailWithTheirReasonAndLeaveTheRowAlone) {
    struct Case {
        const char *what;
        Bytes packed;
        // The marker cannot be -1 or -2, since those are stored lengths under test.
        int64_t storedLength;  // -100: the row's own length
        Fault::Reason fault;
    };
    // In a packet's count byte the low seven bits are the count and the high bit marks literals.
    // So 0x04, 5, 0 is a sound row of four 5s, 0x05 overfills the width of 4, and 0x84 promises
    // four literals where only two follow.
    const Case cases[] = {
        {"never written", {0x04, 5, 0}, -1, Fault::NeverWritten},
        {"negative length", {0x04, 5, 0}, -2, Fault::NegativeLength},
        {"longer than the row buffer", Bytes(40, 0x01), -100, Fault::TooLong},
        {"more values than the row", {0x05, 5, 0}, -100, Fault::TooManyValues},
        {"no terminator, short of the width", {0x03, 5}, -100, Fault::NoTerminator},
        {"literal cut short", {0x84, 1, 2}, -100, Fault::NoTerminator},
        {"length past the end of the file", {0x04, 5, 0}, 20, Fault::EndPastEnd},
        {"start past the end of the file", {0x04, 5, 0}, -100, Fault::StartPastEnd},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const HeaderFields f{.dimension = 2, .xsize = 4, .ysize = 1};
        Bytes b = runLengthFile(f, {c.packed});
        // The tables must be damaged before the reader is made, because its constructor writes the
        // bytes to the file. The row starts at 520 in a file of 523 bytes, so a length of 20
        // reaches past the end.
        if (c.storedLength != -100) put32(b, rowLengthAt(f, 0), static_cast<uint32_t>(c.storedLength));
        if (c.fault == Fault::StartPastEnd) put32(b, rowStartAt(f, 0), static_cast<uint32_t>(b.size()));
        OpenReader r(b);
        int ok;
        Fault fault;
        // Even packets that begin with good values, such as 0x03, 5, must leave no part of them in
        // the row.
        EXPECT_EQ(r.read(0, 1, 0, 4, &ok, &fault), untouched(4));
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(fault, c.fault);
    }
}

TEST(ReadChannel, PacketsThatEndEarlyGiveZerosForTheRest) {
    for (int bpv : {1, 2}) {
        SCOPED_TRACE(bpv);
        const HeaderFields f{.bpv = static_cast<uint8_t>(bpv), .dimension = 2, .xsize = 5, .ysize = 1};
        // Two values of 0x7777 (or 0x77), then the terminator: three short.
        const Bytes packed = bpv == 1 ? Bytes{0x02, 0x77, 0x00} : Bytes{0x00, 0x02, 0x77, 0x77, 0x00, 0x00};
        OpenReader r(runLengthFile(f, {packed}));
        int ok;
        // The terminator makes a short row acceptable. The missing values are written as 0, not
        // left at 0xEE.
        EXPECT_EQ(r.read(0, 1, 0, 5, &ok), (Bytes{0x77, 0x77, 0, 0, 0}));
        EXPECT_EQ(ok, 1);
    }
}

TEST(ReadChannel, NarrowRowsInTwoBytePacketsFit) {
    // One value per packet: 2 units a value plus the terminator, 14 bytes
    // for a row 3 values wide.
    const Bytes packed = {0, 1, 0x17, 0, 0, 1, 0x28, 0, 0, 1, 0x39, 0xFF, 0, 0};
    // Those 14 bytes are more than twice the 6 of the verbatim row, so a limit taken from the
    // verbatim size would wrongly refuse them.
    OpenReader r(runLengthFile({.bpv = 2, .dimension = 2, .xsize = 3, .ysize = 1}, {packed}));
    int ok;
    EXPECT_EQ(r.read(0, 1, 0, 3, &ok), (Bytes{0x17, 0x28, 0x39}));
    EXPECT_EQ(ok, 1);
}

TEST(ReadChannel, CutFileFailsThatRowAndSeeksForTheNext) {
    // Five rows of 65535 bytes, more than the open's first load takes; the
    // file ends inside the top one.
    const HeaderFields f{.dimension = 2, .xsize = 65535, .ysize = 5};
    const std::string path = tempPath("cut.bw");
    Bytes bytes = verbatimFile(f);
    bytes.resize(512 + 4 * 65535 + 100);
    writeFile(path, bytes);
    ChannelGuard chan(Tcl_OpenFileChannel(testInterp(), path.c_str(), "r", 0));
    Tcl_SetChannelOption(nullptr, chan.get(), "-translation", "binary");
    SgiFile file;
    ASSERT_EQ(imageopen(chan.get(), file.image, "r", 0, 0, 0, 0, 0), 1);
    Bytes row(65535, 0xEE);
    Fault fault;
    // The file's length is known: the row it cuts is not even read.
    EXPECT_EQ(readChannel(file, row.data(), 0, 1, 4, 65535, &fault), 0);
    EXPECT_EQ(fault, Fault::FileEndsInside);
    EXPECT_EQ(row, Bytes(65535, 0xEE));
    // Cut further once open, inside row 3, which lies past the first load:
    // the short read itself tells, and the next row, read before, seeks.
    ASSERT_NO_THROW(std::filesystem::resize_file(path, 512 + 3 * 65535 + 1000));
    EXPECT_EQ(readChannel(file, row.data(), 0, 1, 3, 65535, &fault), 0);
    EXPECT_EQ(fault, Fault::FileEndsInside);
    EXPECT_EQ(file.image.filePosition, -1);
    EXPECT_EQ(readChannel(file, row.data(), 0, 1, 2, 65535, &fault), 1);
    EXPECT_EQ(row, Bytes(65535, 0x55));
}

// A verbatim file whose end falls about row 1's bytes (512 + 4 to 512 + 8):
// from one byte before the row's start to its end.
TEST(ReadChannel, VerbatimRowsAtTheFilesEnd) {
    const HeaderFields f{.dimension = 2, .xsize = 4, .ysize = 3};
    const Bytes whole = verbatimFile(f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    struct Case {
        const char *what;
        size_t size;
        Fault::Reason reason;
    };
    const Case cases[] = {
        {"the file ends before the row's start", 512 + 3, Fault::StartPastEnd},
        {"the file ends at the row's start", 512 + 4, Fault::StartPastEnd},
        {"the file ends one byte into the row", 512 + 5, Fault::FileEndsInside},
        {"the file ends one byte short of the row's end", 512 + 7, Fault::FileEndsInside},
        {"the file ends with the row", 512 + 8, Fault::NoFault},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OpenReader r(Bytes(whole.begin(), whole.begin() + static_cast<long>(c.size)));
        int ok;
        Fault fault;
        const Bytes row = r.read(0, 1, 1, 4, &ok, &fault);
        EXPECT_EQ(fault, c.reason);
        EXPECT_EQ(ok, c.reason == Fault::NoFault ? 1 : 0);
        EXPECT_EQ(row, c.reason == Fault::NoFault ? (Bytes{5, 6, 7, 8}) : untouched(4));
    }
}

TEST(ReadChannel, RefusesWhatItCannotRead) {
    const Bytes b = verbatimFile({.dimension = 3, .xsize = 2, .ysize = 1, .zsize = 1}, {1, 2});
    OpenReader r(b);
    int ok;
    EXPECT_EQ(r.read(0, 1, 1, 2, &ok), untouched(2));  // row outside the image
    EXPECT_EQ(ok, 0);
    // Row 0 is readable, so the refusal here can only come from the changed open mode.
    r.file.image.flags = kOpenWrite;
    EXPECT_EQ(r.read(0, 1, 0, 2, &ok), untouched(2));
    EXPECT_EQ(ok, 0);
}
