// Writing one row of one channel of an image open for writing.
#pragma once

#include "image.h"
#include "pixelsplit.h"

namespace pixolt {

// Writes xsize host-order values as row y of channel z (row 0 is the bottom
// of the picture), verbatim or packed as the image's type says.  Keeps the
// value range, the tracked file position and the row tables.  `values` may
// be changed while the call runs and is as it was when it returns.
// Returns xsize, or -1 when the row could not be written, with the reason
// in *fault if given.
int putrow(SgiImage &image, uint16_t *values, int y, int z, Fault *fault = nullptr);

// The same for a row of xsize bytes, which an image of 1 byte per value
// stores as they are: the photo writer's own case, without 16-bit values.
// Returns xsize, or -1 (also for an image of 2 bytes per value).
int putrow(SgiImage &image, const uint8_t *bytes, int y, int z, Fault *fault = nullptr);

// Rows y up to y + rows - 1 of channel z, given one after the other (row y
// first), as putrow writes them one by one; verbatim rows, which lie one
// after the other in the file, go in one write.
int putrows(SgiImage &image, const uint8_t *bytes, int y, int rows, int z, Fault *fault = nullptr);

// Rows of four-byte pixels (red, green, blue, alpha: Tk's own layout) into
// an image of 1 byte per value opened for run-length writing, every channel
// of a row packed as putrow packs it and appended in the same order.  A row
// is split, its equal neighbours and range found, in one pass, and packed
// rows are gathered and written a large piece at a time: until finish(),
// the rows last put may not be in the file yet.
class PixelRowWriter {
public:
    // Takes its buffers; Fault::NoMemory when they cannot be had,
    // Fault::NotOpen for an image it cannot write (not open for writing, not
    // run-length, 2 bytes per value, more than four channels).
    Fault open(SgiImage &image, const PixelSplitPath &path = bestPixelSplitPath());
    // Row y (0 is the bottom of the picture) of every channel, from the
    // image's xsize pixels; `next`, if not null, the pixels of the row to
    // be put next, which are fetched from memory meanwhile.
    Fault put(const uint8_t *pixels, int y, const uint8_t *next = nullptr);
    // Writes the rows gathered.
    Fault finish();

private:
    SgiImage *image_ = nullptr;
    const PixelSplitPath *path_ = nullptr;
    HeapArray<uint8_t> planes_;
    HeapArray<uint64_t> equal_;
    SplitRow split_{};
    HeapArray<uint8_t> gathered_;
    size_t capacity_ = 0, used_ = 0;
    int firstRow_ = 0, firstChannel_ = 0;  // where the gathered bytes start
};

// Records a packed row of `length` bytes for row y of channel z, appended at
// the end of the packed data; a row written before counts as wasted bytes.
void image_setrowsize(SgiImage &image, int32_t length, int y, int z);

}  // namespace pixolt
