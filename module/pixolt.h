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

// Control code for PutCode: flush what is pending and end the encoding.
inline constexpr int kPixoltDone = 260;
// DataHandle mode of a handle that reads and writes a Tcl channel.
inline constexpr int32_t kPixoltChannelMode = 261;

// Decoder and encoder state that belongs to the base package alone.
struct DataHandleState {
    int64_t remaining;   // raw or encoded bytes not yet consumed
    uint32_t bits;       // base64: bits carried between calls
    int32_t bitCount;    // base64: how many of those bits are valid
    int32_t column;      // base64 writer: characters on the current line
};

// A source or sink of image bytes.  Callers that read or write a channel
// fill in `chan` and `mode` only; the base package prepares the others.
struct DataHandle {
    Tcl_DString *buffer;           // writer: string receiving the encoded text
    Tcl_Channel chan;              // channel-backed handles
    const unsigned char *data;     // reader: next byte of the data object
    int32_t mode;                  // kPixoltChannelMode or one of the package's own
    DataHandleState state;
};

using PixoltSlot = void (*)(void);

struct PixoltStubs {
    Tcl_Channel (*OpenChannel)(Tcl_Interp *interp, const char *fileName, int permissions);  // 0
    int (*InitDataReader)(Tcl_Obj *data, int firstByte, DataHandle *handle);               // 1
    void (*InitDataWriter)(Tcl_DString *buffer, DataHandle *handle);                       // 2
    PixoltSlot slot3;
    int (*ReadBytes)(DataHandle *handle, char *dst, int count);                            // 4
    int (*PutCode)(int code, DataHandle *handle);                                          // 5
    int (*WriteBytes)(DataHandle *handle, const char *src, int count);                     // 6
    PixoltSlot slots7to9[3];
    int (*PutPhotoBlock)(Tcl_Interp *interp, Tk_PhotoHandle photo, Tk_PhotoImageBlock *block,
                         int x, int y, int width, int height, int compositeRule);          // 10
    int (*ExpandPhoto)(Tcl_Interp *interp, Tk_PhotoHandle photo, int width, int height);   // 11
    PixoltSlot slots12to31[20];
    int (*SplitList)(Tcl_Interp *interp, Tcl_Obj *list, int *count, Tcl_Obj ***elements);  // 32
};

static_assert(offsetof(PixoltStubs, ReadBytes) == 4 * sizeof(PixoltSlot));
static_assert(offsetof(PixoltStubs, PutPhotoBlock) == 10 * sizeof(PixoltSlot));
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
inline int ReadBytes(DataHandle *handle, char *dst, int count) {
    return pixoltStubsPtr->ReadBytes(handle, dst, count);
}
inline void PutCode(int code, DataHandle *handle) { pixoltStubsPtr->PutCode(code, handle); }
inline void WriteBytes(DataHandle *handle, const char *src, int count) {
    pixoltStubsPtr->WriteBytes(handle, src, count);
}
inline int PutPhotoBlock(Tcl_Interp *interp, Tk_PhotoHandle photo, Tk_PhotoImageBlock *block,
                         int x, int y, int width, int height, int compositeRule) {
    return pixoltStubsPtr->PutPhotoBlock(interp, photo, block, x, y, width, height, compositeRule);
}
inline int ExpandPhoto(Tcl_Interp *interp, Tk_PhotoHandle photo, int width, int height) {
    return pixoltStubsPtr->ExpandPhoto(interp, photo, width, height);
}
inline int SplitList(Tcl_Interp *interp, Tcl_Obj *list, int *count, Tcl_Obj ***elements) {
    return pixoltStubsPtr->SplitList(interp, list, count, elements);
}

// A DataHandle over an open channel, the only kind the module makes itself.
inline DataHandle ChannelHandle(Tcl_Channel chan) {
    DataHandle handle{};
    handle.chan = chan;
    handle.mode = kPixoltChannelMode;
    return handle;
}
