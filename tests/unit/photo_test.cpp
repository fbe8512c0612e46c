// Detection of SGI images in channels and data objects, and regions of
// the reader that Tk's own commands never ask for.
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <gtest/gtest.h>

#include "../../photo/match.h"
#include "../../photo/read.h"
#include "tcl_env.h"

namespace {

struct Match {
    int matched;
    int width, height;
};

void expectMatch(const Match &got, const Match &want) {
    EXPECT_EQ(got.matched, want.matched);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
}

Match matchChannel(const Bytes &bytes, const char *format = nullptr) {
    ChannelGuard chan(channelOver(bytes));
    Tcl_Obj *formatObj = format ? Tcl_NewStringObj(format, -1) : nullptr;
    if (formatObj) Tcl_IncrRefCount(formatObj);
    Match m{0, -5, -5};
    m.matched = ChnMatch(chan.get(), "in.sgi", formatObj, &m.width, &m.height, testInterp());
    if (formatObj) Tcl_DecrRefCount(formatObj);
    return m;
}

Match matchObject(Tcl_Obj *data) {
    Tcl_IncrRefCount(data);
    Match m{0, -5, -5};
    m.matched = ObjMatch(data, nullptr, &m.width, &m.height, testInterp());
    Tcl_DecrRefCount(data);
    return m;
}

Tcl_Obj *byteArray(const Bytes &b) {
    return Tcl_NewByteArrayObj(b.data(), static_cast<int>(b.size()));
}

Tcl_Obj *base64Of(const Bytes &b, const char *options = "") {
    Tcl_SetVar2Ex(testInterp(), "raw", nullptr, byteArray(b), 0);
    return Tcl_NewStringObj(evalOk(std::string("binary encode base64 ") + options + " $raw").c_str(), -1);
}

Bytes littleEndianHeader(uint16_t x, uint16_t y) {
    Bytes b(512, 0);
    const uint16_t fields[6] = {474, 0x0001, 2, x, y, 1};
    std::memcpy(b.data(), fields, sizeof fields);
    return b;
}

}  // namespace

