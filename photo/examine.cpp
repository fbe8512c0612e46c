#include "examine.h"

#include <cstring>
#include <string>

#include "../sgifile/byteorder.h"
#include "../sgifile/rowreader.h"
#include "errors.h"
#include "guard.h"
#include "match.h"
#include "names.h"
#include "options.h"

namespace pixolt {

namespace {

Tcl_Obj *text(const std::string &value) { return Tcl_NewStringObj(value.data(), static_cast<Tcl_Size>(value.size())); }

void put(Tcl_Obj *dict, const char *key, Tcl_Obj *value) { Tcl_DictObjPut(nullptr, dict, Tcl_NewStringObj(key, -1), value); }
void put(Tcl_Obj *dict, const char *key, Tcl_WideInt value) { put(dict, key, Tcl_NewWideIntObj(value)); }

// The header's fields under the names the tools use.  The name is its
// bytes up to the first zero, each byte one character.
Tcl_Obj *headerFields(const SgiImage &image) {
    const SgiHeader &h = image.header;
    Tcl_Obj *fields = Tcl_NewDictObj();
    // Swapped: the file's order is not the host's.
    const bool bigEndian = hostIsLittleEndian() == (image.swapBytes != 0);
    put(fields, "order", text(bigEndian ? "big-endian" : "little-endian"));
    put(fields, "storage", h.type >> 8);
    put(fields, "bpv", h.type & 0xff);
    put(fields, "dimension", h.dimension);
    put(fields, "xsize", h.xsize);
    put(fields, "ysize", h.ysize);
    put(fields, "zsize", h.zsize);
    put(fields, "pixmin", Tcl_WideInt{h.minValue});
    put(fields, "pixmax", Tcl_WideInt{h.maxValue});
    Tcl_DString name;
    Tcl_DStringInit(&name);
    for (size_t i = 0; i < sizeof h.name && h.name[i] != '\0'; ++i) {
        char utf[8];
        Tcl_DStringAppend(&name, utf, Tcl_UniCharToUtf(static_cast<unsigned char>(h.name[i]), utf));
    }
    put(fields, "name", Tcl_NewStringObj(Tcl_DStringValue(&name), Tcl_DStringLength(&name)));
    Tcl_DStringFree(&name);
    return fields;
}

// Why the format would not read the file, in the words and with the code
// its read gives: the error procedure is run on the interpreter, and what
// it says is taken and the interpreter left as it was.
template <class Error> void refuse(Tcl_Interp *interp, Tcl_Obj *fields, const Subject &subject, Error error) {
    Tcl_InterpState before = Tcl_SaveInterpState(interp, TCL_OK);
    Tcl_ResetResult(interp);
    error();
    std::string message = Tcl_GetStringResult(interp);
    // The code as the error would carry it out of the command.
    Tcl_Obj *options = Tcl_GetReturnOptions(interp, TCL_ERROR);
    Tcl_IncrRefCount(options);
    Tcl_Obj *key = Tcl_NewStringObj("-errorcode", -1);
    Tcl_IncrRefCount(key);
    Tcl_Obj *code = nullptr;
    Tcl_DictObjGet(nullptr, options, key, &code);
    Tcl_Obj *codeCopy = code != nullptr ? Tcl_DuplicateObj(code) : Tcl_NewObj();
    Tcl_DecrRefCount(key);
    Tcl_DecrRefCount(options);
    Tcl_RestoreInterpState(interp, before);
    const std::string prefix = std::string("couldn't read sgi image ") + subject.quoted() + ": ";
    if (message.compare(0, prefix.size(), prefix) == 0) message.erase(0, prefix.size());
    put(fields, "readable", Tcl_WideInt{0});
    put(fields, "reason", text(message));
    put(fields, "errorcode", codeCopy);
}

// Every row of every channel as the reader reads them, from the top of the
// picture down and each row's channels from 0; the first that fails is the
// one the reader names.  Alpha (the last of 2 or 4 channels) is looked at
// as it comes.
struct RowsRead {
    bool whole = true;
    bool opaque = true;
    int row = 0, channel = 0;
    Fault fault;
};

bool isFull(const uint8_t *values, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (values[i] != 255) return false;
    return true;
}

RowsRead readEveryRow(SgiFile &file) {
    const SgiHeader &h = file.image.header;
    const bool hasAlpha = h.zsize == 2 || h.zsize == 4;
    HeapArray<uint8_t> planes = requireArray<uint8_t>(uint64_t{h.xsize} + kMaxPictureChannels);
    RowsRead read;
    for (int i = 0; i < h.ysize; ++i) {
        const int fileRow = h.ysize - 1 - i;
        for (int c = 0; c < h.zsize; ++c) {
            if (!readChannel(file, planes.get(), c, 1, fileRow, h.xsize, &read.fault)) {
                read.whole = false;
                read.row = storedRow(h, fileRow);
                read.channel = storedChannel(h, c);
                return read;
            }
            if (hasAlpha && c == h.zsize - 1 && read.opaque) read.opaque = isFull(planes.get() + c, h.xsize);
        }
    }
    return read;
}

// The checks in the order Tk and the format make them: detection (the
// header, what it promises after it, the photo's size), the open (the row
// tables), the channel count, the rows.
// What examine is asked for: the whole verdict, with or without alpha's,
// or the header's part of it alone.
enum class Depth { Rows, Opaque, Header };

void judge(Tcl_Interp *interp, Tcl_Channel chan, SgiImage &header, int64_t size, const Subject &subject,
           Depth depth, Tcl_Obj *fields) {
    const SgiHeader &h = header.header;
    if (const Fault fault = checkImage(h, size - kSgiHeaderBlock, Extent::Pixels))
        return refuse(interp, fields, subject, [&] { readOpenError(interp, subject, fault); });
    if (!photoCanHold(h.xsize, h.ysize))
        return refuse(interp, fields, subject, [&] { photoSizeError(interp, subject, h.xsize, h.ysize); });
    SgiFile file;
    Fault fault;
    if (Tcl_Seek(chan, 0, SEEK_SET) != 0 || !imageopen(chan, file.image, "r", 0, 0, 0, 0, 0, &fault)) {
        if (!fault) fault = Fault::ofCall(Fault::ReadFailed);
        return refuse(interp, fields, subject, [&] { readOpenError(interp, subject, fault); });
    }
    if (checkPictureChannels(h))
        return refuse(interp, fields, subject, [&] { channelCountError(interp, subject, h.zsize); });
    if (depth == Depth::Header) return put(fields, "readable", Tcl_WideInt{1});
    const RowsRead read = readEveryRow(file);
    if (!read.whole)
        return refuse(interp, fields, subject,
                      [&] { damagedRowError(interp, subject, read.row, read.channel, read.fault); });
    put(fields, "readable", Tcl_WideInt{1});
    if (depth == Depth::Opaque) put(fields, "opaque", Tcl_WideInt{read.opaque ? 1 : 0});
}

int examine(Tcl_Interp *interp, const char *fileName, Depth depth) {
    ChannelGuard chan(Tcl_OpenFileChannel(interp, fileName, "r", 0));
    if (!chan) return TCL_ERROR;
    if (Tcl_SetChannelOption(interp, chan.get(), "-translation", "binary") != TCL_OK) return TCL_ERROR;
    const Subject subject(fileName);
    unsigned char block[kSgiHeaderBlock] = {};
    const Tcl_Size got = Tcl_Read(chan.get(), reinterpret_cast<char *>(block), kSgiHeaderBlock);
    if (got < 0) return readOpenError(interp, subject, Fault::ofCall(Fault::ReadFailed));
    // No magic: no SGI image at all.  A magic and less than a header: one
    // cut short, of which only the byte order is known.
    SgiImage image;
    if (got < 2 || !takeHeader(image, block)) return readOpenError(interp, subject, Fault::Magic);
    if (got < kSgiHeaderBlock) {
        Tcl_Obj *cut = Tcl_NewDictObj();
        Tcl_IncrRefCount(cut);
        put(cut, "order", text(hostIsLittleEndian() == (image.swapBytes != 0) ? "big-endian" : "little-endian"));
        refuse(interp, cut, subject, [&] { readOpenError(interp, subject, Fault::Cut); });
        Tcl_SetObjResult(interp, cut);
        Tcl_DecrRefCount(cut);
        return TCL_OK;
    }
    const int64_t size = Tcl_Seek(chan.get(), 0, SEEK_END);
    if (size < 0) return readOpenError(interp, subject, Fault::ofCall(Fault::ReadFailed));
    const auto window = static_cast<int64_t>(ReadWindows::kMaxWindow);
    Tcl_SetChannelBufferSize(chan.get(), static_cast<int>(size < window ? size : window));
    Tcl_Obj *fields = headerFields(image);
    Tcl_IncrRefCount(fields);
    judge(interp, chan.get(), image, size, subject, depth, fields);
    Tcl_SetObjResult(interp, fields);
    Tcl_DecrRefCount(fields);
    return TCL_OK;
}

int ExamineCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    Depth depth = Depth::Rows;
    if (objc == 3 && std::strcmp(Tcl_GetString(objv[2]), "-opaque") == 0) depth = Depth::Opaque;
    else if (objc == 3 && std::strcmp(Tcl_GetString(objv[2]), "-header") == 0) depth = Depth::Header;
    else if (objc != 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "file ?-opaque|-header?");
        return TCL_ERROR;
    }
    return guardedProc(interp, [&] { return examine(interp, Tcl_GetString(objv[1]), depth); });
}

