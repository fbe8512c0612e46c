#include "unnamed.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../sgifile/chanio.h"
#include "guard.h"
#include "names.h"

namespace pixolt {

namespace {

int ppmWriteError(Tcl_Interp *interp, const char *fileName) {
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("error writing \"%s\": %s", fileName, Tcl_PosixError(interp)));
    return TCL_ERROR;
}

// Red, green and blue of each pixel of photo row r, as P6 stores them.
void ppmRow(const Tk_PhotoImageBlock &block, int r, unsigned char *out) {
    const unsigned char *pixel = block.pixelPtr + static_cast<size_t>(r) * block.pitch + block.offset[0];
    const int green = block.offset[1] - block.offset[0];
    const int blue = block.offset[2] - block.offset[0];
    for (int x = 0; x < block.width; ++x, pixel += block.pixelSize) {
        *out++ = pixel[0];
        *out++ = pixel[green];
        *out++ = pixel[blue];
    }
}

}  // namespace

int writeAsTkPpm(Tcl_Interp *interp, const char *fileName, const Tk_PhotoImageBlock &block) {
    // Tk's own mode, which the umask trims, and its channel options.
    ChannelGuard chan(Tcl_OpenFileChannel(interp, fileName, "w", 0666));
    if (!chan) return TCL_ERROR;
    if (Tcl_SetChannelOption(interp, chan.get(), "-translation", "binary") != TCL_OK ||
        Tcl_SetChannelOption(interp, chan.get(), "-encoding", "binary") != TCL_OK)
        return TCL_ERROR;
    char header[64];
    std::snprintf(header, sizeof header, "P6\n%d %d\n255\n", block.width, block.height);
    // Tk does not look at what the header's write gave; a failure shows later.
    Tcl_Write(chan.get(), header, -1);
    std::vector<unsigned char> row(3 * static_cast<size_t>(block.width));
    for (int r = 0; r < block.height; ++r) {
        ppmRow(block, r, row.data());
        if (!writeFully(chan.get(), row.data(), row.size())) return ppmWriteError(interp, fileName);
    }
    if (chan.close(nullptr) != TCL_OK) return ppmWriteError(interp, fileName);
    return TCL_OK;
}

}  // namespace pixolt
