// Reading SGI images, or a region of them, into photos.
#pragma once

#include <optional>
#include <string>
#include <tk.h>

#include "../module/pixolt.h"
#include "errors.h"

namespace pixolt {

// Reads the image behind a channel-backed handle into the photo: the
// width × height pixels from (srcX, srcY), counted from the top of the
// image, go to (destX, destY).  The subject names the source in the report
// and in messages.  Rows that cannot be read are left as the photo had
// them; the others are put, and the read then fails naming the first.
// With `name`, the header's image name (up to its first zero byte) is
// given there once the image is open.
int CommonRead(Tcl_Interp *interp, DataHandle *handle, const Subject &subject, Tcl_Obj *format,
               Tk_PhotoHandle photo, int destX, int destY, int width, int height, int srcX,
               int srcY, std::optional<std::string> *name = nullptr);

// ChnRead and ObjRead that also give the header's image name.
int ChnReadNamed(Tcl_Interp *interp, Tcl_Channel chan, const char *fileName, Tcl_Obj *format,
                 Tk_PhotoHandle photo, int destX, int destY, int width, int height, int srcX,
                 int srcY, std::optional<std::string> *name);
int ObjReadNamed(Tcl_Interp *interp, Tcl_Obj *data, Tcl_Obj *format, Tk_PhotoHandle photo,
                 int destX, int destY, int width, int height, int srcX, int srcY, std::optional<std::string> *name);

int ChnRead(Tcl_Interp *interp, Tcl_Channel chan, const char *fileName, Tcl_Obj *format,
            Tk_PhotoHandle photo, int destX, int destY, int width, int height, int srcX, int srcY);
int ObjRead(Tcl_Interp *interp, Tcl_Obj *data, Tcl_Obj *format, Tk_PhotoHandle photo, int destX,
            int destY, int width, int height, int srcX, int srcY);

}  // namespace pixolt
