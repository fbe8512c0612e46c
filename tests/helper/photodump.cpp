// Test-only command: sgitest::rgba PHOTO gives the photo's pixels as a byte
// array of red, green, blue and alpha bytes, row after row, so that tests
// can check exact alpha, which Tk's own commands do not show.
#include "../../module/pixolt.h"

namespace {

int rgbaCommand(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    if (objc != 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "photo");
        return TCL_ERROR;
    }
    Tk_PhotoHandle photo = Tk_FindPhoto(interp, Tcl_GetString(objv[1]));
    if (photo == nullptr) {
        Tcl_AppendResult(interp, "no photo \"", Tcl_GetString(objv[1]), "\"", nullptr);
        return TCL_ERROR;
    }
    Tk_PhotoImageBlock block;
    Tk_PhotoGetImage(photo, &block);
    Tcl_Obj *result = Tcl_NewByteArrayObj(nullptr, 0);
    unsigned char *out = Tcl_SetByteArrayLength(result, block.width * block.height * 4);
    for (int y = 0; y < block.height; ++y) {
        const unsigned char *p = block.pixelPtr + y * block.pitch;
        for (int x = 0; x < block.width; ++x, p += block.pixelSize) {
            for (int c = 0; c < 4; ++c) *out++ = p[block.offset[c]];
        }
    }
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

}  // namespace

PIXOLT_EXPORT int Sgitest_Init(Tcl_Interp *interp) {
    if (Tcl_InitStubs(interp, TCL_VERSION, 0) == nullptr || Tk_InitStubs(interp, TK_VERSION, 0) == nullptr)
        return TCL_ERROR;
    Tcl_CreateObjCommand(interp, "sgitest::rgba", rgbaCommand, nullptr, nullptr);
    return TCL_OK;
}
