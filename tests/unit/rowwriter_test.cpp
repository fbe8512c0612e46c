// The row writer on real channels: bytes at their places, value range, row
// tables, and the caller's row given back unchanged.
#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <random>

#include "../../sgifile/byteorder.h"
#include "../../sgifile/rowwriter.h"
#include "tcl_env.h"

using namespace pixolt;

namespace {

// Types of 2 bytes per value, which the row writer takes and the photo writer never asks for.
constexpr uint16_t kTypeVerbatim16 = kStorageVerbatim | 2;
constexpr uint16_t kTypeRunLength16 = kStorageRunLength | 2;

struct OpenWriter {
    std::string path = tempPath("rows.sgi");
    ChannelGuard chan{channelForWriting(path)};
    SgiImage image;

    OpenWriter(uint16_t type, uint16_t x, uint16_t y, uint16_t z, unsigned dim = 3) {
        EXPECT_EQ(imageopen(chan.get(), image, "w", type, dim, x, y, z), 1);
    }
    Bytes bytes() {
        Tcl_Flush(chan.get());
        return readFile(path);
    }
};

Bytes slice(const Bytes &b, size_t from, size_t n) {
    return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
}

}  // namespace

TEST(Putrow, VerbatimBytesAndValueRange) {
    OpenWriter w(kTypeVerbatim8, 3, 2, 1);
    uint16_t row[] = {3, 250, 7};
    ASSERT_EQ(putrow(w.image, row, 1, 0), 3);
    EXPECT_EQ(w.image.header.minValue, 3u);
    EXPECT_EQ(w.image.header.maxValue, 250u);
    uint16_t high[] = {0x0102, 0x01FF, 0x0100};  // only the low bytes reach the file
    ASSERT_EQ(putrow(w.image, high, 0, 0), 3);
    EXPECT_EQ(w.image.header.minValue, 0u);
    EXPECT_EQ(w.image.header.maxValue, 255u);
    const Bytes b = w.bytes();
    EXPECT_EQ(slice(b, 512, 3), (Bytes{0x02, 0xFF, 0x00}));
    EXPECT_EQ(slice(b, 515, 3), (Bytes{0x03, 0xFA, 0x07}));
}

// Byte rows take their range many bytes at a time, in registers or in
// blocks of 64: the least and the greatest byte must count wherever they
// lie, in a whole piece or in what is left after the last one.
TEST(Putrow, ByteRowsGiveTheirLeastAndGreatestByteWhereverTheyLie) {
    for (const size_t width : {1u, 2u, 63u, 64u, 65u, 130u, 4096u}) {
        for (const size_t least : {0u, 1u, 15u, 16u, 33u, 63u, 64u, 100u, 4095u}) {
            for (const size_t greatest : {0u, 17u, 48u, 62u, 65u, 129u, 4000u}) {
                if (least >= width || greatest >= width || least == greatest) continue;
                SCOPED_TRACE(testing::Message() << width << " bytes, least at " << least
                                                << ", greatest at " << greatest);
                Bytes row(width, 100);
                row[least] = 7;
                row[greatest] = 201;
                OpenWriter w(kTypeVerbatim8, static_cast<uint16_t>(width), 2, 1);
                ASSERT_EQ(putrow(w.image, row.data(), 0, 0), static_cast<int>(width));
                EXPECT_EQ(w.image.header.minValue, 7u);
                EXPECT_EQ(w.image.header.maxValue, 201u);
                // Verbatim rows one after the other go as one write, range and all.
                OpenWriter band(kTypeVerbatim8, static_cast<uint16_t>(width), 2, 1);
                Bytes rows(row);
                rows.insert(rows.end(), width, 150);
                ASSERT_EQ(putrows(band.image, rows.data(), 0, 2, 0), static_cast<int>(width));
                EXPECT_EQ(band.image.header.minValue, 7u);
                EXPECT_EQ(band.image.header.maxValue, 201u);
            }
        }
    }
    OpenWriter flat(kTypeRunLength8, 70, 1, 1);
    const Bytes same(70, 42);
    ASSERT_EQ(putrow(flat.image, same.data(), 0, 0), 70);
    EXPECT_EQ(flat.image.header.minValue, 42u);
    EXPECT_EQ(flat.image.header.maxValue, 42u);
}

