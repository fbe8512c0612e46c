// Owners that the format procedures rely on: one that keeps C++ exceptions
// from crossing into Tcl or Tk, one for the channels they open.
#pragma once

#include <new>
#include <tcl.h>

#include "../sgifile/heap.h"
#include "errors.h"

namespace pixolt {

// The photo layer's own buffers: std::bad_alloc when they cannot be had,
// which guardedProc turns into PIXOLT SGI MEMORY like any allocation of
// the C++ library's.
template <class T> HeapArray<T> requireArray(uint64_t count) {
    HeapArray<T> array = allocateArray<T>(count);
    if (!array) throw std::bad_alloc();
    return array;
}

// Runs a format procedure's body; any exception becomes TCL_ERROR.
template <class Body> int guardedProc(Tcl_Interp *interp, Body &&body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        return sgiError(interp, "MEMORY", {"not enough memory for the sgi image"});
    } catch (...) {
        return sgiError(interp, "INTERNAL", {"internal error in the sgi format"});
    }
}

// Runs a match procedure's body; any exception means no match.
template <class Body> int guardedMatch(Body &&body) noexcept {
    try {
        return body();
    } catch (...) {
        return 0;
    }
}

// Closes the channel it holds unless it was closed through it.
class ChannelGuard {
public:
    explicit ChannelGuard(Tcl_Channel chan = nullptr) : chan_(chan) {}
    ChannelGuard(const ChannelGuard &) = delete;
    ChannelGuard &operator=(const ChannelGuard &) = delete;
    ~ChannelGuard() {
        if (chan_ != nullptr) Tcl_Close(nullptr, chan_);
    }
    Tcl_Channel get() const { return chan_; }
    explicit operator bool() const { return chan_ != nullptr; }
    // Closes now, reporting a failure to interp (which may be null).
    int close(Tcl_Interp *interp) {
        Tcl_Channel chan = chan_;
        chan_ = nullptr;
        return Tcl_Close(interp, chan);
    }

private:
    Tcl_Channel chan_;
};

}  // namespace pixolt
