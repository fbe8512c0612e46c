#include "options.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "../module/pixolt.h"
#include "errors.h"

namespace {

const char *const sgiOptions[] = {"-compression", "-verbose", "-matte", nullptr};
enum OptionIndex { kCompressionOption, kVerboseOption, kMatteOption };

// A value matches a word when it is a prefix of it; the empty value matches all.
bool isPrefixOf(const char *value, const char *word) {
    return std::strncmp(value, word, std::strlen(value)) == 0;
}

// Tried in this order, so "" and "o" mean 1 ("1" and "on" come first).
bool parseSwitch(const char *value, int *setting) {
    static const char *const words[] = {"1", "true", "on", "0", "false", "off"};
    for (int i = 0; i < 6; ++i) {
        if (isPrefixOf(value, words[i])) {
            *setting = i < 3 ? 1 : 0;
            return true;
        }
    }
    return false;
}

bool parseCompression(const char *value, int *compression) {
    if (value[0] == 'n' && isPrefixOf(value, "none")) {
        *compression = 0;
        return true;
    }
    if (value[0] == 'r' && isPrefixOf(value, "rle")) {
        *compression = 1;
        return true;
    }
    return false;
}

int badValue(Tcl_Interp *interp, const char *what, const char *value, const char *should) {
    return sgiError(interp, "OPTION", {"invalid ", what, " mode \"", value, "\": should be ", should});
}

}  // namespace

int ParseFormatOpts(Tcl_Interp *interp, Tcl_Obj *format, int *compression, int *verbose,
                    int *matte) {
    *compression = 1;
    *verbose = 0;
    *matte = 1;
    Tcl_Size count = 0;
    Tcl_Obj **elements = nullptr;
    if (SplitList(interp, format, &count, &elements) != TCL_OK) return TCL_ERROR;
    if (count == 0) return TCL_OK;

    const char *values[] = {"rle", "0", "1"};
    for (Tcl_Size i = 1; i < count; i += 2) {
        int index;
        if (Tcl_GetIndexFromObjStruct(interp, elements[i], sgiOptions, sizeof(char *),
                                      "format option", 0, &index) != TCL_OK)
            return TCL_ERROR;
        if (i + 1 >= count) {
            return sgiError(interp, "OPTION", {"No value for option \"", Tcl_GetString(elements[i]), "\""});
        }
        values[index] = Tcl_GetStringFromObj(elements[i + 1], nullptr);
    }

    const char *const switchWords = "1 or 0, on or off, true or false";
    if (!parseCompression(values[kCompressionOption], compression))
        return badValue(interp, "compression", values[kCompressionOption], "rle or none");
    if (!parseSwitch(values[kVerboseOption], verbose))
        return badValue(interp, "verbose", values[kVerboseOption], switchWords);
    if (!parseSwitch(values[kMatteOption], matte))
        return badValue(interp, "alpha (matte)", values[kMatteOption], switchWords);
    return TCL_OK;
}

void printToStdout(const std::string &text) {
    Tcl_Channel out = Tcl_GetStdChannel(TCL_STDOUT);
    if (out == nullptr) return;
    Tcl_WriteChars(out, text.c_str(), static_cast<Tcl_Size>(text.size()));
    Tcl_Flush(out);
}

void printImageInfo(const SgiImage &image, const char *name, const char *heading) {
    const SgiHeader &h = image.header;
    // The name has no length limit, so it is never formatted into a buffer.
    std::string first = std::string(heading) + " " + name + "\n";
    char details[256];
    std::snprintf(details, sizeof details,
                  "\tSize in pixel      : %d x %d\n"
                  "\tNo. of channels    : %d\n"
                  "\tBytes per pixel    : %d\n"
                  "\tCompression        : %s\n",
                  h.xsize, h.ysize, h.zsize, bytesPerValue(h), isRunLength(h) ? "RLE" : "None");
    printToStdout(first + details);
}
