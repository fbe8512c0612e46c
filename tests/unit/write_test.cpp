// The photo writer with blocks that Tk's own commands never hand over:
// other pixel sizes and channel orders, grey blocks.
#include <array>
#include <gtest/gtest.h>

#include "../../photo/write.h"
#include "tcl_env.h"

using namespace pixolt;

namespace {

struct Written {
    int code;
    uint16_t storage, zsize;
    std::vector<Bytes> channels;  // each channel's bytes, file rows from the bottom
};

// Writes a 2 x 1 block verbatim (or as the format says) and takes the file apart.
Written writeBlock(Bytes pixels, int pixelSize, std::array<int, 4> offsets,
                   const char *format = "sgi -compression none") {
    Tk_PhotoImageBlock block{};
    block.pixelPtr = pixels.data();
    block.width = 2;
    block.height = 1;
    block.pitch = 2 * pixelSize;
    block.pixelSize = pixelSize;
    for (int i = 0; i < 4; ++i) block.offset[i] = offsets[i];
    const std::string path = tempPath("block.sgi");
    Tcl_Obj *formatObj = Tcl_NewStringObj(format, -1);
    Tcl_IncrRefCount(formatObj);
    Written w{};
    w.code = ChnWrite(testInterp(), path.c_str(), formatObj, &block);
    Tcl_DecrRefCount(formatObj);
    const Bytes file = readFile(path);
    w.storage = file.at(2);
    w.zsize = get16(file, 10);
    for (size_t z = 0; w.storage == 0 && z < w.zsize; ++z)
        w.channels.emplace_back(file.begin() + 512 + 2 * z, file.begin() + 512 + 2 * z + 2);
    return w;
}

}  // namespace

namespace {

// A block, the format it is written with, and the channels the file must hold.
struct BlockCase {
    const char *what;
    Bytes pixels;
    int pixelSize;
    std::array<int, 4> offsets;
    std::vector<Bytes> channels;
    const char *format = "sgi -compression none";
};

void expectChannels(const std::vector<BlockCase> &cases) {
    for (const BlockCase &c : cases) {
        SCOPED_TRACE(c.what);
        const Written w = writeBlock(c.pixels, c.pixelSize, c.offsets, c.format);
        EXPECT_EQ(w.code, TCL_OK) << Tcl_GetStringResult(testInterp());
        EXPECT_EQ(w.zsize, c.channels.size());
        EXPECT_EQ(w.channels, c.channels);
    }
}

// Tk's -grayscale: 11, 16 and 5 of 32, rounded.
uint8_t tkGrey(int red, int green, int blue) {
    return static_cast<uint8_t>((red * 11 + green * 16 + blue * 5 + 16) >> 5);
}

}  // namespace

TEST(ChnWrite, ChannelsComeFromTheBlocksOffsets) {
    expectChannels({
        {"RGBA", {1, 2, 3, 4, 5, 6, 7, 8}, 4, {0, 1, 2, 3}, {{1, 5}, {2, 6}, {3, 7}, {4, 8}}},
        {"BGRA", {1, 2, 3, 4, 5, 6, 7, 8}, 4, {2, 1, 0, 3}, {{3, 7}, {2, 6}, {1, 5}, {4, 8}}},
        {"RGB, no alpha to take", {1, 2, 3, 5, 6, 7}, 3, {0, 1, 2, 0}, {{1, 5}, {2, 6}, {3, 7}}},
        {"grey", {9, 200}, 1, {0, 0, 0, 0}, {{9, 200}, {9, 200}, {9, 200}}},
        {"grey and alpha", {9, 100, 200, 50}, 2, {0, 0, 0, 1}, {{9, 200}, {9, 200}, {9, 200}, {100, 50}}},
        // Nothing after blue in the pixel: no alpha, and nothing read past the pixel.
        {"RGB in bytes 1 to 3 of 4", {0, 1, 2, 3, 4, 5, 6, 7}, 4, {1, 2, 3, 0}, {{1, 5}, {2, 6}, {3, 7}}},
    });
}

