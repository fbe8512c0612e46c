#include "match.h"

#include "guard.h"

namespace {

// A run-length image must at least hold its row tables.  Without this a file
// of a few hundred bytes claiming a huge size would make Tk allocate the
// photo, gigabytes of it, before the read itself refused the file.
bool holdsRowTables(DataHandle *handle, const SgiHeader &h) {
    uint64_t missing = 8 * uint64_t{h.ysize} * h.zsize;
    char buffer[4096];
    while (missing > 0) {
        const int want = static_cast<int>(missing < sizeof buffer ? missing : sizeof buffer);
        if (ReadBytes(handle, buffer, want) != want) return false;
        missing -= static_cast<uint64_t>(want);
    }
    return true;
}

}  // namespace

int CommonMatch(DataHandle *handle, int *width, int *height, SgiFile *file) {
    SgiImage image;
    if (file == nullptr) {
        unsigned char block[kSgiHeaderBlock];
        if (ReadBytes(handle, reinterpret_cast<char *>(block), kSgiHeaderBlock) != kSgiHeaderBlock)
            return 0;
        if (!takeHeader(image, block)) return 0;
        if (isRunLength(image.header) && !holdsRowTables(handle, image.header)) return 0;
    } else if (!imageopen(handle->chan, image, "r", 0, 0, 0, 0, 0)) {
        return 0;
    }
    // A rejected image releases what imageopen took as it goes out of scope.
    if (image.header.xsize == 0 || image.header.ysize == 0) return 0;
    *width = image.header.xsize;
    *height = image.header.ysize;
    if (file != nullptr) file->image = std::move(image);
    return 1;
}

extern "C" int ChnMatch(Tcl_Channel chan, const char *, Tcl_Obj *, int *width, int *height,
                        Tcl_Interp *) {
    return guardedMatch([&] {
        DataHandle handle = ChannelHandle(chan);
        return CommonMatch(&handle, width, height, nullptr);
    });
}

extern "C" int ObjMatch(Tcl_Obj *data, Tcl_Obj *, int *width, int *height, Tcl_Interp *) {
    return guardedMatch([&] {
        DataHandle handle{};
        if (!InitDataReader(data, 1, &handle)) return 0;
        return CommonMatch(&handle, width, height, nullptr);
    });
}
