// Fuzz target: the photo writer.  The input picks a photo block (its size,
// including 1 x N and N x 1, its pixel size, channel offsets and alpha, or
// Tk's own layout), the options (-compression, -matte, -grey) and the
// pixels; CheckWrite checks the request and CommonWrite, the write ChnWrite
// and StringWrite end in, writes it into a channel over memory.  The file
// must then be sound: every packed row inside it, after the tables; the header's value range that of the
// values written; the file read back by the second decoder (oracle.cpp)
// and by the module's own reader giving the block's pixels, alpha as the
// options say; and where the write took Tk's layout whole, every vector
// path of the pixel split packing the rows as the portable one does.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../photo/guard.h"
#include "../../photo/read.h"
#include "../../photo/write.h"
#include "../../sgifile/rowwriter.h"
#include "fake_photo.h"
#include "../helper/memory_channel.h"
#include "oracle.h"

using namespace pixolt;

namespace {

[[noreturn]] void unsound(const char *what) {
    std::fprintf(stderr, "fuzz_write: the written file is unsound: %s\n", what);
    std::abort();
}

uint32_t be32(const std::vector<uint8_t> &b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

struct Picture {
    Tk_PhotoImageBlock block{};
    std::vector<uint8_t> pixels;
    bool rle = true;
    bool matte = true;
    bool grey = false;
};

// The first bytes of the input shape the block, the rest fill its pixels.
Picture pictureOf(const uint8_t *data, size_t size) {
    Picture p;
    auto byte = [&](size_t i) { return i < size ? data[i] : uint8_t{0}; };
    const uint8_t shape = byte(0);
    int width = 1 + byte(1) % 70, height = 1 + byte(2) % 70;
    if (shape & 0x40) height = 1;  // a single row
    if (shape & 0x80) width = 1;   // a single column
    const int pixelSize = 1 + byte(3) % 4;
    p.rle = (shape & 1) == 0;
    p.matte = (shape & 2) == 0;
    p.grey = (shape & 0x10) != 0;
    Tk_PhotoImageBlock &b = p.block;
    b.width = width;
    b.height = height;
    b.pixelSize = pixelSize;
    b.pitch = width * pixelSize + byte(4) % 3;  // rows may be padded
    for (int k = 0; k < 4; ++k) b.offset[k] = byte(5 + k) % pixelSize;
    if (shape & 4) b.offset[0] = b.offset[1] = b.offset[2] = byte(5) % pixelSize;  // grey
    if (shape & 0x20) {  // Tk's own layout, which run-length writes take whole
        b.pixelSize = 4;
        b.pitch = width * 4 + byte(4) % 3;
        for (int k = 0; k < 4; ++k) b.offset[k] = k;
    }
    p.pixels.resize(static_cast<size_t>(b.pitch) * height);
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = size > 9 ? data[9 + i % (size - 9)] : uint8_t(i);
    // Long runs as well as noise: the input's own bytes repeat when it is short.
    if (shape & 8) std::fill(p.pixels.begin(), p.pixels.begin() + static_cast<long>(p.pixels.size() / 2), byte(9));
    b.pixelPtr = p.pixels.data();
    return p;
}

// The channels the writer takes from a pixel: red, green, blue (or their
// grey) and, with the matte setting on and a byte after the colours, alpha.
int channelsOf(const Picture &p) {
    const Tk_PhotoImageBlock &b = p.block;
    const int afterColour = std::max(b.offset[0], b.offset[2]) + 1;
    return (p.grey ? 1 : 3) + (p.matte && afterColour < b.pixelSize ? 1 : 0);
}

// Whether the write took its rows whole, Tk's layout, to the pixel row
// writer.
bool takenWhole(const Picture &p) {
    const Tk_PhotoImageBlock &b = p.block;
    return p.rle && !p.grey && b.pixelSize == 4 && b.offset[0] == 0 && b.offset[1] == 1 && b.offset[2] == 2 &&
           b.offset[3] == 3;
}

// The packed rows and tables of the picture's rows as the pixel row writer
// gives them on one path.
std::vector<uint8_t> packedWith(const PixelSplitPath &path, const Picture &p, int channels) {
    const Tk_PhotoImageBlock &b = p.block;
    MemoryFile out;
    ChannelGuard chan(openMemoryFile(out));
    SgiImage image;
    PixelRowWriter writer;
    if (!imageopen(chan.get(), image, "w", kTypeRunLength8, 3, static_cast<uint16_t>(b.width),
                   static_cast<uint16_t>(b.height), static_cast<uint16_t>(channels)) ||
        writer.open(image, path))
        unsound("the pixel row writer does not open");
    for (int r = 0; r < b.height; ++r) {
        const uint8_t *row = b.pixelPtr + static_cast<size_t>(r) * b.pitch;
        if (writer.put(row, b.height - 1 - r, r + 1 < b.height ? row + b.pitch : nullptr))
            unsound("the pixel row writer fails");
    }
    if (writer.finish()) unsound("the pixel row writer fails");
    Tcl_Flush(chan.get());
    std::vector<uint8_t> result = std::move(out.bytes);
    const auto *starts = reinterpret_cast<const uint8_t *>(image.rowStart.get());
    const auto *lengths = reinterpret_cast<const uint8_t *>(image.rowLength.get());
    result.insert(result.end(), starts, starts + 4 * image.tableEntries);
    result.insert(result.end(), lengths, lengths + 4 * image.tableEntries);
    return result;
}

// Every path this processor has packs as the portable one does.
void checkPaths(const Picture &p, int channels) {
    const auto paths = pixelSplitPaths();
    const std::vector<uint8_t> portable = packedWith(paths.front(), p, channels);
    for (const auto &path : paths.subspan(1))
        if (packedWith(path, p, channels) != portable) unsound(path.name);
}

// Value z of a pixel as the file must hold it: red, green, blue, alpha; or
// Tk's grey (-grayscale: 11, 16 and 5 of 32, rounded), alpha.
uint8_t valueOf(const Picture &p, int x, int r, int z) {
    const Tk_PhotoImageBlock &b = p.block;
    const unsigned char *px = b.pixelPtr + static_cast<size_t>(r) * b.pitch + static_cast<size_t>(x) * b.pixelSize;
    const int alphaAt = std::max(b.offset[0], b.offset[2]) + 1;
    if (p.grey) {
        if (z == 1) return px[alphaAt];
        return static_cast<uint8_t>((px[b.offset[0]] * 11 + px[b.offset[1]] * 16 + px[b.offset[2]] * 5 + 16) >> 5);
    }
    return px[z < 3 ? b.offset[z] : alphaAt];
}

void checkLayout(const std::vector<uint8_t> &file, const Picture &p, int channels) {
    const Tk_PhotoImageBlock &b = p.block;
    if (file.size() < 512) unsound("no header");
    uint32_t lo = 255, hi = 0;
    for (int r = 0; r < b.height; ++r)
        for (int x = 0; x < b.width; ++x)
            for (int z = 0; z < channels; ++z) {
                lo = std::min<uint32_t>(lo, valueOf(p, x, r, z));
                hi = std::max<uint32_t>(hi, valueOf(p, x, r, z));
            }
    if (be32(file, 12) != lo || be32(file, 16) != hi) unsound("the value range");
    if (!p.rle) {
        if (file.size() != 512 + static_cast<size_t>(channels) * b.width * b.height) unsound("the verbatim size");
        return;
    }
    const size_t n = static_cast<size_t>(b.height) * channels;
    if (file.size() < 512 + 8 * n) unsound("the row tables");
    for (size_t e = 0; e < n; ++e) {
        const uint64_t start = be32(file, 512 + 4 * e), length = be32(file, 512 + 4 * n + 4 * e);
        if (start < 512 + 8 * n || start + length > file.size() || length == 0) unsound("a packed row outside the file");
    }
}

void checkPixels(const std::vector<uint8_t> &rgba, int width, const Picture &p, int channels, const char *who) {
    const Tk_PhotoImageBlock &b = p.block;
    for (int r = 0; r < b.height; ++r)
        for (int x = 0; x < b.width; ++x) {
            const uint8_t *px = &rgba[(static_cast<size_t>(r) * width + x) * 4];
            for (int z = 0; z < 3; ++z)
                if (px[z] != valueOf(p, x, r, p.grey ? 0 : z)) unsound(who);
            const bool alpha = channels == 2 || channels == 4;
            if (px[3] != (alpha ? valueOf(p, x, r, channels - 1) : 255)) unsound(who);
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Tcl_Interp *interp = startFuzzEnvironment();
    Picture p = pictureOf(data, size);
    Tcl_Obj *format = Tcl_NewStringObj((std::string("sgi -compression ") + (p.rle ? "rle" : "none") +
                                        " -matte " + (p.matte ? "1" : "0") + " -grey " + (p.grey ? "1" : "0"))
                                           .c_str(),
                                       -1);
    Tcl_IncrRefCount(format);
    MemoryFile file;
    {
        ChannelGuard chan(openMemoryFile(file));
        DataHandle handle = ChannelHandle(chan.get());
        WriteRequest request{};
        if (CheckWrite(interp, format, p.block, nullptr, request) != TCL_OK ||
            CommonWrite(interp, "output.sgi", request, &handle, p.block) != TCL_OK)
            unsound("the write failed");
    }
    const int channels = channelsOf(p);
    checkLayout(file.bytes, p, channels);
    if (takenWhole(p)) checkPaths(p, channels);
    const OracleImage second = decodeSgi(file.bytes, true);
    if (second.verdict != OracleImage::Verdict::Decoded || second.width != p.block.width ||
        second.height != p.block.height)
        unsound("the second decoder does not take it");
    checkPixels(second.rgba, second.width, p, channels, "the second decoder reads other pixels");
    FakePhoto photo;
    file.position = 0;
    {
        ChannelGuard chan(openMemoryFile(file));
        if (ChnRead(interp, chan.get(), "output.sgi", nullptr, photo.handle(), 0, 0, p.block.width,
                    p.block.height, 0, 0) != TCL_OK)
            unsound("the reader refuses it");
    }
    checkPixels(photo.rgba, photo.width, p, channels, "the reader reads other pixels");
    Tcl_DecrRefCount(format);
    Tcl_ResetResult(interp);
    return 0;
}
