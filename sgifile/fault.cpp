#include "fault.h"

const char *headerFaultText(HeaderFault fault) {
    switch (fault) {
    case HeaderFault::NoFault: return "it can be read";
    case HeaderFault::Cut: return "its header or row tables are missing or cut short";
    case HeaderFault::Magic: return "it does not start with the SGI magic number 474";
    case HeaderFault::Empty: return "its width or height is 0";
    case HeaderFault::Dimension: return "its dimension is not 1, 2 or 3";
    case HeaderFault::Storage: return "its storage is neither verbatim (0) nor run-length (1)";
    case HeaderFault::BytesPerValue: return "its values take neither 1 nor 2 bytes";
    case HeaderFault::PixelsCut: return "its pixel data ends past the end of the file";
    case HeaderFault::NoMemory: return "there is not enough memory for its row tables";
    case HeaderFault::WriteFailed: return "its header could not be written";
    }
    return "its header is damaged";
}

const char *rowFaultText(RowFault fault) {
    switch (fault) {
    case RowFault::NoFault: return "it can be read";
    case RowFault::NeverWritten: return "it was never written";
    case RowFault::NegativeLength: return "its length is negative";
    case RowFault::TooLong: return "its length is more than a row of the image's width can take";
    case RowFault::StartPastEnd: return "it starts past the end of the file";
    case RowFault::EndPastEnd: return "its length is past the end of the file";
    case RowFault::FileEndsInside: return "the file ends inside it";
    case RowFault::TooManyValues: return "its packets state more values than the row holds";
    case RowFault::NoTerminator: return "its packets end without a terminator";
    case RowFault::ReadFailed: return "it cannot be read";
    case RowFault::NotOpen: return "the image is not open for it";
    case RowFault::OutsideImage: return "the image has no such row";
    case RowFault::PackedPastLimit:
        return "the run-length rows would end past 4 GiB, which the file's 32-bit row starts cannot reach";
    case RowFault::WriteFailed: return "it could not be written";
    }
    return "it is damaged";
}

FaultKind kindOf(HeaderFault fault) {
    switch (fault) {
    case HeaderFault::NoFault: return FaultKind::NoFault;
    case HeaderFault::NoMemory: return FaultKind::Memory;
    case HeaderFault::WriteFailed: return FaultKind::System;
    default: return FaultKind::Damage;
    }
}

FaultKind kindOf(RowFault fault) {
    switch (fault) {
    case RowFault::NoFault: return FaultKind::NoFault;
    case RowFault::ReadFailed:
    case RowFault::WriteFailed: return FaultKind::System;
    case RowFault::PackedPastLimit: return FaultKind::Limit;
    case RowFault::NotOpen:
    case RowFault::OutsideImage: return FaultKind::Misuse;
    default: return FaultKind::Damage;
    }
}
