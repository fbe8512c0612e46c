// Fuzz target: the whole read path of a file.  The input's bytes become a
// real file, opened as a Tcl channel; detection runs on it, and when it
// matches, the reader reads it into a stand-in photo, with the options and
// the region that the input's last byte picks.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "../../photo/match.h"
#include "../../photo/read.h"
#include "../../photo/guard.h"
#include "fake_photo.h"

namespace {

std::string inputPath() {
    const char *dir = getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/pixolt-fuzz-read-" + std::to_string(getpid());
}

void readWithOptions(Tcl_Interp *interp, const std::string &path, int width, int height,
                     uint8_t knobs) {
    ChannelGuard chan(Tcl_OpenFileChannel(interp, path.c_str(), "r", 0));
    if (!chan) return;
    Tcl_SetChannelOption(nullptr, chan.get(), "-translation", "binary");
    Tcl_Obj *format = Tcl_NewStringObj(knobs & 1 ? "sgi -matte 0" : "sgi", -1);
    Tcl_IncrRefCount(format);
    // Sometimes a region: from the middle, or larger than the image.
    const int srcX = knobs & 2 ? width / 2 : 0;
    const int srcY = knobs & 4 ? height / 3 : 0;
    const int w = knobs & 8 ? width * 2 : width;
    FakePhoto photo;
    ChnRead(interp, chan.get(), path.c_str(), format, photo.handle(), knobs & 16 ? 3 : 0, 0, w,
            height, srcX, srcY);
    Tcl_DecrRefCount(format);
    Tcl_ResetResult(interp);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Tcl_Interp *interp = startFuzzEnvironment();
    static const std::string path = inputPath();
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    int width = 0, height = 0;
    {
        ChannelGuard chan(Tcl_OpenFileChannel(interp, path.c_str(), "r", 0));
        if (!chan) return 0;
        Tcl_SetChannelOption(nullptr, chan.get(), "-translation", "binary");
        if (!ChnMatch(chan.get(), path.c_str(), nullptr, &width, &height, interp)) return 0;
    }
    readWithOptions(interp, path, width, height, size > 0 ? data[size - 1] : 0);
    return 0;
}
