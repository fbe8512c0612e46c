// Room in a Tcl_DString taken only through allocations that can fail:
// Tcl_DStringSetLength ends the process with a panic when memory runs out,
// which an application asking for a big photo's data must never suffer.
#pragma once

#include <cstring>
#include <tcl.h>

#include "tclsize.h"

namespace pixolt {

// Makes room for `length` characters and the terminating null; false, with
// the string as it was, when that much cannot be had.
inline bool attemptDStringRoom(Tcl_DString *text, Tcl_Size length) {
    if (length < text->spaceAvl) return true;
    if (length < 0 || length >= TCL_SIZE_MAX) return false;
    const Tcl_Size space = length + 1;
    char *grown;
    if (text->string == text->staticSpace) {
        grown = static_cast<char *>(Tcl_AttemptAlloc(space));
        if (grown != nullptr) std::memcpy(grown, text->string, static_cast<size_t>(text->length) + 1);
    } else {
        grown = static_cast<char *>(Tcl_AttemptRealloc(text->string, space));
    }
    if (grown == nullptr) return false;
    text->string = grown;
    text->spaceAvl = space;
    return true;
}

}  // namespace pixolt
