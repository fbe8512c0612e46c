#include "tempfile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "errors.h"

namespace {

std::string temporaryFolder() {
    const char *dir = std::getenv("TMPDIR");
    return dir != nullptr && dir[0] != '\0' ? dir : "/tmp";
}

}  // namespace

TempFile::~TempFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool TempFile::create(Tcl_Interp *interp) {
    const std::string folder = temporaryFolder();
    std::string pattern = folder + "/pixoltsgi-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkostemp opens with O_CREAT | O_EXCL and mode 0600.
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        Tcl_SetErrno(errno);
        posixError(interp, {"couldn't create a temporary file in \"", folder.c_str(), "\""});
        return false;
    }
    ::unlink(name.data());
    fd_ = fd;
    path_.assign(name.data());
    return true;
}

Tcl_Channel TempFile::open(Tcl_Interp *interp) {
    const int fd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        Tcl_SetErrno(errno);
        posixError(interp, {"couldn't open temporary file \"", name(), "\""});
        return nullptr;
    }
    Tcl_Channel chan = Tcl_MakeFileChannel(reinterpret_cast<ClientData>(static_cast<intptr_t>(fd)),
                                           TCL_READABLE | TCL_WRITABLE);
    if (chan == nullptr) {
        ::close(fd);
        Tcl_AppendResult(interp, "couldn't open temporary file \"", name(), "\"", nullptr);
        return nullptr;
    }
    if (Tcl_SetChannelOption(interp, chan, "-translation", "binary") != TCL_OK ||
        Tcl_Seek(chan, 0, SEEK_SET) != 0) {
        Tcl_Close(nullptr, chan);
        return nullptr;
    }
    return chan;
}
