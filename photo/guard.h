// Keeps C++ exceptions from crossing into Tcl or Tk.
#pragma once

#include <new>
#include <tcl.h>

// Runs a format procedure's body; any exception becomes TCL_ERROR.
template <class Body> int guardedProc(Tcl_Interp *interp, Body &&body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        Tcl_AppendResult(interp, "not enough memory for the sgi image", nullptr);
    } catch (...) {
        Tcl_AppendResult(interp, "internal error in the sgi format", nullptr);
    }
    return TCL_ERROR;
}

// Runs a match procedure's body; any exception means no match.
template <class Body> int guardedMatch(Body &&body) noexcept {
    try {
        return body();
    } catch (...) {
        return 0;
    }
}
