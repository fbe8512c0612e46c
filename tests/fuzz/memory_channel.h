// A Tcl channel over bytes in memory, for the fuzz targets: seekable,
// readable and writable, and able to fail a read or a seek at a chosen
// offset, so that the real read and write paths run on it without a file.
#pragma once

#include <cstdint>
#include <vector>
#include <tcl.h>

struct MemoryFile {
    std::vector<uint8_t> bytes;
    int64_t position = 0;
    int64_t failReadAt = -1;  // a read that would give this byte fails
    int64_t failSeekAt = -1;  // a seek to this offset fails
};

// A binary channel on the file, which must outlive it; close it with Tcl_Close.
Tcl_Channel openMemoryFile(MemoryFile &file);
