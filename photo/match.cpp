#include "match.h"

#include "../sgifile/chanio.h"
#include "../sgifile/image.h"
#include "guard.h"

namespace pixolt {

namespace {

// A file's header straight from the device when its channel holds nothing
// buffered: a buffered read would fill the channel's buffer, which Tk's
// seek back to the start, before the read, throws away unused.
bool readHeaderBlock(DataHandle *handle, unsigned char *block) {
    if (handle->mode == kPixoltChannelMode && Tcl_InputBuffered(handle->chan) == 0)
        return readUpTo(handle->chan, block, kSgiHeaderBlock, true) == kSgiHeaderBlock;
    return ReadBytes(handle, reinterpret_cast<char *>(block), kSgiHeaderBlock) == kSgiHeaderBlock;
}

}  // namespace

int CommonMatch(DataHandle *handle, int *width, int *height) {
    unsigned char block[kSgiHeaderBlock];
    if (!readHeaderBlock(handle, block)) return 0;
    SgiImage image;
    if (!takeHeader(image, block)) return 0;
    // The header's rules, and what it promises must be there: otherwise a
    // file of a few hundred bytes claiming a huge size would make Tk
    // allocate the photo, gigabytes of it, before the reader could refuse it.
    if (checkImage(image.header, RemainingBytes(handle), Extent::Pixels)) return 0;
    if (!photoCanHold(image.header.xsize, image.header.ysize)) return 0;
    *width = image.header.xsize;
    *height = image.header.ysize;
    return 1;
}

int InitImageReader(Tcl_Obj *data, DataHandle *handle) {
    // The magic's first byte in the file's order, big-endian first.
    return InitDataReader(data, kSgiMagic >> 8, handle) || InitDataReader(data, kSgiMagic & 0xFF, handle);
}

int ChnMatch(Tcl_Channel chan, const char *, Tcl_Obj *, int *width, int *height,
             Tcl_Interp *) {
    return guardedMatch([&] {
        DataHandle handle = ChannelHandle(chan);
        return CommonMatch(&handle, width, height);
    });
}

int ObjMatch(Tcl_Obj *data, Tcl_Obj *, int *width, int *height, Tcl_Interp *) {
    return guardedMatch([&] {
        DataHandle handle{};
        if (!InitImageReader(data, &handle)) return 0;
        return CommonMatch(&handle, width, height);
    });
}

}  // namespace pixolt
