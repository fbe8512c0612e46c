// Entry points of pixolt::sgi: binds Tcl's, Tk's and pixolt::base's interface
// tables, registers the photo format "sgi" and provides the package.
#include "../photo/match.h"
#include "../photo/read.h"
#include "../photo/write.h"
#include "pixolt.h"

#define PIXOLT_EXPORT extern "C" __attribute__((visibility("default")))

const PixoltStubs *pixoltStubsPtr = nullptr;

namespace {

// Lowest Tcl and Tk accepted, and the version shared by both packages.
constexpr char kTclTkVersion[] = "8.3";
constexpr char kVersion[] = "1.4.3";

const Tk_PhotoImageFormat format = {
    "sgi", ChnMatch, ObjMatch, ChnRead, ObjRead, ChnWrite, StringWrite, nullptr,
};

}  // namespace

const char *Pixolt_InitStubs(Tcl_Interp *interp, const char *version, int exact) {
    void *clientData = nullptr;
    const char *found = Tcl_PkgRequireEx(interp, "pixolt::base", version, exact, &clientData);
    if (found == nullptr || clientData == nullptr) return nullptr;
    pixoltStubsPtr = static_cast<const PixoltStubs *>(clientData);
    return found;
}

PIXOLT_EXPORT int Pixoltsgi_Init(Tcl_Interp *interp) {
    if (Tcl_InitStubs(interp, kTclTkVersion, 0) == nullptr) return TCL_ERROR;
    if (Tk_InitStubs(interp, kTclTkVersion, 0) == nullptr) return TCL_ERROR;
    if (Pixolt_InitStubs(interp, kVersion, 0) == nullptr) return TCL_ERROR;
    Tk_CreatePhotoImageFormat(&format);
    return Tcl_PkgProvideEx(interp, "pixolt::sgi", kVersion, nullptr) == TCL_OK ? TCL_OK : TCL_ERROR;
}

PIXOLT_EXPORT int Pixoltsgi_SafeInit(Tcl_Interp *interp) { return Pixoltsgi_Init(interp); }
