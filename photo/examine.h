// What the tools ask of the format without Tk: a file's header, whether the
// format reads it and why not, whether its alpha is full, and the names SGI
// files have.  Registered by the library's third entry point,
// Pixoltsgiinfo_Init ("load LIB Pixoltsgiinfo"), which needs Tcl alone.  It
// opens files by name, so a safe interpreter never gets it.
#pragma once

#include <tcl.h>

namespace pixolt {

// ::pixolt::sgi::examine FILE ?-opaque|-header?
//   A dict of the header's fields (order: big-endian or little-endian;
//   storage, bpv, dimension, xsize, ysize, zsize, pixmin, pixmax, name) and
//   readable: 1 when the format reads the whole file (Tk detects it, it
//   opens, and every row of every channel reads), else 0 with reason, the
//   format's own words after `couldn't read sgi image "FILE": `, and
//   errorcode, the code that read gives.  With -opaque, for a readable file,
//   opaque: whether every alpha value is full (1 for files without alpha).
//   With -header, only what the header and the row tables tell: readable 1
//   means that nothing there stands in the way (the rows are not read).
//   A file cut inside its header has only order, readable 0 and why.  A file
//   that cannot be opened, or that is no SGI image at all (no magic), is an
//   error with the format's message and code.
// ::pixolt::sgi::options FORMAT
//   The settings a format object ("sgi -matte off ...") gives, as a dict
//   (compression rle or none, verbose, matte, grey 0 or 1), or the
//   format's own error for a bad one.
// ::pixolt::sgi::extension NAME
//   The extension of a file name by the rule of names.h ("" for none).
// ::pixolt::sgi::names
//   The extensions of SGI files.
int registerExamineCommands(Tcl_Interp *interp);

// Registers them and provides pixolt::sgiinfo: what the tools' entry does,
// and what loading the format does too outside a safe interpreter (Tcl
// loads a library under one prefix per process, so a process with the
// format could not load the tools' entry from it besides).
int provideInfo(Tcl_Interp *interp);

}  // namespace pixolt
