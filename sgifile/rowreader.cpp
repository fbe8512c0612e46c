#include "rowreader.h"

#include "byteorder.h"
#include "rle.h"

namespace {

bool readVerbatimBytes(SgiImage &image, uint16_t *values) {
    const size_t n = image.header.xsize;
    if (!readTracked(image, image.rowBuffer.get(), n)) return false;
    for (size_t i = 0; i < n; ++i) values[i] = image.rowBuffer[i];
    return true;
}

bool readVerbatimShorts(SgiImage &image, uint16_t *values) {
    const size_t n = image.header.xsize;
    if (!readTracked(image, values, 2 * n)) return false;
    if (image.swapBytes) swap16InPlace(values, n);
    return true;
}

// A stored row is trusted only as far as the buffers go: its length must fit
// the row buffer, and its packets must give exactly xsize values.
bool readPacked(SgiImage &image, uint16_t *values) {
    const SgiHeader &h = image.header;
    const int b = bytesPerValue(h);
    const int64_t entry = rowTableEntry(h, image.y, image.z);
    if (entry < 0 || static_cast<uint64_t>(entry) >= image.tableEntries) return false;
    const int32_t length = image.rowLength[entry];
    if (length == kRowNotWritten) return false;
    if (length < 0 || static_cast<size_t>(length) > image.rowBufferSize) return false;
    if (!readTracked(image, image.rowBuffer.get(), static_cast<size_t>(length))) return false;
    const size_t units = static_cast<size_t>(length) / b;
    if (b == 2 && image.swapBytes)
        swap16InPlace(reinterpret_cast<uint16_t *>(image.rowBuffer.get()), units);
    const long expanded = image_rle_expand(image.rowBuffer.get(), units, b, values, h.xsize, 2);
    return expanded == h.xsize;
}

bool readRow(SgiImage &image, uint16_t *values) {
    const int b = bytesPerValue(image.header);
    if (b != 1 && b != 2) return false;
    switch (storageOf(image.header)) {
    case kStorageVerbatim: return b == 1 ? readVerbatimBytes(image, values) : readVerbatimShorts(image, values);
    case kStorageRunLength: return readPacked(image, values);
    default: return false;
    }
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
    if (!readRow(image, values)) return 0;

    const int shift = bytesPerValue(h) == 2 ? 8 : 0;
    uint8_t *dst = row + channel;
    for (int i = 0; i < count; ++i) dst[static_cast<size_t>(i) * stride] = static_cast<uint8_t>(values[i] >> shift);
    return 1;
}
