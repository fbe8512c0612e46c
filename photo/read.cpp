#include "read.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "../sgifile/rowreader.h"
#include "guard.h"
#include "options.h"
#include "tempfile.h"

namespace {

// Data objects are copied to the temporary file in pieces of this size.
constexpr int kCopyChunk = 2048;
// Channel buffer for files whose packed rows lie in the order they are read.
constexpr int kSequentialBuffer = 256 * 1024;
// A photo pixel has at most four components.
constexpr int kMaxChannels = 4;

struct Region {
    int width;
    int height;
};

// Cuts the requested region at the image's right and bottom edges; an empty
// result means there is nothing to read.
Region clipRegion(int fileWidth, int fileHeight, int width, int height, int srcX, int srcY) {
    int64_t w = width, h = height;
    if (int64_t{srcX} + width > fileWidth) w = int64_t{fileWidth} - srcX;
    if (int64_t{srcY} + height > fileHeight) h = int64_t{fileHeight} - srcY;
    if (w <= 0 || h <= 0 || srcX >= fileWidth || srcY >= fileHeight) return {0, 0};
    return {static_cast<int>(w), static_cast<int>(h)};
}

// One row of the region, as the photo takes it: grey for 1 or 2 channels,
// RGB for 3 or 4, alpha in the last byte when the matte setting is on.
Tk_PhotoImageBlock rowBlock(const SgiFile &file, int channels, int width, int srcX, bool matte) {
    Tk_PhotoImageBlock block{};
    block.pixelPtr = file.pixelRow.get() + static_cast<size_t>(srcX) * channels;
    block.width = width;
    block.height = 1;
    block.pitch = channels * file.image.header.xsize;
    block.pixelSize = channels;
    const bool colour = channels >= 3;
    block.offset[0] = 0;
    block.offset[1] = colour ? 1 : 0;
    block.offset[2] = colour ? 2 : 0;
    block.offset[3] = matte ? (colour ? 3 : 1) : 0;
    return block;
}

// The first row that could not be read, as the file stores it.
struct DamagedRow {
    RowFault fault = RowFault::NoFault;
    int row = 0;
    int channel = 0;
    int error = 0;  // errno of a failed read
};

// Reads the rows of the region from the top down, each channel into its
// byte of pixelRow, and puts every row that was read whole.  Rows above the
// region are not read: nothing of them would be put.
int readRows(Tcl_Interp *interp, SgiFile &file, Tk_PhotoHandle photo, int destX, int destY,
             Region region, int srcX, int srcY, bool matte, DamagedRow &damaged) {
    const SgiHeader &h = file.image.header;
    const int channels = h.zsize;
    const size_t rowValues = static_cast<size_t>(channels) * h.xsize;
    file.valueRow = tclAllocArray<uint16_t>(rowValues);
    file.pixelRow = tclAllocArray<uint8_t>(rowValues);
    Tk_PhotoImageBlock block = rowBlock(file, channels, region.width, srcX, matte);
    const int compositeRule = matte ? TK_PHOTO_COMPOSITE_OVERLAY : TK_PHOTO_COMPOSITE_SET;

    for (int i = srcY; i < srcY + region.height; ++i) {
        const int fileRow = h.ysize - 1 - i;
        bool whole = true;
        for (int c = 0; c < channels && whole; ++c) {
            RowFault fault;
            whole = readChannel(file, file.pixelRow.get(), c, channels, fileRow, h.xsize, &fault);
            if (!whole && damaged.fault == RowFault::NoFault)
                damaged = {fault, storedRow(h, fileRow), storedChannel(h, c), Tcl_GetErrno()};
        }
        if (!whole) continue;
        if (PutPhotoBlock(interp, photo, &block, destX, destY + i - srcY, region.width, 1,
                          compositeRule) != TCL_OK)
            return TCL_ERROR;
    }
    return TCL_OK;
}

int damagedRowError(Tcl_Interp *interp, const char *fileName, const DamagedRow &damaged) {
    const std::string where = "\": row " + std::to_string(damaged.row) + " of channel " +
                              std::to_string(damaged.channel);
    if (damaged.fault == RowFault::ReadFailed) {
        Tcl_SetErrno(damaged.error);
        return posixError(interp, {"couldn't read sgi image \"", fileName, where.c_str(), " cannot be read"});
    }
    return sgiError(interp, "DAMAGED", {"couldn't read sgi image \"", fileName, where.c_str(),
                                        " is damaged (", rowFaultText(damaged.fault), ")"});
}

int channelCountError(Tcl_Interp *interp, const char *fileName, int channels) {
    // The message of old on standard output, and the reason where scripts see it.
    std::printf("Invalid number of channels: %d\n", channels);
    std::fflush(stdout);
    const std::string count = std::to_string(channels);
    return sgiError(interp, "CHANNELS", {"couldn't read sgi image \"", fileName, "\": it has ",
                                         count.c_str(), " channels; 1 to 4 can be read"});
}

int openError(Tcl_Interp *interp, const char *fileName, HeaderFault fault) {
    return sgiError(interp, fault == HeaderFault::NoMemory ? "MEMORY" : "HEADER",
                    {"couldn't read sgi image \"", fileName, "\": ", headerFaultText(fault)});
}

// Gives the copy's own result: TCL_OK, or TCL_ERROR with its message.
int copyDataToFile(Tcl_Interp *interp, DataHandle &data, Tcl_Channel out, const char *name) {
    char buffer[kCopyChunk];
    int n;
    while ((n = ReadBytes(&data, buffer, kCopyChunk)) > 0) {
        if (Tcl_Write(out, buffer, n) != n) return posixError(interp, {"error writing \"", name, "\""});
    }
    if (n < 0)
        return sgiError(interp, "DATA", {"couldn't read sgi image data: it is neither SGI bytes nor valid base64 text"});
    return TCL_OK;
}

// True when the packed rows that are read first lie one after the other in
// the file, as writers that go row after row store them: then the channel
// is read straight through, and a large buffer saves system calls.  Files
// stored channel after channel are sought row by row, where a large buffer
// would only be refilled for nothing.
bool packedRowsInReadingOrder(const SgiImage &image) {
    const SgiHeader &h = image.header;
    if (!isRunLength(h) || h.dimension != 3 || h.zsize < 2) return isRunLength(h);
    const int64_t first = rowTableEntry(h, h.ysize - 1, 0), second = rowTableEntry(h, h.ysize - 1, 1);
    return static_cast<uint64_t>(second) < image.tableEntries &&
           uint64_t{image.rowStart[first]} + static_cast<uint32_t>(image.rowLength[first]) == image.rowStart[second];
}

}  // namespace

