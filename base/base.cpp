// The base package pixolt::base: image data in and out of Tcl objects and
// strings, files as binary channels, and photo blocks, behind the interface
// table that the sgi module binds when it loads.
#include <cstring>

#include "base.h"
#include "base64.h"

#define PIXOLT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr char kVersion[] = "1.4.3";
// Modes of the handles this package prepares.
constexpr int32_t kRawReader = 262;
constexpr int32_t kBase64Reader = 263;
constexpr int32_t kBase64Writer = 264;

Tcl_Channel openChannel(Tcl_Interp *interp, const char *fileName, int permissions) {
    Tcl_Channel chan = Tcl_OpenFileChannel(interp, fileName, permissions ? "w" : "r", permissions);
    if (chan == nullptr) return nullptr;
    if (Tcl_SetChannelOption(interp, chan, "-translation", "binary") != TCL_OK) {
        Tcl_Close(nullptr, chan);
        return nullptr;
    }
    return chan;
}

// The first character of the object's string, as a byte, without turning
// the whole string into a byte array.
int firstByteOf(Tcl_Obj *data) {
    int length;
    const char *text = Tcl_GetStringFromObj(data, &length);
    if (length == 0) return -1;
    Tcl_UniChar first;
    Tcl_UtfToUniChar(text, &first);
    return first & 0xFF;
}

bool isByteArray(Tcl_Obj *data) {
    static const Tcl_ObjType *byteArrayType = Tcl_GetObjType("bytearray");
    return data->typePtr != nullptr && data->typePtr == byteArrayType;
}

// Data whose first byte is the format's own first byte is taken as the image
// bytes; any other data must be base64 text.
int initDataReader(Tcl_Obj *data, int firstByte, DataHandle *handle) {
    *handle = DataHandle{};
    int length = 0;
    if (isByteArray(data) || firstByteOf(data) == firstByte) {
        const unsigned char *bytes = Tcl_GetByteArrayFromObj(data, &length);
        if (length > 0 && bytes[0] == firstByte) {
            handle->data = bytes;
            handle->state.remaining = length;
            handle->mode = kRawReader;
            return 1;
        }
    }
    const auto *text = reinterpret_cast<const unsigned char *>(Tcl_GetStringFromObj(data, &length));
    if (length == 0 || !base64IsValid(text, static_cast<size_t>(length))) return 0;
    handle->data = text;
    handle->state.remaining = length;
    handle->mode = kBase64Reader;
    return 1;
}

int readBase64(DataHandle *handle, char *dst, int count) {
    Base64Decoder decoder{handle->data, handle->data + handle->state.remaining,
                          handle->state.bits, handle->state.bitCount};
    const size_t produced = decoder.read(reinterpret_cast<unsigned char *>(dst), static_cast<size_t>(count));
    handle->state.remaining = decoder.end - decoder.next;
    handle->data = decoder.next;
    handle->state.bits = decoder.bits;
    handle->state.bitCount = decoder.bitCount;
    return static_cast<int>(produced);
}

int readBytes(DataHandle *handle, char *dst, int count) {
    if (count <= 0) return 0;
    switch (handle->mode) {
    case kPixoltChannelMode: return Tcl_Read(handle->chan, dst, count);
    case kBase64Reader: return readBase64(handle, dst, count);
    case kRawReader: {
        const int n = handle->state.remaining < count ? static_cast<int>(handle->state.remaining) : count;
        if (n <= 0) return 0;
        std::memcpy(dst, handle->data, static_cast<size_t>(n));
        handle->data += n;
        handle->state.remaining -= n;
        return n;
    }
    default: return -1;
    }
}

void initDataWriter(Tcl_DString *buffer, DataHandle *handle) {
    handle->buffer = buffer;
    handle->data = nullptr;
    handle->mode = kBase64Writer;
    handle->state = DataHandleState{};
}

Base64Encoder encoderOf(const DataHandle *handle) {
    return Base64Encoder{handle->state.bits, static_cast<int>(handle->state.remaining), handle->state.column};
}

void keepEncoder(DataHandle *handle, const Base64Encoder &encoder) {
    handle->state.bits = encoder.pending;
    handle->state.remaining = encoder.pendingCount;
    handle->state.column = encoder.column;
}

// Encodes straight into the string's own storage, grown beforehand.
template <class Encode> void appendEncoded(DataHandle *handle, size_t room, Encode encode) {
    Tcl_DString *text = handle->buffer;
    const int before = Tcl_DStringLength(text);
    Tcl_DStringSetLength(text, before + static_cast<int>(room));
    Base64Encoder encoder = encoderOf(handle);
    const size_t written = encode(encoder, Tcl_DStringValue(text) + before);
    keepEncoder(handle, encoder);
    Tcl_DStringSetLength(text, before + static_cast<int>(written));
}

int writeBytes(DataHandle *handle, const char *src, int count) {
    if (count <= 0) return 0;
    if (handle->mode == kPixoltChannelMode) return Tcl_Write(handle->chan, src, count);
    if (handle->mode != kBase64Writer) return -1;
    appendEncoded(handle, Base64Encoder::maxOutput(static_cast<size_t>(count)), [&](Base64Encoder &e, char *out) {
        return e.write(reinterpret_cast<const unsigned char *>(src), static_cast<size_t>(count), out);
    });
    return count;
}

int putCode(int code, DataHandle *handle) {
    if (code != kPixoltDone || handle->mode != kBase64Writer) return 0;
    appendEncoded(handle, Base64Encoder::maxOutput(0), [](Base64Encoder &e, char *out) { return e.finish(out); });
    return 0;
}

int putPhotoBlock(Tcl_Interp *interp, Tk_PhotoHandle photo, Tk_PhotoImageBlock *block, int x,
                  int y, int width, int height, int compositeRule) {
    return Tk_PhotoPutBlock(interp, photo, block, x, y, width, height, compositeRule);
}

int expandPhoto(Tcl_Interp *interp, Tk_PhotoHandle photo, int width, int height) {
    return Tk_PhotoExpand(interp, photo, width, height);
}

int splitList(Tcl_Interp *interp, Tcl_Obj *list, int *count, Tcl_Obj ***elements) {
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
    table.ReadBytes = readBytes;
    table.PutCode = putCode;
    table.WriteBytes = writeBytes;
    table.PutPhotoBlock = putPhotoBlock;
    table.ExpandPhoto = expandPhoto;
    table.SplitList = splitList;
    return table;
}
const PixoltStubs kTable = makeTable();

}  // namespace

const PixoltStubs &pixoltBaseTable() { return kTable; }

PIXOLT_EXPORT int Pixoltbase_Init(Tcl_Interp *interp) {
    if (Tcl_InitStubs(interp, "8.3", 0) == nullptr) return TCL_ERROR;
    if (Tk_InitStubs(interp, "8.3", 0) == nullptr) return TCL_ERROR;
    return Tcl_PkgProvideEx(interp, "pixolt::base", kVersion,
                            const_cast<PixoltStubs *>(&kTable));
}

PIXOLT_EXPORT int Pixoltbase_SafeInit(Tcl_Interp *interp) { return Pixoltbase_Init(interp); }
