// Messages and error codes of the format procedures.  Every error of ours
// sets errorCode: "PIXOLT SGI KIND" for a fault of the image or the request,
// Tcl's "POSIX CODE MESSAGE" for a failed system call.
#pragma once

#include <initializer_list>
#include <tcl.h>

namespace pixolt {

// Appends the parts to the interpreter result, sets errorCode to
// PIXOLT SGI kind, and gives TCL_ERROR.
int sgiError(Tcl_Interp *interp, const char *kind, std::initializer_list<const char *> parts);

// Appends the parts, ": " and the message of the current errno (Tcl's),
// sets errorCode to POSIX ..., and gives TCL_ERROR.
int posixError(Tcl_Interp *interp, std::initializer_list<const char *> parts);

}  // namespace pixolt
