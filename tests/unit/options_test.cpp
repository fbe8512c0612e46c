// Format options and the verbose report, through the real interpreter.
#include <gtest/gtest.h>

#include "../../photo/options.h"
#include "tcl_env.h"

using namespace pixolt;

namespace {

// What one call of parse leaves behind. The result is copied into a std::string because
// testInterp's interpreter is used again by the next call, which overwrites its result.
struct Parsed {
    int code;
    FormatSettings settings;
    std::string result;
};

// Runs ParseFormatOpts once. A null list passes a null format object, as when no format was given,
// and resultBefore is what the interpreter's result holds when the parser starts; the default
// clears what an earlier case left.
Parsed parse(const char *list, const char *resultBefore = "") {
    Tcl_Interp *interp = testInterp();
    Tcl_Obj *format = list ? Tcl_NewStringObj(list, -1) : nullptr;
    // A new Tcl object has a reference count of zero, so the test takes its own reference for as
    // long as the parser works on it; the matching decrement below lets it go.
    if (format) Tcl_IncrRefCount(format);
    // TCL_VOLATILE makes Tcl copy the string, so the literal behind the const_cast is not written
    // to.
    Tcl_SetResult(interp, const_cast<char *>(resultBefore), TCL_VOLATILE);
    Parsed p{};
    // No case expects 77, so a verbose, matte or grey setting that a successful parse left
    // untouched shows up as a mismatch.
    p.settings = {77, 77, 77, 77};
    p.code = ParseFormatOpts(interp, format, p.settings);
    p.result = Tcl_GetStringResult(interp);
    if (format) Tcl_DecrRefCount(format);
    return p;
}

// The tail shared by the "bad" and "ambiguous" messages, in the wording of Tcl_GetIndexFromObj. A
// lone "-" is ambiguous because it begins all four names.
const char *const kChoices = ": must be -compression, -verbose, -matte, or -grey";

}  // namespace

