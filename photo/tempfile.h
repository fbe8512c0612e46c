// Temporary files for data reads and string writes.
#pragma once

#include <string>
#include <tcl.h>

#include "guard.h"

// A new file of our own in $TMPDIR (else /tmp), created exclusively with
// mode 0600 so that nothing planted at its name is ever opened, and removed
// from its folder at once: it lives only through its descriptor, so that no
// way a process can end leaves it behind.  Channels on it are made from the
// descriptor.  The name is kept for reports and messages.
class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    ~TempFile();

    // Creates the file; on failure the reason is appended to interp's result.
    bool create(Tcl_Interp *interp);
    const char *name() const { return path_.c_str(); }
    // A binary channel on the file, positioned at its start; null on failure.
    Tcl_Channel open(Tcl_Interp *interp);

private:
    std::string path_;
    int fd_ = -1;
};
