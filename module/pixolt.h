// The interface of the base package pixolt::base, as the sgi module sees it.
//
// pixolt::base provides its interface table as the client data of its
// package.  The table is an array of function pointers addressed by slot;
// only the slots named below are filled, every other one is null.  Both
// packages are built from this one declaration, so the slot numbers cannot
// drift apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tcl.h>
#include <tk.h>

#include "tclsize.h"

namespace pixolt {

// The two entry points of each package are all that its library exports:
// Tcl's own DLLEXPORT, default visibility on ELF and Mach-O, dllexport on PE.
#define PIXOLT_EXPORT extern "C" DLLEXPORT

// Control code for PutCode: flush what is pending and end the encoding.
inline constexpr int kPixoltDone = 260;

// What a DataHandle reads from or writes to.  The module makes channel
// handles itself; the base package prepares the others.
enum DataHandleMode : int32_t {
    kPixoltChannelMode = 261,  // a Tcl channel, read and written as it is
    kPixoltRawReader = 262,    // the bytes of a byte array
    kPixoltBase64Reader = 263, // base64 text: a string's characters or a byte array's bytes
    kPixoltBase64Writer = 264, // base64 text appended to a Tcl_DString
    kPixoltCharReader = 265,   // a string's characters, each taken as one byte
};

// Decoder and encoder state that belongs to the base package alone.
struct DataHandleState {
    int64_t remaining;     // readers: bytes of the object not yet consumed
    int32_t pendingBytes;  // base64 writer: bytes waiting in `bits` for a group of three
    uint32_t bits;         // base64: bits carried between calls
    int32_t bitCount;      // base64 reader: how many of those bits are valid
    int32_t column;        // base64 writer: characters on the current line
    int32_t failed;        // reader: the data turned out not to be what its mode says
};

// A source or sink of image bytes.  Callers that read or write a channel
// fill in `chan` and `mode` only; the base package prepares the others.
struct DataHandle {
    Tcl_DString *buffer;           // writer: string receiving the encoded text
    Tcl_Channel chan;              // channel-backed handles
    const unsigned char *data;     // reader: next byte of the data object
    int32_t mode;                  // a DataHandleMode
    DataHandleState state;
};

using PixoltSlot = void (*)(void);

struct PixoltStubs {
    // 0: a file as a binary channel, created 0644 (permissions != 0) or read (0);
    // null with Tcl's message on failure.  Callers close it with Tcl_Close.
    Tcl_Channel (*OpenChannel)(Tcl_Interp *interp, const char *fileName, int permissions);
    // 1: prepares a reader over a data object: raw bytes when they start with
    // firstByte, else base64.  0 when the object can be neither; it is looked
    // at no further than its first characters, and its representation is kept.
    int (*InitDataReader)(Tcl_Obj *data, int firstByte, DataHandle *handle);
    // 2: prepares a writer that appends base64 text to the caller's string.
    void (*InitDataWriter)(Tcl_DString *buffer, DataHandle *handle);
    // 3: the most bytes ReadBytes can still deliver (exact for channels and
    // bytes, a bound for text); -1 when that cannot be told.  A channel is
    // left where it stood.
    int64_t (*RemainingBytes)(DataHandle *handle);
    // 4: delivers up to count bytes: count while that many remain, fewer only
    // at the end, 0 at the end, -1 once the data is found not to be valid.
    int (*ReadBytes)(DataHandle *handle, char *dst, int count);
    // 5: code kPixoltDone ends the encoding: what is pending goes into the
    // string; -1 when it would not fit a Tcl string or its memory.
    int (*PutCode)(int code, DataHandle *handle);
    // 6: encodes count bytes into the string; -1, and nothing added, when the
    // string would grow past what a Tcl string can hold or its memory cannot
    // be had.
    int (*WriteBytes)(DataHandle *handle, const char *src, int count);
    PixoltSlot slots7to9[3];
    // 10: Tk_PhotoPutBlock: the block's top-left pixel goes to x, y.
    int (*PutPhotoBlock)(Tcl_Interp *interp, Tk_PhotoHandle photo, Tk_PhotoImageBlock *block,
                         int x, int y, int width, int height, int compositeRule);
    // 11: Tk_PhotoExpand: the photo becomes at least width by height.
    int (*ExpandPhoto)(Tcl_Interp *interp, Tk_PhotoHandle photo, int width, int height);
    // 12: Tk_PhotoGetImage: the photo's own pixels, to be looked at only.
    int (*GetPhotoImage)(Tk_PhotoHandle photo, Tk_PhotoImageBlock *block);
    PixoltSlot slots13to31[19];
    // 32: the elements of a list object; a null object gives none.
    int (*SplitList)(Tcl_Interp *interp, Tcl_Obj *list, Tcl_Size *count, Tcl_Obj ***elements);
};

static_assert(offsetof(PixoltStubs, RemainingBytes) == 3 * sizeof(PixoltSlot));
static_assert(offsetof(PixoltStubs, ReadBytes) == 4 * sizeof(PixoltSlot));
static_assert(offsetof(PixoltStubs, PutPhotoBlock) == 10 * sizeof(PixoltSlot));
static_assert(offsetof(PixoltStubs, GetPhotoImage) == 12 * sizeof(PixoltSlot));
static_assert(offsetof(PixoltStubs, SplitList) == 32 * sizeof(PixoltSlot));

// Set by Pixolt_InitStubs when the module loads; every call into the base
// package goes through it.
extern const PixoltStubs *pixoltStubsPtr;

// Requires pixolt::base and binds its table.  Returns the version found, or
// null (the interpreter result then says why, if anything does).
const char *Pixolt_InitStubs(Tcl_Interp *interp, const char *version, int exact);

// The base package's operations, called by name through the bound table.
inline Tcl_Channel OpenChannel(Tcl_Interp *interp, const char *fileName, int permissions) {
    return pixoltStubsPtr->OpenChannel(interp, fileName, permissions);
}
inline int InitDataReader(Tcl_Obj *data, int firstByte, DataHandle *handle) {
    return pixoltStubsPtr->InitDataReader(data, firstByte, handle);
}
inline void InitDataWriter(Tcl_DString *buffer, DataHandle *handle) {
    pixoltStubsPtr->InitDataWriter(buffer, handle);
}
inline int64_t RemainingBytes(DataHandle *handle) { return pixoltStubsPtr->RemainingBytes(handle); }
inline int ReadBytes(DataHandle *handle, char *dst, int count) {
    return pixoltStubsPtr->ReadBytes(handle, dst, count);
}
inline int PutCode(int code, DataHandle *handle) { return pixoltStubsPtr->PutCode(code, handle); }
inline int WriteBytes(DataHandle *handle, const char *src, int count) {
    return pixoltStubsPtr->WriteBytes(handle, src, count);
}
inline int PutPhotoBlock(Tcl_Interp *interp, Tk_PhotoHandle photo, Tk_PhotoImageBlock *block,
                         int x, int y, int width, int height, int compositeRule) {
    return pixoltStubsPtr->PutPhotoBlock(interp, photo, block, x, y, width, height, compositeRule);
}
inline int ExpandPhoto(Tcl_Interp *interp, Tk_PhotoHandle photo, int width, int height) {
    return pixoltStubsPtr->ExpandPhoto(interp, photo, width, height);
}
inline int GetPhotoImage(Tk_PhotoHandle photo, Tk_PhotoImageBlock *block) {
    return pixoltStubsPtr->GetPhotoImage(photo, block);
}
inline int SplitList(Tcl_Interp *interp, Tcl_Obj *list, Tcl_Size *count, Tcl_Obj ***elements) {
    return pixoltStubsPtr->SplitList(interp, list, count, elements);
}

// A DataHandle over an open channel, the only kind the module makes itself.
inline DataHandle ChannelHandle(Tcl_Channel chan) {
    DataHandle handle{};
    handle.chan = chan;
    handle.mode = kPixoltChannelMode;
    return handle;
}

}  // namespace pixolt
