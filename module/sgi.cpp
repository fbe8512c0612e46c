// Entry points of pixolt::sgi: binds Tcl's, Tk's and pixolt::base's interface
// tables, registers the photo format "sgi" and provides the package; and
// the tools' entry, pixolt::sgiinfo, which needs Tcl alone.
#include "../photo/examine.h"
#include "../photo/match.h"
#include "../photo/metadata.h"
#include "../photo/read.h"
#include "../photo/write.h"
#include "pixolt.h"

namespace pixolt {

const PixoltStubs *pixoltStubsPtr = nullptr;

namespace {

// PIXOLT_VERSION (both packages' version) and PIXOLT_MODULE_TCLTK_MIN (the
// lowest Tcl and Tk this module accepts) come from the build.
#if TK_MAJOR_VERSION >= 9
// Tk 9's photo formats take and give each image's metadata (photo/metadata.h).
const Tk_PhotoImageFormatVersion3 format = {
    "sgi", ChnMatch3, ObjMatch3, ChnRead3, ObjRead3, ChnWrite3, StringWrite3, nullptr,
};
void registerFormat() { Tk_CreatePhotoImageFormatVersion3(&format); }
#else
const Tk_PhotoImageFormat format = {
    "sgi", ChnMatch, ObjMatch, ChnRead, ObjRead, ChnWrite, StringWrite, nullptr,
};
void registerFormat() { Tk_CreatePhotoImageFormat(&format); }
#endif

#ifdef PIXOLT_STATIC_PACKAGES
// Linked into an application, the base package is the static one linked
// beside it, whatever auto_path holds: a single-file application must not
// come to depend on a copy the machine happens to have installed.  Loaded
// here unless something provided it already; an application that
// registered none finds one by the usual search below.
void loadStaticBase(Tcl_Interp *interp) {
    Tcl_InterpState before = Tcl_SaveInterpState(interp, TCL_OK);
    Tcl_EvalEx(interp, "if {[catch {package present pixolt::base}]} {load {} Pixoltbase}", -1, TCL_EVAL_GLOBAL);
    Tcl_RestoreInterpState(interp, before);
}
#endif

const char *requireBase(Tcl_Interp *interp, const char *version, int exact, void **clientData) {
#ifdef PIXOLT_STATIC_PACKAGES
    loadStaticBase(interp);
#endif
    return Tcl_PkgRequireEx(interp, "pixolt::base", version, exact, clientData);
}

}  // namespace

const char *Pixolt_InitStubs(Tcl_Interp *interp, const char *version, int exact) {
    void *clientData = nullptr;
    const char *found = requireBase(interp, version, exact, &clientData);
    if (found == nullptr) return nullptr;
    // A package of that name that gives no interface table is not ours.
    if (clientData == nullptr) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("package pixolt::base %s gives no interface table", found));
        Tcl_SetErrorCode(interp, "PIXOLT", "SGI", "INTERNAL", nullptr);
        return nullptr;
    }
    pixoltStubsPtr = static_cast<const PixoltStubs *>(clientData);
    return found;
}

namespace {

// Tk keeps its photo formats per thread and never drops a duplicate: a
// format registered at every load would pile up with each interpreter that
// loads the package, and every detection would walk all the copies.
Tcl_ThreadDataKey registeredKey;

void registerFormatOnce() {
    auto *registered = static_cast<int *>(Tcl_GetThreadData(&registeredKey, sizeof(int)));
    if (*registered) return;
    registerFormat();
    *registered = 1;
}

}  // namespace

int provideInfo(Tcl_Interp *interp) {
    if (registerExamineCommands(interp) != TCL_OK) return TCL_ERROR;
    return Tcl_PkgProvideEx(interp, "pixolt::sgiinfo", PIXOLT_VERSION, nullptr) == TCL_OK ? TCL_OK : TCL_ERROR;
}

}  // namespace pixolt

PIXOLT_EXPORT int Pixoltsgi_Init(Tcl_Interp *interp) {
    if (Tcl_InitStubs(interp, PIXOLT_MODULE_TCLTK_MIN, 0) == nullptr) return TCL_ERROR;
    if (Tk_InitStubs(interp, PIXOLT_MODULE_TCLTK_MIN, 0) == nullptr) return TCL_ERROR;
    if (pixolt::Pixolt_InitStubs(interp, PIXOLT_VERSION, 0) == nullptr) return TCL_ERROR;
    pixolt::registerFormatOnce();
    // Tcl loads a library under one prefix per process: where the format is,
    // the tools' commands come with it (never into a safe interpreter).
    if (!Tcl_IsSafe(interp) && pixolt::provideInfo(interp) != TCL_OK) return TCL_ERROR;
    return Tcl_PkgProvideEx(interp, "pixolt::sgi", PIXOLT_VERSION, nullptr) == TCL_OK ? TCL_OK : TCL_ERROR;
}

// A safe interpreter gets the format alone: the tools' commands open files.
PIXOLT_EXPORT int Pixoltsgi_SafeInit(Tcl_Interp *interp) { return Pixoltsgi_Init(interp); }

// The tools' entry: the header, the verdict and the names, without Tk.  No
// safe one: it opens files by name.
PIXOLT_EXPORT int Pixoltsgiinfo_Init(Tcl_Interp *interp) {
    if (Tcl_InitStubs(interp, PIXOLT_MODULE_TCLTK_MIN, 0) == nullptr) return TCL_ERROR;
    return pixolt::provideInfo(interp);
}
