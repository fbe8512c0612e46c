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

}  // namespace pixolt
