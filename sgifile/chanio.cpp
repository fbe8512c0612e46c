#include "chanio.h"

#include <cerrno>

namespace pixolt {

namespace {

// Tcl's channel calls take int counts; larger transfers go in pieces.
constexpr size_t kMaxTransfer = 1u << 30;

int pieceOf(size_t n) { return static_cast<int>(n < kMaxTransfer ? n : kMaxTransfer); }

int64_t readBuffered(Tcl_Channel channel, char *p, size_t n) {
    int64_t total = 0;
    while (n > 0) {
        const int piece = pieceOf(n);
        const int got = static_cast<int>(Tcl_Read(channel, p, piece));
        if (got < 0) return -1;
        total += got;
        // A buffered read is short only at the end of the channel.
        if (got < piece) break;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return total;
}

// Tcl_ReadRaw asks the driver and passes over what the channel's buffer
// holds, which comes first in the file: that part is taken through the
// buffer.  A raw read may give fewer bytes than asked, so only one that
// gives none says the channel has ended.
int64_t readAroundBuffer(Tcl_Channel channel, char *p, size_t n) {
    const size_t buffered = static_cast<size_t>(Tcl_InputBuffered(channel));
    int64_t total = buffered > 0 ? readBuffered(channel, p, buffered < n ? buffered : n) : 0;
    if (total < 0) return -1;
    p += total;
    n -= static_cast<size_t>(total);
    while (n > 0) {
        const int got = static_cast<int>(Tcl_ReadRaw(channel, p, pieceOf(n)));
        if (got < 0) return -1;
        if (got == 0) break;
        total += got;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return total;
}

}  // namespace

int64_t readUpTo(Tcl_Channel channel, void *dst, size_t n, bool raw) {
    char *p = static_cast<char *>(dst);
    return raw ? readAroundBuffer(channel, p, n) : readBuffered(channel, p, n);
}

bool readFully(Tcl_Channel channel, void *dst, size_t n) {
    return readUpTo(channel, dst, n) == static_cast<int64_t>(n);
}

bool writeFully(Tcl_Channel channel, const void *src, size_t n, bool raw) {
    const char *p = static_cast<const char *>(src);
    // What waits in the buffer goes first, so that the bytes keep their order.
    if (raw && Tcl_Flush(channel) != TCL_OK) return false;
    while (n > 0) {
        const int piece = pieceOf(n);
        const int wrote = raw ? static_cast<int>(Tcl_WriteRaw(channel, p, piece))
                              : static_cast<int>(Tcl_Write(channel, p, piece));
        if (wrote < 0) return false;
        // A channel that takes nothing and reports nothing would loop forever.
        if (wrote == 0) {
            Tcl_SetErrno(EIO);
            return false;
        }
        p += wrote;
        n -= static_cast<size_t>(wrote);
    }
    return true;
}

bool seekForWriting(Tcl_Channel channel, int64_t offset) { return Tcl_Seek(channel, offset, SEEK_SET) >= 0; }

}  // namespace pixolt
