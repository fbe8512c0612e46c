// Why the file layer refused a header or a row: one reason each, with the
// words the photo handlers put into their messages, and for a failed
// system call the errno it left, taken where the call failed.
#pragma once

#include <cstdint>

namespace pixolt {

struct Fault {
    enum Reason : uint8_t {
        NoFault,
        // A header or what opening reads after it.
        Cut,               // fewer than 512 bytes, or run-length tables not all there
        Magic,             // 474 in neither byte order
        Empty,             // width or height 0
        NoChannels,        // zsize 0: no picture, though the sizes say one
        TooManyChannels,   // more than a picture's 4 (the file layer reads them all)
        Dimension,         // not 1, 2 or 3
        Storage,           // neither verbatim nor run-length
        BytesPerValue,     // neither 1 nor 2
        PixelsCut,         // a verbatim image whose pixel data ends past the file
        NoMemory,          // the row tables or a row's buffer could not be had
        HeaderNotWritten,  // the header block could not be written
        // A row.
        NeverWritten,      // row length -1
        NegativeLength,    // another negative length
        TooLong,           // longer than any packed row of the image's width
        StartPastEnd,      // the row starts at or past the end of the file
        EndPastEnd,        // a packed row's stored length runs past the end of the file
        FileEndsInside,    // the file ends inside a verbatim row
        TooManyValues,     // packets state more values than the row holds
        NoTerminator,      // packets run out before their terminator
        ReadFailed,        // the channel reported an error (error says which)
        NotOpen,           // the image is not open for this transfer
        OutsideImage,      // a row or channel number the image does not have
        PackedPastLimit,   // a packed row would end past what 32-bit starts reach
        WriteFailed,       // the channel took fewer bytes than asked (error says why)
    };

    constexpr Fault(Reason why = NoFault, int errorNumber = 0) : reason(why), error(errorNumber) {}
    // With the errno that the failed call just left (Tcl's).
    static Fault ofCall(Reason why);
    explicit operator bool() const { return reason != NoFault; }
    constexpr bool operator==(Reason why) const { return reason == why; }

    Reason reason;
    int error;  // errno of the failed system call; 0 for any other reason
};

// For a header: "its header ..." and the like, to follow "couldn't read sgi
// image "NAME": ".  For a row: "its length is past the end of the file" and
// the like, the reason in "row Y of channel Z is damaged (REASON)".
const char *faultText(Fault::Reason reason);

// What kind of fault it is, which decides the message and the error code:
// damage in the file, a failed system call (errno tells which), memory, the
// format's own limit, or a call the layer does not take (a fault of ours).
enum class FaultKind : uint8_t { NoFault, Damage, System, Memory, Limit, Misuse };
FaultKind kindOf(Fault::Reason reason);

}  // namespace pixolt