TEST(Putrow, VerbatimShortsAreBigEndianAndTheRowIsGivenBack) {
    OpenWriter w(kTypeVerbatim16, 2, 1, 2);
    uint16_t row[] = {258, 0xABCD};
    ASSERT_EQ(putrow(w.image, row, 0, 1), 2);
    EXPECT_EQ(row[0], 258);
    EXPECT_EQ(row[1], 0xABCD);
    EXPECT_EQ(w.image.header.maxValue, 0xABCDu);
    EXPECT_EQ(slice(w.bytes(), 512 + 4, 4), (Bytes{0x01, 0x02, 0xAB, 0xCD}));
}

TEST(Putrow, RunLengthRowsAreAppendedInWriteOrder) {
    OpenWriter w(kTypeRunLength8, 3, 4, 3);
    uint16_t first[] = {1, 2, 3};
    uint16_t second[] = {9, 9, 9};
    ASSERT_EQ(putrow(w.image, first, 3, 0), 3);
    ASSERT_EQ(putrow(w.image, second, 0, 2), 3);
    EXPECT_EQ(w.image.rowStart[3], 608u);  // 512 + 8 * 12
    EXPECT_EQ(w.image.rowLength[3], 7);
    EXPECT_EQ(w.image.rowStart[8], 615u);
    EXPECT_EQ(w.image.rowLength[8], 3);
    EXPECT_EQ(w.image.rleEnd, 618u);
    EXPECT_EQ(w.image.filePosition, 618);
    EXPECT_EQ(w.image.rowLength[0], -1);
    const Bytes b = w.bytes();
    EXPECT_EQ(slice(b, 608, 10), (Bytes{0x81, 1, 1, 2, 1, 3, 0, 0x03, 9, 0}));
}

TEST(Putrow, RewrittenRowIsAppendedAndCountedAsWasted) {
    OpenWriter w(kTypeRunLength8, 3, 2, 1);
    uint16_t row[] = {1, 2, 3};
    ASSERT_EQ(putrow(w.image, row, 1, 0), 3);
    ASSERT_EQ(putrow(w.image, row, 1, 0), 3);
    EXPECT_EQ(w.image.rowStart[1], 528u + 7);
    EXPECT_EQ(w.image.rowLength[1], 7);
    EXPECT_EQ(w.image.header.wastedBytes, 7u);
    // Every earlier copy counts: two rewrites waste both (7 bytes, then 2).
    uint16_t flat[] = {5, 5, 5};
    ASSERT_EQ(putrow(w.image, flat, 1, 0), 3);
    EXPECT_EQ(w.image.rowLength[1], 3);
    EXPECT_EQ(w.image.header.wastedBytes, 14u);
    ASSERT_EQ(putrow(w.image, row, 1, 0), 3);
    EXPECT_EQ(w.image.header.wastedBytes, 17u);
}

TEST(Putrow, TwoBytePacketsAreBigEndianInTheFile) {
    OpenWriter w(kTypeRunLength16, 5, 1, 1);
    uint16_t row[] = {0x0100, 0x0200, 0x0300, 0x0300, 0x0300};
    ASSERT_EQ(putrow(w.image, row, 0, 0), 5);
    EXPECT_EQ(w.image.rowLength[0], 12);
    EXPECT_EQ(slice(w.bytes(), 520, 12),
              (Bytes{0x00, 0x82, 0x01, 0x00, 0x02, 0x00, 0x00, 0x03, 0x03, 0x00, 0x00, 0x00}));
    EXPECT_EQ(row[0], 0x0100);
}

TEST(Putrow, DimensionTwoWritesChannelZero) {
    OpenWriter w(kTypeRunLength8, 2, 3, 1, 2);
    ASSERT_EQ(w.image.header.dimension, 2);
    uint16_t row[] = {4, 4};
    w.image.header.zsize = 3;  // a channel number the dimension does not use
    ASSERT_EQ(putrow(w.image, row, 1, 2), 2);
    EXPECT_EQ(w.image.rowLength[1], 3);
    EXPECT_EQ(w.image.header.wastedBytes, 0u);
}

