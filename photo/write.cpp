#include "write.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "../base/base64.h"
#include "../module/dstring.h"
#include "../sgifile/blocks.h"
#include "../sgifile/byteorder.h"
#include "../sgifile/chanio.h"
#include "../sgifile/rowwriter.h"
#include "guard.h"
#include "options.h"
#include "tempfile.h"
#include "unnamed.h"

namespace pixolt {

namespace {

// Files are created readable by all, writable by their owner.
constexpr int kFilePermissions = 0644;
// The temporary file is copied into the encoder in pieces of this size.
constexpr int kCopyChunk = 2048;
// Rows are written straight through; a large buffer saves system calls.
constexpr int kWriteBuffer = 1024 * 1024;
// The header keeps width and height in 16 bits.
constexpr int kMaxSide = 65535;

PixelLayout layoutOf(const Tk_PhotoImageBlock &block, const FormatSettings &settings) {
    PixelLayout layout{};
    layout.green = block.offset[1] - block.offset[0];
    layout.blue = block.offset[2] - block.offset[0];
    const int afterColour = std::max(block.offset[0], block.offset[2]) + 1;
    const bool alpha = settings.matte && afterColour < block.pixelSize;
    layout.alpha = afterColour - block.offset[0];
    layout.grey = settings.grey != 0;
    layout.channels = (layout.grey ? 1 : 3) + (alpha ? 1 : 0);
    return layout;
}

std::string sizeOf(const Tk_PhotoImageBlock &block) {
    return std::to_string(block.width) + " x " + std::to_string(block.height);
}

}  // namespace

int CheckWrite(Tcl_Interp *interp, Tcl_Obj *format, const Tk_PhotoImageBlock &block, const std::string *name,
               WriteRequest &request) {
    request.name = name;
    if (name != nullptr && name->size() > kSgiNameBytes)
        return sgiError(interp, "METADATA", {"can't write an sgi image named \"", name->c_str(),
                                             "\": a name takes at most ", std::to_string(kSgiNameBytes).c_str(),
                                             " bytes"});
    if (ParseFormatOpts(interp, format, request.settings) != TCL_OK) return TCL_ERROR;
    if (block.width < 1 || block.height < 1 || block.width > kMaxSide || block.height > kMaxSide)
        return sgiError(interp, "SIZE", {"can't write an sgi image of ", sizeOf(block).c_str(),
                                         " pixels: width and height must be 1 to 65535"});
    request.layout = layoutOf(block, request.settings);
    return TCL_OK;
}

namespace {

const unsigned char *rowStart(const Tk_PhotoImageBlock &block, int r) {
    return block.pixelPtr + static_cast<size_t>(r) * block.pitch + block.offset[0];
}

// Channel z of photo row r, as the bytes putrow takes: red, green, blue,
// alpha in that order.
void gatherChannel(const Tk_PhotoImageBlock &block, const PixelLayout &layout, int r, int z, uint8_t *bytes) {
    const int at[] = {0, layout.green, layout.blue, layout.alpha};
    const unsigned char *pixel = rowStart(block, r) + at[z];
    const size_t step = static_cast<size_t>(block.pixelSize);
    for (int x = 0; x < block.width; ++x) bytes[x] = pixel[x * step];
}

// Tk's own grey of a pixel, as its -grayscale gives it: red, green and blue
// weighted 11, 16 and 5 of 32, rounded; a grey pixel keeps its value.
inline uint8_t greyOf(unsigned red, unsigned green, unsigned blue) {
    return static_cast<uint8_t>((red * 11 + green * 16 + blue * 5 + 16) >> 5);
}

// The grey of photo row r, from any layout.
void gatherGrey(const Tk_PhotoImageBlock &block, const PixelLayout &layout, int r, uint8_t *grey) {
    const unsigned char *pixel = rowStart(block, r);
    const size_t step = static_cast<size_t>(block.pixelSize);
    for (int x = 0; x < block.width; ++x, pixel += step)
        grey[x] = greyOf(pixel[0], pixel[layout.green], pixel[layout.blue]);
}

// Four-byte pixels into their grey and their alpha, in the same form.
void greyAndAlphaSome(const unsigned char *px, uint8_t *__restrict grey, uint8_t *__restrict alpha, size_t count) {
    for (size_t x = 0; x < count; ++x) {
        grey[x] = greyOf(px[4 * x], px[4 * x + 1], px[4 * x + 2]);
        alpha[x] = px[4 * x + 3];
    }
}

void greyAndAlpha(const unsigned char *px, uint8_t *__restrict grey, uint8_t *__restrict alpha, int n) {
    inBlocks(static_cast<size_t>(n), [&](size_t at, size_t count) {
        greyAndAlphaSome(px + 4 * at, grey + at, alpha + at, count);
    });
}

// Tk's own layout: red, green, blue, alpha in four bytes, all inside the pixel.
bool isTkLayout(const Tk_PhotoImageBlock &block, const PixelLayout &layout) {
    return block.pixelSize == 4 && block.offset[0] == 0 && layout.green == 1 && layout.blue == 2 &&
           layout.alpha == 3;
}

// Photo row r as grey and, for two channels, alpha.  Tk's layout goes in
// one pass, all four bytes read (the second plane takes alpha either way).
void splitGreyRow(const Tk_PhotoImageBlock &block, const PixelLayout &layout, int r, uint8_t *const plane[4]) {
    if (isTkLayout(block, layout)) {
        greyAndAlpha(rowStart(block, r), plane[0], plane[1], block.width);
        return;
    }
    gatherGrey(block, layout, r, plane[0]);
    if (layout.channels == 2) gatherChannel(block, layout, r, 3, plane[1]);
}

// Photo row r split into its channels in one pass, for Tk's own layout;
// any other goes channel by channel.
void splitRow(const Tk_PhotoImageBlock &block, const PixelLayout &layout, int r, uint8_t *const plane[4]) {
    if (layout.grey) {
        splitGreyRow(block, layout, r, plane);
    } else if (isTkLayout(block, layout)) {
        ByteRange unused;
        bestPixelSplitPath().split(rowStart(block, r), static_cast<size_t>(block.width), 0,
                                   SplitRow{{plane[0], plane[1], plane[2], plane[3]}, {}, nullptr}, unused);
    } else {
        for (int z = 0; z < layout.channels; ++z) gatherChannel(block, layout, r, z, plane[z]);
    }
}

// Asks for photo row r ahead of its split.  While rows are packed the
// memory would stand idle, and each split would start by waiting for it;
// asked for during the packing of the row before, it is there.
void prefetchRow(const Tk_PhotoImageBlock &block, int r) {
#if defined(__GNUC__)
    const unsigned char *p = block.pixelPtr + static_cast<size_t>(r) * block.pitch;
    const size_t bytes = static_cast<size_t>(block.width) * block.pixelSize;
    for (size_t i = 0; i < bytes; i += 64) __builtin_prefetch(p + i, 0, 2);
#else
    static_cast<void>(block);
    static_cast<void>(r);
#endif
}

// Verbatim rows are split and written in bands of this many bytes per
// channel, each band a run of rows that lie one after the other in the file.
constexpr size_t kBandBytes = 256 * 1024;

size_t bandRows(const Tk_PhotoImageBlock &block, bool runLength) {
    if (runLength) return 1;
    const size_t rows = kBandBytes / static_cast<size_t>(block.width);
    return std::max<size_t>(1, std::min<size_t>(rows, static_cast<size_t>(block.height)));
}

// Run-length rows of Tk's own layout, each split, marked and packed in one
// go (rowwriter.h), from the top of the photo down.
Fault writePixelRows(SgiImage &image, const Tk_PhotoImageBlock &block) {
    PixelRowWriter writer;
    if (const Fault fault = writer.open(image)) return fault;
    for (int r = 0; r < block.height; ++r) {
        const unsigned char *next = r + 1 < block.height ? rowStart(block, r + 1) : nullptr;
        if (const Fault fault = writer.put(rowStart(block, r), block.height - 1 - r, next)) return fault;
    }
    return writer.finish();
}

// The photo's top row is the file's top row, ysize - 1, so rows go from the
// top of the photo down, each split once into its channels.  Packed rows
// land in the order written, row after row.  Verbatim rows have places of
// their own: a band of them is split, then each channel's part written in
// one piece, rows in file order, bottom row first.
Fault writeRows(SgiFile &file, const Tk_PhotoImageBlock &block, const PixelLayout &layout) {
    Fault fault;
    const size_t width = static_cast<size_t>(block.width);
    const size_t band = bandRows(block, isRunLength(file.image.header));
    uint8_t *const plane[4] = {file.planes.get(), file.planes.get() + band * width,
                               file.planes.get() + 2 * band * width, file.planes.get() + 3 * band * width};
    for (int top = 0; top < block.height; top += static_cast<int>(band)) {
        const int rows = std::min(static_cast<int>(band), block.height - top);
        const int lowest = block.height - top - rows;  // the band's bottom row in the file
        for (int j = 0; j < rows; ++j) {
            uint8_t *const at[4] = {plane[0] + j * width, plane[1] + j * width, plane[2] + j * width,
                                    plane[3] + j * width};
            splitRow(block, layout, top + rows - 1 - j, at);
        }
        const int next = top + static_cast<int>(band);
        if (next < block.height) prefetchRow(block, next);
        for (int z = 0; z < layout.channels; ++z)
            if (putrows(file.image, plane[z], lowest, rows, z, &fault) == -1) return fault;
    }
    return Fault::NoFault;
}

bool writeTable(SgiImage &image, uint32_t *table) {
    if (image.swapBytes) swap32InPlace(table, image.tableEntries);
    return writeFully(image.channel, table, 4 * image.tableEntries);
}

// Writes the row tables of a run-length image, then the header, now holding
// the value range, in file order.  The header, magic and all, goes last:
// until it is there the file starts with zeros, which no reader takes for
// an SGI image, so a write that is cut short leaves no picture with holes.
bool finishFile(SgiImage &image) {
    if (isRunLength(image.header)) {
        if (!seekForWriting(image.channel, kSgiHeaderBlock)) return false;
        if (!writeTable(image, image.rowStart.get()) ||
            !writeTable(image, reinterpret_cast<uint32_t *>(image.rowLength.get())))
            return false;
    }
    if (!seekForWriting(image.channel, 0)) return false;
    // The header in the file's order: the last use of the record.
    if (image.swapBytes) cvtimage(image);
    return writeFully(image.channel, &image.header, sizeof image.header);
}

// The channel's buffer: a small image needs no more than its file takes.
void sizeWriteBuffer(Tcl_Channel chan, const Tk_PhotoImageBlock &block, int channels) {
    const uint64_t pixels = uint64_t{static_cast<unsigned>(block.width)} * static_cast<unsigned>(block.height);
    const uint64_t fileBytes = kSgiHeaderBlock + pixels * static_cast<uint64_t>(channels) +
                               8 * uint64_t{static_cast<unsigned>(block.height)} * static_cast<uint64_t>(channels);
    Tcl_SetChannelBufferSize(chan, static_cast<int>(std::min<uint64_t>(kWriteBuffer, fileBytes)));
}

int dataTooLarge(Tcl_Interp *interp, const Tk_PhotoImageBlock &block) {
    return sgiError(interp, "DATASIZE", {"can't make sgi data of ", sizeOf(block).c_str(),
                                         " pixels: its base64 text would be longer than a Tcl string can be"});
}

int dataMemoryError(Tcl_Interp *interp, const Tk_PhotoImageBlock &block) {
    return sgiError(interp, "MEMORY", {"not enough memory for the sgi data of ", sizeOf(block).c_str(), " pixels"});
}

// The text's whole room, taken once and only if it can be had: growing it
// as the text comes would copy it over and over and, near the end, need
// twice its size at once.  The room covers the text of `fileBytes` bytes
// and what the encoder asks for beyond it for one more piece.
int reserveText(Tcl_Interp *interp, Tcl_DString &text, int64_t fileBytes, const Tk_PhotoImageBlock &block) {
    const uint64_t room = Base64Encoder::maxOutput(static_cast<uint64_t>(fileBytes)) + Base64Encoder::maxOutput(kCopyChunk);
    if (room >= static_cast<uint64_t>(TCL_SIZE_MAX)) return dataTooLarge(interp, block);
    if (!attemptDStringRoom(&text, static_cast<Tcl_Size>(room))) return dataMemoryError(interp, block);
    return TCL_OK;
}

// Copies the finished temporary file through the encoder into the string.
int encodeFile(Tcl_Interp *interp, TempFile &temp, const Tk_PhotoImageBlock &block, Tcl_DString &text) {
    DataHandle handle{};
    InitDataWriter(&text, &handle);
    ChannelGuard in(temp.open(interp));
    if (!in) return TCL_ERROR;
    const Tcl_WideInt fileBytes = Tcl_Seek(in.get(), 0, SEEK_END);
    if (fileBytes < 0 || Tcl_Seek(in.get(), 0, SEEK_SET) != 0)
        return posixError(interp, {"error reading ", temp.described()});
    if (reserveText(interp, text, fileBytes, block) != TCL_OK) return TCL_ERROR;
    char buffer[kCopyChunk];
    int n;
    while ((n = static_cast<int>(Tcl_Read(in.get(), buffer, kCopyChunk))) > 0)
        if (WriteBytes(&handle, buffer, n) != n) return dataTooLarge(interp, block);
    if (n < 0) return posixError(interp, {"error reading ", temp.described()});
    if (in.close(interp) != TCL_OK) return TCL_ERROR;
    if (PutCode(kPixoltDone, &handle) != 0) return dataTooLarge(interp, block);
    return TCL_OK;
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

int CommonWrite(Tcl_Interp *interp, const Subject &subject, const WriteRequest &request, DataHandle *handle,
                const Tk_PhotoImageBlock &block) {
    Tcl_Channel chan = handle->chan;
    SgiFile file;
    // Run-length rows of Tk's own layout go whole to the row writer, which
    // has buffers of its own; the others are split here, into planes.
    const bool wholePixels =
        request.settings.compression && !request.layout.grey && isTkLayout(block, request.layout);
    if (!wholePixels)
        file.planes = requireArray<uint8_t>(4 * static_cast<uint64_t>(block.width) *
                                            bandRows(block, request.settings.compression != 0));
    const int channels = request.layout.channels;
    sizeWriteBuffer(chan, block, channels);
    const uint16_t type = request.settings.compression ? kTypeRunLength8 : kTypeVerbatim8;
    Fault fault;
    if (!imageopen(chan, file.image, "w", type, 3, static_cast<uint16_t>(block.width),
                   static_cast<uint16_t>(block.height), static_cast<uint16_t>(channels), &fault))
        return writeError(interp, subject, fault);
    if (request.name != nullptr) {
        SgiHeader &h = file.image.header;
        std::memset(h.name, 0, sizeof h.name);
        std::memcpy(h.name, request.name->data(), request.name->size());
    }
    fault = wholePixels ? writePixelRows(file.image, block) : writeRows(file, block, request.layout);
    if (fault) return writeError(interp, subject, fault);
    if (request.settings.verbose) printImageInfo(interp, file.image, subject.reportName(), "Saving image:");
    if (!finishFile(file.image)) return writeError(interp, subject);
    return TCL_OK;
}

// The request is checked before anything is opened, so that a bad one
// never truncates a file; CommonWrite then writes what it asks for.
int ChnWriteNamed(Tcl_Interp *interp, const char *fileName, Tcl_Obj *format, Tk_PhotoImageBlock *block,
                  const std::string *name) {
    return guardedProc(interp, [&] {
        WriteRequest request{};
        if (CheckWrite(interp, format, *block, name, request) != TCL_OK) return TCL_ERROR;
        ChannelGuard out(OpenChannel(interp, fileName, kFilePermissions));
        if (!out) return TCL_ERROR;
        // The header goes in last, at the start: a pipe or a FIFO, which
        // cannot seek back, is refused before a byte goes out.
        if (Tcl_Tell(out.get()) < 0)
            return posixError(interp, {"couldn't write sgi image \"", fileName,
                                       "\": the SGI writer needs a file it can seek in (data -format sgi gives the bytes)"});
        DataHandle handle = ChannelHandle(out.get());
        const int result = CommonWrite(interp, fileName, request, &handle, *block);
        // Buffered bytes reach the disk only now, so a full disk may show here.
        if (out.close(nullptr) != TCL_OK && result == TCL_OK) return writeError(interp, fileName);
        return result;
    });
}

int StringWriteNamed(Tcl_Interp *interp, Tcl_Obj *format, Tk_PhotoImageBlock *block, const std::string *name) {
    return guardedProc(interp, [&] {
        WriteRequest request{};
        if (CheckWrite(interp, format, *block, name, request) != TCL_OK) return TCL_ERROR;
        DStringGuard text;
        TempFile temp;
        if (!temp.create(interp)) return TCL_ERROR;
        ChannelGuard out(temp.open(interp));
        if (!out) return TCL_ERROR;
        const Subject subject = Subject::data(interp, temp.name());
        DataHandle handle = ChannelHandle(out.get());
        if (CommonWrite(interp, subject, request, &handle, *block) != TCL_OK) return TCL_ERROR;
        if (out.close(nullptr) != TCL_OK) return writeError(interp, subject);
        if (encodeFile(interp, temp, *block, text.get()) != TCL_OK) return TCL_ERROR;
        Tcl_DStringResult(interp, &text.get());
        return TCL_OK;
    });
}

int ChnWrite(Tcl_Interp *interp, const char *fileName, Tcl_Obj *format,
             Tk_PhotoImageBlock *block) {
    // Only Tk 8.6 calls this one; with no format object it may not have
    // chosen us at all (unnamed.h).
    if (format == nullptr && !hasSgiExtension(fileName))
        return guardedProc(interp, [&] { return writeAsTkPpm(interp, fileName, *block); });
    return ChnWriteNamed(interp, fileName, format, block, nullptr);
}

int StringWrite(Tcl_Interp *interp, Tcl_Obj *format, Tk_PhotoImageBlock *block) {
    return StringWriteNamed(interp, format, block, nullptr);
}

}  // namespace pixolt
