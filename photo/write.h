// Writing photos as SGI images: 3 or 4 channels of 1 byte, run-length or
// verbatim.
#pragma once

#include <string>
#include <tk.h>

#include "../module/pixolt.h"

namespace pixolt {

// Writes the block as an SGI image to the handle's channel, which stays
// open.  fileName names the destination in the report and in messages.
// With `name`, the header's image name is that (kSgiNameBytes at most),
// else "no name".
int CommonWrite(Tcl_Interp *interp, const char *fileName, Tcl_Obj *format, DataHandle *handle,
                Tk_PhotoImageBlock *block, const std::string *name = nullptr);

// ChnWrite and StringWrite that store the image name given.
int ChnWriteNamed(Tcl_Interp *interp, const char *fileName, Tcl_Obj *format, Tk_PhotoImageBlock *block,
                  const std::string *name);
int StringWriteNamed(Tcl_Interp *interp, Tcl_Obj *format, Tk_PhotoImageBlock *block, const std::string *name);

int ChnWrite(Tcl_Interp *interp, const char *fileName, Tcl_Obj *format, Tk_PhotoImageBlock *block);
int StringWrite(Tcl_Interp *interp, Tcl_Obj *format, Tk_PhotoImageBlock *block);

}  // namespace pixolt
