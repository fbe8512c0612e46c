// A wish of its own with pixolt::base and pixolt::sgi linked in, as a
// single-file application has them: registered as static packages, loaded
// with "load {} Pixoltbase" and "load {} Pixoltsgi".  Runs the script its
// first argument names, with the rest as argv.
#include <cstdlib>
#include <fstream>
#include <string>
#include <tcl.h>
#include <tk.h>

#include "pixoltsgi.h"

namespace {

void registerStatic(const char *prefix, Tcl_PackageInitProc *init, Tcl_PackageInitProc *safeInit) {
#if TCL_MAJOR_VERSION >= 9
    Tcl_StaticLibrary(nullptr, prefix, init, safeInit);
#else
    Tcl_StaticPackage(nullptr, prefix, init, safeInit);
#endif
}

int appInit(Tcl_Interp *interp) {
    if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) return TCL_ERROR;
    registerStatic("Pixoltbase", Pixoltbase_Init, Pixoltbase_SafeInit);
    registerStatic("Pixoltsgi", Pixoltsgi_Init, Pixoltsgi_SafeInit);
    registerStatic("Pixoltsgiinfo", Pixoltsgiinfo_Init, nullptr);
    return TCL_OK;
}

// The display that the tests' fixture chose, else $DISPLAY.
void takeFixtureDisplay() {
    const char *file = std::getenv("PIXOLT_DISPLAY_FILE");
    std::string display;
    if (file != nullptr && (std::ifstream(file) >> display)) setenv("DISPLAY", display.c_str(), 1);
}

}  // namespace

int main(int argc, char **argv) {
    takeFixtureDisplay();
    Tk_Main(argc, argv, appInit);
    return 0;
}
