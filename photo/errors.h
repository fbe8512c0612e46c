// Messages and error codes of the format procedures.  Every error of ours
// sets errorCode: "PIXOLT SGI KIND" for a fault of the image or the request,
// Tcl's "POSIX CODE MESSAGE" for a failed system call.  The file layer's
// faults become messages here alone, by their kind (fault.h).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <tcl.h>

#include "../sgifile/fault.h"

namespace pixolt {

// What a message calls the picture it is about: a file by its name, in
// quotes.  Data passes through a temporary file, which a trusted
// interpreter is told of by name; a safe interpreter must learn nothing of
// the host's folders, so there the picture is "data".
class Subject {
public:
    Subject(const char *fileName) : name_(fileName), quoted_("\"" + name_ + "\"") {}
    static Subject data(Tcl_Interp *interp, const char *tempName);
    // After "couldn't read sgi image ": "NAME" in quotes, or data.
    const char *quoted() const { return quoted_.c_str(); }
    // After "error writing ": "NAME" in quotes, or sgi image data.
    const char *written() const { return hidden_ ? "sgi image data" : quoted(); }
    // The report's name: NAME, or data.
    const char *reportName() const { return hidden_ ? "data" : name_.c_str(); }

private:
    std::string name_;
    std::string quoted_;
    bool hidden_ = false;
};

// Whether what a safe interpreter must not learn (a host path, a setting
// of the process's environment) is kept from this interpreter's messages.
bool hidesHost(Tcl_Interp *interp);

// Appends the parts to the interpreter result, sets errorCode to
// PIXOLT SGI kind, and gives TCL_ERROR.
int sgiError(Tcl_Interp *interp, const char *kind, std::initializer_list<const char *> parts);

// Appends the parts, ": " and the message of the current errno (Tcl's),
// sets errorCode to POSIX ..., and gives TCL_ERROR.
int posixError(Tcl_Interp *interp, std::initializer_list<const char *> parts);

// An image the reader could not open: "couldn't read sgi image "NAME""
// and why (HEADER; MEMORY; a failed call's POSIX code).
int readOpenError(Tcl_Interp *interp, const Subject &subject, Fault fault);

// The first row the reader could not read, as the file stores it: "row Y
// of channel Z is damaged (WHY)" (DAMAGED), "cannot be read" (POSIX), or
// MEMORY or INTERNAL.
int damagedRowError(Tcl_Interp *interp, const Subject &subject, int row, int channel, Fault fault);

// A picture whose photo Tk could not hold (SIZE), and one with more
// channels than a picture has (CHANNELS).
int photoSizeError(Tcl_Interp *interp, const Subject &subject, int64_t width, int64_t height);
int channelCountError(Tcl_Interp *interp, const Subject &subject, int channels);

// A write the file layer refused: the format's limit (LIMIT), a failed
// call (POSIX, "error writing "NAME""), MEMORY, or INTERNAL.
int writeError(Tcl_Interp *interp, const Subject &subject, Fault fault);
// A failed write of the final header or a close, errno as the call left it.
int writeError(Tcl_Interp *interp, const Subject &subject);

}  // namespace pixolt