TEST(ChnWrite, GreyIsTksGreyOfTheBlocksColoursWithAlphaAsTheSecondChannel) {
    const uint8_t g1 = tkGrey(10, 200, 30), g2 = tkGrey(250, 0, 129);
    const char *grey = "sgi -grey 1 -compression none";
    expectChannels({
        {"RGBA", {10, 200, 30, 4, 250, 0, 129, 8}, 4, {0, 1, 2, 3}, {{g1, g2}, {4, 8}}, grey},
        {"RGBA, -matte 0", {10, 200, 30, 4, 250, 0, 129, 8}, 4, {0, 1, 2, 3}, {{g1, g2}}, "sgi -g 1 -m 0 -c none"},
        {"BGRA", {30, 200, 10, 4, 129, 0, 250, 8}, 4, {2, 1, 0, 3}, {{g1, g2}, {4, 8}}, grey},
        {"RGB", {10, 200, 30, 250, 0, 129}, 3, {0, 1, 2, 0}, {{g1, g2}}, grey},
        // Grey pixels keep their values, as Tk's grey photos and -grayscale hand them over.
        {"grey", {9, 200}, 1, {0, 0, 0, 0}, {{9, 200}}, grey},
        {"grey and alpha", {9, 100, 200, 50}, 2, {0, 0, 0, 1}, {{9, 200}, {100, 50}}, grey},
        {"a grey photo's own", {0, 0, 77, 5, 0, 0, 255, 6}, 4, {2, 2, 2, 3}, {{77, 255}, {5, 6}}, grey},
    });
}

TEST(ChnWrite, DefaultsAreRunLengthWithAlphaUnlessMatteIsOff) {
    const Bytes rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    const Written plain = writeBlock(rgba, 4, {0, 1, 2, 3}, "sgi");
    EXPECT_EQ(plain.storage, 1);
    EXPECT_EQ(plain.zsize, 4);
    const Written noMatte = writeBlock(rgba, 4, {0, 1, 2, 3}, "sgi -matte 0 -compression none");
    EXPECT_EQ(noMatte.storage, 0);
    EXPECT_EQ(noMatte.channels, (std::vector<Bytes>{{1, 5}, {2, 6}, {3, 7}}));
}

namespace {

// An in-memory channel, made with Tcl's reflected channels, that refuses the
// write at one offset: the way a disk quota or a network file system can
// fail the last flush, at close.
Tcl_Channel openMemoryChannel(Tcl_Interp *, const char *, int) { return memoryChannel({}); }

}  // namespace

TEST(ChnWrite, AFailingCloseIsAnErrorThatNamesTheFile) {
    PixoltStubs table = *pixoltStubsPtr;
    table.OpenChannel = openMemoryChannel;
    const PixoltStubs *saved = pixoltStubsPtr;
    pixoltStubsPtr = &table;

    Bytes pixels(4 * 4 * 3, 0x40);
    Tk_PhotoImageBlock block{pixels.data(), 4, 3, 16, 4, {0, 1, 2, 3}};
    // The row tables at offset 512 are the last bytes to leave the buffer.
    failMemoryChannelAt(-1, 512);
    Tcl_ResetResult(testInterp());
    const int failed = ChnWrite(testInterp(), "quota.sgi", nullptr, &block);
    const std::string message = Tcl_GetStringResult(testInterp());
    failMemoryChannelAt(-1, -1);
    Tcl_ResetResult(testInterp());
    const int written = ChnWrite(testInterp(), "quota.sgi", nullptr, &block);
    const std::string length = std::to_string(memoryChannelBytes().size());
    pixoltStubsPtr = saved;

    EXPECT_EQ(failed, TCL_ERROR);
    EXPECT_EQ(message.rfind("error writing \"quota.sgi\": ", 0), 0u) << message;
    EXPECT_EQ(written, TCL_OK);
    EXPECT_EQ(length, std::to_string(512 + 8 * 3 * 4 + 12 * 3));
}
