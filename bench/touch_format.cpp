// The benchmark's yardstick for writes: a photo format, "touch", whose
// writer reads each byte of the photo's pixels once and writes nothing.
// That is the least any format's writer can do once Tk hands it a photo,
// and Tk's own work before the hand-over comes with it; with a plain
// write of the file's bytes after it, it is the floor of a write.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../module/pixolt.h"

namespace {

volatile unsigned touched;  // keeps the reads from being left out

// Eight bytes at a time, whatever the compiler's flags: the floor must not
// depend on whether a byte loop is vectorised.
uint64_t orOfRow(const unsigned char *row, size_t n) {
    uint64_t any = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, row + i, 8);
        any |= word;
    }
    for (; i < n; ++i) any |= row[i];
    return any;
}

int touchWrite(Tcl_Interp *, const char *, Tcl_Obj *, Tk_PhotoImageBlock *block) {
    const size_t rowBytes = static_cast<size_t>(block->width) * block->pixelSize;
    uint64_t sum = 0;
    for (int y = 0; y < block->height; ++y)
        sum += orOfRow(block->pixelPtr + static_cast<size_t>(y) * block->pitch, rowBytes);
    touched = static_cast<unsigned>(sum);
    return TCL_OK;
}

const Tk_PhotoImageFormat format = {
    "touch", nullptr, nullptr, nullptr, nullptr, touchWrite, nullptr, nullptr,
};

}  // namespace

PIXOLT_EXPORT int Touchformat_Init(Tcl_Interp *interp) {
    if (Tcl_InitStubs(interp, TCL_VERSION, 0) == nullptr || Tk_InitStubs(interp, TK_VERSION, 0) == nullptr)
        return TCL_ERROR;
    Tk_CreatePhotoImageFormat(&format);
    return TCL_OK;
}
