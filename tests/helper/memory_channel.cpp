/*
 * Serves Tcl's channel driver calls from a caller-owned MemoryFile, which Tcl hands back to each
 * procedure as its instance pointer. Reads and writes share one position; it moves only when a
 * call succeeds. Tcl buffers above this layer, so written bytes are sure to be in the vector only
 * after a flush or close.
 */
#include "memory_channel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

MemoryFile &fileOf(void *instance) { return *static_cast<MemoryFile *>(instance); }

int inputProc(void *instance, char *buf, int toRead, int *errorCode) {
    MemoryFile &f = fileOf(instance);
    ++f.reads;
    const auto size = static_cast<int64_t>(f.bytes.size());
    const int64_t n = std::max<int64_t>(0, std::min<int64_t>(toRead, size - f.position));
    // With position 512 and n 100, offsets 512 to 611 trigger the fault. The minimum span of 1
    // lets it also hit a read at the end of the data, where n is 0.
    if (f.failReadAt >= f.position && f.failReadAt < f.position + std::max<int64_t>(n, 1)) {
        f.failReadAt = -1;  // once, as a disk's passing fault
        *errorCode = EIO;
        return -1;
    }
    if (n > 0) std::memcpy(buf, f.bytes.data() + f.position, static_cast<size_t>(n));
    f.position += n;
    return static_cast<int>(n);
}

int outputProc(void *instance, const char *buf, int toWrite, int *errorCode) {
    MemoryFile &f = fileOf(instance);
    // With failWriteAt 10 and position 8, two bytes still fit but three fail, and none of the
    // three is stored. Unlike the read fault, this one stays set.
    if (f.failWriteAt >= 0 && f.position + toWrite > f.failWriteAt) {
        *errorCode = ENOSPC;
        return -1;
    }
    const size_t end = static_cast<size_t>(f.position) + static_cast<size_t>(toWrite);
    // Growing zero-fills any gap left by a seek past the end; a write inside the data overwrites
    // it.
    if (end > f.bytes.size()) f.bytes.resize(end);
    std::memcpy(f.bytes.data() + f.position, buf, static_cast<size_t>(toWrite));
    f.position = static_cast<int64_t>(end);
    return toWrite;
}

long long wideSeekProc(void *instance, long long offset, int mode, int *errorCode) {
    MemoryFile &f = fileOf(instance);
    const int64_t base = mode == SEEK_SET ? 0 : mode == SEEK_CUR ? f.position : static_cast<int64_t>(f.bytes.size());
    const int64_t to = base + offset;
    // Negative targets are tested first, so the default failSeekAt of -1 never counts as an
    // injected fault.
    if (to < 0 || to == f.failSeekAt) {
        *errorCode = to < 0 ? EINVAL : EIO;
        return -1;
    }
    f.position = to;
    return to;
}

#if TCL_MAJOR_VERSION < 9
int seekProc(void *instance, long offset, int mode, int *errorCode) {
    return static_cast<int>(wideSeekProc(instance, offset, mode, errorCode));
}
#endif

void watchProc(void *, int) {}
// Nothing is freed here: the bytes stay with the caller, who can inspect or reopen them.
int close2Proc(void *, Tcl_Interp *, int) { return 0; }

const Tcl_ChannelType kMemoryType = [] {
    Tcl_ChannelType t{};
    t.typeName = "memory";
    t.version = TCL_CHANNEL_VERSION_5;
    t.closeProc = TCL_CLOSE2PROC;
    t.inputProc = inputProc;
    t.outputProc = outputProc;
#if TCL_MAJOR_VERSION < 9
    t.seekProc = seekProc;
#endif
    t.watchProc = watchProc;
    t.close2Proc = close2Proc;
    t.wideSeekProc = wideSeekProc;
    return t;
}();

}  // namespace

Tcl_Channel openMemoryFile(MemoryFile &file) {
    static unsigned serial = 0;
    const std::string name = "memory" + std::to_string(++serial);
    Tcl_Channel chan = Tcl_CreateChannel(&kMemoryType, name.c_str(), &file, TCL_READABLE | TCL_WRITABLE);
    Tcl_SetChannelOption(nullptr, chan, "-translation", "binary");
    return chan;
}
