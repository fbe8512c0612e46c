// Recognising SGI images in channels and data objects.
#pragma once

#include <tk.h>

#include "../module/pixolt.h"

// Tests the 512-byte header behind the handle, and that the source holds
// what the header promises beyond it (run-length tables, verbatim pixel
// data), and gives the image's width and height.  Returns 1 when the image
// is recognised, else 0 and nothing stored.
int CommonMatch(DataHandle *handle, int *width, int *height);

extern "C" {
int ChnMatch(Tcl_Channel chan, const char *fileName, Tcl_Obj *format, int *width, int *height,
             Tcl_Interp *interp);
int ObjMatch(Tcl_Obj *data, Tcl_Obj *format, int *width, int *height, Tcl_Interp *interp);
}
