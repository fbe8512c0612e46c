/*
 * Builds each error by appending message parts to the interpreter result, then setting errorCode,
 * and returns TCL_ERROR so that a caller can return the call itself. sgiError and posixError are
 * the two ways out, and the other error procedures word their message and end in one of them.
 * Where a Fault is given, its kind picks between the two: a System fault has its saved errno put
 * back first and leaves through posixError, the rest through sgiError. Text already in the result
 * stays in front, so callers start from an empty one.
 */
#include "errors.h"

#include <string>

namespace pixolt {

namespace {

void append(Tcl_Interp *interp, std::initializer_list<const char *> parts) {
    for (const char *part : parts) Tcl_AppendResult(interp, part, nullptr);
}

}  // namespace

// With no interpreter the answer is false, and Subject::data then keeps the file name.
bool hidesHost(Tcl_Interp *interp) { return interp != nullptr && Tcl_IsSafe(interp); }

Subject Subject::data(Tcl_Interp *interp, const char *tempName) {
    Subject subject(tempName);
    if (hidesHost(interp)) {
        // Both members change together: quoted() looks at quoted_ alone, while written() and
        // reportName() go by hidden_. The path stays in name_, which no accessor gives out once
        // hidden_ is set.
        subject.quoted_ = "data";
        subject.hidden_ = true;
    }
    return subject;
}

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

int readOpenError(Tcl_Interp *interp, const Subject &subject, Fault fault) {
    const FaultKind kind = kindOf(fault.reason);
    if (kind == FaultKind::System) {
        // Tcl_PosixError reads the current errno, which later calls may have changed since the
        // fault was recorded.
        Tcl_SetErrno(fault.error);
        return posixError(interp, {"couldn't read sgi image ", subject.quoted()});
    }
    // Any kind but System and Memory is reported as HEADER.
    return sgiError(interp, kind == FaultKind::Memory ? "MEMORY" : "HEADER",
                    {"couldn't read sgi image ", subject.quoted(), ": ", faultText(fault.reason)});
}

int damagedRowError(Tcl_Interp *interp, const Subject &subject, int row, int channel, Fault fault) {
    // Row 5, channel 0 gives ": row 5 of channel 0". The numbers are printed as passed, so callers
    // convert to stored positions first. The string is a named local because the parts hold bare
    // pointers into it.
    const std::string where = ": row " + std::to_string(row) + " of channel " + std::to_string(channel);
    switch (kindOf(fault.reason)) {
    case FaultKind::System:
        Tcl_SetErrno(fault.error);
        return posixError(interp, {"couldn't read sgi image ", subject.quoted(), where.c_str(), " cannot be read"});
    case FaultKind::Damage:
        return sgiError(interp, "DAMAGED", {"couldn't read sgi image ", subject.quoted(), where.c_str(),
                                            " is damaged (", faultText(fault.reason), ")"});
    // Memory keeps its own code; a Limit fault, not expected from a read, would come out as
    // INTERNAL.
    default:
        return sgiError(interp, kindOf(fault.reason) == FaultKind::Memory ? "MEMORY" : "INTERNAL",
                        {"couldn't read sgi image ", subject.quoted(), where.c_str(), ": ", faultText(fault.reason)});
    }
}

// Only words the refusal; the caller has already tested the size.
int photoSizeError(Tcl_Interp *interp, const Subject &subject, int64_t width, int64_t height) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    return sgiError(interp, "SIZE", {"couldn't read sgi image ", subject.quoted(), ": the photo would be ",
                                     size.c_str(), " pixels, 2 GiB or more, which Tk cannot hold"});
}

int channelCountError(Tcl_Interp *interp, const Subject &subject, int channels) {
    const std::string count = std::to_string(channels);
    return sgiError(interp, "CHANNELS", {"couldn't read sgi image ", subject.quoted(), ": it has ", count.c_str(),
                                         " channels; 1 to 4 can be read"});
}

int writeError(Tcl_Interp *interp, const Subject &subject) {
    return posixError(interp, {"error writing ", subject.written()});
}

int writeError(Tcl_Interp *interp, const Subject &subject, Fault fault) {
    switch (kindOf(fault.reason)) {
    case FaultKind::Limit:
        return sgiError(interp, "LIMIT", {"couldn't write sgi image ", subject.quoted(), ": ",
                                          faultText(fault.reason), "; write it with -compression none"});
    // The overload without a fault takes its message from errno, so errno is set before the call.
    case FaultKind::System: Tcl_SetErrno(fault.error); return writeError(interp, subject);
    case FaultKind::Memory:
        return sgiError(interp, "MEMORY", {"couldn't write sgi image ", subject.quoted(), ": not enough memory"});
    default:
        return sgiError(interp, "INTERNAL",
                        {"couldn't write sgi image ", subject.quoted(), ": ", faultText(fault.reason)});
    }
}

}  // namespace pixolt
