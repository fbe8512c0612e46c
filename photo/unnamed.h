// Tk 8.6's write that names no format.  Tk 8.6 hands `$img write NAME`
// with no -format, whose extension names no format it has, to the newest
// format registered, with no format object: once this package is loaded
// that is "sgi", which would change the files of every program that writes
// photos without naming a format.  Such a write keeps SGI only for an SGI
// name, and otherwise writes what Tk writes without this package: its PPM.
#pragma once

#include <tk.h>

#include "names.h"

namespace pixolt {

// Writes the block as Tk 8.6's own PPM writer does, byte for byte: binary
// P6, the same header, the same file mode and messages.
int writeAsTkPpm(Tcl_Interp *interp, const char *fileName, const Tk_PhotoImageBlock &block);

}  // namespace pixolt
