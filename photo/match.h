// Recognising SGI images in channels and data objects.
#pragma once

#include <cstdint>
#include <tk.h>

#include "../module/pixolt.h"

namespace pixolt {

// Tk keeps a photo's pixels in one block of four bytes each, sized and
// indexed in int arithmetic: a photo of 2 GiB or more overflows it, and Tk
// crashes inside Tk_PhotoPutBlock.  Such an image is not taken for one.
inline constexpr int64_t kMaxPhotoBytes = INT32_MAX;
inline bool photoCanHold(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPhotoBytes / 4 / height;
}

// Tests the 512-byte header behind the handle, that the source holds what
// the header promises beyond it (run-length tables, verbatim pixel data),
// that it has channels and that Tk can hold a photo of its size, and gives
// the image's width and height.  Returns 1 when the image is recognised,
// else 0 and nothing stored.
int CommonMatch(DataHandle *handle, int *width, int *height);

// Prepares a reader over a data object: raw bytes in either byte order of
// the magic (01 DA or DA 01), else base64 text.  0 when it can be neither.
int InitImageReader(Tcl_Obj *data, DataHandle *handle);

int ChnMatch(Tcl_Channel chan, const char *fileName, Tcl_Obj *format, int *width, int *height,
             Tcl_Interp *interp);
int ObjMatch(Tcl_Obj *data, Tcl_Obj *format, int *width, int *height, Tcl_Interp *interp);

}  // namespace pixolt
