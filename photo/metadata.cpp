/*
 * Adapts Tk 9's metadata-taking procedures to the plain ones and carries the image name between
 * the header's bytes and the metadata dict. On reading, the name comes back through an optional
 * and is put into the dict afterwards; on writing, it is taken from the dict and checked before
 * the writer is called. With Tk 8 nothing here is compiled.
 */
#include "metadata.h"

#include "../module/pixolt.h"
#include "../sgifile/image.h"
#include "errors.h"
#include "match.h"
#include "read.h"
#include "write.h"

namespace pixolt {

#if TK_MAJOR_VERSION >= 9
namespace {

constexpr char kNameKey[] = "name";

// Puts the name read into the metadata Tk gave for it, if it gave one.
void giveName(Tcl_Obj *metadataOut, const std::optional<std::string> &name) {
    if (metadataOut == nullptr || !name) return;
    // Tcl_DictObjPut needs an unshared dict; the new key and value pass into its keeping.
    Tcl_DictObjPut(nullptr, metadataOut, Tcl_NewStringObj(kNameKey, -1), nameAsText(*name));
}

}  // namespace

Tcl_Obj *nameAsText(const std::string &bytes) {
    Tcl_DString text;
    Tcl_DStringInit(&text);
    // Unsigned, so that bytes from 0x80 up stay positive: 0xE9 becomes U+00E9, stored as C3 A9. A
    // zero byte becomes Tcl's two-byte form C0 80 and does not end the string.
    for (unsigned char byte : bytes) {
        char utf[8];
        Tcl_DStringAppend(&text, utf, Tcl_UniCharToUtf(byte, utf));
    }
    Tcl_Obj *result = Tcl_NewStringObj(Tcl_DStringValue(&text), Tcl_DStringLength(&text));
    Tcl_DStringFree(&text);
    return result;
}

int nameFromMetadata(Tcl_Interp *interp, Tcl_Obj *metadata, std::optional<std::string> &name) {
    name.reset();
    if (metadata == nullptr) return TCL_OK;
    Tcl_Obj *key = Tcl_NewStringObj(kNameKey, -1);
    // The key is held across the lookup and freed by the matching decrement. The value found is
    // borrowed from the dict, so it is not released here.
    Tcl_IncrRefCount(key);
    Tcl_Obj *value = nullptr;
    const int found = Tcl_DictObjGet(interp, metadata, key, &value);
    Tcl_DecrRefCount(key);
    if (found != TCL_OK) return TCL_ERROR;
    // No name leaves the optional empty, whereas an empty name yields an empty string, and the
    // writers are told the two apart.
    if (value == nullptr) return TCL_OK;
    Tcl_Size length = 0;
    const char *text = Tcl_GetStringFromObj(value, &length);
    // Collected apart, so that a refused character leaves the caller's name unset.
    std::string bytes;
    for (const char *p = text; p < text + length;) {
        PixoltUniChar ch = 0;
        p += Tcl_UtfToUniChar(p, &ch);
        // U+00E9 passes and is stored as the single byte E9; U+20AC is above the limit and refuses
        // the whole name.
        if (ch > 0xFF)
            return sgiError(interp, "METADATA", {"can't write an sgi image named \"", text,
                                                 "\": a name holds only characters up to U+00FF"});
        bytes.push_back(static_cast<char>(ch));
    }
    name = std::move(bytes);
    return TCL_OK;
}

// The name comes from the header, which the reader opens; detection gives none.
int ChnMatch3(Tcl_Interp *interp, Tcl_Channel chan, const char *fileName, Tcl_Obj *format,
              Tcl_Obj *, int *width, int *height, Tcl_Obj *) {
    return ChnMatch(chan, fileName, format, width, height, interp);
}

int ObjMatch3(Tcl_Interp *interp, Tcl_Obj *data, Tcl_Obj *format, Tcl_Obj *, int *width,
              int *height, Tcl_Obj *) {
    return ObjMatch(data, format, width, height, interp);
}

int ChnRead3(Tcl_Interp *interp, Tcl_Channel chan, const char *fileName, Tcl_Obj *format,
             Tcl_Obj *, Tk_PhotoHandle photo, int destX, int destY, int width, int height,
             int srcX, int srcY, Tcl_Obj *metadataOut) {
    std::optional<std::string> name;
    const int result = ChnReadNamed(interp, chan, fileName, format, photo, destX, destY, width, height,
                                    srcX, srcY, &name);
    // Done whatever the result, so a name that was set before a read failed is still handed over.
    giveName(metadataOut, name);
    return result;
}

int ObjRead3(Tcl_Interp *interp, Tcl_Obj *data, Tcl_Obj *format, Tcl_Obj *,
             Tk_PhotoHandle photo, int destX, int destY, int width, int height, int srcX,
             int srcY, Tcl_Obj *metadataOut) {
    std::optional<std::string> name;
    const int result = ObjReadNamed(interp, data, format, photo, destX, destY, width, height, srcX,
                                    srcY, &name);
    giveName(metadataOut, name);
    return result;
}

int ChnWrite3(Tcl_Interp *interp, const char *fileName, Tcl_Obj *format, Tcl_Obj *metadataIn,
              Tk_PhotoImageBlock *block) {
    std::optional<std::string> name;
    if (nameFromMetadata(interp, metadataIn, name) != TCL_OK) return TCL_ERROR;
    // A null pointer stands for no name; otherwise it points into the local optional, which lives
    // until the writer returns.
    return ChnWriteNamed(interp, fileName, format, block, name ? &*name : nullptr);
}

int StringWrite3(Tcl_Interp *interp, Tcl_Obj *format, Tcl_Obj *metadataIn,
                 Tk_PhotoImageBlock *block) {
    std::optional<std::string> name;
    if (nameFromMetadata(interp, metadataIn, name) != TCL_OK) return TCL_ERROR;
    return StringWriteNamed(interp, format, block, name ? &*name : nullptr);
}
#endif

}  // namespace pixolt