TEST(Putrow, RefusesImagesNotOpenForWritingAndReportsFailedWrites) {
    OpenWriter reading(kTypeVerbatim8, 2, 1, 1);
    reading.image.flags = kOpenRead;
    uint16_t row[] = {1, 2};
    EXPECT_EQ(putrow(reading.image, row, 0, 0), -1);
    EXPECT_EQ(reading.bytes().size(), 512u);

    // A type no reader takes is refused at the open, before the header
    // block is written: no image of it can reach putrow.
    for (uint16_t type : {uint16_t{kStorageVerbatim | 3}, uint16_t{0x0201}, uint16_t{kStorageVerbatim}}) {
        SCOPED_TRACE(type);
        const std::string path = tempPath("odd.sgi");
        ChannelGuard chan(channelForWriting(path));
        SgiImage odd;
        Fault fault;
        EXPECT_EQ(imageopen(chan.get(), odd, "w", type, 3, 2, 1, 1, &fault), 0);
        EXPECT_EQ(fault, type == 0x0201 ? Fault::Storage : Fault::BytesPerValue);
        Tcl_Flush(chan.get());
        EXPECT_EQ(readFile(path).size(), 0u);
    }

    // A full disk: every write fails.
    ChannelGuard full(memoryChannel({}));
    failMemoryChannelAt(-1, 0);
    SgiImage image;
    const int opened = imageopen(full.get(), image, "w", kTypeRunLength8, 3, 2, 1, 1);  // still buffered
    Tcl_SetChannelOption(nullptr, full.get(), "-buffering", "none");
    Fault fault;
    const int put = putrow(image, row, 0, 0, &fault);
    failMemoryChannelAt(-1, -1);
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(put, -1);
    EXPECT_EQ(fault, Fault::WriteFailed);
    EXPECT_EQ(fault.error, ENOSPC);
    EXPECT_EQ(image.filePosition, -1);
    EXPECT_EQ(row[1], 2);
}

TEST(Putrow, PackedRowsMustEndBelowWhat32BitStartsReach) {
    OpenWriter w(kTypeRunLength8, 3, 2, 1);
    uint16_t row[] = {1, 2, 3};  // packs to 7 bytes
    // As if 4 GiB of rows had been written already.
    w.image.rleEnd = UINT32_MAX - 7;
    Fault fault;
    EXPECT_EQ(putrow(w.image, row, 1, 0, &fault), 3);
    EXPECT_EQ(fault, Fault::NoFault);
    EXPECT_EQ(putrow(w.image, row, 0, 0, &fault), -1);
    EXPECT_EQ(fault, Fault::PackedPastLimit);
    EXPECT_EQ(w.image.rowLength[0], kRowNotWritten);  // nothing recorded for it
}

namespace {

// Pixels of a picture of x by y in Tk's layout: noise in some rows, runs in
// others, alpha as noisy as the colours.
Bytes picturePixels(size_t x, size_t y, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes px(4 * x * y);
    for (size_t i = 0; i < px.size(); ++i) {
        const bool noisy = (i / (4 * x)) % 2 == 0;
        px[i] = static_cast<uint8_t>(noisy || i < 4 ? rng() : (rng() % 7 == 0 ? rng() % 4 : px[i - 4]));
    }
    return px;
}

}  // namespace

