/*
 * Makes a new file under a random name, keeps one handle to it, and hands out Tcl channels built
 * on duplicates of that handle. Two sets of helpers with the same signatures, one for Windows and
 * one for POSIX, hide the platform, so the class code below them is shared. create must succeed
 * before open is called. The held handle and its duplicates share one file position, and the
 * file's contents last from one channel to the next while the object lives.
 */
#include "tempfile.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "errors.h"

namespace pixolt {

namespace {

// What each platform gives below: its temporary folder, an exclusive new
// file (createExclusive), a second handle on it (duplicate) and a close
// (closeFile).  Failures are errno values, so that messages and error codes
// are the same everywhere.
struct NewFile {
    // -1 marks failure on both platforms: it is no valid descriptor, and INVALID_HANDLE_VALUE
    // converts to it too.
    intptr_t file = -1;
    std::string name;
    int error = 0;
};

// A folder to make the file in, and whether $TMPDIR named it: a failure
// says so, since the folder is then the user's setting, not the system's.
struct Folder {
    std::string path;
    bool fromTmpdir;
};

#ifdef _WIN32

// Several Windows codes fold into one errno value, and a code not listed becomes EINVAL. Call it
// with GetLastError's value before another system call can replace that.
int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EINVAL;
    }
}

std::wstring wide(const std::string &utf8) {
    // The length is passed explicitly, so n counts no terminating zero; the wstring supplies its
    // own.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string utf8(const wchar_t *text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // Given -1 as length, the call counts the terminating zero: "ab" gives 3, and pop_back below
    // brings the string to 2. So 1 means empty text and 0 a failure.
    if (n <= 1) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.pop_back();
    return out;
}

Folder temporaryFolder() {
    const wchar_t *dir = _wgetenv(L"TMPDIR");
    // An empty TMPDIR counts as unset.
    if (dir != nullptr && dir[0] != L'\0') return {utf8(dir), true};
    wchar_t system[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, system);
    // A result above MAX_PATH is the room needed, not a length written, so the buffer can't be
    // used; the current folder serves instead.
    if (n == 0 || n > MAX_PATH) return {".", false};
    if (system[n - 1] == L'\\') system[n - 1] = L'\0';
    // Written as Tcl writes paths; Windows takes either separator.
    std::string folder = utf8(system);
    for (char &c : folder) {
        if (c == '\\') c = '/';
    }
    return {folder, false};
}

// Windows has no mkstemp that takes our flags: names are tried until one is
// new, which CREATE_NEW decides without a race.
NewFile createExclusive(const std::string &folder) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned long long seed = GetTickCount64() * 6364136223846793005ull ^ GetCurrentProcessId();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + "/pixoltsgi-";
        for (int i = 0; i < 6; ++i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            // High bits are taken because the low bits of such a generator repeat quickly.
            // Subtracting 1 drops the array's terminating zero, leaving indexes 0 to 35.
            name += kLetters[(seed >> 33) % (sizeof kLetters - 1)];
        }
        HANDLE file = CreateFileW(wide(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) return {reinterpret_cast<intptr_t>(file), name, 0};
        const DWORD error = GetLastError();
        // Another name helps only when this one is taken; a missing or forbidden folder would fail
        // for each name, so it ends the loop.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return {-1, {}, errnoOf(error)};
    }
    return {-1, {}, EEXIST};
}

intptr_t duplicate(intptr_t file, int &error) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(file), GetCurrentProcess(), &copy, 0,
                         FALSE, DUPLICATE_SAME_ACCESS)) {
        error = errnoOf(GetLastError());
        return -1;
    }
    return reinterpret_cast<intptr_t>(copy);
}

void closeFile(intptr_t file) { CloseHandle(reinterpret_cast<HANDLE>(file)); }

#else

Folder temporaryFolder() {
    const char *dir = std::getenv("TMPDIR");
    if (dir != nullptr && dir[0] != '\0') return {dir, true};
    return {"/tmp", false};
}

NewFile createExclusive(const std::string &folder) {
    std::string pattern = folder + "/pixoltsgi-XXXXXX";
    // mkostemp writes the chosen letters over the X's, so it needs a writable, zero-terminated
    // buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkostemp opens with O_CREAT | O_EXCL and mode 0600.
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return {-1, {}, errno};
    ::unlink(name.data());
    return {fd, name.data(), 0};
}

intptr_t duplicate(intptr_t file, int &error) {
    // The close-on-exec flag is not carried over by duplication, so it is asked for again;
    // otherwise child programs would inherit the descriptor.
    const int fd = fcntl(static_cast<int>(file), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) error = errno;
    return fd;
}

void closeFile(intptr_t file) { ::close(static_cast<int>(file)); }

#endif

}  // namespace

TempFile::~TempFile() {
    if (file_ != -1) closeFile(file_);
}

// Expects an object that holds no file yet, since file_ is overwritten. On failure the members
// stay as they were, and the destructor has nothing to close.
bool TempFile::create(Tcl_Interp *interp) {
    const Folder folder = temporaryFolder();
    NewFile made = createExclusive(folder.path);
    if (made.file == -1) {
        Tcl_SetErrno(made.error);
        // A safe interpreter learns neither the folder nor that TMPDIR names it.
        if (hidesHost(interp))
            posixError(interp, {"couldn't create a temporary file: the temporary folder cannot be used"});
        else
            posixError(interp, {"couldn't create a temporary file in \"", folder.path.c_str(), "\"",
                                folder.fromTmpdir ? ", the folder TMPDIR names" : ""});
        return false;
    }
    file_ = made.file;
    path_ = std::move(made.name);
    described_ = hidesHost(interp) ? "the temporary file" : "\"" + path_ + "\"";
    return true;
}

Tcl_Channel TempFile::open(Tcl_Interp *interp) {
    int error = 0;
    // The channel gets a handle of its own, so closing it leaves file_ open for the next call.
    const intptr_t file = duplicate(file_, error);
    if (file == -1) {
        Tcl_SetErrno(error);
        posixError(interp, {"couldn't open ", described()});
        return nullptr;
    }
    Tcl_Channel chan = Tcl_MakeFileChannel(reinterpret_cast<ClientData>(file), TCL_READABLE | TCL_WRITABLE);
    if (chan == nullptr) {
        // No channel took the duplicate over, so it is closed here; once a channel exists,
        // Tcl_Close does that.
        closeFile(file);
        Tcl_AppendResult(interp, "couldn't open ", described(), nullptr);
        return nullptr;
    }
    // The seek matters on a second open: after a channel has written the file, the shared position
    // stands at its end, and reading would find nothing.
    if (Tcl_SetChannelOption(interp, chan, "-translation", "binary") != TCL_OK ||
        Tcl_Seek(chan, 0, SEEK_SET) != 0) {
        Tcl_Close(nullptr, chan);
        return nullptr;
    }
    return chan;
}

}  // namespace pixolt
