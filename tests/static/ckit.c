/* A kit's main in C, built by the C compiler from the installed header and
 * pkg-config file alone, as an application that links the static packages
 * in has them: registers both, then runs a script with Tk. */
#include <stdlib.h>
#include <tcl.h>
#include <tk.h>

#include "pixoltsgi.h"

static int appInit(Tcl_Interp *interp) {
    if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) return TCL_ERROR;
#if TCL_MAJOR_VERSION >= 9
    Tcl_StaticLibrary(NULL, "Pixoltbase", Pixoltbase_Init, Pixoltbase_SafeInit);
    Tcl_StaticLibrary(NULL, "Pixoltsgi", Pixoltsgi_Init, Pixoltsgi_SafeInit);
    Tcl_StaticLibrary(NULL, "Pixoltsgiinfo", Pixoltsgiinfo_Init, NULL);
#else
    Tcl_StaticPackage(NULL, "Pixoltbase", Pixoltbase_Init, Pixoltbase_SafeInit);
    Tcl_StaticPackage(NULL, "Pixoltsgi", Pixoltsgi_Init, Pixoltsgi_SafeInit);
    Tcl_StaticPackage(NULL, "Pixoltsgiinfo", Pixoltsgiinfo_Init, NULL);
#endif
    return TCL_OK;
}

int main(int argc, char **argv) {
    Tk_Main(argc, argv, appInit);
    return 0;
}
