// The base package pixolt::base: image data in and out of Tcl objects and
// strings, files as binary channels, and photo blocks, behind the interface
// table that the sgi module binds when it loads.
#include <cstring>

#include "../module/dstring.h"
#include "base.h"
#include "base64.h"

namespace pixolt {

namespace {

Tcl_Channel openChannel(Tcl_Interp *interp, const char *fileName, int permissions) {
    Tcl_Channel chan = Tcl_OpenFileChannel(interp, fileName, permissions ? "w" : "r", permissions);
    if (chan == nullptr) return nullptr;
    if (Tcl_SetChannelOption(interp, chan, "-translation", "binary") != TCL_OK) {
        Tcl_Close(nullptr, chan);
        return nullptr;
    }
    return chan;
}

// The type of the byte arrays that this Tcl makes (Tcl 9 registers another
// under the old name, so it is taken from a byte array itself).
const Tcl_ObjType *byteArrayType() {
    static const Tcl_ObjType *type = [] {
        Tcl_Obj *probe = Tcl_NewByteArrayObj(nullptr, 0);
        const Tcl_ObjType *t = probe->typePtr;
        Tcl_DecrRefCount(probe);
        return t;
    }();
    return type;
}

bool isByteArray(Tcl_Obj *data) { return data->typePtr != nullptr && data->typePtr == byteArrayType(); }

// The first character of a string, without looking further.
int firstCharOf(const char *text, Tcl_Size length) {
    if (length == 0) return -1;
    PixoltUniChar first = 0;
    Tcl_UtfToUniChar(text, &first);
    return static_cast<int>(first);
}

int startReader(DataHandle *handle, int32_t mode, const void *data, Tcl_Size length) {
    handle->data = static_cast<const unsigned char *>(data);
    handle->state.remaining = length;
    handle->mode = mode;
    return 1;
}

// Text that may be base64; it is decoded only as far as it is read.
int startBase64(DataHandle *handle, const void *text, Tcl_Size length) {
    if (!base64MayStart(static_cast<const unsigned char *>(text), static_cast<size_t>(length))) return 0;
    return startReader(handle, kPixoltBase64Reader, text, length);
}

// A byte array is taken as bytes and a string as characters, each as it
// stands: neither gets the other form made for it (a large picture of
// another format would otherwise be copied for nothing).  Data whose first
// byte is the format's own first byte is the image's bytes; anything else
// must be base64 text.
int initDataReader(Tcl_Obj *data, int firstByte, DataHandle *handle) {
    *handle = DataHandle{};
    Tcl_Size length = 0;
    if (isByteArray(data)) {
        const unsigned char *bytes = Tcl_GetByteArrayFromObj(data, &length);
        if (length > 0 && bytes[0] == firstByte) return startReader(handle, kPixoltRawReader, bytes, length);
        return startBase64(handle, bytes, length);
    }
    const char *text = Tcl_GetStringFromObj(data, &length);
    if (firstCharOf(text, length) == firstByte) return startReader(handle, kPixoltCharReader, text, length);
    return startBase64(handle, text, length);
}

int readBase64(DataHandle *handle, char *dst, int count) {
    Base64Decoder decoder{handle->data, handle->data + handle->state.remaining,
                          handle->state.bits, handle->state.bitCount};
    const size_t produced = decoder.read(reinterpret_cast<unsigned char *>(dst), static_cast<size_t>(count));
    handle->state.remaining = decoder.end - decoder.next;
    handle->data = decoder.next;
    handle->state.bits = decoder.bits;
    handle->state.bitCount = decoder.bitCount;
    if (decoder.invalid) handle->state.failed = 1;
    return produced == 0 && decoder.invalid ? -1 : static_cast<int>(produced);
}

int readRaw(DataHandle *handle, char *dst, int count) {
    const int n = handle->state.remaining < count ? static_cast<int>(handle->state.remaining) : count;
    if (n <= 0) return 0;
    std::memcpy(dst, handle->data, static_cast<size_t>(n));
    handle->data += n;
    handle->state.remaining -= n;
    return n;
}

// Each character of the string is one byte; one above U+00FF means the
// string is not image bytes after all.
int readChars(DataHandle *handle, char *dst, int count) {
    int produced = 0;
    while (produced < count && handle->state.remaining > 0) {
        PixoltUniChar ch = 0;
        const int used = Tcl_UtfToUniChar(reinterpret_cast<const char *>(handle->data), &ch);
        if (ch > 0xFF) {
            handle->state.failed = 1;
            break;
        }
        dst[produced++] = static_cast<char>(ch);
        handle->data += used;
        handle->state.remaining -= used;
    }
    return produced == 0 && handle->state.failed ? -1 : produced;
}

int readBytes(DataHandle *handle, char *dst, int count) {
    if (count <= 0) return 0;
    if (handle->mode != kPixoltChannelMode && handle->state.failed) return -1;
    switch (handle->mode) {
    case kPixoltChannelMode: return static_cast<int>(Tcl_Read(handle->chan, dst, count));
    case kPixoltBase64Reader: return readBase64(handle, dst, count);
    case kPixoltRawReader: return readRaw(handle, dst, count);
    case kPixoltCharReader: return readChars(handle, dst, count);
    default: return -1;
    }
}

// Bytes from where the channel stands to its end, leaving it where it stood.
int64_t channelRemaining(Tcl_Channel chan) {
    const Tcl_WideInt here = Tcl_Tell(chan);
    if (here < 0) return -1;
    const Tcl_WideInt end = Tcl_Seek(chan, 0, SEEK_END);
    if (Tcl_Seek(chan, here, SEEK_SET) != here || end < here) return -1;
    return end - here;
}

// Exact for channels and bytes; for text, the characters left bound what
// they can give (a character is at most one byte, four of base64 at most three).
int64_t remainingBytes(DataHandle *handle) {
    switch (handle->mode) {
    case kPixoltChannelMode: return channelRemaining(handle->chan);
    case kPixoltRawReader:
    case kPixoltCharReader: return handle->state.remaining;
    case kPixoltBase64Reader: return base64MostBytes(handle->state.remaining, handle->state.bitCount);
    default: return -1;
    }
}

void initDataWriter(Tcl_DString *buffer, DataHandle *handle) {
    handle->buffer = buffer;
    handle->data = nullptr;
    handle->mode = kPixoltBase64Writer;
    handle->state = DataHandleState{};
}

Base64Encoder encoderOf(const DataHandle *handle) {
    return Base64Encoder{handle->state.bits, handle->state.pendingBytes, handle->state.column};
}

void keepEncoder(DataHandle *handle, const Base64Encoder &encoder) {
    handle->state.bits = encoder.pending;
    handle->state.pendingBytes = encoder.pendingCount;
    handle->state.column = encoder.column;
}

// Room for `needed` characters, doubling the string's storage so that
// copies stay few, or just what is needed when the double cannot be had.
bool makeRoom(Tcl_DString *text, Tcl_Size needed) {
    if (needed < text->spaceAvl) return true;
    const Tcl_Size doubled = text->spaceAvl > (TCL_SIZE_MAX - 1) / 2 ? TCL_SIZE_MAX - 1 : 2 * text->spaceAvl;
    return (doubled > needed && attemptDStringRoom(text, doubled)) || attemptDStringRoom(text, needed);
}

// Encodes straight into the string's own storage, grown beforehand; false,
// with the string as it was, when the growth would pass what a Tcl string
// can hold (its length and the terminating null in Tcl_Size) or the memory
// for it cannot be had.
template <class Encode> bool appendEncoded(DataHandle *handle, uint64_t room, Encode encode) {
    Tcl_DString *text = handle->buffer;
    const Tcl_Size before = Tcl_DStringLength(text);
    if (room >= static_cast<uint64_t>(TCL_SIZE_MAX - before)) return false;
    if (!makeRoom(text, before + static_cast<Tcl_Size>(room))) return false;
    Tcl_DStringSetLength(text, before + static_cast<Tcl_Size>(room));
    Base64Encoder encoder = encoderOf(handle);
    const size_t written = encode(encoder, Tcl_DStringValue(text) + before);
    keepEncoder(handle, encoder);
    Tcl_DStringSetLength(text, before + static_cast<Tcl_Size>(written));
    return true;
}

int writeBytes(DataHandle *handle, const char *src, int count) {
    if (count <= 0) return 0;
    if (handle->mode == kPixoltChannelMode) return static_cast<int>(Tcl_Write(handle->chan, src, count));
    if (handle->mode != kPixoltBase64Writer) return -1;
    const bool appended = appendEncoded(handle, Base64Encoder::maxOutput(static_cast<size_t>(count)),
                                        [&](Base64Encoder &e, char *out) {
        return e.write(reinterpret_cast<const unsigned char *>(src), static_cast<size_t>(count), out);
    });
    return appended ? count : -1;
}

int putCode(int code, DataHandle *handle) {
    if (code != kPixoltDone || handle->mode != kPixoltBase64Writer) return 0;
    const bool appended = appendEncoded(handle, Base64Encoder::maxOutput(0),
                                        [](Base64Encoder &e, char *out) { return e.finish(out); });
    return appended ? 0 : -1;
}

int putPhotoBlock(Tcl_Interp *interp, Tk_PhotoHandle photo, Tk_PhotoImageBlock *block, int x,
                  int y, int width, int height, int compositeRule) {
    return Tk_PhotoPutBlock(interp, photo, block, x, y, width, height, compositeRule);
}

int expandPhoto(Tcl_Interp *interp, Tk_PhotoHandle photo, int width, int height) {
    return Tk_PhotoExpand(interp, photo, width, height);
}

int getPhotoImage(Tk_PhotoHandle photo, Tk_PhotoImageBlock *block) { return Tk_PhotoGetImage(photo, block); }

int splitList(Tcl_Interp *interp, Tcl_Obj *list, Tcl_Size *count, Tcl_Obj ***elements) {
    if (list == nullptr) {
        *count = 0;
        *elements = nullptr;
        return TCL_OK;
    }
    return Tcl_ListObjGetElements(interp, list, count, elements);
}

PixoltStubs makeTable() {
    PixoltStubs table{};
    table.OpenChannel = openChannel;
    table.InitDataReader = initDataReader;
    table.InitDataWriter = initDataWriter;
    table.RemainingBytes = remainingBytes;
    table.ReadBytes = readBytes;
    table.PutCode = putCode;
    table.WriteBytes = writeBytes;
    table.PutPhotoBlock = putPhotoBlock;
    table.ExpandPhoto = expandPhoto;
    table.GetPhotoImage = getPhotoImage;
    table.SplitList = splitList;
    return table;
}
const PixoltStubs kTable = makeTable();

}  // namespace

const PixoltStubs &pixoltBaseTable() { return kTable; }

}  // namespace pixolt

PIXOLT_EXPORT int Pixoltbase_Init(Tcl_Interp *interp) {
    // Tk_PhotoPutBlock and Tk_PhotoExpand take the interpreter from Tk 8.5 on.
    if (Tcl_InitStubs(interp, PIXOLT_BASE_TCLTK_MIN, 0) == nullptr) return TCL_ERROR;
    if (Tk_InitStubs(interp, PIXOLT_BASE_TCLTK_MIN, 0) == nullptr) return TCL_ERROR;
    return Tcl_PkgProvideEx(interp, "pixolt::base", PIXOLT_VERSION,
                            const_cast<pixolt::PixoltStubs *>(&pixolt::pixoltBaseTable()));
}

PIXOLT_EXPORT int Pixoltbase_SafeInit(Tcl_Interp *interp) { return Pixoltbase_Init(interp); }
