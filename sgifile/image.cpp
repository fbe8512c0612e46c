// Opening an SGI image on a channel, header byte order, row positioning.
#include "image.h"

#include <climits>
#include <cstring>

#include "byteorder.h"

namespace {

// Tcl's channel calls take int counts; larger transfers go in pieces.
constexpr size_t kMaxTransfer = 1u << 30;

bool openForWriting(Tcl_Channel channel, SgiImage &image, uint16_t type, unsigned dim,
                    uint16_t xsize, uint16_t ysize, uint16_t zsize) {
    SgiHeader &h = image.header;
    h.type = type;
    h.xsize = xsize;
    h.ysize = dim > 1 ? ysize : 1;
    h.zsize = dim > 2 ? zsize : 1;
    h.dimension = h.zsize != 1 ? 3 : (h.ysize != 1 ? 2 : 1);
    h.minValue = 10000000;
    h.maxValue = 0;
    std::memset(h.name, 0, sizeof h.name);
    std::strcpy(h.name, "no name");
    h.wastedBytes = 0;

    // Reserves the header block; the writer rewrites it in file order at the end.
    unsigned char block[kSgiHeaderBlock] = {};
    std::memcpy(block, &h, sizeof h);
    return writeFully(channel, block, sizeof block);
}

bool openForReading(Tcl_Channel channel, SgiImage &image) {
    unsigned char block[kSgiHeaderBlock];
    return readFully(channel, block, sizeof block) && takeHeader(image, block);
}

// The tables of a file being read must lie inside it, so that a tiny file
// cannot make us allocate gigabytes for them.
bool tablesFitInFile(Tcl_Channel channel, uint64_t entries) {
    Tcl_WideInt fileSize = Tcl_Seek(channel, 0, SEEK_END);
    return fileSize >= 0 && static_cast<uint64_t>(fileSize) >= kSgiHeaderBlock + 8 * entries;
}

bool readTable(Tcl_Channel channel, void *table, uint64_t entries, bool swap) {
    if (!readFully(channel, table, 4 * entries)) return false;
    if (swap) swap32InPlace(static_cast<uint32_t *>(table), entries);
    return true;
}

bool openRowTables(Tcl_Channel channel, SgiImage &image, bool reading) {
    const uint64_t n = static_cast<uint64_t>(image.header.ysize) * image.header.zsize;
    if (reading && !tablesFitInFile(channel, n)) return false;
    image.rowStart.reset(static_cast<uint32_t *>(std::malloc(4 * n + 4)));
    image.rowLength.reset(static_cast<int32_t *>(std::malloc(4 * n + 4)));
    if (!image.rowStart || !image.rowLength) return false;
    image.tableEntries = n;
    image.rleEnd = kSgiHeaderBlock + 8 * n;
    if (!reading) {
        for (uint64_t i = 0; i < n; ++i) {
            image.rowStart[i] = 0;
            image.rowLength[i] = kRowNotWritten;
        }
        return true;
    }
    if (Tcl_Seek(channel, kSgiHeaderBlock, SEEK_SET) < 0) return false;
    return readTable(channel, image.rowStart.get(), n, image.swapBytes) &&
           readTable(channel, image.rowLength.get(), n, image.swapBytes);
}

int64_t verbatimRowOffset(const SgiHeader &h, int y, int z) {
    const int64_t rowBytes = static_cast<int64_t>(h.xsize) * bytesPerValue(h);
    switch (h.dimension) {
    case 1: return kSgiHeaderBlock;
    case 2: return kSgiHeaderBlock + y * rowBytes;
    case 3: return kSgiHeaderBlock + (y + static_cast<int64_t>(z) * h.ysize) * rowBytes;
    default: return -1;
    }
}

}  // namespace

bool readFully(Tcl_Channel channel, void *dst, size_t n) {
    char *p = static_cast<char *>(dst);
    while (n > 0) {
        const int piece = static_cast<int>(n < kMaxTransfer ? n : kMaxTransfer);
        if (Tcl_Read(channel, p, piece) != piece) return false;
        p += piece;
        n -= piece;
    }
    return true;
}

