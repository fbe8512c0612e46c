// Reading one row of one channel of an image open for reading.
#pragma once

#include "image.h"

namespace pixolt {

// Reads file row `fileRow` of channel `channel` (row 0 is the bottom of the
// picture) and stores its first `count` values, reduced to 8 bits (the high
// byte of 2-byte values), at row[channel + i * stride].  The whole row is
// read whatever count is; a packed row that states fewer than xsize values
// gives 0 for the rest.
// Returns 1 when the row was read and placed, 0 otherwise, with the reason
// in *fault if given; on failure the destination row is left as it was.
int readChannel(SgiFile &file, uint8_t *row, int channel, int stride, int fileRow, int count,
                Fault *fault = nullptr);

// readChannel in its two halves, for a reader that reads rows on one
// thread and unpacks them on another.

// A row's bytes as the file stores them, and how many.
struct StoredRow {
    const uint8_t *bytes = nullptr;
    size_t length = 0;
};

// Fetches the stored bytes of file row `fileRow` of channel `channel`
// through the image's read-ahead windows, checked against the row tables
// and the file's length: all the I/O of readChannel.  The bytes stay valid
// until the next fetch, with ReadWindows::kSlack bytes readable past them.
Fault fetchStoredRow(SgiFile &file, int channel, int fileRow, StoredRow &stored);

// Turns stored bytes (kSlack readable past them) into the row's xsize 8-bit
// values: unpacked or narrowed into `plane` (xsize + kSlack bytes), or, for
// 1-byte verbatim values, where they lie; `bytes` then points at them.
// `scratch` (rowBufferBytes(xsize)) holds a packed 2-byte row brought into
// host order.  No I/O and no Tcl: any thread may run it on its own buffers.
Fault decodeStoredRow(const SgiHeader &h, bool swapBytes, const StoredRow &stored, uint8_t *plane,
                      uint8_t *scratch, const uint8_t *&bytes);

}  // namespace pixolt
