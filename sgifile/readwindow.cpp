#include "readwindow.h"

#include <algorithm>

#include "chanio.h"

namespace pixolt {

const uint8_t *ReadWindows::fetch(Tcl_Channel channel, int64_t fileSize, int64_t offset, size_t n,
                                  int stream, Fault &fault, size_t ahead) {
    for (const Window &w : windows_)
        if (w.holds(offset, n)) return w.bytes.get() + (offset - w.start);
    // The first load goes into window 0 and stays there.
    if (windows_[0].length == 0 && read_.empty()) return load(windows_[0], channel, fileSize, offset, n, ahead, fault);
    // A row that follows on from its channel's window extends it.  One
    // that follows on from another's, the way that window has been going,
    // extends that one: channels stored line by line then share a window,
    // which reads the file in order.  Any other row starts its own over.
    Window *w = &windows_[1 + static_cast<unsigned>(stream) % kWindows];
    if (!followsOn(*w, offset, n)) {
        for (size_t i = 1; i < windows_.size(); ++i)
            if (followsOnGoing(windows_[i], offset, n)) {
                w = &windows_[i];
                break;
            }
    }
    return load(*w, channel, fileSize, offset, n, ahead, fault);
}

bool ReadWindows::followsOnGoing(const Window &w, int64_t offset, size_t n) {
    if (!followsOn(w, offset, n)) return false;
    const int way = offset < w.start ? -1 : 1;
    return w.direction == 0 || w.direction == way;
}

bool ReadWindows::followsOn(const Window &w, int64_t offset, size_t n) {
    const auto end = offset + static_cast<int64_t>(n);
    const int64_t windowEnd = w.start + static_cast<int64_t>(w.length);
    constexpr auto near = static_cast<int64_t>(kNear);
    return w.length > 0 && ((offset < w.start && end + near >= w.start) ||
                            (offset >= w.start && end > windowEnd && offset <= windowEnd + near));
}

bool ReadWindows::makeRoom(Window &w, int64_t fileSize, size_t size, Fault &fault) {
    if (size + kSlack <= w.capacity) return true;
    size_t room = std::max(size, kMaxWindow);
    if (fileSize >= 0) room = std::max(size, std::min(room, static_cast<size_t>(fileSize)));
    w.bytes = allocateArray<uint8_t>(room + kSlack);
    w.capacity = w.bytes ? room + kSlack : 0;
    if (!w.bytes) fault = Fault::NoMemory;
    return w.bytes != nullptr;
}

// A span that reaches up to `from` (or past it) leaves nothing below it to
// read ahead; one above `to` likewise.
int64_t ReadWindows::readEndBelow(int64_t from) const {
    int64_t end = 0;
    for (const Span &s : read_)
        if (s.start < from) end = std::max(end, std::min(s.stop, from));
    return end;
}

int64_t ReadWindows::readStartAbove(int64_t to) const {
    int64_t start = INT64_MAX;
    for (const Span &s : read_)
        if (s.stop > to) start = std::min(start, std::max(s.start, to));
    return start;
}

void ReadWindows::noteRead(int64_t start, int64_t stop) {
    read_.push_back({start, stop});
    std::sort(read_.begin(), read_.end(), [](const Span &a, const Span &b) { return a.start < b.start; });
    // Spans that touch or overlap become one.
    size_t kept = 0;
    for (size_t i = 1; i < read_.size(); ++i) {
        if (read_[i].start <= read_[kept].stop) {
            read_[kept].stop = std::max(read_[kept].stop, read_[i].stop);
        } else {
            read_[++kept] = read_[i];
        }
    }
    read_.resize(kept + 1);
}

const uint8_t *ReadWindows::load(Window &w, Tcl_Channel channel, int64_t fileSize, int64_t offset,
                                 size_t n, size_t ahead, Fault &fault) {
    const auto end = offset + static_cast<int64_t>(n);
    const int64_t windowEnd = w.start + static_cast<int64_t>(w.length);
    // A row close to one end of the window follows on from it.
    const bool follows = followsOn(w, offset, n);
    const bool before = follows && offset < w.start;
    const bool after = follows && !before;
    w.direction = before ? -1 : (after ? 1 : 0);
    // Rows that follow on from the window double it; any other row starts over.
    w.nextSize = before || after ? std::min(std::max(2 * w.nextSize, n), std::max(kMaxWindow, n)) : n;
    const auto next = static_cast<int64_t>(w.nextSize);
    int64_t start = offset, stop = std::max(end, offset + static_cast<int64_t>(ahead));
    if (ahead > n) w.nextSize = ahead;
    // The bytes between the row and the window come along (where channels
    // are interleaved they hold the other channels' rows of the same line),
    // as far as they were not read before; read-ahead beyond the row stops
    // at bytes read before.  A few rows at the window's edge are taken
    // again, so that a line of channels the old window began in the middle
    // of is whole in the new one, not fetched again a row at a time.
    const int64_t overlap = std::min({static_cast<int64_t>((kWindows - 1) * n), static_cast<int64_t>(w.length),
                                      static_cast<int64_t>(kMaxOverlap)});
    if (before) {
        stop = std::max(end, std::min(w.start, readStartAbove(end)) + overlap);
        start = std::min(offset, std::max(stop - next, readEndBelow(offset)));
    } else if (after) {
        start = std::min(offset, std::max(windowEnd, readEndBelow(offset)) - overlap);
        stop = std::max(end, std::min(start + next, readStartAbove(end)));
    }
    start = std::max<int64_t>(start, 0);
    if (fileSize >= 0) stop = std::max(end, std::min(stop, fileSize));
    const auto size = static_cast<size_t>(stop - start);
    w.length = 0;
    if (!makeRoom(w, fileSize, size, fault)) return nullptr;
    if (position_ != start && Tcl_Seek(channel, start, SEEK_SET) != start) {
        position_ = -1;
        fault = Fault::ofCall(Fault::ReadFailed);
        return nullptr;
    }
    // A file that shrank since its length was taken may still hold the row.
    const int64_t got = readUpTo(channel, w.bytes.get(), size, true);
    if (got > 0) {
        bytesRead_ += got;
        noteRead(start, start + got);
    }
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
