// Temporary files for data reads and string writes.
#pragma once

#include <cstdint>
#include <string>
#include <tcl.h>

#include "guard.h"

namespace pixolt {

// A new file of our own in $TMPDIR (else the system's temporary folder),
// created exclusively so that nothing planted at its name is ever opened,
// readable only through its own handle, and gone however the process ends.
// On POSIX it has mode 0600 and is removed from its folder at once; on
// Windows nobody else may open it (no sharing) and the system deletes it
// when its last handle closes.  Channels on it are made from the handle;
// the name is kept for reports and messages, which in a safe interpreter
// never give it (it is a path of the host's).
class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    ~TempFile();

    // Creates the file; on failure the reason is appended to interp's result.
    bool create(Tcl_Interp *interp);
    const char *name() const { return path_.c_str(); }
    // For messages: "NAME" in quotes, or in a safe interpreter "the temporary file".
    const char *described() const { return described_.c_str(); }
    // A binary channel on the file, positioned at its start; null on failure.
    Tcl_Channel open(Tcl_Interp *interp);

private:
    std::string path_;
    std::string described_;
    // A descriptor, or a Windows HANDLE: -1 is neither.
    intptr_t file_ = -1;
};

}  // namespace pixolt
