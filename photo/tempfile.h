// Temporary files for data reads and string writes, and a guard for channels.
#pragma once

#include <string>
#include <tcl.h>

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

// A new file of our own in $TMPDIR (else /tmp), mode 0600, created
// exclusively so that nothing planted at its name is ever opened.  Channels
// on it are made from its descriptor, never by opening the name again.
// The file is removed when the object goes.
class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    ~TempFile() { remove(); }

    // Creates the file; on failure the reason is appended to interp's result.
    bool create(Tcl_Interp *interp);
    const char *name() const { return path_.c_str(); }
    // A binary channel on the file, positioned at its start; null on failure.
    Tcl_Channel open(Tcl_Interp *interp);
    void remove();

private:
    std::string path_;
    int fd_ = -1;
};