bool writeFully(Tcl_Channel channel, const void *src, size_t n) {
    const char *p = static_cast<const char *>(src);
    while (n > 0) {
        const int piece = static_cast<int>(n < kMaxTransfer ? n : kMaxTransfer);
        if (Tcl_Write(channel, p, piece) != piece) return false;
        p += piece;
        n -= piece;
    }
    return true;
}

bool readTracked(SgiImage &image, void *dst, size_t n) {
    const bool ok = readFully(image.channel, dst, n);
    image.filePosition = ok ? image.filePosition + static_cast<int64_t>(n) : -1;
    return ok;
}

bool writeTracked(SgiImage &image, const void *src, size_t n) {
    const bool ok = writeFully(image.channel, src, n);
    image.filePosition = ok ? image.filePosition + static_cast<int64_t>(n) : -1;
    return ok;
}

bool takeHeader(SgiImage &image, const unsigned char *block) {
    std::memcpy(&image.header, block, sizeof image.header);
    image.swapBytes = swap16(image.header.magic) == kSgiMagic ? 1 : 0;
    if (image.swapBytes) cvtimage(image);
    return image.header.magic == kSgiMagic;
}

void releaseImageBuffers(SgiImage &image) {
    image.rowBuffer.reset();
    image.rowStart.reset();
    image.rowLength.reset();
    image.rowBufferSize = 0;
    image.tableEntries = 0;
}

int imageopen(Tcl_Channel channel, SgiImage &image, const char *mode, uint16_t type,
              unsigned dim, uint16_t xsize, uint16_t ysize, uint16_t zsize) {
    if (mode[0] != '\0' && mode[1] == '+') return 0;
    const bool reading = mode[0] != 'w';
    const bool opened = reading ? openForReading(channel, image)
                                : openForWriting(channel, image, type, dim, xsize, ysize, zsize);
    if (!opened) return 0;
    image.flags = mode[0] == 'r' ? kOpenRead : kOpenWrite;
    if (isRunLength(image.header) && !openRowTables(channel, image, reading)) {
        releaseImageBuffers(image);
        return 0;
    }
    image.rowBufferSize = rowBufferBytes(image.header.xsize);
    image.rowBuffer.reset(static_cast<uint8_t *>(std::malloc(image.rowBufferSize)));
    if (!image.rowBuffer) {
        releaseImageBuffers(image);
        return 0;
    }
    image.y = 0;
    image.z = 0;
    image.channel = channel;
    image.filePosition = kSgiHeaderBlock;
    Tcl_Seek(channel, kSgiHeaderBlock, SEEK_SET);
    return 1;
}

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

int64_t rowTableEntry(const SgiHeader &h, int y, int z) {
    switch (h.dimension) {
    case 1: return 0;
    case 2: return y;
    case 3: return y + static_cast<int64_t>(z) * h.ysize;
    default: return -1;
    }
}

int64_t image_seek(SgiImage &image, int y, int z) {
    const SgiHeader &h = image.header;
    if (static_cast<unsigned>(y) >= h.ysize || static_cast<unsigned>(z) >= h.zsize) return -1;
    image.y = y;
    image.z = z;
    int64_t offset = -1;
    if (storageOf(h) == kStorageVerbatim) {
        offset = verbatimRowOffset(h, y, z);
    } else if (storageOf(h) == kStorageRunLength) {
        const int64_t entry = rowTableEntry(h, y, z);
        if (entry >= 0 && static_cast<uint64_t>(entry) < image.tableEntries)
            offset = image.rowStart[entry];
    }
    if (offset < 0) return -1;
    if (offset == image.filePosition) return offset;
    image.filePosition = offset;
    return Tcl_Seek(image.channel, offset, SEEK_SET);
}

void sgiClose(SgiFile &file) {
    file.pixelRow.reset();
    file.valueRow.reset();
}
