// Creates the fuzz targets' interpreter.  It calls Tcl directly, before any
// stub table is bound; the rest of the code calls Tcl through the stubs.
#undef USE_TCL_STUBS
#include <tcl.h>

#include "fake_photo.h"

using namespace pixolt;

Tcl_Interp *createPlainInterp() {
    Tcl_FindExecutable(nullptr);
    return Tcl_CreateInterp();
}
