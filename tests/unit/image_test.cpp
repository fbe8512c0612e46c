// The image record on real channels: opening for reading and writing, byte
// order, the row tables and positioning.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include "../../sgifile/byteorder.h"
#include "../../sgifile/image.h"
#include "tcl_env.h"

using namespace pixolt;

namespace {

void expectNothingHeld(const SgiImage &image) {
    EXPECT_EQ(image.rowBuffer, nullptr);
    EXPECT_EQ(image.rowStart, nullptr);
    EXPECT_EQ(image.rowLength, nullptr);
}

}  // namespace

TEST(ImageOpen, BigEndianFileIsConvertedOnThisHost) {
    Bytes b = verbatimFile({.bpv = 2, .dimension = 3, .xsize = 300, .ysize = 200, .zsize = 4});
    put32(b, 12, 7);
    put32(b, 16, 65000);
    put32(b, 20, 12);
    ChannelGuard chan(channelOver(b));
    SgiImage image;
    ASSERT_EQ(imageopen(chan.get(), image, "r", 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(image.swapBytes, hostIsLittleEndian() ? 1 : 0);
    const SgiHeader &h = image.header;
    EXPECT_EQ(h.magic, 474);
    EXPECT_EQ(h.type, 0x0002);
    EXPECT_EQ(h.dimension, 3);
    EXPECT_EQ(h.xsize, 300);
    EXPECT_EQ(h.ysize, 200);
    EXPECT_EQ(h.zsize, 4);
    EXPECT_EQ(h.minValue, 7u);
    EXPECT_EQ(h.maxValue, 65000u);
    EXPECT_EQ(h.wastedBytes, 12u);
    EXPECT_EQ(image.flags, kOpenRead);
    // The first load took the first window's worth of the file, header and all.
    EXPECT_EQ(image.filePosition, static_cast<int64_t>(ReadWindows::kMaxWindow));
    EXPECT_EQ(Tcl_Tell(chan.get()), image.filePosition);
}

TEST(ImageOpen, EitherByteOrderIsTakenTheOtherThanTheHostsSwapped) {
    // One of the two is this host's order and the other not, on every host.
    for (const bool little : {false, true}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        ChannelGuard chan(channelOver(verbatimFile({.dimension = 2, .xsize = 640, .ysize = 480, .littleEndian = little})));
        SgiImage image;
        ASSERT_EQ(imageopen(chan.get(), image, "r", 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(image.swapBytes, little != hostIsLittleEndian() ? 1 : 0);
        EXPECT_EQ(image.header.xsize, 640);
        EXPECT_EQ(image.header.ysize, 480);
        EXPECT_EQ(image.header.type, 0x0001);
    }
}

TEST(ImageOpen, RejectsWhatIsNotAnImageWithItsReasonAndHoldsNothing) {
    struct Case {
        const char *what;
        Bytes bytes;
        const char *mode;
        Fault::Reason fault;
    };
    Bytes shortHeader = verbatimFile({.xsize = 2, .ysize = 2});
    shortHeader.resize(511);
    const HeaderFields tables{.xsize = 4, .ysize = 4, .zsize = 3};
    Bytes cutTables = runLengthFile(tables, {});
    cutTables.pop_back();
    const Bytes pixels(64, 7);
    const Case cases[] = {
        {"magic 474 in neither order", verbatimFile({.magic = 0x1234}), "r", Fault::Magic},
        {"header block of 511 bytes", shortHeader, "r", Fault::Cut},
        {"empty file", Bytes{}, "r", Fault::Cut},
        {"width 0", verbatimFile({.xsize = 0}, pixels), "r", Fault::Empty},
        {"0 channels", verbatimFile({.zsize = 0}, pixels), "r", Fault::NoChannels},
        {"dimension 4", verbatimFile({.dimension = 4}, pixels), "r", Fault::Dimension},
        {"storage 2", verbatimFile({.storage = 2}, pixels), "r", Fault::Storage},
        {"3 bytes per value", verbatimFile({.bpv = 3}, pixels), "r", Fault::BytesPerValue},
        {"run-length tables cut short", cutTables, "r", Fault::Cut},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ChannelGuard chan(channelOver(c.bytes));
        SgiImage image;
        Fault fault = Fault::NoFault;
        EXPECT_EQ(imageopen(chan.get(), image, c.mode, 0, 0, 0, 0, 0, &fault), 0);
        EXPECT_EQ(fault, c.fault);
        expectNothingHeld(image);
    }
}

TEST(ImageOpen, AVerbatimFileMayBeCutButNotItsTables) {
    // The reader reads a cut verbatim file as far as it goes; its length is known.
    const Bytes whole = verbatimFile({.xsize = 4, .ysize = 4, .zsize = 3});
    const Bytes cut(whole.begin(), whole.end() - 10);
    ChannelGuard chan(channelOver(cut));
    SgiImage image;
    ASSERT_EQ(imageopen(chan.get(), image, "r", 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(image.fileSize, static_cast<int64_t>(cut.size()));
}

TEST(ImageOpen, LoadsRunLengthTablesInHostOrder) {
    const HeaderFields f{.xsize = 4, .ysize = 2, .zsize = 3};
    std::vector<Bytes> rows;
    for (uint8_t i = 0; i < 6; ++i) rows.push_back(Bytes(size_t{3} + i, i));  // lengths 3 to 8
    Bytes b = runLengthFile(f, rows);
    put32(b, rowLengthAt(f, 4), static_cast<uint32_t>(kRowNotWritten));
    ChannelGuard chan(channelOver(b));
    SgiImage image;
    ASSERT_EQ(imageopen(chan.get(), image, "r", 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(image.tableEntries, 6u);
    uint32_t at = 512 + 8 * 6;
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(image.rowStart[i], at) << i;
        EXPECT_EQ(image.rowLength[i], i == 4 ? kRowNotWritten : static_cast<int32_t>(3 + i)) << i;
        at += static_cast<uint32_t>(3 + i);
    }
    EXPECT_EQ(image.rleEnd, 512u + 8 * 6);
    EXPECT_EQ(image_seek(image, 1, 2), image.rowStart[5]);  // entry 1 + 2 * 2
    EXPECT_EQ(Tcl_Tell(chan.get()), image.rowStart[5]);
}

TEST(ImageOpen, WritingFixesDimensionFromTheSizesGiven) {
    struct Case {
        unsigned dim;
        uint16_t ysize, zsize;
        uint16_t wantY, wantZ, wantDimension;
    };
    const Case cases[] = {
        {3, 1, 1, 1, 1, 1}, {3, 4, 1, 4, 1, 2}, {3, 1, 3, 1, 3, 3}, {4, 5, 4, 5, 4, 3},
        {1, 5, 4, 1, 1, 1}, {2, 5, 4, 5, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "dim " << c.dim << " y " << c.ysize << " z " << c.zsize);
        const std::string path = tempPath("w.sgi");
        ChannelGuard chan(channelForWriting(path));
        SgiImage image;
        ASSERT_EQ(imageopen(chan.get(), image, "w", kTypeVerbatim8, c.dim, 10, c.ysize, c.zsize), 1);
        EXPECT_EQ(image.header.ysize, c.wantY);
        EXPECT_EQ(image.header.zsize, c.wantZ);
        EXPECT_EQ(image.header.dimension, c.wantDimension);
        EXPECT_EQ(image.flags, kOpenWrite);
    }
}

TEST(ImageOpen, WritingReservesAZeroHeaderBlockAndEmptyTables) {
    const std::string path = tempPath("w.sgi");
    ChannelGuard chan(channelForWriting(path));
    SgiImage image;
    ASSERT_EQ(imageopen(chan.get(), image, "w", kTypeRunLength8, 3, 5, 4, 3), 1);
    EXPECT_EQ(image.header.magic, kSgiMagic);
    EXPECT_EQ(image.swapBytes, hostIsLittleEndian() ? 1 : 0);
    EXPECT_EQ(image.header.minValue, kMinValueUnset);
    EXPECT_EQ(image.header.maxValue, 0u);
    EXPECT_STREQ(image.header.name, "no name");
    EXPECT_EQ(image.rleEnd, 608u);
    ASSERT_EQ(image.tableEntries, 12u);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(image.rowStart[i], 0u);
        EXPECT_EQ(image.rowLength[i], -1);
    }
    ASSERT_EQ(chan.close(nullptr), TCL_OK);
    const Bytes written = readFile(path);
    ASSERT_EQ(written.size(), 512u);
    // Zeros until the writer puts the header there last: a write cut short
    // leaves no file that a reader takes for an image.
    EXPECT_EQ(written, Bytes(512, 0));
}

TEST(ImageOpen, FailedHeaderWriteFails) {
    // A full disk: every write fails.
    ChannelGuard chan(memoryChannel({}));
    failMemoryChannelAt(-1, 0);
    Tcl_SetChannelOption(nullptr, chan.get(), "-buffering", "none");
    SgiImage image;
    Fault fault = Fault::NoFault;
    EXPECT_EQ(imageopen(chan.get(), image, "w", kTypeRunLength8, 3, 5, 4, 3, &fault), 0);
    failMemoryChannelAt(-1, -1);
    EXPECT_EQ(fault, Fault::HeaderNotWritten);
    EXPECT_EQ(fault.error, ENOSPC);  // the full disk's own, kept where the write failed
    expectNothingHeld(image);
}

TEST(AllocateArray, ACountBeyondWhatCanBeReckonedGivesNothing) {
    EXPECT_FALSE(allocateArray<uint32_t>(UINT64_MAX / 2));
    EXPECT_TRUE(allocateArray<uint32_t>(0));  // one element: never a null that means success
}

TEST(ImageSeek, VerbatimRowsLieAtTheirFixedOffsets) {
    struct Case {
        uint16_t dimension;
        int y, z;
        int64_t offset;
    };
    // 10 values of 2 bytes a row, 4 rows, 3 channels as the header says;
    // fewer dimensions store fewer rows, and positions outside are refused.
    const Case cases[] = {
        {3, 1, 2, 512 + (1 + 2 * 4) * 20}, {3, 0, 0, 512}, {3, 3, 2, 512 + 11 * 20},
        {3, 4, 0, -1}, {3, 0, 3, -1}, {3, -1, 0, -1},
        {2, 3, 0, 512 + 3 * 20}, {2, 3, 2, 512 + 3 * 20},
        {1, 3, 2, 512},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "dimension " << c.dimension << ", row " << c.y << ", channel " << c.z);
        ChannelGuard chan(channelOver(verbatimFile({.bpv = 2, .dimension = c.dimension, .xsize = 10, .ysize = 4, .zsize = 3})));
        SgiImage image;
        ASSERT_EQ(imageopen(chan.get(), image, "r", 0, 0, 0, 0, 0), 1);
        const Tcl_WideInt opened = Tcl_Tell(chan.get());
        EXPECT_EQ(image_seek(image, c.y, c.z), c.offset);
        EXPECT_EQ(Tcl_Tell(chan.get()), c.offset < 0 ? opened : c.offset);  // a refused position moves nothing
    }
}

TEST(ImageSeek, LeavesTheChannelAloneWhenAlreadyThere) {
    ChannelGuard chan(channelOver(verbatimFile({.dimension = 3, .xsize = 10, .ysize = 4, .zsize = 3})));
    SgiImage image;
    ASSERT_EQ(imageopen(chan.get(), image, "r", 0, 0, 0, 0, 0), 1);
    const Tcl_WideInt opened = Tcl_Tell(chan.get());
    // The layer believes it stands at row 2 of channel 1; the channel is elsewhere.
    image.filePosition = 512 + 6 * 10;
    EXPECT_EQ(image_seek(image, 2, 1), 572);
    EXPECT_EQ(Tcl_Tell(chan.get()), opened);
    image.filePosition = -1;
    EXPECT_EQ(image_seek(image, 2, 1), 572);
    EXPECT_EQ(Tcl_Tell(chan.get()), 572);
    EXPECT_EQ(image.filePosition, 572);
}

TEST(Cvtimage, BringsAHeaderToHostOrderAndBackToTheFilesBytes) {
    // Every number distinct in each of its bytes, so that a field left out,
    // or swapped at the wrong width, shows.
    unsigned char block[kSgiHeaderBlock] = {};
    const unsigned char fields[] = {0x01, 0xDA, 0x01, 0x02, 0x00, 0x03, 0x12, 0x34, 0x0A, 0xBC, 0x00, 0x04,
                                    0x01, 0x02, 0x03, 0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0x00, 0x00, 0x10, 0x20};
    std::memcpy(block, fields, sizeof fields);
    std::memcpy(block + 24, "a name", 7);
    SgiImage image;
    ASSERT_TRUE(takeHeader(image, block));
    // Each field at its own width (the fields one by one: BigEndianFileIsConvertedOnThisHost).
    EXPECT_EQ(image.header.xsize, 0x1234);
    EXPECT_EQ(image.header.maxValue, 0xA1B2C3D4u);
    EXPECT_STREQ(image.header.name, "a name");
    // And back: the writer's header is the file's bytes again.
    if (image.swapBytes) cvtimage(image);
    EXPECT_EQ(std::memcmp(&image.header, block, sizeof image.header), 0);
}
