// Recognising SGI images in channels and data objects.
#pragma once

#include <tk.h>

#include "../module/pixolt.h"
#include "../sgifile/image.h"

// Tests the header behind the handle and gives the image's width and height.
// Without a file it reads the 512-byte header through ReadBytes; with one it
// opens the image for reading on handle->chan and hands the opened image to
// file->image.  Returns 1 when the image is recognised, else 0 and nothing
// stored.
int CommonMatch(DataHandle *handle, int *width, int *height, SgiFile *file);

extern "C" {
int ChnMatch(Tcl_Channel chan, const char *fileName, Tcl_Obj *format, int *width, int *height,
             Tcl_Interp *interp);
int ObjMatch(Tcl_Obj *data, Tcl_Obj *format, int *width, int *height, Tcl_Interp *interp);
}
