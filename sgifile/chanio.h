// Whole transfers on a Tcl channel: the file layer's only reads and writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tcl.h>

namespace pixolt {

// Reads exactly n bytes; false when the channel ends first or fails.
bool readFully(Tcl_Channel channel, void *dst, size_t n);
// Reads up to n bytes, fewer only at the end of the channel; -1 on an error.
// `raw` goes around the channel's buffer (a large read gains nothing from it
// but a copy); what the buffer already holds is taken first.
int64_t readUpTo(Tcl_Channel channel, void *dst, size_t n, bool raw = false);
// Writes all n bytes, going on after a partial write until the channel has
// taken them or fails; false then, with Tcl's errno the failing call's own.
// `raw` writes around the channel's buffer, after flushing what it holds.
bool writeFully(Tcl_Channel channel, const void *src, size_t n, bool raw = false);
// Seeks for writing.  A device that discards what it is given (/dev/null)
// answers every seek with 0; a file with the offset asked for.  Either way
// the seek was taken: only a failure (-1) is one.
bool seekForWriting(Tcl_Channel channel, int64_t offset);

}  // namespace pixolt
