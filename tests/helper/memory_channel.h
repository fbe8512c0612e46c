// A Tcl channel over bytes in memory, for the C++ tests and the fuzz
// targets: seekable, readable and writable, and able to fail a read, a
// write or a seek at a chosen offset (the way a disk, a quota or a network
// file system can fail), so that the real read and write paths run on it
// without a file.
#pragma once

#include <cstdint>
#include <vector>
#include <tcl.h>

struct MemoryFile {
    std::vector<uint8_t> bytes;
    int64_t position = 0;
    int64_t failReadAt = -1;   // the first read that would give this byte fails (EIO)
    int64_t failWriteAt = -1;  // a write that would put this byte or any past it fails (ENOSPC): a full disk
    int64_t failSeekAt = -1;   // a seek to this offset fails (EIO)
    int reads = 0;             // reads the channel was asked for
};

// A binary channel on the file, which must outlive it; close it with Tcl_Close.
Tcl_Channel openMemoryFile(MemoryFile &file);
