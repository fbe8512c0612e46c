/*
 * Turns the reasons for which the file layer refuses a header or a row into the two things a
 * caller reports: words for the message, and a broader kind that picks the error code. Both are
 * plain switches over the reason alone, sharing no state; the errno travels beside the reason in
 * the Fault and is captured here as well.
 */
#include "fault.h"

#include <tcl.h>

namespace pixolt {

// Reads Tcl's errno at once, so call it directly after the failed call: another channel call in
// between could replace the value.
Fault Fault::ofCall(Reason why) { return Fault(why, Tcl_GetErrno()); }

// Gives string literals, which the caller must not free. The switch has no default, so a compiler
// can warn when a new reason lacks its words; a value outside the enum falls through to the last
// line.
const char *faultText(Fault::Reason reason) {
    switch (reason) {
    case Fault::NoFault: return "it can be read";
    case Fault::Cut: return "its header or row tables are missing or cut short";
    case Fault::Magic: return "it does not start with the SGI magic number 474";
    case Fault::Empty: return "its width or height is 0";
    case Fault::NoChannels: return "it has 0 channels";
    case Fault::TooManyChannels: return "it has more than 4 channels";
    case Fault::Dimension: return "its dimension is not 1, 2 or 3";
    case Fault::Storage: return "its storage is neither verbatim (0) nor run-length (1)";
    case Fault::BytesPerValue: return "its values take neither 1 nor 2 bytes";
    case Fault::PixelsCut: return "its pixel data ends past the end of the file";
    case Fault::NoMemory: return "there is not enough memory for its rows";
    case Fault::HeaderNotWritten: return "its header could not be written";
    case Fault::NeverWritten: return "it was never written";
    case Fault::NegativeLength: return "its length is negative";
    case Fault::TooLong: return "its length is more than a row of the image's width can take";
    case Fault::StartPastEnd: return "it starts past the end of the file";
    case Fault::EndPastEnd: return "its length is past the end of the file";
    case Fault::FileEndsInside: return "the file ends inside it";
    case Fault::TooManyValues: return "its packets state more values than the row holds";
    case Fault::NoTerminator: return "its packets end without a terminator";
    case Fault::ReadFailed: return "it cannot be read";
    case Fault::NotOpen: return "the image is not open for it";
    case Fault::OutsideImage: return "the image has no such row";
    case Fault::PackedPastLimit:
        return "the run-length rows would end past 4 GiB, which the file's 32-bit row starts cannot reach";
    case Fault::WriteFailed: return "it could not be written";
    }
    return "it is damaged";
}

FaultKind kindOf(Fault::Reason reason) {
    switch (reason) {
    case Fault::NoFault: return FaultKind::NoFault;
    case Fault::NoMemory: return FaultKind::Memory;
    case Fault::HeaderNotWritten:
    case Fault::ReadFailed:
    case Fault::WriteFailed: return FaultKind::System;
    case Fault::PackedPastLimit: return FaultKind::Limit;
    case Fault::NotOpen:
    case Fault::OutsideImage: return FaultKind::Misuse;
    // A reason not listed above counts as damage in the file, so a new one that is not damage
    // needs its own case.
    default: return FaultKind::Damage;
    }
}

}  // namespace pixolt
