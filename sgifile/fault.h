// Why the file layer refused a header or a row: one reason each, with the
// words the photo handlers put into their messages.
#pragma once

#include <cstdint>

enum class HeaderFault : uint8_t {
    NoFault,
    Cut,            // fewer than 512 bytes, or run-length tables not all there
    Magic,          // 474 in neither byte order
    Empty,          // width or height 0
    Dimension,      // not 1, 2 or 3
    Storage,        // neither verbatim nor run-length
    BytesPerValue,  // neither 1 nor 2
    PixelsCut,      // a verbatim image whose pixel data ends past the file
    NoMemory,       // the row tables or the row buffer could not be had
    WriteFailed,    // the header block could not be written
};

// "its header ..." and the like, to follow "couldn't read sgi image "NAME": ".
const char *headerFaultText(HeaderFault fault);

enum class RowFault : uint8_t {
    NoFault,
    NeverWritten,   // row length -1
    NegativeLength,      // another negative length
    TooLong,        // longer than any packed row of the image's width
    StartPastEnd,   // the row starts at or past the end of the file
    EndPastEnd,     // a packed row's stored length runs past the end of the file
    FileEndsInside, // the file ends inside a verbatim row
    TooManyValues,  // packets state more values than the row holds
    NoTerminator,   // packets run out before their terminator
    ReadFailed,     // the channel reported an error (errno says which)
    NotOpen,        // the image is not open for this transfer
    OutsideImage,   // a row or channel number the image does not have
    PackedPastLimit,  // a packed row would end past what 32-bit starts reach
    WriteFailed,    // the channel took fewer bytes than asked (errno says why)
};

// "its length is past the end of the file" and the like, the reason in
// "row Y of channel Z is damaged (REASON)".
const char *rowFaultText(RowFault fault);

// What kind of fault it is, which decides the message and the error code:
// damage in the file, a failed system call (errno tells which), memory, the
// format's own limit, or a call the layer does not take (a fault of ours).
enum class FaultKind : uint8_t { NoFault, Damage, System, Memory, Limit, Misuse };
FaultKind kindOf(HeaderFault fault);
FaultKind kindOf(RowFault fault);
