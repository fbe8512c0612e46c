#include "fake_photo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tcl.h>

#include "../../base/base.h"

using namespace pixolt;

namespace {

// Tk refuses photos whose pixel buffer would not fit an int; so do we, and
// keep far below, so that each input runs fast and within the fuzzer's memory.
constexpr int64_t kMaxPixels = kFakePhotoMaxPixels;

FakePhoto &photoOf(Tk_PhotoHandle handle) { return *reinterpret_cast<FakePhoto *>(handle); }

int expandPhoto(Tcl_Interp *, Tk_PhotoHandle handle, int width, int height) {
    FakePhoto &photo = photoOf(handle);
    if (width < 0 || height < 0) std::abort();
    const int w = std::max(photo.width, width), h = std::max(photo.height, height);
    if (int64_t{w} * h > kMaxPixels) return TCL_ERROR;
    std::vector<uint8_t> grown(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < photo.height; ++y)
        std::copy_n(&photo.rgba[static_cast<size_t>(y) * photo.width * 4], photo.width * 4,
                    &grown[static_cast<size_t>(y) * w * 4]);
    photo.rgba.swap(grown);
    photo.width = w;
    photo.height = h;
    return TCL_OK;
}

// Replaces the pixels, as Tk's SET rule does; for OVERLAY, Tk gives the
// source pixel itself where it is opaque or the photo's is fully
// transparent, and this stand-in knows nothing else: the reader, which
// reads into one fresh photo here, must never ask for more.
int putPhotoBlock(Tcl_Interp *, Tk_PhotoHandle handle, Tk_PhotoImageBlock *block, int x, int y,
                  int width, int height, int rule) {
    FakePhoto &photo = photoOf(handle);
    // The reader expands first and must stay inside what it asked for.
    if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > photo.width ||
        y + height > photo.height || width > block->width || height > block->height)
        std::abort();
    ++photo.puts;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const unsigned char *p = block->pixelPtr + r * block->pitch + c * block->pixelSize;
            uint8_t *out = &photo.rgba[(static_cast<size_t>(y + r) * photo.width + x + c) * 4];
            uint8_t px[4];
            for (int k = 0; k < 4; ++k) {
                const int offset = block->offset[k];
                px[k] = offset < block->pixelSize ? p[offset] : 255;
            }
            if (rule == TK_PHOTO_COMPOSITE_OVERLAY && px[3] != 255 && out[3] != 0) std::abort();
            std::copy_n(px, 4, out);
        }
    }
    return TCL_OK;
}

int getPhotoImage(Tk_PhotoHandle handle, Tk_PhotoImageBlock *block) {
    FakePhoto &photo = photoOf(handle);
    *block = Tk_PhotoImageBlock{photo.rgba.data(), photo.width, photo.height, 4 * photo.width, 4, {0, 1, 2, 3}};
    return 1;
}

PixoltStubs table;

}  // namespace

Tcl_Interp *startFuzzEnvironment() {
    static Tcl_Interp *interp = nullptr;
    if (interp != nullptr) return interp;
    // The reader's message on channel counts would flood the fuzzer's log.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    interp = createPlainInterp();
    Tcl_InitStubs(interp, "8.6", 0);
    table = pixoltBaseTable();
    table.ExpandPhoto = expandPhoto;
    table.PutPhotoBlock = putPhotoBlock;
    table.GetPhotoImage = getPhotoImage;
    pixoltStubsPtr = &table;
    return interp;
}
