// The one mapping from the file layer's reasons to what scripts see: for
// every reason, its words and the error code of each of the three places
// that report it (a read's open, a read's row, a write), so that a reason
// given the wrong kind, or a kind the wrong message, fails a row.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "../../photo/errors.h"
#include "../../photo/write.h"
#include "tcl_env.h"

using namespace pixolt;

namespace {

// The whole errorCode list as Tcl spells it for ENOSPC; the system's words are one element, hence
// the braces. It is compared as plain text, so spacing and braces count. Both tests bring about
// ENOSPC, and another errno would need another string here.
const std::string kPosix = "POSIX ENOSPC {no space left on device}";

// What one reason must give at each of the three places. The codes do double duty: the test also
// picks the expected wording of the message by them, so changing a code here changes the sentence
// that is expected.
struct Row {
    Fault::Reason reason;
    const char *text;
    const char *openCode;  // after "PIXOLT SGI ", or kPosix for "POSIX"
    const char *rowCode;
    const char *writeCode;
};

// Every reason the layer has, in its order.
const Row kRows[] = {
    {Fault::Cut, "its header or row tables are missing or cut short", "HEADER", "DAMAGED", "INTERNAL"},
    {Fault::Magic, "it does not start with the SGI magic number 474", "HEADER", "DAMAGED", "INTERNAL"},
    {Fault::Empty, "its width or height is 0", "HEADER", "DAMAGED", "INTERNAL"},
    {Fault::NoChannels, "it has 0 channels", "HEADER", "DAMAGED", "INTERNAL"},
    {Fault::TooManyChannels, "it has more than 4 channels", "HEADER", "DAMAGED", "INTERNAL"},
    {Fault::Dimension, "its dimension is not 1, 2 or 3", "HEADER", "DAMAGED", "INTERNAL"},
    {Fault::Storage, "its storage is neither verbatim (0) nor run-length (1)", "HEADER", "DAMAGED", "INTERNAL"},
    {Fault::BytesPerValue, "its values take neither 1 nor 2 bytes", "HEADER", "DAMAGED", "INTERNAL"},
    {Fault::PixelsCut, "its pixel data ends past the end of the file", "HEADER", "DAMAGED", "INTERNAL"},
    {Fault::NoMemory, "there is not enough memory for its rows", "MEMORY", "MEMORY", "MEMORY"},
    {Fault::HeaderNotWritten, "its header could not be written", "POSIX", "POSIX", "POSIX"},
    {Fault::NeverWritten, "it was never written", "HEADER", "DAMAGED", "INTERNAL"},
    {Fault::NegativeLength, "its length is negative", "HEADER", "DAMAGED", "INTERNAL"},
    {Fault::TooLong, "its length is more than a row of the image's width can take", "HEADER", "DAMAGED", "INTERNAL"},
    {Fault::StartPastEnd, "it starts past the end of the file", "HEADER", "DAMAGED", "INTERNAL"},
    {Fault::EndPastEnd, "its length is past the end of the file", "HEADER", "DAMAGED", "INTERNAL"},
    {Fault::FileEndsInside, "the file ends inside it", "HEADER", "DAMAGED", "INTERNAL"},
    {Fault::TooManyValues, "its packets state more values than the row holds", "HEADER", "DAMAGED", "INTERNAL"},
    {Fault::NoTerminator, "its packets end without a terminator", "HEADER", "DAMAGED", "INTERNAL"},
    {Fault::ReadFailed, "it cannot be read", "POSIX", "POSIX", "POSIX"},
    {Fault::NotOpen, "the image is not open for it", "HEADER", "INTERNAL", "INTERNAL"},
    {Fault::OutsideImage, "the image has no such row", "HEADER", "INTERNAL", "INTERNAL"},
    {Fault::PackedPastLimit,
     "the run-length rows would end past 4 GiB, which the file's 32-bit row starts cannot reach", "HEADER",
     "INTERNAL", "LIMIT"},
    {Fault::WriteFailed, "it could not be written", "POSIX", "POSIX", "POSIX"},
};

// An interpreter's result and errorCode after one report, copied out so that the next report
// cannot overwrite them.
struct Said {
    std::string message, code;
};

// Runs one report against the shared test interpreter. The result is cleared first, so that no
// words of an earlier report can pass for this one's. In the braces the message is copied before
// errorCodeOf runs, as a braced list is evaluated from left to right.
template <class Report> Said said(Report report) {
    Tcl_Interp *interp = testInterp();
    Tcl_ResetResult(interp);
    EXPECT_EQ(report(interp), TCL_ERROR);
    return {Tcl_GetStringResult(interp), errorCodeOf(TCL_ERROR)};
}

// "DAMAGED" becomes "PIXOLT SGI DAMAGED", while "POSIX" stands for the whole of kPosix. The
// std::string makes == compare the characters, not the pointers.
std::string codeOf(const char *kind) { return std::string(kind) == "POSIX" ? kPosix : std::string("PIXOLT SGI ") + kind; }

}  // namespace