// The settings a format object gives, as the format reads them.
int OptionsCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    if (objc != 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "format");
        return TCL_ERROR;
    }
    Tcl_Size count = 0;
    Tcl_Obj **elements = nullptr;
    if (Tcl_ListObjGetElements(interp, objv[1], &count, &elements) != TCL_OK) return TCL_ERROR;
    FormatSettings settings{};
    if (ParseFormatElements(interp, count, elements, settings) != TCL_OK) return TCL_ERROR;
    Tcl_Obj *given = Tcl_NewDictObj();
    put(given, "compression", text(settings.compression ? "rle" : "none"));
    put(given, "verbose", Tcl_WideInt{settings.verbose});
    put(given, "matte", Tcl_WideInt{settings.matte});
    put(given, "grey", Tcl_WideInt{settings.grey});
    Tcl_SetObjResult(interp, given);
    return TCL_OK;
}

int ExtensionCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    if (objc != 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "name");
        return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, text(extensionOf(Tcl_GetString(objv[1]))));
    return TCL_OK;
}

int NamesCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    if (objc != 1) {
        Tcl_WrongNumArgs(interp, 1, objv, "");
        return TCL_ERROR;
    }
    Tcl_Obj *names = Tcl_NewListObj(0, nullptr);
    for (const char *ext : kSgiExtensions) Tcl_ListObjAppendElement(nullptr, names, Tcl_NewStringObj(ext, -1));
    Tcl_SetObjResult(interp, names);
    return TCL_OK;
}

}  // namespace

int registerExamineCommands(Tcl_Interp *interp) {
    if (Tcl_Eval(interp, "namespace eval ::pixolt::sgi {}") != TCL_OK) return TCL_ERROR;
    Tcl_CreateObjCommand(interp, "::pixolt::sgi::examine", ExamineCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::pixolt::sgi::extension", ExtensionCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::pixolt::sgi::names", NamesCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::pixolt::sgi::options", OptionsCmd, nullptr, nullptr);
    return TCL_OK;
}

}  // namespace pixolt
