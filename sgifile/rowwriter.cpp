/*
 * Writes rows of pixel values into an open image, verbatim or as run-length packets, and widens
 * the header's value range as they pass. Single rows from either putrow go through writeRow, which
 * turns the caller's row and channel into stored ones and picks the form; putrows joins verbatim
 * byte rows into one write where it can. Packed rows are appended at rleEnd in order of arrival,
 * and image_setrowsize records where each one lies. PixelRowWriter splits interleaved pixels into
 * channels and gathers their packed rows in memory: open comes first, then put for each row, then
 * finish for what is still gathered.
 */
#include "rowwriter.h"

#include <algorithm>

#include "byteorder.h"
#include "rle.h"

namespace pixolt {

namespace {

// Row starts are 32-bit in the file: packed data must end below 4 GiB.
constexpr uint64_t kMaxPackedEnd = UINT32_MAX;

// The search starts from the range already in the header, so the range grows over successive rows.
// The mask makes a 16-bit value count as what a 1-byte image stores: 0x1234 under 0xff counts as
// 0x34, the same low byte that writeVerbatimBytes keeps.
void trackRange(SgiImage &image, const uint16_t *values, size_t n, uint16_t mask) {
    uint32_t lo = image.header.minValue;
    uint32_t hi = image.header.maxValue;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t v = values[i] & mask;
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
    image.header.minValue = lo;
    image.header.maxValue = hi;
}

Fault writeAt(SgiImage &image, int y, int z, const void *bytes, size_t n) {
    // The seek fails for a row the image does not have, or as a call.
    if (image_seek(image, y, z) < 0)
        return rowOffset(image, y, z) < 0 ? Fault(Fault::OutsideImage) : Fault::ofCall(Fault::WriteFailed);
    return writeTracked(image, bytes, n) ? Fault() : Fault::ofCall(Fault::WriteFailed);
}

// The header's range widened to take in the bytes' range.
void keepRange(SgiHeader &h, ByteRange range) {
    h.minValue = std::min<uint32_t>(h.minValue, range.least);
    h.maxValue = std::max<uint32_t>(h.maxValue, range.greatest);
}

// The unnamed mask lets writeRow call either overload in the same way; bytes need no masking. An
// empty row leaves the header's range alone.
void trackRange(SgiImage &image, const uint8_t *bytes, size_t n, uint16_t) {
    if (n == 0) return;
    ByteRange range;
    bestPixelSplitPath().range(bytes, n, range);
    keepRange(image.header, range);
}

Fault writeVerbatimBytes(SgiImage &image, const uint16_t *values, int y, int z) {
    const size_t n = image.header.xsize;
    uint8_t *bytes = image.rowBuffer.get();
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(values[i]);
    return writeAt(image, y, z, bytes, n);
}

Fault writeVerbatimShorts(SgiImage &image, uint16_t *values, int y, int z) {
    const size_t n = image.header.xsize;
    // The swap is done in the caller's own array, so it is undone after the write, whether or not
    // that succeeded.
    if (image.swapBytes) swap16InPlace(values, n);
    const Fault fault = writeAt(image, y, z, values, 2 * n);
    if (image.swapBytes) swap16InPlace(values, n);
    return fault;
}

// Packs `values` (valueWidth bytes each) and appends the packed row.
Fault writePacked(SgiImage &image, const void *values, int valueWidth, int y, int z) {
    const int b = bytesPerValue(image.header);
    const size_t units =
        image_rle_compact(values, valueWidth, image.rowBuffer.get(), b, image.header.xsize);
    // The packer counts in units, while the row table and the write count in bytes: 50 units of 2
    // bytes are a length of 100.
    const size_t length = units * b;
    if (image.rleEnd + length > kMaxPackedEnd) return Fault::PackedPastLimit;
    // This must follow the limit check, so that a refused row leaves the table unchanged, and
    // precede writeAt, which is given only the row and channel: the row's start has to be in the
    // table by then.
    image_setrowsize(image, static_cast<int32_t>(length), y, z);
    auto *packedUnits = reinterpret_cast<uint16_t *>(image.rowBuffer.get());
    if (b == 2 && image.swapBytes) swap16InPlace(packedUnits, units);
    const Fault fault = writeAt(image, y, z, image.rowBuffer.get(), length);
    if (b == 2 && image.swapBytes) swap16InPlace(packedUnits, units);
    return fault;
}

// The one row writer behind both forms of putrow: V is the caller's value
// type, 16-bit values (any image) or bytes (an image of 1 byte per value).
template <class V> Fault writeRow(SgiImage &image, V *values, int y, int z) {
    const SgiHeader &h = image.header;
    // Opening checked the header: only the mode remains to be asked.
    if ((image.flags & kOpenWrite) == 0) return Fault::NotOpen;
    const int b = bytesPerValue(h);
    if (sizeof(V) == 1 && b != 1) return Fault::NotOpen;
    // From here on y and z are stored positions, which the table and the seek work with.
    y = storedRow(h, y);
    z = storedChannel(h, z);
    // The range is taken over the values as they reach the file.
    trackRange(image, values, h.xsize, b == 1 ? 0xff : 0xffff);
    if (isRunLength(h)) return writePacked(image, values, sizeof(V), y, z);
    if constexpr (sizeof(V) == 1) {
        return writeAt(image, y, z, values, h.xsize);
    } else {
        return b == 1 ? writeVerbatimBytes(image, values, y, z) : writeVerbatimShorts(image, values, y, z);
    }
}

int result(Fault fault, Fault *out, int width) {
    if (out != nullptr) *out = fault;
    return fault ? -1 : width;
}

}  // namespace

int putrow(SgiImage &image, uint16_t *values, int y, int z, Fault *fault) {
    return result(writeRow(image, values, y, z), fault, image.header.xsize);
}

int putrow(SgiImage &image, const uint8_t *bytes, int y, int z, Fault *fault) {
    return result(writeRow(image, bytes, y, z), fault, image.header.xsize);
}

int putrows(SgiImage &image, const uint8_t *bytes, int y, int rows, int z, Fault *fault) {
    const SgiHeader &h = image.header;
    // Verbatim rows of one channel lie one after another, so three rows of 100 bytes can go out as
    // one write of 300. The range check covers the whole block beforehand; anything else goes row
    // by row, where the first failure stops the loop with the earlier rows already written.
    const bool oneWrite = !isRunLength(h) && h.dimension >= 2 && bytesPerValue(h) == 1 &&
                          (image.flags & kOpenWrite) != 0 &&
                          y >= 0 && rows >= 0 && y + rows <= h.ysize;
    if (!oneWrite) {
        for (int i = 0; i < rows; ++i)
            if (putrow(image, bytes + static_cast<size_t>(i) * h.xsize, y + i, z, fault) == -1) return -1;
        return h.xsize;
    }
    const size_t n = static_cast<size_t>(rows) * h.xsize;
    trackRange(image, bytes, n, 0xff);
    return result(writeAt(image, y, storedChannel(h, z), bytes, n), fault, h.xsize);
}

namespace {

// Packed rows are gathered up to this many bytes before they are written.
constexpr size_t kGatherBytes = 1024 * 1024;

}  // namespace

Fault PixelRowWriter::open(SgiImage &image, const PixelSplitPath &path) {
    const SgiHeader &h = image.header;
    if ((image.flags & kOpenWrite) == 0 || !isRunLength(h) || bytesPerValue(h) != 1 ||
        h.zsize > kMaxPictureChannels)
        return Fault::NotOpen;
    const size_t n = h.xsize;
    const size_t rowBound = rleBoundUnits(n) * h.zsize;
    // Enough for every row of a small image, or a megabyte, but one row at least.
    const uint64_t wholeImage = uint64_t{rowBound} * h.ysize;
    // For 100 values and 3 channels a row's bound is 104 * 3 = 312 bytes. With 50 rows the buffer
    // gets 15600 bytes, with 10000 rows it stops at 1048576. It is never below one row's bound,
    // which put() relies on after emptying it.
    capacity_ = static_cast<size_t>(std::max<uint64_t>(rowBound, std::min<uint64_t>(kGatherBytes, wholeImage)));
    planes_ = allocateArray<uint8_t>(4 * uint64_t{n});
    equal_ = allocateArray<uint64_t>(4 * uint64_t{equalWords(n)});
    gathered_ = allocateArray<uint8_t>(capacity_);
    if (!planes_ || !equal_ || !gathered_) return Fault::NoMemory;
    for (size_t c = 0; c < 4; ++c) {
        split_.plane[c] = planes_.get() + c * n;
        split_.equal[c] = equal_.get() + c * equalWords(n);
    }
    // Only pointers are kept: the image and the path must outlive their use by this writer.
    image_ = &image;
    path_ = &path;
    used_ = 0;
    return Fault::NoFault;
}

Fault PixelRowWriter::put(const uint8_t *pixels, int y, const uint8_t *next) {
    SgiImage &image = *image_;
    SgiHeader &h = image.header;
    if (y < 0 || y >= h.ysize) return Fault::OutsideImage;
    const size_t n = h.xsize;
    ByteRange range;
    split_.ahead = next;
    path_->split(pixels, n, h.zsize, split_, range);
    keepRange(h, range);
    // Room is asked for the worst case of all channels before any is packed, since packed lengths
    // are not known yet. A failed flush returns before this row enters the table.
    if (used_ + rleBoundUnits(n) * h.zsize > capacity_) {
        if (const Fault fault = finish()) return fault;
    }
    for (int z = 0; z < h.zsize; ++z) {
        const size_t length = image_rle_compact_marked(split_.plane[z], split_.equal[z], gathered_.get() + used_, n);
        if (image.rleEnd + length > kMaxPackedEnd) return Fault::PackedPastLimit;
        // The first packed row of a batch marks where finish() will seek. The rows after it need
        // no seek, because used_ and rleEnd advance by the same lengths and keep file and buffer
        // in step.
        if (used_ == 0) {
            firstRow_ = storedRow(h, y);
            firstChannel_ = storedChannel(h, z);
        }
        image_setrowsize(image, static_cast<int32_t>(length), storedRow(h, y), storedChannel(h, z));
        used_ += length;
    }
    return Fault::NoFault;
}

Fault PixelRowWriter::finish() {
    if (used_ == 0) return Fault::NoFault;
    const Fault fault = writeAt(*image_, firstRow_, firstChannel_, gathered_.get(), used_);
    // The buffer counts as empty even after a failed write, so a later call does not try those
    // bytes again.
    used_ = 0;
    return fault;
}

// Gives the row the space at rleEnd, even when it was written before; the old space is not reused
// but counted as wasted. Rewriting a 40-byte row with 60 bytes at rleEnd 1000 sets its start to
// 1000, adds 40 to wastedBytes and moves rleEnd to 1060. A position outside the image or its table
// changes nothing.
void image_setrowsize(SgiImage &image, int32_t length, int y, int z) {
    const SgiHeader &h = image.header;
    if (static_cast<unsigned>(y) >= h.ysize || static_cast<unsigned>(z) >= h.zsize) return;
    const int64_t entry = rowTableEntry(h, y, z);
    if (entry < 0 || static_cast<uint64_t>(entry) >= image.tableEntries) return;
    image.rowStart[entry] = static_cast<uint32_t>(image.rleEnd);
    if (image.rowLength[entry] != kRowNotWritten)
        image.header.wastedBytes += static_cast<uint32_t>(image.rowLength[entry]);
    image.rowLength[entry] = length;
    image.rleEnd += static_cast<uint32_t>(length);
}

}  // namespace pixolt
