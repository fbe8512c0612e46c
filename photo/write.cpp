#include "write.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "../sgifile/byteorder.h"
#include "../sgifile/rowwriter.h"
#include "guard.h"
#include "options.h"
#include "tempfile.h"

namespace {

// Files are created readable by all, writable by their owner.
constexpr int kFilePermissions = 0644;
// The temporary file is copied into the encoder in pieces of this size.
constexpr int kCopyChunk = 2048;
// The header keeps width and height in 16 bits.
constexpr int kMaxSide = 65535;

struct WriteSettings {
    int compression;
    int verbose;
    int matte;
};

// Where a pixel's channels lie relative to its red byte.
struct PixelLayout {
    int green;
    int blue;
    int alpha;  // meaningful when channels is 4
    int channels;
};

PixelLayout layoutOf(const Tk_PhotoImageBlock &block, bool matte) {
    PixelLayout layout{};
    layout.green = block.offset[1] - block.offset[0];
    layout.blue = block.offset[2] - block.offset[0];
    const int afterColour = std::max(block.offset[0], block.offset[2]) + 1;
    const bool hasAlpha = afterColour < block.pixelSize;
    layout.alpha = afterColour - block.offset[0];
    layout.channels = matte && hasAlpha ? 4 : 3;
    return layout;
}

// The checks that come before anything is written, so that a bad request
// never truncates an existing file.
int checkWriteRequest(Tcl_Interp *interp, Tcl_Obj *format, const Tk_PhotoImageBlock &block,
                      WriteSettings &settings) {
    if (ParseFormatOpts(interp, format, &settings.compression, &settings.verbose,
                        &settings.matte) != TCL_OK)
        return TCL_ERROR;
    if (block.width < 1 || block.height < 1 || block.width > kMaxSide || block.height > kMaxSide) {
        char size[64];
        std::snprintf(size, sizeof size, "%d x %d", block.width, block.height);
        Tcl_AppendResult(interp, "can't write an sgi image of ", size,
                         " pixels: width and height must be 1 to 65535", nullptr);
        return TCL_ERROR;
    }
    return TCL_OK;
}

int writeError(Tcl_Interp *interp, const char *fileName) {
    Tcl_AppendResult(interp, "error writing \"", fileName, "\": ", Tcl_ErrnoMsg(Tcl_GetErrno()),
                     nullptr);
    return TCL_ERROR;
}

void splitRow(const unsigned char *pixel, const Tk_PhotoImageBlock &block,
              const PixelLayout &layout, SgiFile &file) {
    for (int x = 0; x < block.width; ++x, pixel += block.pixelSize) {
        file.redRow[x] = pixel[0];
        file.greenRow[x] = pixel[layout.green];
        file.blueRow[x] = pixel[layout.blue];
        if (layout.channels == 4) file.matteRow[x] = pixel[layout.alpha];
    }
}

bool writeRows(SgiFile &file, const Tk_PhotoImageBlock &block, const PixelLayout &layout) {
    uint8_t *const channelRows[] = {file.redRow.get(), file.greenRow.get(), file.blueRow.get(),
                                    file.matteRow.get()};
    // The photo's top row is the file's top row, ysize - 1.
    for (int r = 0; r < block.height; ++r) {
        const int y = block.height - 1 - r;
        splitRow(block.pixelPtr + static_cast<size_t>(r) * block.pitch + block.offset[0], block,
                 layout, file);
        for (int z = 0; z < layout.channels; ++z) {
            std::copy(channelRows[z], channelRows[z] + block.width, file.valueRow.get());
            if (putrow(file.image, file.valueRow.get(), y, z) == -1) return false;
        }
    }
    return true;
}

bool writeTable(SgiImage &image, uint32_t *table) {
    if (image.swapBytes) swap32InPlace(table, image.tableEntries);
    return writeFully(image.channel, table, 4 * image.tableEntries);
}

// Rewrites the header, now holding the value range, in file order, then the
// row tables of a run-length image.
bool finishFile(SgiImage &image) {
    if (Tcl_Seek(image.channel, 0, SEEK_SET) != 0) return false;
    if (image.swapBytes) cvtimage(image);
    const bool headerWritten = writeFully(image.channel, &image.header, sizeof image.header);
    if (image.swapBytes) cvtimage(image);
    if (!headerWritten) return false;
    if (!isRunLength(image.header)) return true;
    if (Tcl_Seek(image.channel, kSgiHeaderBlock, SEEK_SET) != kSgiHeaderBlock) return false;
    return writeTable(image, image.rowStart.get()) &&
           writeTable(image, reinterpret_cast<uint32_t *>(image.rowLength.get()));
}

// Copies the finished temporary file through the encoder into the string.
bool encodeFile(Tcl_Interp *interp, TempFile &temp, DataHandle &handle, Tcl_DString &text) {
    InitDataWriter(&text, &handle);
    ChannelGuard in(temp.open(interp));
    if (!in) return false;
    char buffer[kCopyChunk];
    int n;
    while ((n = Tcl_Read(in.get(), buffer, kCopyChunk)) > 0) WriteBytes(&handle, buffer, n);
    if (n < 0) {
        Tcl_AppendResult(interp, "error reading \"", temp.name(), "\": ",
                         Tcl_ErrnoMsg(Tcl_GetErrno()), nullptr);
        return false;
    }
    if (in.close(interp) != TCL_OK) return false;
    PutCode(kPixoltDone, &handle);
    return true;
}

class DStringGuard {
public:
    DStringGuard() { Tcl_DStringInit(&text_); }
    ~DStringGuard() { Tcl_DStringFree(&text_); }
    Tcl_DString &get() { return text_; }

private:
    Tcl_DString text_;
};

}  // namespace

