// The real Tcl interpreter, with Tk and pixolt::base, that the C++ tests of
// the file layer and the photo handlers run in; and small helpers for files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <tcl.h>
#include <tk.h>

#include "../../photo/guard.h"

// X11, through tk.h, defines these names, which GoogleTest uses.
#undef None
#undef Bool

using Bytes = std::vector<uint8_t>;

Tcl_Interp *testInterp();
// A further interpreter of this thread with Tk and pixolt::base, as an
// application's child interpreters have them; null, the test failed, when
// it cannot be had.  The caller deletes it.
Tcl_Interp *newInterpWithTk();

// Runs a script in the test interpreter; fails the test on error.
std::string evalOk(const std::string &script);

// The -errorcode that the test interpreter's last result carries.
std::string errorCodeOf(int code);

// A fresh path inside this run's private folder.
std::string tempPath(const std::string &name);

void writeFile(const std::string &path, const Bytes &bytes);
Bytes readFile(const std::string &path);

// A binary channel over a new file holding the bytes, positioned at 0.
Tcl_Channel channelOver(const Bytes &bytes);
// A binary channel on a new empty file, open for writing and reading.
Tcl_Channel channelForWriting(const std::string &path);

// A binary channel over bytes in memory (tests/helper/memory_channel.h, the
// fuzz targets' own), seekable, that fails the first read touching a chosen
// offset, or every write that reaches one: the way a disk, a quota or a
// network file system can fail.  One at a time.
Tcl_Channel memoryChannel(const Bytes &bytes);
void failMemoryChannelAt(int64_t readAt, int64_t writeAt);  // -1: never
Bytes memoryChannelBytes();
int memoryChannelReads();  // reads the channel was asked for since it was made

// What the action writes to Tcl's standard output channel.
std::string captureStdout(const std::function<void()> &action);

// Big-endian pieces of hand-made SGI files.
void put16(Bytes &b, size_t at, uint16_t v);
void put32(Bytes &b, size_t at, uint32_t v);
uint16_t get16(const Bytes &b, size_t at);
uint32_t get32(const Bytes &b, size_t at);

// Hand-made SGI files, the one builder of the C++ tests.
struct HeaderFields {
    uint16_t magic = 474;
    uint8_t storage = 0;
    uint8_t bpv = 1;
    uint16_t dimension = 3;
    uint16_t xsize = 1, ysize = 1, zsize = 1;
    bool littleEndian = false;  // every number little-endian, the format's other order
};
// A 512-byte header block.
Bytes sgiHeader(const HeaderFields &f);
// A verbatim file: the header, then `pixels` (of the header's size unless given).
Bytes verbatimFile(const HeaderFields &f, Bytes pixels = {});
// A run-length file (the storage is set): the header, row tables of
// ysize * zsize entries pointing at `rows`, packed rows given in table-entry
// order (entries past them start at 0 with length 0), and the rows.
Bytes runLengthFile(HeaderFields f, const std::vector<Bytes> &rows);
// Offsets of table entry e of a run-length file's start and length.
size_t rowStartAt(const HeaderFields &f, size_t e);
size_t rowLengthAt(const HeaderFields &f, size_t e);
