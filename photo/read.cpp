#include "read.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "../sgifile/blocks.h"
#include "../sgifile/rowreader.h"
#include "guard.h"
#include "match.h"
#include "options.h"
#include "tempfile.h"

namespace pixolt {

namespace {

// Data objects are copied to the temporary file in pieces of this size.
constexpr int kCopyChunk = 2048;

// Not "Region": Tk's X11 headers on Windows define a type of that name.
struct ReadRegion {
    int width;
    int height;
};

// Cuts the requested region at the image's right and bottom edges; an empty
// result means there is nothing to read.
ReadRegion clipRegion(int fileWidth, int fileHeight, int width, int height, int srcX, int srcY) {
    int64_t w = width, h = height;
    if (int64_t{srcX} + width > fileWidth) w = int64_t{fileWidth} - srcX;
    if (int64_t{srcY} + height > fileHeight) h = int64_t{fileHeight} - srcY;
    if (w <= 0 || h <= 0 || srcX >= fileWidth || srcY >= fileHeight) return {0, 0};
    return {static_cast<int>(w), static_cast<int>(h)};
}

// Tk's own pixel layout: red, green, blue and alpha in four bytes.
constexpr int kPixelBytes = 4;

// Four 8-bit channel rows into one row of Tk's pixels: the form the
// compiler interleaves many pixels at a time, a block of them at a time
// (blocks.h).
void interleaveSome(uint8_t *__restrict out, const uint8_t *red, const uint8_t *green, const uint8_t *blue,
                    const uint8_t *alpha, size_t count) {
    for (size_t x = 0; x < count; ++x) {
        uint8_t *px = out + x * kPixelBytes;
        px[0] = red[x];
        px[1] = green[x];
        px[2] = blue[x];
        px[3] = alpha[x];
    }
}

void interleave(uint8_t *__restrict out, const uint8_t *red, const uint8_t *green, const uint8_t *blue,
                const uint8_t *alpha, int n) {
    inBlocks(static_cast<size_t>(n), [&](size_t at, size_t count) {
        interleaveSome(out + at * kPixelBytes, red + at, green + at, blue + at, alpha + at, count);
    });
}

// The channel rows of one file row, each read by readChannel into a plane
// of its own, side by side in Tk's four bytes a pixel: grey (1 or 2
// channels) to red, green and blue; alpha from the last of 2 or 4 channels
// with the matte setting on, else from the plane `opaque`, 255 throughout.
struct Planes {
    HeapArray<uint8_t> bytes;
    size_t width;
    uint8_t *plane(int c) const { return bytes.get() + static_cast<size_t>(c) * width; }
    uint8_t *opaque() const { return plane(kMaxPictureChannels); }
    void interleaveInto(uint8_t *out, int channels, bool matte, int n) const {
        const bool grey = channels <= 2;
        const bool withAlpha = matte && (channels == 2 || channels == 4);
        interleave(out, plane(0), plane(grey ? 0 : 1), plane(grey ? 0 : 2),
                   withAlpha ? plane(channels - 1) : opaque(), n);
    }
};

Planes planesFor(size_t width) {
    Planes p{requireArray<uint8_t>((kMaxPictureChannels + 1) * uint64_t{width}), width};
    std::memset(p.opaque(), 255, width);
    return p;
}

// The alpha bytes (byte 3) of `width` four-byte pixels folded together with
// `op` a whole pixel at a time, which the compiler does many pixels at a
// time; the bytes of a word fold apart, so this holds in either byte order.
template <class Op> uint32_t foldPixels(const uint8_t *pixels, size_t pitch, size_t count, uint32_t folded, Op op) {
    for (size_t x = 0; x < count; ++x) {
        uint32_t px;
        std::memcpy(&px, pixels + x * pitch, 4);
        folded = op(folded, px);
    }
    return folded;
}

// A block of pixels at a time (blocks.h) where the pixels are Tk's own
// four bytes, the case the compiler vectorises.
template <class Op> uint8_t foldAlpha(const uint8_t *pixels, size_t pitch, int width, uint32_t start, Op op) {
    uint32_t folded = start;
    const size_t n = static_cast<size_t>(width);
    if (pitch == kPixelBytes) {
        inBlocks(n, [&](size_t at, size_t count) {
            folded = op(folded, foldPixels(pixels + at * kPixelBytes, kPixelBytes, count, start, op));
        });
    } else {
        folded = foldPixels(pixels, pitch, n, start, op);
    }
    uint8_t bytes[4];
    std::memcpy(bytes, &folded, 4);
    return bytes[3];
}

bool rowIsOpaque(const uint8_t *pixels, int width) {
    return foldAlpha(pixels, kPixelBytes, width, ~uint32_t{0}, [](uint32_t a, uint32_t b) { return a & b; }) == 255;
}

// Whether every pixel of the photo that the row will cover is fully
// transparent, as a photo Tk has just made for the file is.
bool destinationIsClear(Tk_PhotoHandle photo, int x, int y, int width) {
    Tk_PhotoImageBlock dest{};
    if (!GetPhotoImage(photo, &dest) || dest.pixelPtr == nullptr || y >= dest.height || x + width > dest.width ||
        dest.pixelSize < 4 || dest.offset[3] < 3)
        return false;
    // The four bytes from alpha's own place back: alpha is their last.
    const unsigned char *first = dest.pixelPtr + static_cast<size_t>(y) * dest.pitch +
                                 static_cast<size_t>(x) * dest.pixelSize + dest.offset[3] - 3;
    return foldAlpha(first, static_cast<size_t>(dest.pixelSize), width, 0,
                     [](uint32_t a, uint32_t b) { return a | b; }) == 0;
}

// Compositing onto the photo (matte on) gives the row itself wherever the
// row is opaque or the photo fully transparent: then the row replaces what
// is there, which Tk does with one copy instead of blending pixel by pixel.
int compositeRuleFor(Tk_PhotoHandle photo, const Tk_PhotoImageBlock &block, int x, int y) {
    if (rowIsOpaque(block.pixelPtr, block.width) || destinationIsClear(photo, x, y, block.width))
        return TK_PHOTO_COMPOSITE_SET;
    return TK_PHOTO_COMPOSITE_OVERLAY;
}

// The first row that could not be read, as the file stores it.
struct DamagedRow {
    Fault fault;
    int row = 0;
    int channel = 0;
};

// Rows of an opaque picture go to Tk in bands of about this many bytes:
// each put costs Tk a region update and a look over what it put, which for
// a row at a time of a small picture cost more than the pixels.
constexpr size_t kBandBytes = 256 * 1024;

// Where the rows read are laid out for Tk, and put: one row at a time
// where alpha may composite (each row's rule is its own), else in bands of
// rows one after the other, the band put when it is full, when a damaged
// row breaks it (that row is left as the photo had it), and at the end.
class RowPutter {
public:
    // Rows of rowPixels pixels, of which the block puts width from srcX on.
    RowPutter(Tcl_Interp *interp, Tk_PhotoHandle photo, int destX, int srcX, int width, size_t rowPixels, int rows,
              bool opaque)
        : interp_(interp), photo_(photo), destX_(destX), srcX_(srcX), width_(width),
          rowBytes_(static_cast<size_t>(kPixelBytes) * rowPixels),
          band_(opaque ? static_cast<int>(std::clamp<size_t>(kBandBytes / rowBytes_, 1, static_cast<size_t>(rows))) : 1),
          opaque_(opaque), bytes_(requireArray<uint8_t>(rowBytes_ * static_cast<size_t>(band_))) {}
    // Where the next row's pixels go, rowPixels of them.
    uint8_t *nextRow() const { return bytes_.get() + rowBytes_ * static_cast<size_t>(held_); }
    // Takes the row just laid out, for photo row y; TCL_ERROR from Tk.
    int take(int y) {
        if (held_ == 0) firstY_ = y;
        ++held_;
        return held_ == band_ ? flush() : TCL_OK;
    }
    // A row that was not read: the band so far goes, the row is left alone.
    int skip() { return flush(); }
    int flush() {
        if (held_ == 0) return TCL_OK;
        Tk_PhotoImageBlock block{};
        block.pixelPtr = bytes_.get() + static_cast<size_t>(srcX_) * kPixelBytes;
        block.width = width_;
        block.height = held_;
        block.pitch = static_cast<int>(rowBytes_);
        block.pixelSize = kPixelBytes;
        for (int i = 0; i < 4; ++i) block.offset[i] = i;
        // An opaque band has no alpha for Tk to look at: an alpha offset
        // past the pixel tells Tk so, which then neither builds its region
        // from alpha nor looks over the whole photo for soft alpha.
        if (opaque_) block.offset[3] = kPixelBytes;
        const int rule = opaque_ ? TK_PHOTO_COMPOSITE_SET : compositeRuleFor(photo_, block, destX_, firstY_);
        held_ = 0;
        return PutPhotoBlock(interp_, photo_, &block, destX_, firstY_, width_, block.height, rule);
    }

private:
    Tcl_Interp *interp_;
    Tk_PhotoHandle photo_;
    int destX_, srcX_, width_;
    size_t rowBytes_;
    int band_;
    bool opaque_;
    HeapArray<uint8_t> bytes_;
    int held_ = 0, firstY_ = 0;
};

// Reads the rows of the region from the top down, every channel of a row
// into its plane, and puts every row that was read whole, its channels
// side by side in Tk's layout.  Rows above the region are not read: nothing
// of them would be put.  A picture whose alpha is not used (no alpha
// channel, or the matte setting off) is opaque, its rows put in bands.
int readRows(Tcl_Interp *interp, SgiFile &file, Tk_PhotoHandle photo, int destX, int destY,
             ReadRegion region, int srcX, int srcY, bool matte, DamagedRow &damaged) {
    const SgiHeader &h = file.image.header;
    const int channels = h.zsize;
    const bool opaque = !matte || channels == 1 || channels == 3;
    const Planes planes = planesFor(h.xsize);
    const int pixels = srcX + region.width;  // the columns the block reaches
    RowPutter putter(interp, photo, destX, srcX, region.width, static_cast<size_t>(pixels), region.height, opaque);

    for (int i = srcY; i < srcY + region.height; ++i) {
        const int fileRow = h.ysize - 1 - i;
        bool whole = true;
        for (int c = 0; c < channels && whole; ++c) {
            Fault fault;
            // readChannel puts channel c's values from byte c on: the plane, c bytes back.
            whole = readChannel(file, planes.plane(c) - c, c, 1, fileRow, pixels, &fault) != 0;
            if (!whole && !damaged.fault) damaged = {fault, storedRow(h, fileRow), storedChannel(h, c)};
        }
        if (!whole) {
            if (putter.skip() != TCL_OK) return TCL_ERROR;
            continue;
        }
        planes.interleaveInto(putter.nextRow(), channels, matte, pixels);
        if (putter.take(destY + i - srcY) != TCL_OK) return TCL_ERROR;
    }
    return putter.flush();
}

// The photo's size once it holds the region: it only ever grows.
std::pair<int64_t, int64_t> grownSize(Tk_PhotoHandle photo, int64_t width, int64_t height) {
    Tk_PhotoImageBlock now{};
    if (GetPhotoImage(photo, &now)) {
        width = std::max<int64_t>(width, now.width);
        height = std::max<int64_t>(height, now.height);
    }
    return {width, height};
}

// Gives the copy's own result: TCL_OK, or TCL_ERROR with its message.
int copyDataToFile(Tcl_Interp *interp, DataHandle &data, Tcl_Channel out, const TempFile &temp) {
    char buffer[kCopyChunk];
    int n;
    while ((n = ReadBytes(&data, buffer, kCopyChunk)) > 0) {
        if (Tcl_Write(out, buffer, n) != n) return posixError(interp, {"error writing ", temp.described()});
    }
    if (n < 0)
        return sgiError(interp, "DATA", {"couldn't read sgi image data: it is neither SGI bytes nor valid base64 text"});
    return TCL_OK;
}

}  // namespace

int CommonRead(Tcl_Interp *interp, DataHandle *handle, const Subject &subject, Tcl_Obj *format,
               Tk_PhotoHandle photo, int destX, int destY, int width, int height, int srcX,
               int srcY, std::optional<std::string> *name) {
    int compression, verbose, matte;
    if (ParseFormatOpts(interp, format, &compression, &verbose, &matte) != TCL_OK) return TCL_ERROR;
    SgiFile file;
    Fault fault;
    if (!imageopen(handle->chan, file.image, "r", 0, 0, 0, 0, 0, &fault)) return readOpenError(interp, subject, fault);
    const SgiHeader &h = file.image.header;
    if (name != nullptr) *name = std::string(h.name, strnlen(h.name, sizeof h.name));
    if (verbose) printImageInfo(interp, file.image, subject.reportName(), "Reading image:");
    // Before anything touches the photo.
    if (checkPictureChannels(h)) {
        // The line on standard output, and the reason where scripts see it.
        printToStdout(interp, "Invalid number of channels: " + std::to_string(h.zsize) + "\n");
        return channelCountError(interp, subject, h.zsize);
    }
    const ReadRegion region = clipRegion(h.xsize, h.ysize, width, height, srcX, srcY);
    if (region.width == 0) return TCL_OK;
    const auto [grownWidth, grownHeight] =
        grownSize(photo, int64_t{destX} + region.width, int64_t{destY} + region.height);
    if (!photoCanHold(grownWidth, grownHeight)) return photoSizeError(interp, subject, grownWidth, grownHeight);
    if (ExpandPhoto(interp, photo, destX + region.width, destY + region.height) != TCL_OK)
        return TCL_ERROR;
    DamagedRow damaged;
    if (readRows(interp, file, photo, destX, destY, region, srcX, srcY, matte, damaged) != TCL_OK)
        return TCL_ERROR;
    if (damaged.fault) return damagedRowError(interp, subject, damaged.row, damaged.channel, damaged.fault);
    return TCL_OK;
}

int ChnReadNamed(Tcl_Interp *interp, Tcl_Channel chan, const char *fileName, Tcl_Obj *format,
                 Tk_PhotoHandle photo, int destX, int destY, int width, int height, int srcX,
                 int srcY, std::optional<std::string> *name) {
    return guardedProc(interp, [&] {
        DataHandle handle = ChannelHandle(chan);
        return CommonRead(interp, &handle, fileName, format, photo, destX, destY, width, height,
                          srcX, srcY, name);
    });
}

int ObjReadNamed(Tcl_Interp *interp, Tcl_Obj *data, Tcl_Obj *format, Tk_PhotoHandle photo,
                 int destX, int destY, int width, int height, int srcX, int srcY, std::optional<std::string> *name) {
    return guardedProc(interp, [&] {
        DataHandle source{};
        if (!InitImageReader(data, &source))
            return sgiError(interp, "DATA", {"couldn't read sgi image data: it is neither SGI bytes nor base64 text"});
        TempFile temp;
        if (!temp.create(interp)) return TCL_ERROR;
        ChannelGuard out(temp.open(interp));
        if (!out) return TCL_ERROR;
        if (copyDataToFile(interp, source, out.get(), temp) != TCL_OK) return TCL_ERROR;
        if (out.close(interp) != TCL_OK) return TCL_ERROR;
        ChannelGuard in(temp.open(interp));
        if (!in) return TCL_ERROR;
        DataHandle handle = ChannelHandle(in.get());
        const int result = CommonRead(interp, &handle, Subject::data(interp, temp.name()), format, photo, destX, destY,
                                      width, height, srcX, srcY, name);
        if (in.close(interp) != TCL_OK) return TCL_ERROR;
        return result;
    });
}

int ChnRead(Tcl_Interp *interp, Tcl_Channel chan, const char *fileName,
            Tcl_Obj *format, Tk_PhotoHandle photo, int destX, int destY, int width,
            int height, int srcX, int srcY) {
    return ChnReadNamed(interp, chan, fileName, format, photo, destX, destY, width, height, srcX,
                        srcY, nullptr);
}

int ObjRead(Tcl_Interp *interp, Tcl_Obj *data, Tcl_Obj *format, Tk_PhotoHandle photo,
            int destX, int destY, int width, int height, int srcX, int srcY) {
    return ObjReadNamed(interp, data, format, photo, destX, destY, width, height, srcX, srcY, nullptr);
}

}  // namespace pixolt
