#include "errors.h"

namespace pixolt {

namespace {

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

}  // namespace pixolt
