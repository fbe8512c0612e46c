#include "readwindow.h"

#include <algorithm>

#include "chanio.h"

namespace pixolt {

const uint8_t *ReadWindows::fetch(Tcl_Channel channel, int64_t fileSize, int64_t offset, size_t n,
                                  int stream, Fault &fault) {
    for (const Window &w : windows_)
        if (w.holds(offset, n)) return w.bytes.get() + (offset - w.start);
    return load(windows_[static_cast<unsigned>(stream) % kWindows], channel, fileSize, offset, n, fault);
}

const uint8_t *ReadWindows::load(Window &w, Tcl_Channel channel, int64_t fileSize, int64_t offset,
                                 size_t n, Fault &fault) {
    const auto end = offset + static_cast<int64_t>(n);
    const int64_t windowEnd = w.start + static_cast<int64_t>(w.length);
    constexpr auto near = static_cast<int64_t>(kNear);
    // A row close to one end of the window follows on from it.
    const bool before = w.length > 0 && offset < w.start && end + near >= w.start;
    const bool after = w.length > 0 && offset >= w.start && end > windowEnd && offset <= windowEnd + near;
    // Rows that follow on from the window double it; any other row starts over.
    w.nextSize = before || after ? std::min(std::max(2 * w.nextSize, n), std::max(kMaxWindow, n)) : n;
    const auto next = static_cast<int64_t>(w.nextSize);
    int64_t start = offset, stop = end;
    // The bytes between the row and the window come along: where channels
    // are interleaved they hold the other channels' rows of the same line.
    if (before) {
        stop = std::max(end, w.start);
        start = std::min(offset, stop - next);
    } else if (after) {
        start = std::min(offset, windowEnd);
        stop = std::max(end, start + next);
    }
    start = std::max<int64_t>(start, 0);
    if (fileSize >= 0) stop = std::max(end, std::min(stop, fileSize));
    const auto size = static_cast<size_t>(stop - start);
    w.length = 0;
    if (size + kSlack > w.capacity) {
        w.bytes = allocateArray<uint8_t>(size + kSlack);
        w.capacity = w.bytes ? size + kSlack : 0;
        if (!w.bytes) {
            fault = Fault::NoMemory;
            return nullptr;
        }
    }
    if (position_ != start && Tcl_Seek(channel, start, SEEK_SET) != start) {
        position_ = -1;
        fault = Fault::ofCall(Fault::ReadFailed);
        return nullptr;
    }
    // A file that shrank since its length was taken may still hold the row.
    const int64_t got = readUpTo(channel, w.bytes.get(), size, size >= kRawRead);
    if (got < end - start) {
        position_ = -1;
        fault = got < 0 ? Fault::ofCall(Fault::ReadFailed) : Fault::EndPastEnd;
        return nullptr;
    }
    position_ = start + got;
    w.start = start;
    w.length = static_cast<size_t>(got);
    return w.bytes.get() + (offset - start);
}

}  // namespace pixolt