// The pixel row writer against putrow given each channel's row in turn, as
// the photo writer gave them before it: the same bytes at the same places,
// the same tables and range, on every path, in pictures small enough to be
// gathered whole and big enough to be written in several pieces.
TEST(PixelRowWriter, WritesWhatPutrowWritesChannelByChannelOnEveryPath) {
    struct Size {
        uint16_t x, y, z;
    };
    for (const Size size : {Size{1, 1, 3}, Size{70, 5, 4}, Size{300, 40, 3}, Size{4096, 200, 4}, Size{4, 3, 1}}) {
        const Bytes px = picturePixels(size.x, size.y, size.x);
        const size_t rowBytes = 4 * size_t{size.x};
        OpenWriter expected(kTypeRunLength8, size.x, size.y, size.z);
        Bytes channel(size.x);
        for (size_t r = 0; r < size.y; ++r)
            for (int z = 0; z < size.z; ++z) {
                for (size_t i = 0; i < size.x; ++i) channel[i] = px[r * rowBytes + 4 * i + z];
                ASSERT_EQ(putrow(expected.image, channel.data(), size.y - 1 - static_cast<int>(r), z), size.x);
            }
        const Bytes want = expected.bytes();
        for (const auto &path : pixelSplitPaths()) {
            SCOPED_TRACE(testing::Message() << path.name << ", " << size.x << " x " << size.y << " x " << size.z);
            OpenWriter w(kTypeRunLength8, size.x, size.y, size.z);
            PixelRowWriter writer;
            ASSERT_EQ(writer.open(w.image, path), Fault::NoFault);
            for (size_t r = 0; r < size.y; ++r) {
                const uint8_t *next = r + 1 < size.y ? &px[(r + 1) * rowBytes] : nullptr;
                ASSERT_EQ(writer.put(&px[r * rowBytes], size.y - 1 - static_cast<int>(r), next), Fault::NoFault);
            }
            ASSERT_EQ(writer.finish(), Fault::NoFault);
            EXPECT_EQ(w.image.rleEnd, expected.image.rleEnd);
            EXPECT_EQ(w.image.header.minValue, expected.image.header.minValue);
            EXPECT_EQ(w.image.header.maxValue, expected.image.header.maxValue);
            const size_t entries = w.image.tableEntries;
            EXPECT_TRUE(std::equal(w.image.rowStart.get(), w.image.rowStart.get() + entries, expected.image.rowStart.get()));
            EXPECT_TRUE(std::equal(w.image.rowLength.get(), w.image.rowLength.get() + entries, expected.image.rowLength.get()));
            EXPECT_TRUE(w.bytes() == want);
        }
    }
}

TEST(PixelRowWriter, RefusesWhatItCannotWriteAndReportsFailedWrites) {
    PixelRowWriter writer;
    OpenWriter verbatim(kTypeVerbatim8, 4, 2, 3);
    EXPECT_EQ(writer.open(verbatim.image), Fault::NotOpen);
    OpenWriter wide(kTypeRunLength16, 4, 2, 3);
    EXPECT_EQ(writer.open(wide.image), Fault::NotOpen);
    OpenWriter five(kTypeRunLength8, 4, 2, 5);
    EXPECT_EQ(writer.open(five.image), Fault::NotOpen);
    OpenWriter reading(kTypeRunLength8, 4, 2, 3);
    reading.image.flags = kOpenRead;
    EXPECT_EQ(writer.open(reading.image), Fault::NotOpen);

    const Bytes px = picturePixels(4, 2, 1);
    OpenWriter w(kTypeRunLength8, 4, 2, 3);
    ASSERT_EQ(writer.open(w.image), Fault::NoFault);
    EXPECT_EQ(writer.put(px.data(), 2), Fault::OutsideImage);
    EXPECT_EQ(writer.put(px.data(), -1), Fault::OutsideImage);
    // Packed rows past what 32-bit starts reach: nothing recorded for them.
    w.image.rleEnd = UINT32_MAX - 3;
    EXPECT_EQ(writer.put(px.data(), 0), Fault::PackedPastLimit);
    EXPECT_EQ(w.image.rowLength[0], kRowNotWritten);

    // A full disk shows when the gathered rows are written.
    ChannelGuard full(memoryChannel({}));
    SgiImage image;
    ASSERT_EQ(imageopen(full.get(), image, "w", kTypeRunLength8, 3, 4, 2, 3), 1);
    Tcl_SetChannelOption(nullptr, full.get(), "-buffering", "none");
    ASSERT_EQ(writer.open(image), Fault::NoFault);
    ASSERT_EQ(writer.put(px.data(), 1), Fault::NoFault);
    failMemoryChannelAt(-1, 0);
    const Fault fault = writer.finish();
    failMemoryChannelAt(-1, -1);
    EXPECT_EQ(fault, Fault::WriteFailed);
    EXPECT_EQ(fault.error, ENOSPC);
}
