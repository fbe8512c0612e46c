// Tk 9's per-image metadata: the photo's -metadata dict carries the SGI
// header's image name under the key "name".  The format procedures of Tk's
// third interface take and give metadata; they are these, made of the
// others.  Tk 8.6 has neither, and uses the others alone.
#pragma once

#include <optional>
#include <string>
#include <tk.h>

namespace pixolt {

#if TK_MAJOR_VERSION >= 9
// The header's name as Tcl text: each byte one character, so that any
// stored byte comes back.
Tcl_Obj *nameAsText(const std::string &bytes);

// The metadata's "name" as the bytes to store (one a character, which must
// be at most U+00FF); nothing when the metadata has no name.  TCL_ERROR,
// with the message, for a name the header cannot hold.
int nameFromMetadata(Tcl_Interp *interp, Tcl_Obj *metadata, std::optional<std::string> &name);

int ChnMatch3(Tcl_Interp *interp, Tcl_Channel chan, const char *fileName, Tcl_Obj *format,
              Tcl_Obj *metadataIn, int *width, int *height, Tcl_Obj *metadataOut);
int ObjMatch3(Tcl_Interp *interp, Tcl_Obj *data, Tcl_Obj *format, Tcl_Obj *metadataIn, int *width,
              int *height, Tcl_Obj *metadataOut);
int ChnRead3(Tcl_Interp *interp, Tcl_Channel chan, const char *fileName, Tcl_Obj *format,
             Tcl_Obj *metadataIn, Tk_PhotoHandle photo, int destX, int destY, int width, int height,
             int srcX, int srcY, Tcl_Obj *metadataOut);
int ObjRead3(Tcl_Interp *interp, Tcl_Obj *data, Tcl_Obj *format, Tcl_Obj *metadataIn,
             Tk_PhotoHandle photo, int destX, int destY, int width, int height, int srcX, int srcY,
             Tcl_Obj *metadataOut);
int ChnWrite3(Tcl_Interp *interp, const char *fileName, Tcl_Obj *format, Tcl_Obj *metadataIn,
              Tk_PhotoImageBlock *block);
int StringWrite3(Tcl_Interp *interp, Tcl_Obj *format, Tcl_Obj *metadataIn, Tk_PhotoImageBlock *block);
#endif

}  // namespace pixolt