TEST(FaultMessages, EveryReasonHasItsWordsAndTheCodeOfItsKindWhereverItIsReported) {
    // Holds while the reasons count up from 1 and WriteFailed is the last: 24 rows, value 24. A
    // new last reason has to take its place here as well as get a row.
    static_assert(sizeof kRows / sizeof kRows[0] == Fault::WriteFailed, "a row for every reason");
    for (const Row &r : kRows) {
        SCOPED_TRACE(r.text);
        // Every reason carries ENOSPC, even those that have nothing to do with the system. A Cut
        // that reported "no space left on device" in place of its own words would fail its row.
        const Fault fault(r.reason, ENOSPC);
        EXPECT_STREQ(faultText(r.reason), r.text);

        const Said open = said([&](Tcl_Interp *i) { return readOpenError(i, "f.sgi", fault); });
        EXPECT_EQ(open.code, codeOf(r.openCode));
        EXPECT_EQ(open.message, std::string("couldn't read sgi image \"f.sgi\": ") +
                                    (std::string(r.openCode) == "POSIX" ? "no space left on device" : r.text));

        // The row and channel numbers must come out as they went in, 5 and 1, without a shift.
        const Said row = said([&](Tcl_Interp *i) { return damagedRowError(i, "f.sgi", 5, 1, fault); });
        EXPECT_EQ(row.code, codeOf(r.rowCode));
        const std::string where = "couldn't read sgi image \"f.sgi\": row 5 of channel 1";
        const std::string rowKind = r.rowCode;
        // Three wordings: the system's reason, the damage in parentheses, or, for MEMORY and
        // INTERNAL, the bare words after a colon. NegativeLength ends in "row 5 of channel 1 is
        // damaged (its length is negative)".
        EXPECT_EQ(row.message, rowKind == "POSIX"     ? where + " cannot be read: no space left on device"
                               : rowKind == "DAMAGED" ? where + " is damaged (" + r.text + ")"
                                                      : where + ": " + r.text);

        const Said write = said([&](Tcl_Interp *i) { return writeError(i, "f.sgi", fault); });
        EXPECT_EQ(write.code, codeOf(r.writeCode));
        const std::string writeKind = r.writeCode;
        const std::string as = "couldn't write sgi image \"f.sgi\": ";
        // A system error drops the "couldn't write sgi image" opening altogether, LIMIT adds the
        // way out to the reason's words, and MEMORY has shorter words than the reason's own.
        EXPECT_EQ(write.message, writeKind == "POSIX"    ? std::string("error writing \"f.sgi\": no space left on device")
                                 : writeKind == "LIMIT"  ? as + r.text + "; write it with -compression none"
                                 : writeKind == "MEMORY" ? as + "not enough memory"
                                                         : as + r.text);
    }
}

TEST(FaultMessages, AHeaderBlockThatCannotBeWrittenIsTheSystemsReasonThroughTheWriter) {
    // A disk full from the first byte: the header block is the first write.
    Bytes pixels(4 * 3 * 2, 0x40);
    // 3 by 2 pixels of 4 bytes, so a pitch of 12 and 24 bytes in all. The block only points at the
    // pixels, which must stay alive until the write is over.
    Tk_PhotoImageBlock block{pixels.data(), 3, 2, 12, 4, {0, 1, 2, 3}};
    Tcl_Channel chan = memoryChannel({});
    failMemoryChannelAt(-1, 0);
    // Written unbuffered, so that the header block's write is the one refused.
    Tcl_SetChannelOption(nullptr, chan, "-buffering", "none");
    DataHandle handle = ChannelHandle(chan);
    Tcl_ResetResult(testInterp());
    WriteRequest request{};
    // Must succeed before CommonWrite, which is handed the same request; a refusal here would
    // never reach the disk error under test.
    ASSERT_EQ(CheckWrite(testInterp(), nullptr, block, nullptr, request), TCL_OK);
    const int code = CommonWrite(testInterp(), "full.sgi", request, &handle, block);
    // Message and code are taken before the channel is closed, so that nothing done in closing can
    // alter what is checked.
    const std::string message = Tcl_GetStringResult(testInterp());
    const std::string errorCode = errorCodeOf(code);
    // The failure is set apart from any one channel, so it is lifted here, before the close and
    // for the tests that follow.
    failMemoryChannelAt(-1, -1);
    Tcl_Close(nullptr, chan);
    EXPECT_EQ(code, TCL_ERROR);
    // The system's reason must win over HeaderNotWritten's own words, "its header could not be
    // written".
    EXPECT_EQ(message, "error writing \"full.sgi\": no space left on device");
    EXPECT_EQ(errorCode, kPosix);
}
