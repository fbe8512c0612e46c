// Writing photos as SGI images: 3 or 4 channels of 1 byte, run-length or
// verbatim.
#pragma once

#include <string>
#include <tk.h>

#include "../module/pixolt.h"
#include "errors.h"
#include "options.h"

namespace pixolt {

// Where a pixel's channels lie relative to its red byte, and which the
// file gets: red, green, blue and alpha, or grey and alpha.
struct PixelLayout {
    int green;
    int blue;
    int alpha;  // meaningful when the file has an alpha channel
    bool grey;
    int channels;
};

// A write as the options and the block ask for it, checked.
struct WriteRequest {
    FormatSettings settings;
    PixelLayout layout;
    const std::string *name;  // null: the header's default name, "no name"
};

// Checks the options, the block's size and the image name (kSgiNameBytes
// at most; null gives "no name") before anything is opened, so that a bad
// request never truncates a file.  TCL_ERROR with the message.
int CheckWrite(Tcl_Interp *interp, Tcl_Obj *format, const Tk_PhotoImageBlock &block, const std::string *name,
               WriteRequest &request);

// The write itself, which ChnWrite and StringWrite end in: the block as an
// SGI image to the handle's channel, which stays open, as the checked
// request says.  The subject names the destination in the report and in
// messages.
int CommonWrite(Tcl_Interp *interp, const Subject &subject, const WriteRequest &request, DataHandle *handle,
                const Tk_PhotoImageBlock &block);

// ChnWrite and StringWrite that store the image name given.
int ChnWriteNamed(Tcl_Interp *interp, const char *fileName, Tcl_Obj *format, Tk_PhotoImageBlock *block,
                  const std::string *name);
int StringWriteNamed(Tcl_Interp *interp, Tcl_Obj *format, Tk_PhotoImageBlock *block, const std::string *name);

int ChnWrite(Tcl_Interp *interp, const char *fileName, Tcl_Obj *format, Tk_PhotoImageBlock *block);
int StringWrite(Tcl_Interp *interp, Tcl_Obj *format, Tk_PhotoImageBlock *block);

}  // namespace pixolt
