// Opening an SGI image on a channel, header byte order, row positioning.
#include "image.h"

#include <algorithm>
#include <cstring>

#include "byteorder.h"
#include "chanio.h"

namespace pixolt {

namespace {

// Writes this large go around the channel's buffer, which would only copy them.
constexpr size_t kRawTransfer = 64 * 1024;

// The product is taken in 64 bits: 65535 rows of 65535 channels are 4294836225 entries, more than
// a signed 32-bit int can hold.
uint64_t tableEntries(const SgiHeader &h) { return uint64_t{h.ysize} * h.zsize; }

// Rows a verbatim image stores: one, one per row, or one per row and channel.
uint64_t storedRows(const SgiHeader &h) {
    // With ysize 100 and zsize 3 this gives 1 row for dimension 1, 100 for dimension 2 and 300 for
    // dimension 3.
    const uint64_t rows = h.dimension >= 2 ? h.ysize : 1;
    return h.dimension >= 3 ? rows * h.zsize : rows;
}

Fault openForWriting(Tcl_Channel channel, SgiImage &image, uint16_t type, unsigned dim,
                     uint16_t xsize, uint16_t ysize, uint16_t zsize) {
    SgiHeader &h = image.header;
    h.magic = kSgiMagic;
    h.type = type;
    h.xsize = xsize;
    // Sizes beyond the dimension asked for are set to 1, and the dimension is then derived again
    // from what is left. Asking for 3 with 100 rows and 1 channel stores dimension 2; 1 row with 3
    // channels keeps 3, since the channels are looked at first.
    h.ysize = dim > 1 ? ysize : 1;
    h.zsize = dim > 2 ? zsize : 1;
    h.dimension = h.zsize != 1 ? 3 : (h.ysize != 1 ? 2 : 1);
    h.minValue = kMinValueUnset;
    h.maxValue = 0;
    std::memset(h.name, 0, sizeof h.name);
    std::strcpy(h.name, "no name");
    h.wastedBytes = 0;
    // Files are big-endian whatever the host.
    image.swapBytes = hostIsLittleEndian() ? 1 : 0;
    // An image no reader would take is not begun: putrow then needs no
    // check of its own.
    if (const Fault fault = checkHeader(h)) return fault;

    // Reserves the header block as zeros: the writer puts the header there
    // last, so that a write that never finishes leaves no file that a
    // reader takes for an SGI image.
    const unsigned char block[kSgiHeaderBlock] = {};
    return writeFully(channel, block, sizeof block) ? Fault() : Fault::ofCall(Fault::HeaderNotWritten);
}

// The channel's length, leaving it at the end; -1 when it cannot seek.
int64_t channelLength(Tcl_Channel channel) { return Tcl_Seek(channel, 0, SEEK_END); }

// The header block comes through the read-ahead windows, whose first load
// takes as much of the file as a window holds: a small file is read whole,
// once, its tables and rows then served from that load.
Fault openForReading(Tcl_Channel channel, SgiImage &image) {
    image.fileSize = channelLength(channel);
    const size_t ahead = image.fileSize > 0 ? static_cast<size_t>(std::min<int64_t>(
                                                  image.fileSize, static_cast<int64_t>(ReadWindows::kMaxWindow)))
                                            : 0;
    Fault fault;
    const uint8_t *block = image.windows.fetch(channel, image.fileSize, 0, kSgiHeaderBlock, 0, fault, ahead);
    if (block == nullptr) return Fault::Cut;
    if (!takeHeader(image, block)) return Fault::Magic;
    const int64_t available = image.fileSize < 0 ? -1 : image.fileSize - kSgiHeaderBlock;
    return checkImage(image.header, available, Extent::Tables);
}

void takeTable(const uint8_t *bytes, void *table, uint64_t entries, bool swap) {
    std::memcpy(table, bytes, 4 * entries);
    if (swap) swap32InPlace(static_cast<uint32_t *>(table), entries);
}

Fault openRowTables(Tcl_Channel channel, SgiImage &image, bool reading) {
    const uint64_t n = tableEntries(image.header);
    image.rowStart = allocateArray<uint32_t>(n);
    image.rowLength = allocateArray<int32_t>(n);
    if (!image.rowStart || !image.rowLength) return Fault::NoMemory;
    image.tableEntries = n;
    image.rleEnd = kSgiHeaderBlock + 8 * n;
    if (!reading) {
        for (uint64_t i = 0; i < n; ++i) {
            image.rowStart[i] = 0;
            image.rowLength[i] = kRowNotWritten;
        }
        return Fault::NoFault;
    }
    // Both tables, one after the other, from the windows (n is at most
    // 65535 x 65535, so 8n fits a size_t wherever the tables could be had).
    Fault fault;
    const uint8_t *tables = image.windows.fetch(channel, image.fileSize, kSgiHeaderBlock, 8 * n, 0, fault);
    if (tables == nullptr) return Fault::Cut;
    takeTable(tables, image.rowStart.get(), n, image.swapBytes);
    takeTable(tables + 4 * n, image.rowLength.get(), n, image.swapBytes);
    return Fault::NoFault;
}

Fault openImage(Tcl_Channel channel, SgiImage &image, bool reading, uint16_t type,
                unsigned dim, uint16_t xsize, uint16_t ysize, uint16_t zsize) {
    const Fault opened = reading ? openForReading(channel, image)
                                 : openForWriting(channel, image, type, dim, xsize, ysize, zsize);
    if (opened) return opened;
    image.flags = reading ? kOpenRead : kOpenWrite;
    if (isRunLength(image.header)) {
        if (const Fault tables = openRowTables(channel, image, reading)) return tables;
    }
    image.rowBufferSize = rowBufferBytes(image.header.xsize);
    image.rowBuffer = allocateArray<uint8_t>(image.rowBufferSize);
    if (!image.rowBuffer) return Fault::NoMemory;
    image.channel = channel;
    // A reader's channel stands where the windows left it, and they keep
    // track of it; a writer's goes to its first row.
    if (reading) {
        image.filePosition = image.windows.channelPosition();
    } else {
        image.filePosition = seekForWriting(channel, kSgiHeaderBlock) ? kSgiHeaderBlock : -1;
    }
    return Fault::NoFault;
}

// Verbatim rows lie in the order of their table entries.
int64_t verbatimRowOffset(const SgiHeader &h, int y, int z) {
    // Entry 205 of an image 200 wide with 1 byte per value starts 205 * 200 = 41000 bytes past the
    // header block.
    const int64_t entry = rowTableEntry(h, y, z);
    if (entry < 0) return -1;
    return kSgiHeaderBlock + entry * h.xsize * bytesPerValue(h);
}

}  // namespace

Fault checkHeader(const SgiHeader &h) {
    if (h.magic != kSgiMagic) return Fault::Magic;
    if (h.xsize == 0 || h.ysize == 0) return Fault::Empty;
    if (h.zsize == 0) return Fault::NoChannels;
    if (h.dimension < 1 || h.dimension > 3) return Fault::Dimension;
    if (storageOf(h) != kStorageVerbatim && storageOf(h) != kStorageRunLength) return Fault::Storage;
    if (bytesPerValue(h) != 1 && bytesPerValue(h) != 2) return Fault::BytesPerValue;
    return Fault::NoFault;
}

Fault checkPictureChannels(const SgiHeader &h) {
    return h.zsize > kMaxPictureChannels ? Fault::TooManyChannels : Fault::NoFault;
}

// A run-length image needs its tables whatever the extent, 8 bytes per entry. A verbatim one of
// 200 by 100 by 3 at 1 byte per value needs 300 * 200 = 60000 bytes, or none when only tables are
// asked for.
uint64_t bytesAfterHeader(const SgiHeader &h, Extent extent) {
    if (isRunLength(h)) return 8 * tableEntries(h);
    if (extent == Extent::Tables) return 0;
    return storedRows(h) * h.xsize * static_cast<uint64_t>(bytesPerValue(h));
}

// The header goes first, so that the byte count is worked out only from sizes and a storage
// already accepted.
Fault checkImage(const SgiHeader &h, int64_t bytesAvailable, Extent extent) {
    if (const Fault fault = checkHeader(h)) return fault;
    const uint64_t needed = bytesAfterHeader(h, extent);
    if (needed == 0) return Fault::NoFault;
    if (bytesAvailable >= 0 && needed <= static_cast<uint64_t>(bytesAvailable)) return Fault::NoFault;
    return isRunLength(h) ? Fault::Cut : Fault::PixelsCut;
}

// The position is counted on rather than asked of the channel, which lets image_seek skip the seek
// between rows written one after another. After a failure it is unknown, as part of the bytes may
// have gone out.
bool writeTracked(SgiImage &image, const void *src, size_t n) {
    const bool ok = writeFully(image.channel, src, n, n >= kRawTransfer);
    image.filePosition = ok ? image.filePosition + static_cast<int64_t>(n) : -1;
    return ok;
}

// Tries the swapped magic first: 474 in the other byte order reads as 55809, and swapping gives
// 474 again. When neither order fits, the result is false, with the header already overwritten by
// the block's bytes.
bool takeHeader(SgiImage &image, const unsigned char *block) {
    std::memcpy(&image.header, block, sizeof image.header);
    image.swapBytes = swap16(image.header.magic) == kSgiMagic ? 1 : 0;
    if (image.swapBytes) cvtimage(image);
    return image.header.magic == kSgiMagic;
}

// The counts go to 0 with the buffers, so that rowOffset refuses every run-length row instead of
// reading a released table.
void releaseImageBuffers(SgiImage &image) {
    image.rowBuffer.reset();
    image.rowStart.reset();
    image.rowLength.reset();
    image.rowBufferSize = 0;
    image.tableEntries = 0;
}

// Any mode not starting with 'w' opens for reading. Gives 1 on success and 0 on failure, when the
// buffers are released but the channel stays open for the caller to deal with.
int imageopen(Tcl_Channel channel, SgiImage &image, const char *mode, uint16_t type,
              unsigned dim, uint16_t xsize, uint16_t ysize, uint16_t zsize, Fault *fault) {
    const Fault result = openImage(channel, image, mode[0] != 'w', type, dim, xsize, ysize, zsize);
    if (fault != nullptr) *fault = result;
    if (!result) return 1;
    releaseImageBuffers(image);
    return 0;
}

// Swaps the magic along with the other numbers, so a second call undoes the first. The name is
// bytes and stays as it is.
void cvtimage(SgiImage &image) {
    SgiHeader &h = image.header;
    h.magic = swap16(h.magic);
    h.type = swap16(h.type);
    h.dimension = swap16(h.dimension);
    h.xsize = swap16(h.xsize);
    h.ysize = swap16(h.ysize);
    h.zsize = swap16(h.zsize);
    h.minValue = swap32(h.minValue);
    h.maxValue = swap32(h.maxValue);
    h.wastedBytes = swap32(h.wastedBytes);
}

// The tables hold all rows of one channel before the next: with ysize 100, stored row 5 of stored
// channel 2 is entry 205.
int64_t rowTableEntry(const SgiHeader &h, int y, int z) {
    if (h.dimension < 1 || h.dimension > 3) return -1;
    return storedRow(h, y) + static_cast<int64_t>(storedChannel(h, z)) * h.ysize;
}

int64_t rowOffset(const SgiImage &image, int y, int z) {
    const SgiHeader &h = image.header;
    // The casts turn a negative row or channel into a huge number, so one comparison catches both
    // ends.
    if (static_cast<unsigned>(y) >= h.ysize || static_cast<unsigned>(z) >= h.zsize) return -1;
    if (storageOf(h) == kStorageVerbatim) return verbatimRowOffset(h, y, z);
    if (storageOf(h) != kStorageRunLength) return -1;
    const int64_t entry = rowTableEntry(h, y, z);
    if (entry < 0 || static_cast<uint64_t>(entry) >= image.tableEntries) return -1;
    // A packed row that has not been given a start yet yields 0, the value the tables are filled
    // with for writing.
    return image.rowStart[entry];
}

// Gives the offset reached, or -1 for a row outside the image or a failed seek. Rows taken in file
// order need no seek at all, provided each transfer keeps filePosition in step with the channel.
int64_t image_seek(SgiImage &image, int y, int z) {
    const int64_t offset = rowOffset(image, y, z);
    if (offset < 0) return -1;
    if (offset == image.filePosition) return offset;
    // Recorded only once the channel is there, so that a failed seek makes
    // the next positioning seek again.
    const bool reached = (image.flags & kOpenWrite) != 0 ? seekForWriting(image.channel, offset)
                                                         : Tcl_Seek(image.channel, offset, SEEK_SET) == offset;
    image.filePosition = reached ? offset : -1;
    return image.filePosition;
}

}  // namespace pixolt