int CommonRead(Tcl_Interp *interp, DataHandle *handle, const char *fileName, Tcl_Obj *format,
               Tk_PhotoHandle photo, int destX, int destY, int width, int height, int srcX,
               int srcY) {
    int compression, verbose, matte;
    if (ParseFormatOpts(interp, format, &compression, &verbose, &matte) != TCL_OK) return TCL_ERROR;
    SgiFile file;
    HeaderFault fault;
    if (!imageopen(handle->chan, file.image, "r", 0, 0, 0, 0, 0, &fault)) return openError(interp, fileName, fault);
    const SgiHeader &h = file.image.header;
    if (verbose) printImageInfo(file.image, fileName, "Reading image:");
    // Before anything touches the photo.
    if (h.zsize == 0 || h.zsize > kMaxChannels) return channelCountError(interp, fileName, h.zsize);
    if (packedRowsInReadingOrder(file.image)) Tcl_SetChannelBufferSize(handle->chan, kSequentialBuffer);

    const Region region = clipRegion(h.xsize, h.ysize, width, height, srcX, srcY);
    if (region.width == 0) return TCL_OK;
    if (ExpandPhoto(interp, photo, destX + region.width, destY + region.height) != TCL_OK)
        return TCL_ERROR;
    DamagedRow damaged;
    if (readRows(interp, file, photo, destX, destY, region, srcX, srcY, matte, damaged) != TCL_OK)
        return TCL_ERROR;
    if (damaged.fault != RowFault::NoFault) return damagedRowError(interp, fileName, damaged);
    return TCL_OK;
}

extern "C" int ChnRead(Tcl_Interp *interp, Tcl_Channel chan, const char *fileName,
                       Tcl_Obj *format, Tk_PhotoHandle photo, int destX, int destY, int width,
                       int height, int srcX, int srcY) {
    return guardedProc(interp, [&] {
        DataHandle handle = ChannelHandle(chan);
        return CommonRead(interp, &handle, fileName, format, photo, destX, destY, width, height,
                          srcX, srcY);
    });
}

extern "C" int ObjRead(Tcl_Interp *interp, Tcl_Obj *data, Tcl_Obj *format, Tk_PhotoHandle photo,
                       int destX, int destY, int width, int height, int srcX, int srcY) {
    return guardedProc(interp, [&] {
        DataHandle source{};
        if (!InitDataReader(data, 1, &source))
            return sgiError(interp, "DATA", {"couldn't read sgi image data: it is neither SGI bytes nor base64 text"});
        TempFile temp;
        if (!temp.create(interp)) return TCL_ERROR;
        ChannelGuard out(temp.open(interp));
        if (!out) return TCL_ERROR;
        if (copyDataToFile(interp, source, out.get(), temp.name()) != TCL_OK) return TCL_ERROR;
        if (out.close(interp) != TCL_OK) return TCL_ERROR;
        ChannelGuard in(temp.open(interp));
        if (!in) return TCL_ERROR;
        DataHandle handle = ChannelHandle(in.get());
        const int result = CommonRead(interp, &handle, temp.name(), format, photo, destX, destY,
                                      width, height, srcX, srcY);
        if (in.close(interp) != TCL_OK) return TCL_ERROR;
        return result;
    });
}
