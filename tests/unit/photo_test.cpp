// Detection of SGI images in channels and data objects, and regions of
// the reader that Tk's own commands never ask for.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

#include "../../photo/match.h"
#include "../../photo/read.h"
#include "../../module/pixolt.h"
#include "tcl_env.h"

using namespace pixolt;

extern "C" int Pixoltsgi_Init(Tcl_Interp *interp);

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

Bytes bytesOf(Tcl_Obj *text) {
    Tcl_IncrRefCount(text);
    const std::string s = Tcl_GetString(text);
    Tcl_DecrRefCount(text);
    return Bytes(s.begin(), s.end());
}

Tcl_Obj *base64Of(const Bytes &b, const char *options = "") {
    Tcl_SetVar2Ex(testInterp(), "raw", nullptr, byteArray(b), 0);
    return Tcl_NewStringObj(evalOk(std::string("binary encode base64 ") + options + " $raw").c_str(), -1);
}

}  // namespace

// What detection takes, and the limits of its own around it; the headers
// it refuses are the must-fail files, which the suite reads through Tk.
TEST(ChnMatch, RecognisesTheHeaderAndGivesTheSize) {
    struct Case {
        const char *what;
        Bytes bytes;
        Match want;
    };
    const HeaderFields card{.xsize = 33, .ysize = 17, .zsize = 3};
    Bytes otherPair = verbatimFile(card);
    otherPair[0] = 0xDA;  // DA DA
    const HeaderFields tall{.xsize = 8, .ysize = 30, .zsize = 4};
    const Bytes withTables = runLengthFile(tall, {});
    const Case cases[] = {
        {"big-endian", verbatimFile(card), {1, 33, 17}},
        {"little-endian", verbatimFile({.dimension = 2, .xsize = 640, .ysize = 2, .littleEndian = true}), {1, 640, 2}},
        {"other magic", otherPair, {0, -5, -5}},
        {"65535 x 1", verbatimFile({.xsize = 65535, .ysize = 1}), {1, 65535, 1}},
        // The reader, not detection, refuses more than a photo holds.
        {"nine channels", verbatimFile({.xsize = 2, .ysize = 2, .zsize = 9}), {1, 2, 2}},
        // Tk holds a photo of less than 2 GiB, four bytes a pixel.
        {"a photo just under 2 GiB", runLengthFile({.dimension = 2, .xsize = 16384, .ysize = 32767}, {}),
         {1, 16384, 32767}},
        {"a photo of 2 GiB", runLengthFile({.dimension = 2, .xsize = 16384, .ysize = 32768}, {}), {0, -5, -5}},
        {"verbatim header alone", sgiHeader(card), {0, -5, -5}},
        {"run-length with its row tables", withTables, {1, 8, 30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectMatch(matchChannel(c.bytes), c.want);
    }
}

TEST(ChnMatch, OptionsDoNotChangeTheAnswer) {
    const Bytes header = verbatimFile({.xsize = 4, .ysize = 3});
    for (const char *format : {"sgi -bogus 1", "sgi -verbose maybe", "sgi {"}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(matchChannel(header, format).matched, 1);
        EXPECT_EQ(matchChannel(Bytes(100, 0), format).matched, 0);
    }
    EXPECT_STREQ(Tcl_GetStringResult(testInterp()), "");
}

TEST(ChnMatch, ReadsFromWhereTheChannelStandsAndMeasuresWhatFollows) {
    const HeaderFields f{.dimension = 2, .xsize = 9, .ysize = 8};
    Bytes bytes(100, 0xAB);
    const Bytes image = verbatimFile(f);
    bytes.insert(bytes.end(), image.begin(), image.end());
    for (size_t missing : {0, 1}) {
        SCOPED_TRACE(missing);
        // The 72 pixel bytes must follow the header from where it stands.
        Bytes source = bytes;
        source.resize(bytes.size() - missing);
        ChannelGuard chan(channelOver(source));
        Tcl_Seek(chan.get(), 100, SEEK_SET);
        int w = 0, h = 0;
        EXPECT_EQ(ChnMatch(chan.get(), "x", nullptr, &w, &h, testInterp()), missing == 0 ? 1 : 0);
        EXPECT_EQ(Tcl_Tell(chan.get()), 612);  // back where the header ended
    }
}

TEST(ObjMatch, TakesBinaryDataAndBase64) {
    const Bytes image = verbatimFile({.xsize = 21, .ysize = 22, .zsize = 4});
    Bytes shortOne = image;
    shortOne.resize(400);
    Bytes pixelsCut = image;
    pixelsCut.pop_back();
    const Bytes littleEndian = verbatimFile({.dimension = 2, .xsize = 3, .ysize = 4, .littleEndian = true});
    struct Case {
        const char *what;
        Tcl_Obj *data;
        Match want;
    };
    const Case cases[] = {
        {"byte array", byteArray(image), {1, 21, 22}},
        {"base64 on one line", base64Of(image), {1, 21, 22}},
        {"base64 in lines of 60", base64Of(image, "-maxlen 60"), {1, 21, 22}},
        {"base64 of 400 bytes", base64Of(shortOne), {0, -5, -5}},
        {"byte array of 400 bytes", byteArray(shortOne), {0, -5, -5}},
        {"byte array one pixel byte short", byteArray(pixelsCut), {0, -5, -5}},
        {"not base64", Tcl_NewStringObj("this is no picture!", -1), {0, -5, -5}},
        {"empty", Tcl_NewObj(), {0, -5, -5}},
        {"little-endian byte array", byteArray(littleEndian), {1, 3, 4}},
        {"little-endian base64", base64Of(littleEndian), {1, 3, 4}},
        {"base64 held as the bytes of a byte array", byteArray(bytesOf(base64Of(image))), {1, 21, 22}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectMatch(matchObject(c.data), c.want);
    }
}

TEST(ObjMatch, StringsOfBytesAreReadAsCharactersWithoutConversion) {
    const Bytes image = verbatimFile({.xsize = 5, .ysize = 3, .zsize = 3});
    // A string whose characters are the bytes, as a script may build one.
    Tcl_Obj *text = Tcl_NewStringObj("", 0);
    for (uint8_t byte : image) {
        const Tcl_UniChar ch = byte;
        Tcl_AppendUnicodeToObj(text, &ch, 1);
    }
    Tcl_GetString(text);
    Tcl_IncrRefCount(text);
    const Tcl_ObjType *before = text->typePtr;
    Match m{0, -5, -5};
    m.matched = ObjMatch(text, nullptr, &m.width, &m.height, testInterp());
    expectMatch(m, {1, 5, 3});
    EXPECT_EQ(text->typePtr, before);  // no byte array made of it
    Tcl_DecrRefCount(text);
}

// The base package's table with InitDataReader counted: ObjMatch calls it
// once for data that is base64 text, so the count is how many copies of the
// format Tk asked.
int readersStarted = 0;
const PixoltStubs *realTable = nullptr;
int countingInitDataReader(Tcl_Obj *data, int firstByte, DataHandle *handle) {
    ++readersStarted;
    return realTable->InitDataReader(data, firstByte, handle);
}

TEST(PixoltsgiInit, RegistersTheFormatOncePerThreadHoweverManyInterpretersLoadIt) {
    for (int i = 0; i < 3; ++i) {
        Tcl_Interp *other = newInterpWithTk();
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(Pixoltsgi_Init(other), TCL_OK) << Tcl_GetStringResult(other);
        Tcl_DeleteInterp(other);
    }
    realTable = pixoltStubsPtr;
    PixoltStubs counting = *realTable;
    counting.InitDataReader = countingInitDataReader;
    pixoltStubsPtr = &counting;
    readersStarted = 0;
    // base64 of "ABC" over and over: text no format of Tk's takes.
    std::string text;
    for (int i = 0; i < 700; ++i) text += "QUJD";
    Tcl_SetVar(testInterp(), "text", text.c_str(), 0);
    const int code = Tcl_Eval(testInterp(), "image create photo -data $text -format sgi");
    pixoltStubsPtr = realTable;
    EXPECT_EQ(code, TCL_ERROR);
    EXPECT_EQ(readersStarted, 1);
}

TEST(ObjMatch, LeavesOtherFormatsDataAsItIs) {
    // A large byte array of another format: no string form is made of it.
    Bytes png(4 << 20, 0xA7);
    const char signature[] = "\x89PNG\r\n\x1a\n";
    std::copy(signature, signature + 8, png.begin());
    Tcl_Obj *data = byteArray(png);
    Tcl_IncrRefCount(data);
    int w = -5, h = -5;
    EXPECT_EQ(ObjMatch(data, nullptr, &w, &h, testInterp()), 0);
    EXPECT_EQ(data->bytes, nullptr);
    Tcl_DecrRefCount(data);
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
    Bytes pixels;
    for (int fileRow = 0; fileRow < 3; ++fileRow)
        for (int x = 0; x < 4; ++x) pixels.push_back(static_cast<uint8_t>(10 * (2 - fileRow) + x));
    return verbatimFile({.dimension = 2, .xsize = 4, .ysize = 3}, pixels);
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
    Bytes bytes = runLengthFile({.xsize = 4, .ysize = 3, .zsize = 1}, {});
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
    EXPECT_EQ(errorCodeOf(TCL_ERROR), "PIXOLT SGI HEADER");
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
    ASSERT_NO_THROW(std::filesystem::resize_file(path, 300));
    Tcl_Seek(cut.get(), 0, SEEK_SET);
    const PhotoState before = stateOf("changing");
    Tcl_ResetResult(testInterp());
    EXPECT_EQ(ChnRead(testInterp(), cut.get(), path.c_str(), nullptr, photo, 0, 0, w, h, 0, 0), TCL_ERROR);
    EXPECT_EQ(std::string(Tcl_GetStringResult(testInterp())),
              "couldn't read sgi image \"" + path + "\": its header or row tables are missing or cut short");
    EXPECT_EQ(stateOf("changing"), before);

    // Cut inside its pixels after detection: the rows still there are put,
    // the others stay as the photo had them, and the first is named.
    writeFile(path, greyCard());
    evalOk("changing blank; changing put #010203 -to 0 0 4 3");
    ChannelGuard pixelsCut(Tcl_OpenFileChannel(testInterp(), path.c_str(), "r", 0));
    Tcl_SetChannelOption(nullptr, pixelsCut.get(), "-translation", "binary");
    ASSERT_EQ(ChnMatch(pixelsCut.get(), path.c_str(), nullptr, &w, &h, testInterp()), 1);
    ASSERT_NO_THROW(std::filesystem::resize_file(path, 512 + 6));
    Tcl_Seek(pixelsCut.get(), 0, SEEK_SET);
    Tcl_ResetResult(testInterp());
    EXPECT_EQ(ChnRead(testInterp(), pixelsCut.get(), path.c_str(), nullptr, photo, 0, 0, w, h, 0, 0), TCL_ERROR);
    EXPECT_EQ(std::string(Tcl_GetStringResult(testInterp())),
              "couldn't read sgi image \"" + path + "\": row 2 of channel 0 is damaged (it starts past the end of the file)");
    const PhotoState after = stateOf("changing");
    auto grey = [&](int x, int y) { return after.rgba.at(4 * (y * 4 + x)); };
    EXPECT_EQ(grey(0, 0), 1);  // rows 2 and 1 of the file, the top two, kept
    EXPECT_EQ(grey(3, 1), 1);
    EXPECT_EQ(grey(0, 2), 20);  // row 0, the bottom one, read
    EXPECT_EQ(grey(3, 2), 23);
    evalOk("image delete changing");
}

TEST(ChnRead, ARowTheChannelFailsToGiveIsASystemError) {
    // Five grey rows of 65535 bytes, more than the first window's load
    // takes; the top one, read on its own after it, cannot be read.
    const HeaderFields f{.dimension = 2, .xsize = 65535, .ysize = 5};
    ChannelGuard chan(memoryChannel(verbatimFile(f)));
    failMemoryChannelAt(512 + 4 * 65535 + 30000, -1);  // in row 4, past the first window
    evalOk("image create photo failing");
    Tcl_ResetResult(testInterp());
    EXPECT_EQ(ChnRead(testInterp(), chan.get(), "disk.bw", nullptr, Tk_FindPhoto(testInterp(), "failing"),
                      0, 0, 65535, 5, 0, 0),
              TCL_ERROR);
    const std::string message = Tcl_GetStringResult(testInterp());
    EXPECT_EQ(message.rfind("couldn't read sgi image \"disk.bw\": row 4 of channel 0 cannot be read: ", 0), 0u)
        << "[" << message << "]";
    // The errno of the failed read, though rows were read after it.
    EXPECT_EQ(errorCodeOf(TCL_ERROR).rfind("POSIX EIO ", 0), 0u) << errorCodeOf(TCL_ERROR);
    const PhotoState s = stateOf("failing");
    EXPECT_EQ(s.rgba.at(3), 0);  // row 4, the top one, is not there
    EXPECT_EQ(s.rgba.at(4 * size_t{65535}), 0x55);  // rows 3 to 0 are
    EXPECT_EQ(s.rgba.at(4 * size_t{65535} * 4), 0x55);
    evalOk("image delete failing");
    failMemoryChannelAt(-1, -1);
}