int CommonWrite(Tcl_Interp *interp, const char *fileName, Tcl_Obj *format, DataHandle *handle,
                Tk_PhotoImageBlock *blockPtr) {
    SgiFile file;
    WriteSettings settings{};
    const Tk_PhotoImageBlock &block = *blockPtr;
    if (checkWriteRequest(interp, format, block, settings) != TCL_OK) return TCL_ERROR;
    const PixelLayout layout = layoutOf(block, settings.matte);

    const size_t width = static_cast<size_t>(block.width);
    file.redRow = tclAllocArray<uint8_t>(width);
    file.greenRow = tclAllocArray<uint8_t>(width);
    file.blueRow = tclAllocArray<uint8_t>(width);
    file.matteRow = tclAllocArray<uint8_t>(width);
    file.valueRow = tclAllocArray<uint16_t>(width);

    file.image.header.magic = kSgiMagic;
    const uint16_t type = settings.compression ? 0x101 : 0x001;
    const auto channels = static_cast<uint16_t>(layout.channels);
    if (!imageopen(handle->chan, file.image, "w", type, channels, static_cast<uint16_t>(block.width),
                   static_cast<uint16_t>(block.height), channels))
        return writeError(interp, fileName);
    file.image.swapBytes = hostIsLittleEndian() ? 1 : 0;

    if (!writeRows(file, block, layout)) return writeError(interp, fileName);
    if (settings.verbose) printImageInfo(file.image, fileName, "Saving image:");
    if (!finishFile(file.image)) return writeError(interp, fileName);
    return TCL_OK;
}

extern "C" int ChnWrite(Tcl_Interp *interp, const char *fileName, Tcl_Obj *format,
                        Tk_PhotoImageBlock *block) {
    return guardedProc(interp, [&] {
        WriteSettings settings{};
        if (checkWriteRequest(interp, format, *block, settings) != TCL_OK) return TCL_ERROR;
        ChannelGuard out(OpenChannel(interp, fileName, kFilePermissions));
        if (!out) return TCL_ERROR;
        DataHandle handle = ChannelHandle(out.get());
        const int result = CommonWrite(interp, fileName, format, &handle, block);
        // Buffered bytes reach the disk only now, so a full disk may show here.
        if (out.close(nullptr) != TCL_OK && result == TCL_OK) return writeError(interp, fileName);
        return result;
    });
}

extern "C" int StringWrite(Tcl_Interp *interp, Tcl_Obj *format, Tk_PhotoImageBlock *block) {
    return guardedProc(interp, [&] {
        DStringGuard text;
        TempFile temp;
        if (!temp.create(interp)) return TCL_ERROR;
        ChannelGuard out(temp.open(interp));
        if (!out) return TCL_ERROR;
        DataHandle handle = ChannelHandle(out.get());
        if (CommonWrite(interp, temp.name(), format, &handle, block) != TCL_OK) return TCL_ERROR;
        if (out.close(nullptr) != TCL_OK) return writeError(interp, temp.name());
        if (!encodeFile(interp, temp, handle, text.get())) return TCL_ERROR;
        temp.remove();
        Tcl_DStringResult(interp, &text.get());
        return TCL_OK;
    });
}
