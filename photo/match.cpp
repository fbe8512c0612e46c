#include "match.h"

#include "guard.h"

int CommonMatch(DataHandle *handle, int *width, int *height, SgiFile *file) {
    SgiImage image;
    if (file == nullptr) {
        unsigned char block[kSgiHeaderBlock];
        if (ReadBytes(handle, reinterpret_cast<char *>(block), kSgiHeaderBlock) != kSgiHeaderBlock)
            return 0;
        if (!takeHeader(image, block)) return 0;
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
