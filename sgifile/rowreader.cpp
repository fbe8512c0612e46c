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

void highBytes(bool swapBytes, const uint8_t *stored, uint8_t *bytes, size_t n) {
    if (swapBytes) highBytesAt<0>(stored, bytes, n);
    else highBytesAt<8>(stored, bytes, n);
}

// The bytes of a verbatim row, checked against the file's length first: a
// row the file is known to cut short is not read at all.
Fault fetchVerbatim(SgiImage &image, int y, int z, StoredRow &stored) {
    const size_t n = image.header.xsize;
    const size_t length = bytesPerValue(image.header) == 2 ? 2 * n : n;
    const int64_t offset = rowOffset(image, y, z);
    if (offset < 0) return Fault::OutsideImage;
    if (const Fault cut = checkVerbatimExtent(image, offset, length)) return cut;
    Fault fault;
    const uint8_t *row = fetchRow(image, offset, length, z, fault);
    if (row == nullptr) return fault == Fault::EndPastEnd ? Fault::FileEndsInside : fault;
    stored = {row, length};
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

// A stored row is trusted only as far as the buffers go: its length must
// fit the row buffer and the file.
Fault fetchPacked(SgiImage &image, int y, int z, StoredRow &stored) {
    const int64_t entry = rowTableEntry(image.header, y, z);
    if (const Fault fault = checkPackedRow(image, entry)) return fault;
    const auto length = static_cast<size_t>(image.rowLength[entry]);
    Fault fault;
    const uint8_t *packed = fetchRow(image, image.rowStart[entry], length, z, fault);
    if (packed == nullptr) return fault;
    stored = {packed, length};
    return Fault::NoFault;
}

Fault unpackFault(long expanded) {
    return expanded == kRleTooManyValues ? Fault::TooManyValues : Fault::NoTerminator;
}

// Packets unpack into the plane, 2-byte ones to their values' high bytes,
// once brought into host order in `scratch` (a packed row may serve
// several entries, so the stored bytes stay as they are); the packets too
// must fit the row.
Fault decodePacked(const SgiHeader &h, bool swapBytes, const StoredRow &stored, uint8_t *plane, uint8_t *scratch) {
    const int b = bytesPerValue(h);
    const uint8_t *packed = stored.bytes;
    const size_t units = stored.length / b;
    if (b == 2) {
        std::memcpy(scratch, packed, stored.length);
        if (swapBytes) swap16InPlace(reinterpret_cast<uint16_t *>(scratch), units);
        packed = scratch;
    }
    // The stored bytes and the plane both have room past their ends.
    const long expanded =
        b == 1 ? image_rle_expand_padded(packed, stored.length, plane, h.xsize)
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

}  // namespace

Fault fetchStoredRow(SgiFile &file, int channel, int fileRow, StoredRow &stored) {
    SgiImage &image = file.image;
    const SgiHeader &h = image.header;
    if ((image.flags & kOpenRead) == 0) return Fault::NotOpen;
    // Rows outside the image would make the row tables be read out of range.
    if (static_cast<unsigned>(fileRow) >= h.ysize || static_cast<unsigned>(channel) >= h.zsize)
        return Fault::OutsideImage;
    const int y = storedRow(h, fileRow), z = storedChannel(h, channel);
    return isRunLength(h) ? fetchPacked(image, y, z, stored) : fetchVerbatim(image, y, z, stored);
}

Fault decodeStoredRow(const SgiHeader &h, bool swapBytes, const StoredRow &stored, uint8_t *plane,
                      uint8_t *scratch, const uint8_t *&bytes) {
    bytes = plane;
    if (isRunLength(h)) return decodePacked(h, swapBytes, stored, plane, scratch);
    // 1-byte values are taken where they lie, 2-byte ones by their high bytes.
    if (bytesPerValue(h) == 1) {
        bytes = stored.bytes;
        return Fault::NoFault;
    }
    highBytes(swapBytes, stored.bytes, plane, h.xsize);
    return Fault::NoFault;
}

int readChannel(SgiFile &file, uint8_t *row, int channel, int stride, int fileRow, int count,
                Fault *fault) {
    StoredRow stored;
    const uint8_t *bytes = nullptr;
    Fault result = fetchStoredRow(file, channel, fileRow, stored);
    if (!result && !file.channelRow) {
        file.channelRow = allocateArray<uint8_t>(file.channelRowBytes());
        if (!file.channelRow) result = Fault::NoMemory;
    }
    if (!result)
        result = decodeStoredRow(file.image.header, file.image.swapBytes != 0, stored, file.channelRow.get(),
                                 file.image.rowBuffer.get(), bytes);
    if (fault != nullptr) *fault = result;
    if (result) return 0;
    placeBytes(bytes, row, channel, stride, count);
    return 1;
}

}  // namespace pixolt
