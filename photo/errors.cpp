/*
 * Turns a fault into an interpreter message, an errorCode and TCL_ERROR, so that a caller can
 * return the result directly. The format's own faults go through sgiError and failed system calls
 * through posixError; the other functions choose between the two by the fault's kind and compose
 * the words. A system fault carries its own errno, which must be put back before posixError runs,
 * because Tcl_PosixError reads it from there.
 */
#include "errors.h"

#include <string>

namespace pixolt {

namespace {

// Adds to what the result already holds, without resetting it.
void append(Tcl_Interp *interp, std::initializer_list<const char *> parts) {
    for (const char *part : parts) Tcl_AppendResult(interp, part, nullptr);
}

}  // namespace

int sgiError(Tcl_Interp *interp, const char *kind, std::initializer_list<const char *> parts) {
    append(interp, parts);
    Tcl_SetErrorCode(interp, "PIXOLT", "SGI", kind, nullptr);
    return TCL_ERROR;
}

int posixError(Tcl_Interp *interp, std::initializer_list<const char *> parts) {
    append(interp, parts);
    // Sets errorCode from Tcl's errno and gives its message.
    Tcl_AppendResult(interp, ": ", Tcl_PosixError(interp), nullptr);
    return TCL_ERROR;
}

int readOpenError(Tcl_Interp *interp, const char *fileName, Fault fault) {
    const FaultKind kind = kindOf(fault.reason);
    if (kind == FaultKind::System) {
        Tcl_SetErrno(fault.error);
        return posixError(interp, {"couldn't read sgi image \"", fileName, "\""});
    }
    // Every kind but System and Memory becomes HEADER here, Damage and Limit included.
    return sgiError(interp, kind == FaultKind::Memory ? "MEMORY" : "HEADER",
                    {"couldn't read sgi image \"", fileName, "\": ", faultText(fault.reason)});
}

int damagedRowError(Tcl_Interp *interp, const char *fileName, int row, int channel, Fault fault) {
    // Starts with the quote that closes the file name: row 3 of channel 0 in a.sgi gives "a.sgi":
    // row 3 of channel 0, and each case adds its own ending.
    const std::string where = "\": row " + std::to_string(row) + " of channel " + std::to_string(channel);
    switch (kindOf(fault.reason)) {
    case FaultKind::System:
        Tcl_SetErrno(fault.error);
        return posixError(interp, {"couldn't read sgi image \"", fileName, where.c_str(), " cannot be read"});
    case FaultKind::Damage:
        return sgiError(interp, "DAMAGED", {"couldn't read sgi image \"", fileName, where.c_str(),
                                            " is damaged (", faultText(fault.reason), ")"});
    default:
        return sgiError(interp, kindOf(fault.reason) == FaultKind::Memory ? "MEMORY" : "INTERNAL",
                        {"couldn't read sgi image \"", fileName, where.c_str(), ": ", faultText(fault.reason)});
    }
}

int writeError(Tcl_Interp *interp, const char *fileName) {
    return posixError(interp, {"error writing \"", fileName, "\""});
}

int writeError(Tcl_Interp *interp, const char *fileName, Fault fault) {
    switch (kindOf(fault.reason)) {
    case FaultKind::Limit:
        return sgiError(interp, "LIMIT", {"couldn't write sgi image \"", fileName, "\": ",
                                          faultText(fault.reason), "; write it with -compression none"});
    // Restores the errno of the failed call, then leaves the message to the overload without a
    // Fault.
    case FaultKind::System: Tcl_SetErrno(fault.error); return writeError(interp, fileName);
    case FaultKind::Memory:
        return sgiError(interp, "MEMORY", {"couldn't write sgi image \"", fileName, "\": not enough memory"});
    default:
        return sgiError(interp, "INTERNAL",
                        {"couldn't write sgi image \"", fileName, "\": ", faultText(fault.reason)});
    }
}

}  // namespace pixolt
