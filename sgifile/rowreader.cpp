#include "rowreader.h"

#include <cstring>

#include "byteorder.h"
#include "rle.h"

namespace {

// Where a row read from the file waits to be placed: bytes (in rowBuffer
// when verbatim, unpacked into the scratch row when packed) or 16-bit values.
enum class RowForm { Failed, Bytes, Values };

RowForm readVerbatimBytes(SgiImage &image) {
    return readTracked(image, image.rowBuffer.get(), image.header.xsize) ? RowForm::Bytes : RowForm::Failed;
}

RowForm readVerbatimShorts(SgiImage &image, uint16_t *values) {
    const size_t n = image.header.xsize;
    if (!readTracked(image, values, 2 * n)) return RowForm::Failed;
    if (image.swapBytes) swap16InPlace(values, n);
    return RowForm::Values;
}

// A stored row is trusted only as far as the buffers go: its length must fit
// the row buffer, and its packets must give exactly xsize values.  1-byte
// packets unpack to bytes, in the scratch row that `values` points to.
RowForm readPacked(SgiImage &image, uint16_t *values) {
    const SgiHeader &h = image.header;
    const int b = bytesPerValue(h);
    const int64_t entry = rowTableEntry(h, image.y, image.z);
    if (entry < 0 || static_cast<uint64_t>(entry) >= image.tableEntries) return RowForm::Failed;
    const int32_t length = image.rowLength[entry];
    if (length < 0 || static_cast<size_t>(length) > image.rowBufferSize) return RowForm::Failed;
    if (!readTracked(image, image.rowBuffer.get(), static_cast<size_t>(length))) return RowForm::Failed;
    const size_t units = static_cast<size_t>(length) / b;
    if (b == 2 && image.swapBytes) swap16InPlace(reinterpret_cast<uint16_t *>(image.rowBuffer.get()), units);
    const long expanded = image_rle_expand(image.rowBuffer.get(), units, b, values, h.xsize, b);
    if (expanded != h.xsize) return RowForm::Failed;
    return b == 1 ? RowForm::Bytes : RowForm::Values;
}

RowForm readRow(SgiImage &image, uint16_t *values) {
    const int b = bytesPerValue(image.header);
    if (b != 1 && b != 2) return RowForm::Failed;
    switch (storageOf(image.header)) {
    case kStorageVerbatim: return b == 1 ? readVerbatimBytes(image) : readVerbatimShorts(image, values);
    case kStorageRunLength: return readPacked(image, values);
    default: return RowForm::Failed;
    }
}

template <class V> void place(const V *values, int shift, uint8_t *dst, int stride, int count) {
    for (int i = 0; i < count; ++i) dst[static_cast<size_t>(i) * stride] = static_cast<uint8_t>(values[i] >> shift);
}

// Byte c of every 4-byte pixel, done a whole pixel at a time: a form the
// compiler turns into vector blends, where byte stores one by one are slow.
void placeInQuads(const uint8_t *bytes, uint8_t *pixels, int channel, int count) {
    const unsigned shift = 8 * static_cast<unsigned>(channel);
    const uint32_t keep = ~(uint32_t{0xFF} << shift);
    for (int i = 0; i < count; ++i) {
        uint32_t quad;
        std::memcpy(&quad, pixels + 4 * static_cast<size_t>(i), 4);
        quad = (quad & keep) | (uint32_t{bytes[i]} << shift);
        std::memcpy(pixels + 4 * static_cast<size_t>(i), &quad, 4);
    }
}

void placeBytes(const uint8_t *bytes, uint8_t *row, int channel, int stride, int count) {
    if (stride == 4 && hostIsLittleEndian()) return placeInQuads(bytes, row, channel, count);
    if (stride == 1) return static_cast<void>(std::memcpy(row, bytes, static_cast<size_t>(count)));
    place(bytes, 0, row + channel, stride, count);
}

}  // namespace

int readChannel(SgiFile &file, uint8_t *row, int channel, int stride, int fileRow, int count) {
    SgiImage &image = file.image;
    if ((image.flags & (kOpenRead | kOpenReadWrite)) == 0) return 0;
    const SgiHeader &h = image.header;
    // Rows outside the image would make the row tables be read out of range.
    if (static_cast<unsigned>(fileRow) >= h.ysize || static_cast<unsigned>(channel) >= h.zsize)
        return 0;
    image_seek(image, h.dimension >= 2 ? fileRow : 0, h.dimension >= 3 ? channel : 0);
    uint16_t *values = file.valueRow.get();
    switch (readRow(image, values)) {
    case RowForm::Failed: return 0;
    case RowForm::Bytes: {
        const bool packed = storageOf(h) == kStorageRunLength;
        placeBytes(packed ? reinterpret_cast<uint8_t *>(values) : image.rowBuffer.get(), row, channel,
                   stride, count);
        break;
    }
    case RowForm::Values: place(values, 8, row + channel, stride, count); break;
    }
    return 1;
}
