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
//
// Each byte of the file is read once in any sane order: the first load (the
// header's, which takes a small file whole) is kept for the whole read, and
// read-ahead stops at bytes read before, so that a channel's window that
// runs on past its region does not read its neighbour's again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <tcl.h>
#include <vector>

#include "fault.h"
#include "heap.h"

namespace pixolt {

class ReadWindows {
public:
    // Largest window: the first load's and four channels' bound the
    // read-ahead to 1.25 MB in all.
    static constexpr size_t kMaxWindow = 256 * 1024;
    static constexpr int kWindows = 4;
    // A row this close to a window follows on from it: what lies between is
    // read with it (other channels' rows, in files that interleave them),
    // one read in place of a seek and a read for each.
    static constexpr size_t kNear = kMaxWindow;
    // The most of a window's edge that its next load takes again.
    static constexpr size_t kMaxOverlap = kMaxWindow / 16;
    // Bytes readable past the end of what a fetch gives, so that decoders
    // may read whole words (kRlePadding); their contents are unspecified.
    static constexpr size_t kSlack = 16;

    // The n bytes at offset of the channel (whose length, if known, is
    // fileSize, else -1), fetched for `stream` (a channel number); null with
    // the reason in fault when they cannot all be had.  A load reads at
    // least `ahead` bytes from offset, as far as the file goes (the header's
    // load takes a small file whole).  The bytes stay valid until the next
    // fetch (readChannel places a row before it fetches another).  Every
    // load is a raw read of the device, around the channel's buffer, so
    // that each byte of the file is read once: a buffered read would fill
    // the buffer, and the next seek throw it away.
    const uint8_t *fetch(Tcl_Channel channel, int64_t fileSize, int64_t offset, size_t n, int stream,
                         Fault &fault, size_t ahead = 0);
    // Where the channel stands after the last read; -1 after a failed one.
    int64_t channelPosition() const { return position_; }
    // The bytes read from the channel so far, in all.
    int64_t bytesRead() const { return bytesRead_; }

private:
    struct Window {
        HeapArray<uint8_t> bytes;
        size_t capacity = 0;
        int64_t start = 0;
        size_t length = 0;
        size_t nextSize = 0;  // how much the next load takes
        int direction = 0;    // -1: its rows come before it, 1: after it, 0: not yet known
        bool holds(int64_t offset, size_t n) const {
            return length > 0 && offset >= start && offset + static_cast<int64_t>(n) <= start + static_cast<int64_t>(length);
        }
    };
    const uint8_t *load(Window &w, Tcl_Channel channel, int64_t fileSize, int64_t offset, size_t n,
                        size_t ahead, Fault &fault);
    // Whether the row lies close before the window or just past it, so that
    // a load for it extends the window.
    static bool followsOn(const Window &w, int64_t offset, size_t n);
    // The same, on the side the window has been growing to.
    static bool followsOnGoing(const Window &w, int64_t offset, size_t n);
    // Room for size bytes and the slack: a window's buffer is taken once, as
    // large as its loads can be in this file, and kept for the whole read
    // (a buffer past malloc's threshold for mapping pages would otherwise be
    // mapped afresh at every growth).
    bool makeRoom(Window &w, int64_t fileSize, size_t size, Fault &fault);
    // The file's spans read so far, in order and apart: read-ahead before
    // `from` starts at the end of the last one below it, read-ahead after
    // `to` stops at the start of the first one above it.
    int64_t readEndBelow(int64_t from) const;
    int64_t readStartAbove(int64_t to) const;
    void noteRead(int64_t start, int64_t stop);

    // Window 0 is the first load's; the channels' are 1 to kWindows.
    std::array<Window, kWindows + 1> windows_;
    struct Span {
        int64_t start, stop;
    };
    std::vector<Span> read_;
    int64_t position_ = -1;
    int64_t bytesRead_ = 0;
};

}  // namespace pixolt