// The rows pin down that options and values may be shortened, that case matters, that a repeated
// option takes its last value and that the first error is the one reported. "o" fits both on and
// off and counts as on, while "of" can only be off; "10" is refused although it begins with 1.
TEST(ParseFormatOpts, SettingsAndMessages) {
    struct Case {
        const char *list;
        int code, compression, verbose, matte, grey;
        std::string result;
    };
    // Begins with the quote that closes the rejected value, so a row supplies only the head of the
    // message and the value itself.
    const std::string bool1 = "\": should be 1 or 0, on or off, true or false";
    const Case cases[] = {
        {nullptr, TCL_OK, 1, 0, 1, 0, ""},
        {"sgi", TCL_OK, 1, 0, 1, 0, ""},
        {"sgi -v 1", TCL_OK, 1, 1, 1, 0, ""},
        {"sgi -m 0 -c none -verbose on", TCL_OK, 0, 1, 0, 0, ""},
        {"sgi - 1", TCL_ERROR, 1, 0, 1, 0, std::string("ambiguous format option \"-\"") + kChoices},
        {"sgi -verbose {}", TCL_OK, 1, 1, 1, 0, ""},
        {"sgi -matte o", TCL_OK, 1, 0, 1, 0, ""},
        {"sgi -matte of", TCL_OK, 1, 0, 0, 0, ""},
        {"sgi -matte tr", TCL_OK, 1, 0, 1, 0, ""},
        {"sgi -matte f", TCL_OK, 1, 0, 0, 0, ""},
        {"sgi -verbose 10", TCL_ERROR, 1, 0, 1, 0, "invalid verbose mode \"10" + bool1},
        {"sgi -verbose yes", TCL_ERROR, 1, 0, 1, 0, "invalid verbose mode \"yes" + bool1},
        {"sgi -matte ON", TCL_ERROR, 1, 0, 1, 0, "invalid alpha (matte) mode \"ON" + bool1},
        {"sgi -compression r", TCL_OK, 1, 0, 1, 0, ""},
        {"sgi -compression no", TCL_OK, 0, 0, 1, 0, ""},
        {"sgi -compression {}", TCL_ERROR, 1, 0, 1, 0, "invalid compression mode \"\": should be rle or none"},
        {"sgi -compression RLE", TCL_ERROR, 1, 0, 1, 0, "invalid compression mode \"RLE\": should be rle or none"},
        {"sgi -compression rlex", TCL_ERROR, 1, 0, 1, 0, "invalid compression mode \"rlex\": should be rle or none"},
        {"sgi -compression rle -compression none", TCL_OK, 0, 0, 1, 0, ""},
        {"sgi -verbose", TCL_ERROR, 1, 0, 1, 0, "No value for option \"-verbose\""},
        {"sgi -matte 0 -verb", TCL_ERROR, 1, 0, 1, 0, "No value for option \"-verb\""},
        {"sgi -compression bad -matte bad", TCL_ERROR, 1, 0, 1, 0,
         "invalid compression mode \"bad\": should be rle or none"},
        {"sgi -compression none -verbose bad", TCL_ERROR, 1, 0, 1, 0, "invalid verbose mode \"bad" + bool1},
        {"sgi -matte 0 bogus", TCL_ERROR, 1, 0, 1, 0, std::string("bad format option \"bogus\"") + kChoices},
        {"sgi -size 3", TCL_ERROR, 1, 0, 1, 0, std::string("bad format option \"-size\"") + kChoices},
        // -grey takes what -matte takes, and -c, -v, -m keep their meaning.
        {"sgi -grey 1", TCL_OK, 1, 0, 1, 1, ""},
        {"sgi -g on -m 0", TCL_OK, 1, 0, 0, 1, ""},
        {"sgi -grey false -c n -v t", TCL_OK, 0, 1, 1, 0, ""},
        {"sgi -grey maybe", TCL_ERROR, 1, 0, 1, 0, "invalid grey mode \"maybe" + bool1},
        {"sgi -matte bad -grey bad", TCL_ERROR, 1, 0, 1, 0, "invalid alpha (matte) mode \"bad" + bool1},
        {"sgi -gray 1", TCL_ERROR, 1, 0, 1, 0, std::string("bad format option \"-gray\"") + kChoices},
        {"sgi -grey", TCL_ERROR, 1, 0, 1, 0, "No value for option \"-grey\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list ? c.list : "(null)");
        const Parsed p = parse(c.list);
        EXPECT_EQ(p.code, c.code);
        EXPECT_EQ(p.result, c.result);
        // After an error the settings are not to be used; only success gives them.
        if (c.code != TCL_OK) continue;
        // Compression is compared as a yes or no here; the exact default of 1 is checked in
        // NotAListAndAppendedMessages.
        EXPECT_EQ(p.settings.compression != 0, c.compression != 0);
        EXPECT_EQ(p.settings.verbose, c.verbose);
        EXPECT_EQ(p.settings.matte, c.matte);
        EXPECT_EQ(p.settings.grey, c.grey);
    }
}

TEST(ParseFormatOpts, NotAListAndAppendedMessages) {
    const Parsed notList = parse("sgi {-verbose");
    EXPECT_EQ(notList.code, TCL_ERROR);
    EXPECT_EQ(notList.result, "unmatched open brace in list");
    // The defaults hold when the list cannot even be read.
    EXPECT_EQ(notList.settings.compression, 1);
    // parse had filled the fields with 77, so these values show that the parser stores its
    // defaults even though splitting the list fails.
    EXPECT_EQ(notList.settings.verbose, 0);
    EXPECT_EQ(notList.settings.matte, 1);
    EXPECT_EQ(notList.settings.grey, 0);
    // The table above starts from an empty result, where setting and appending look the same. The
    // text put there first tells them apart: a parser that replaced the result would lose
    // "earlier: ".
    const Parsed appended = parse("sgi -verbose", "earlier: ");
    EXPECT_EQ(appended.result, "earlier: No value for option \"-verbose\"");
}

namespace {

std::string reportOf(const SgiImage &image, const std::string &name, const char *heading) {
    return captureStdout([&] { printImageInfo(testInterp(), image, name.c_str(), heading); });
}

// Fills in just the header fields the report shows, with no channel behind the image. In type, the
// high byte is the storage and the low byte the bytes per value: 0x101 is run-length with 1 byte,
// 0x002 verbatim with 2.
SgiImage imageOfSize(uint16_t type, uint16_t x, uint16_t y, uint16_t z) {
    SgiImage image;
    image.header.type = type;
    image.header.xsize = x;
    image.header.ysize = y;
    image.header.zsize = z;
    return image;
}

}  // namespace

TEST(PrintImageInfo, FiveLinesWithAlignedLabels) {
    EXPECT_EQ(reportOf(imageOfSize(0x101, 640, 480, 3), "card.rgb", "Reading image:"),
              "Reading image: card.rgb\n"
              "\tSize in pixel      : 640 x 480\n"
              "\tNo. of channels    : 3\n"
              "\tBytes per pixel    : 1\n"
              "\tCompression        : RLE\n");
    // 65535 is the largest width a 16-bit field holds and would come out as -1 if printed as a
    // signed 16-bit number. "Bytes per pixel" counts one channel's value, so four channels of 2
    // bytes still give 2, not 8.
    EXPECT_EQ(reportOf(imageOfSize(0x002, 65535, 1, 4), "x", "Saving image:"),
              "Saving image: x\n"
              "\tSize in pixel      : 65535 x 1\n"
              "\tNo. of channels    : 4\n"
              "\tBytes per pixel    : 2\n"
              "\tCompression        : None\n");
}

// A report put together in a fixed buffer smaller than the name would cut it or lose the lines
// after it; comparing the whole text catches both.
TEST(PrintImageInfo, LongNamesArePrintedWhole) {
    const std::string name(100000, 'n');
    EXPECT_EQ(reportOf(imageOfSize(0x101, 2, 2, 3), name, "Reading image:"),
              "Reading image: " + name + "\n" +
                  "\tSize in pixel      : 2 x 2\n"
                  "\tNo. of channels    : 3\n"
                  "\tBytes per pixel    : 1\n"
                  "\tCompression        : RLE\n");
}
