// Read-ahead for the row reader: rows are fetched from a few windows of the
// file's bytes instead of one seek and one read each.
//
// A reader goes through each channel's rows in its own order (from the top
// of the picture down, which is backwards through a file stored row 0
// first), and the channels' rows lie in one region of the file or in one
// region each.  So there is one window per channel: a run of the file read
// with one seek and one read, which grows (up to kMaxWindow) while that
// channel's rows keep coming from near its start or its end, taking the
// bytes between along, and shrinks back to one row when they do not, so that
// a file stored in any other order is read a row at a time, as without
// windows.  A row found in another channel's window is taken from there:
// where the channels of a line lie side by side, one window serves them all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <tcl.h>

#include "fault.h"
#include "heap.h"

namespace pixolt {

class ReadWindows {
public:
    // Largest window: four of them bound the read-ahead to 1 MB in all.
    static constexpr size_t kMaxWindow = 256 * 1024;
    static constexpr int kWindows = 4;
    // Loads this large go around the channel's buffer; smaller ones are
    // served from it, a system call saved.
    static constexpr size_t kRawRead = 64 * 1024;
    // A row this close to a window follows on from it: what lies between is
    // read with it (other channels' rows, in files that interleave them),
    // one read in place of a seek and a read for each.
    static constexpr size_t kNear = kMaxWindow;
    // Bytes readable past the end of what a fetch gives, so that decoders
    // may read whole words (kRlePadding); their contents are unspecified.
    static constexpr size_t kSlack = 16;

    // The n bytes at offset of the channel (whose length, if known, is
    // fileSize, else -1), fetched for `stream` (a channel number); null with
    // the reason in fault when they cannot all be had.  The bytes stay
    // valid until the next fetch (readChannel places a row before it
    // fetches another).
    const uint8_t *fetch(Tcl_Channel channel, int64_t fileSize, int64_t offset, size_t n, int stream,
                         Fault &fault);
    // Where the channel stands after the last read; -1 after a failed one.
    int64_t channelPosition() const { return position_; }

private:
    struct Window {
        HeapArray<uint8_t> bytes;
        size_t capacity = 0;
        int64_t start = 0;
        size_t length = 0;
        size_t nextSize = 0;  // how much the next load takes
        bool holds(int64_t offset, size_t n) const {
            return length > 0 && offset >= start && offset + static_cast<int64_t>(n) <= start + static_cast<int64_t>(length);
        }
    };
    const uint8_t *load(Window &w, Tcl_Channel channel, int64_t fileSize, int64_t offset, size_t n,
                        Fault &fault);

    std::array<Window, kWindows> windows_;
    int64_t position_ = -1;
};

}  // namespace pixolt