TEST(ChnMatch, RecognisesTheHeaderAndGivesTheSize) {
    struct Case {
        const char *what;
        Bytes bytes;
        Match want;
    };
    Bytes header = sgiHeader({.xsize = 33, .ysize = 17, .zsize = 3});
    Bytes shortOne = header;
    shortOne.resize(511);
    Bytes otherPair = header;
    otherPair[0] = 0xDA;  // DA DA
    Bytes withData = header;
    withData.resize(5000, 7);
    Bytes withTables = sgiHeader({.storage = 1, .xsize = 8, .ysize = 30, .zsize = 4});
    withTables.resize(512 + 8 * 30 * 4);
    Bytes tablesCut = withTables;
    tablesCut.pop_back();
    const Case cases[] = {
        {"big-endian", header, {1, 33, 17}},
        {"host order", littleEndianHeader(640, 2), {1, 640, 2}},
        {"other magic", otherPair, {0, -5, -5}},
        {"511 bytes", shortOne, {0, -5, -5}},
        {"width 0", sgiHeader({.xsize = 0, .ysize = 5}), {0, -5, -5}},
        {"height 0", sgiHeader({.xsize = 5, .ysize = 0}), {0, -5, -5}},
        {"65535 x 1", sgiHeader({.xsize = 65535, .ysize = 1}), {1, 65535, 1}},
        {"no channels", sgiHeader({.xsize = 2, .ysize = 2, .zsize = 0}), {1, 2, 2}},
        {"nine channels", sgiHeader({.xsize = 2, .ysize = 2, .zsize = 9}), {1, 2, 2}},
        {"dimension 7", sgiHeader({.dimension = 7, .xsize = 2, .ysize = 2}), {1, 2, 2}},
        {"3 bytes per value", sgiHeader({.bpv = 3, .xsize = 2, .ysize = 2}), {1, 2, 2}},
        {"storage kind 2", sgiHeader({.storage = 2, .xsize = 2, .ysize = 2}), {1, 2, 2}},
        {"pixel data after the header", withData, {1, 33, 17}},
        {"run-length with its row tables", withTables, {1, 8, 30}},
        {"run-length without all of its row tables", tablesCut, {0, -5, -5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectMatch(matchChannel(c.bytes), c.want);
    }
}

TEST(ChnMatch, OptionsDoNotChangeTheAnswer) {
    const Bytes header = sgiHeader({.xsize = 4, .ysize = 3});
    for (const char *format : {"sgi -bogus 1", "sgi -verbose maybe", "sgi {"}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(matchChannel(header, format).matched, 1);
        EXPECT_EQ(matchChannel(Bytes(100, 0), format).matched, 0);
    }
    EXPECT_STREQ(Tcl_GetStringResult(testInterp()), "");
}

TEST(ChnMatch, ReadsFromWhereTheChannelStandsWithoutSeeking) {
    Bytes bytes(100, 0xAB);
    const Bytes header = sgiHeader({.xsize = 9, .ysize = 8});
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.resize(2000, 0);
    ChannelGuard chan(channelOver(bytes));
    Tcl_Seek(chan.get(), 100, SEEK_SET);
    int w = 0, h = 0;
    EXPECT_EQ(ChnMatch(chan.get(), "x", nullptr, &w, &h, testInterp()), 1);
    EXPECT_EQ(w, 9);
    EXPECT_EQ(Tcl_Tell(chan.get()), 612);
}

TEST(ObjMatch, TakesBinaryDataAndBase64) {
    const Bytes header = sgiHeader({.xsize = 21, .ysize = 22, .zsize = 4});
    Bytes shortOne = header;
    shortOne.resize(400);
    struct Case {
        const char *what;
        Tcl_Obj *data;
        Match want;
    };
    const Case cases[] = {
        {"byte array", byteArray(header), {1, 21, 22}},
        {"base64 on one line", base64Of(header), {1, 21, 22}},
        {"base64 in lines of 60", base64Of(header, "-maxlen 60"), {1, 21, 22}},
        {"base64 of 400 bytes", base64Of(shortOne), {0, -5, -5}},
        {"byte array of 400 bytes", byteArray(shortOne), {0, -5, -5}},
        {"not base64", Tcl_NewStringObj("this is no picture!", -1), {0, -5, -5}},
        {"empty", Tcl_NewObj(), {0, -5, -5}},
        // The first byte decides: host-order data starts DA, so it must be base64.
        {"host-order byte array", byteArray(littleEndianHeader(3, 3)), {0, -5, -5}},
        {"host-order base64", base64Of(littleEndianHeader(3, 4)), {1, 3, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectMatch(matchObject(c.data), c.want);
    }
}

TEST(CommonMatch, ReaderPathHandsOverTheOpenedImage) {
    Bytes bytes = sgiHeader({.storage = 1, .xsize = 6, .ysize = 2, .zsize = 1});
    put32(bytes, 512, 0x11111111);
    put32(bytes, 516, 0x22222222);
    put32(bytes, 520, 5);
    put32(bytes, 524, 6);
    ChannelGuard chan(channelOver(bytes));
    DataHandle handle = ChannelHandle(chan.get());
    SgiFile file;
    int w = 0, h = 0;
    ASSERT_EQ(CommonMatch(&handle, &w, &h, &file), 1);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 2);
    ASSERT_NE(file.image.rowStart, nullptr);
    EXPECT_EQ(file.image.rowStart[1], 0x22222222u);
    EXPECT_EQ(file.image.rowLength[0], 5);
    EXPECT_NE(file.image.rowBuffer, nullptr);
    EXPECT_EQ(file.image.flags, kOpenRead);

    bytes.resize(520);  // the length table is cut off
    ChannelGuard cut(channelOver(bytes));
    DataHandle cutHandle = ChannelHandle(cut.get());
    SgiFile untouched;
    w = h = -5;
    EXPECT_EQ(CommonMatch(&cutHandle, &w, &h, &untouched), 0);
    EXPECT_EQ(w, -5);
    EXPECT_EQ(untouched.image.rowBuffer, nullptr);
    EXPECT_EQ(untouched.image.header.xsize, 0);
}

namespace {

struct PhotoState {
    int width, height;
    Bytes rgba;
    bool operator==(const PhotoState &) const = default;
};

PhotoState stateOf(const char *name) {
    Tk_PhotoHandle photo = Tk_FindPhoto(testInterp(), name);
    Tk_PhotoImageBlock block;
    Tk_PhotoGetImage(photo, &block);
    PhotoState s{block.width, block.height, {}};
    for (int y = 0; y < block.height; ++y)
        for (int x = 0; x < block.width; ++x)
            for (int c = 0; c < 4; ++c)
                s.rgba.push_back(block.pixelPtr[y * block.pitch + x * block.pixelSize + block.offset[c]]);
    return s;
}

// A 4 x 3 grey file whose pixel (x, y from the top) holds 10 * y + x.
Bytes greyCard() {
    Bytes b = sgiHeader({.dimension = 2, .xsize = 4, .ysize = 3});
    for (int fileRow = 0; fileRow < 3; ++fileRow)
        for (int x = 0; x < 4; ++x) b.push_back(static_cast<uint8_t>(10 * (2 - fileRow) + x));
    return b;
}

int readRegion(const char *photo, int destX, int destY, int width, int height, int srcX, int srcY,
               std::string *report = nullptr) {
    ChannelGuard chan(channelOver(greyCard()));
    Tcl_Obj *format = Tcl_NewStringObj("sgi -verbose 1", -1);
    Tcl_IncrRefCount(format);
    int code = TCL_ERROR;
    const std::string out = captureStdout([&] {
        code = ChnRead(testInterp(), chan.get(), "card.bw", format, Tk_FindPhoto(testInterp(), photo),
                       destX, destY, width, height, srcX, srcY);
    });
    Tcl_DecrRefCount(format);
    if (report) *report = out;
    return code;
}

}  // namespace

TEST(ChnRead, RegionsOutsideTheImageLeaveThePhotoAloneButReport) {
    evalOk("image create photo outside -width 3 -height 2; outside put #102030 -to 0 0 3 2");
    const PhotoState before = stateOf("outside");
    const int regions[][2] = {{4, 0}, {0, 3}, {7, 9}};
    for (const auto &r : regions) {
        SCOPED_TRACE(testing::Message() << "from " << r[0] << " " << r[1]);
        std::string report;
        EXPECT_EQ(readRegion("outside", 0, 0, 4, 3, r[0], r[1], &report), TCL_OK);
        EXPECT_EQ(report.substr(0, report.find('\n')), "Reading image: card.bw");
        EXPECT_EQ(stateOf("outside"), before);
    }
    evalOk("image delete outside");
}

TEST(ChnRead, RegionsLargerThanTheImageAreCutAtItsEdges) {
    evalOk("image create photo larger");
    ASSERT_EQ(readRegion("larger", 2, 1, 100, 100, 1, 1), TCL_OK);
    const PhotoState s = stateOf("larger");
    EXPECT_EQ(s.width, 2 + 4 - 1);
    EXPECT_EQ(s.height, 1 + 3 - 1);
    // Pixel (x, y) of the photo holds image pixel (x - 2 + 1, y - 1 + 1).
    auto grey = [&](int x, int y) { return s.rgba.at(4 * (y * s.width + x)); };
    EXPECT_EQ(grey(2, 1), 11);
    EXPECT_EQ(grey(4, 2), 23);
    EXPECT_EQ(s.rgba.at(3), 0);  // (0, 0) was never written
    evalOk("image delete larger");
}

TEST(ChnRead, AnImageThatCannotBeOpenedFailsWithItsNameAndTouchesNothing) {
    // Detection passed once; the file no longer holds its row tables.
    Bytes bytes = sgiHeader({.storage = 1, .xsize = 4, .ysize = 3, .zsize = 1});
    bytes.resize(520);
    evalOk("image create photo unopened -width 1 -height 1");
    const PhotoState before = stateOf("unopened");
    ChannelGuard chan(channelOver(bytes));
    Tcl_ResetResult(testInterp());
    EXPECT_EQ(ChnRead(testInterp(), chan.get(), "gone.rgb", nullptr,
                      Tk_FindPhoto(testInterp(), "unopened"), 0, 0, 4, 3, 0, 0),
              TCL_ERROR);
    EXPECT_STREQ(Tcl_GetStringResult(testInterp()),
                 "couldn't read sgi image \"gone.rgb\": its header or row tables are missing or cut short");
    EXPECT_EQ(stateOf("unopened"), before);
    evalOk("image delete unopened");
}

TEST(ChnRead, AFileChangedBetweenDetectionAndReading) {
    // A 4 x 3 verbatim grey image; Tk keeps the channel it matched on open.
    const std::string path = tempPath("changing.bw");
    writeFile(path, greyCard());
    evalOk("image create photo changing");
    Tk_PhotoHandle photo = Tk_FindPhoto(testInterp(), "changing");
    int w = 0, h = 0;

    // Removed after detection: the open channel still reads it whole.
    ChannelGuard vanishing(Tcl_OpenFileChannel(testInterp(), path.c_str(), "r", 0));
    Tcl_SetChannelOption(nullptr, vanishing.get(), "-translation", "binary");
    ASSERT_EQ(ChnMatch(vanishing.get(), path.c_str(), nullptr, &w, &h, testInterp()), 1);
    std::remove(path.c_str());
    Tcl_Seek(vanishing.get(), 0, SEEK_SET);
    EXPECT_EQ(ChnRead(testInterp(), vanishing.get(), path.c_str(), nullptr, photo, 0, 0, w, h, 0, 0), TCL_OK);
    EXPECT_EQ(stateOf("changing").rgba.at(4 * 5), 11);

    // Cut inside its header after detection: an error naming it, the photo as it was.
    writeFile(path, greyCard());
    ChannelGuard cut(Tcl_OpenFileChannel(testInterp(), path.c_str(), "r", 0));
    Tcl_SetChannelOption(nullptr, cut.get(), "-translation", "binary");
    ASSERT_EQ(ChnMatch(cut.get(), path.c_str(), nullptr, &w, &h, testInterp()), 1);
    ASSERT_EQ(truncate(path.c_str(), 300), 0);
    Tcl_Seek(cut.get(), 0, SEEK_SET);
    const PhotoState before = stateOf("changing");
    Tcl_ResetResult(testInterp());
    EXPECT_EQ(ChnRead(testInterp(), cut.get(), path.c_str(), nullptr, photo, 0, 0, w, h, 0, 0), TCL_ERROR);
    EXPECT_EQ(std::string(Tcl_GetStringResult(testInterp())),
              "couldn't read sgi image \"" + path + "\": its header or row tables are missing or cut short");
    EXPECT_EQ(stateOf("changing"), before);
    evalOk("image delete changing");
}
