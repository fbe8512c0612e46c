// The SGI image record and the file layout it describes.
//
// File layout (every number big-endian):
//
//   offset  width  field
//        0      2  magic        474 (bytes 01 DA)
//        2      1  storage      0 = verbatim, 1 = run-length
//        3      1  bytes/value  1 or 2
//        4      2  dimension    1: one row; 2: ysize rows; 3: ysize rows × zsize channels
//        6      2  xsize        values per row
//        8      2  ysize        rows per channel; row 0 is the bottom of the picture
//       10      2  zsize        channels
//       12      4  minValue, 16: maxValue, 20: wastedBytes
//       24     80  name         zero padded
//      104      4  colormap     never interpreted
//      108    404  zero         ignored when reading
//
// Verbatim: row y of channel z starts at 512 + (y + z·ysize)·xsize·b.
// Run-length, n = ysize·zsize: at 512 a table of n row starts (4 bytes each),
// at 512 + 4n a table of n row lengths, the packed rows from 512 + 8n on.
// Entry of row y, channel z: y + z·ysize (0 for dimension 1, y for 2).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <tcl.h>

#include "fault.h"
#include "heap.h"
#include "readwindow.h"

namespace pixolt {

struct SgiHeader {
    uint16_t magic;
    uint16_t type;  // storage in the high byte, bytes per value in the low byte
    uint16_t dimension;
    uint16_t xsize;
    uint16_t ysize;
    uint16_t zsize;
    uint32_t minValue;
    uint32_t maxValue;
    uint32_t wastedBytes;
    char name[80];
    int32_t colormap;
};
static_assert(sizeof(SgiHeader) == 108, "the header record must match the file's 108 bytes");
static_assert(std::is_trivially_copyable_v<SgiHeader>);

inline constexpr uint16_t kSgiMagic = 474;
// The most bytes of an image name: the header's 80, one kept for the end zero.
inline constexpr size_t kSgiNameBytes = 79;
inline constexpr int kSgiHeaderBlock = 512;  // header area before the tables or the rows
inline constexpr uint16_t kStorageVerbatim = 0x000;
inline constexpr uint16_t kStorageRunLength = 0x100;
// The two types the writer produces: one byte per value, either storage.
inline constexpr uint16_t kTypeVerbatim8 = kStorageVerbatim | 1;
inline constexpr uint16_t kTypeRunLength8 = kStorageRunLength | 1;
// Open modes kept in SgiImage::flags.
inline constexpr uint16_t kOpenWrite = 1;
inline constexpr uint16_t kOpenRead = 2;
// The writer's smallest value before any row: above every 1- and 2-byte
// value, so that the first row's smallest replaces it.
inline constexpr uint32_t kMinValueUnset = 10000000;
// Marks a row that was never written in the row-length table.
inline constexpr int32_t kRowNotWritten = -1;

inline uint16_t storageOf(const SgiHeader &h) { return h.type & 0xff00; }
inline int bytesPerValue(const SgiHeader &h) { return h.type & 0xff; }
inline bool isRunLength(const SgiHeader &h) { return storageOf(h) == kStorageRunLength; }

// The row and channel that the file stores for row y of channel z: fewer
// dimensions store fewer of them, and the others repeat those.
inline int storedRow(const SgiHeader &h, int y) { return h.dimension >= 2 ? y : 0; }
inline int storedChannel(const SgiHeader &h, int z) { return h.dimension >= 3 ? z : 0; }

// Whether the header's values are ones this layout knows: magic, a width,
// height and channel count of at least 1, dimension 1 to 3, verbatim or
// run-length storage, 1 or 2 bytes per value.  Every path that takes a
// header asks this, opening for writing too.
Fault checkHeader(const SgiHeader &h);

// The channels a picture has: red, green, blue and alpha at most.  The file
// layer reads any number; a reader of pictures takes 1 to 4, which it asks
// here (TooManyChannels) after checkHeader.
inline constexpr int kMaxPictureChannels = 4;
Fault checkPictureChannels(const SgiHeader &h);

// How much of an image must lie after its 512-byte header block: the row
// tables of a run-length image, and with Extent::Pixels also the pixel data
// of a verbatim image (run-length rows are judged one by one as they are read).
enum class Extent { Tables, Pixels };
uint64_t bytesAfterHeader(const SgiHeader &h, Extent extent);
// checkHeader, then that extent against the bytes the source holds after
// its header block (-1: cannot be told, which only an extent of 0 passes).
Fault checkImage(const SgiHeader &h, int64_t bytesAvailable, Extent extent);

struct SgiImage {
    SgiHeader header{};
    Tcl_Channel channel = nullptr;  // not owned
    uint16_t flags = 0;
    int16_t swapBytes = 0;
    HeapArray<uint8_t> rowBuffer;  // a row on its way to or from the file
    size_t rowBufferSize = 0;
    int64_t filePosition = 0;  // where the channel is believed to stand; -1 if unknown
    int64_t fileSize = -1;     // reading: the file's length, -1 if it cannot be told
    uint64_t rleEnd = 0;       // where the next packed row is appended
    HeapArray<uint32_t> rowStart;
    HeapArray<int32_t> rowLength;
    uint64_t tableEntries = 0;  // entries in rowStart and rowLength
    ReadWindows windows;        // reading: where rows are fetched from
};

// An image and the row buffers of one read or write.
struct SgiFile {
    SgiImage image;
    HeapArray<uint8_t> channelRow;  // reader: one channel's 8-bit row, with the unpacker's room
    HeapArray<uint8_t> planes;      // writer: the channels of a band of rows
    size_t channelRowBytes() const { return image.header.xsize + size_t{ReadWindows::kSlack}; }
};

// Bytes of rowBuffer for a row of xsize values, the longest stored row the
// reader takes.  ×4: a row packed one value per packet in 2-byte units
// (a header and a value, 4 bytes a value), which other encoders may write;
// xsize/64 and 8: room to spare past that (the terminator, and the headers
// of the encoder's own worst case, one per 126 values, well inside it).
inline size_t rowBufferBytes(uint16_t xsize) {
    return (static_cast<size_t>(xsize) + xsize / 64) * 4 + 8;
}

// Opens an image on a channel standing at its start.  Reading ("r") takes
// the header in either byte order and refuses one that checkImage refuses
// for its tables; writing ("w") fills the header from the arguments (magic,
// the host's byte order, the name) and reserves the header block.  Returns
// 1 when open, else 0 with the reason in *fault (if given) and nothing held.
int imageopen(Tcl_Channel channel, SgiImage &image, const char *mode, uint16_t type,
              unsigned dim, uint16_t xsize, uint16_t ysize, uint16_t zsize,
              Fault *fault = nullptr);
void cvtimage(SgiImage &image);
// Takes the header fields from the first 108 bytes of a header block, in
// whichever byte order its magic shows.  False when the magic is not 474.
bool takeHeader(SgiImage &image, const unsigned char *block);
// The file offset of row y of channel z (y and z as the file stores them);
// -1 when the image has no such row.
int64_t rowOffset(const SgiImage &image, int y, int z);
// Positions the channel on row y of channel z; the offset, or -1 when the
// image has no such row or the channel could not seek there.
int64_t image_seek(SgiImage &image, int y, int z);
void releaseImageBuffers(SgiImage &image);

// Index into the row tables for row y of channel z, by the image's dimension;
// -1 for a dimension the layout does not know.
int64_t rowTableEntry(const SgiHeader &h, int y, int z);

// A write that keeps filePosition by the layer's rule: it grows by n after
// a transfer of exactly n bytes and becomes -1 after any other outcome.
// (Reads keep it through the read-ahead windows.)
bool writeTracked(SgiImage &image, const void *src, size_t n);

}  // namespace pixolt
