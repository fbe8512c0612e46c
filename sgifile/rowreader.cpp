#include "rowreader.h"

#include <algorithm>
#include <cstring>

#include "blocks.h"
#include "byteorder.h"
#include "rle.h"

namespace pixolt {

// Packed rows are unpacked where they were fetched into the channel row.
static_assert(ReadWindows::kSlack >= kRlePadding, "windows and the channel row must have the unpacker's room");

namespace {

// A verbatim row that the file is known to cut short is not read at all.
Fault checkVerbatimExtent(const SgiImage &image, int64_t offset, size_t bytes) {
    if (image.fileSize < 0) return Fault::NoFault;
    if (offset >= image.fileSize) return Fault::StartPastEnd;
    if (offset + static_cast<int64_t>(bytes) > image.fileSize) return Fault::FileEndsInside;
    return Fault::NoFault;
}

// The row's bytes from the read-ahead windows, channel z's stream.
const uint8_t *fetchRow(SgiImage &image, int64_t offset, size_t bytes, int z, Fault &fault) {
    const uint8_t *row = image.windows.fetch(image.channel, image.fileSize, offset, bytes, z, fault);
    image.filePosition = image.windows.channelPosition();
    return row;
}

// The high byte of each of n 2-byte values stored in the file's order, a
// block at a time (blocks.h): the reader keeps nothing else of them.  Taken
// as a host-order value, the high byte is its high byte when the file's
// order is the host's, else its low byte: Shift, fixed for the compiler.
template <unsigned Shift> void highBytesSome(const uint8_t *stored, uint8_t *__restrict bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint16_t value;
        std::memcpy(&value, stored + 2 * i, 2);
        bytes[i] = static_cast<uint8_t>(value >> Shift);
    }
}

template <unsigned Shift> void highBytesAt(const uint8_t *stored, uint8_t *bytes, size_t n) {
    inBlocks(n, [&](size_t at, size_t count) { highBytesSome<Shift>(stored + 2 * at, bytes + at, count); });
}

void highBytes(const SgiImage &image, const uint8_t *stored, uint8_t *bytes, size_t n) {
    if (image.swapBytes) highBytesAt<0>(stored, bytes, n);
    else highBytesAt<8>(stored, bytes, n);
}

// A row read from the file waits as 8-bit values: 1-byte values where they
// were fetched, 2-byte ones as their high bytes in the channel row
// (`plane`).
Fault readVerbatim(SgiImage &image, int y, int z, uint8_t *plane, const uint8_t *&bytes) {
    const size_t n = image.header.xsize;
    const bool shorts = bytesPerValue(image.header) == 2;
    const size_t length = shorts ? 2 * n : n;
    const int64_t offset = rowOffset(image, y, z);
    if (offset < 0) return Fault::OutsideImage;
    if (const Fault cut = checkVerbatimExtent(image, offset, length)) return cut;
    Fault fault;
    const uint8_t *row = fetchRow(image, offset, length, z, fault);
    if (row == nullptr) return fault == Fault::EndPastEnd ? Fault::FileEndsInside : fault;
    if (shorts) {
        highBytes(image, row, plane, n);
        row = plane;
    }
    bytes = row;
    return Fault::NoFault;
}

// What the table says of a packed row, checked before anything is read.
Fault checkPackedRow(const SgiImage &image, int64_t entry) {
    if (entry < 0 || static_cast<uint64_t>(entry) >= image.tableEntries) return Fault::OutsideImage;
    const int32_t length = image.rowLength[entry];
    if (length == kRowNotWritten) return Fault::NeverWritten;
    if (length < 0) return Fault::NegativeLength;
    if (static_cast<size_t>(length) > image.rowBufferSize) return Fault::TooLong;
    if (image.fileSize < 0) return Fault::NoFault;
    const int64_t start = image.rowStart[entry];
    if (start >= image.fileSize) return Fault::StartPastEnd;
    if (start + length > image.fileSize) return Fault::EndPastEnd;
    return Fault::NoFault;
}

Fault unpackFault(long expanded) {
    return expanded == kRleTooManyValues ? Fault::TooManyValues : Fault::NoTerminator;
}

// A stored row is trusted only as far as the buffers go: its length must fit
// the row buffer and the file, and its packets the row.  Packets unpack
// into the channel's plane, 2-byte ones to their values' high bytes, once
// brought into host order in rowBuffer (a packed row may serve several
// entries, so the fetched bytes stay as they are).
Fault readPacked(SgiImage &image, int y, int z, uint8_t *plane) {
    const SgiHeader &h = image.header;
    const int b = bytesPerValue(h);
    const int64_t entry = rowTableEntry(h, y, z);
    if (const Fault fault = checkPackedRow(image, entry)) return fault;
    const auto length = static_cast<size_t>(image.rowLength[entry]);
    Fault fault;
    const uint8_t *packed = fetchRow(image, image.rowStart[entry], length, z, fault);
    if (packed == nullptr) return fault;
    const size_t units = length / b;
    if (b == 2) {
        std::memcpy(image.rowBuffer.get(), packed, length);
        if (image.swapBytes) swap16InPlace(reinterpret_cast<uint16_t *>(image.rowBuffer.get()), units);
        packed = image.rowBuffer.get();
    }
    // The window and the plane both have room past their bytes; 2-byte
    // values go straight to their high bytes.
    const long expanded =
        b == 1 ? image_rle_expand_padded(packed, length, plane, h.xsize)
               : image_rle_expand_high(reinterpret_cast<const uint16_t *>(packed), units, plane, h.xsize);
    if (expanded < 0) return unpackFault(expanded);
    // A row that states fewer values than the width ends in zeros.
    const size_t given = static_cast<size_t>(expanded);
    std::memset(plane + given, 0, h.xsize - given);
    return Fault::NoFault;
}

void place(const uint8_t *bytes, uint8_t *dst, int stride, int count) {
    for (int i = 0; i < count; ++i) dst[static_cast<size_t>(i) * stride] = bytes[i];
}

// Values one after the other (stride 1, the photo reader's planes) are one
// copy; any other stride goes byte by byte.
void placeBytes(const uint8_t *bytes, uint8_t *row, int channel, int stride, int count) {
    if (stride == 1) return static_cast<void>(std::memcpy(row + channel, bytes, static_cast<size_t>(count)));
    place(bytes, row + channel, stride, count);
}

const uint8_t *channelBytes(SgiFile &file, int channel, int fileRow, Fault &fault) {
    SgiImage &image = file.image;
    const SgiHeader &h = image.header;
    fault = Fault::NotOpen;
    if ((image.flags & kOpenRead) == 0) return nullptr;
    // Rows outside the image would make the row tables be read out of range.
    fault = Fault::OutsideImage;
    if (static_cast<unsigned>(fileRow) >= h.ysize || static_cast<unsigned>(channel) >= h.zsize) return nullptr;
    fault = Fault::NoMemory;
    if (!file.channelRow) file.channelRow = allocateArray<uint8_t>(file.channelRowBytes());
    if (!file.channelRow) return nullptr;
    uint8_t *plane = file.channelRow.get();
    const int y = storedRow(h, fileRow), z = storedChannel(h, channel);
    const uint8_t *bytes = plane;
    fault = isRunLength(h) ? readPacked(image, y, z, plane) : readVerbatim(image, y, z, plane, bytes);
    return fault ? nullptr : bytes;
}

}  // namespace

int readChannel(SgiFile &file, uint8_t *row, int channel, int stride, int fileRow, int count,
                Fault *fault) {
    Fault result;
    const uint8_t *bytes = channelBytes(file, channel, fileRow, result);
    if (fault != nullptr) *fault = result;
    if (bytes == nullptr) return 0;
    placeBytes(bytes, row, channel, stride, count);
    return 1;
}

}  // namespace pixolt
