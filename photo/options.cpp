#include "options.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "../module/pixolt.h"
#include "errors.h"

namespace pixolt {

namespace {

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

const char kSwitchWords[] = "1 or 0, on or off, true or false";

// Each option once: its name, its default, how its value is read and what
// a bad one is called.  The names come first in each entry, as
// Tcl_GetIndexFromObjStruct reads them; the order is that of Tcl's message.
struct Option {
    const char *name;
    const char *defaultValue;
    bool (*parse)(const char *value, int *setting);
    int FormatSettings::*setting;
    const char *what;    // "invalid WHAT mode"
    const char *should;  // the values it takes
};

const Option sgiOptions[] = {
    {"-compression", "rle", parseCompression, &FormatSettings::compression, "compression", "rle or none"},
    {"-verbose", "0", parseSwitch, &FormatSettings::verbose, "verbose", kSwitchWords},
    {"-matte", "1", parseSwitch, &FormatSettings::matte, "alpha (matte)", kSwitchWords},
    // Not "-gray": -g abbreviates it, and no other option starts with g.
    {"-grey", "0", parseSwitch, &FormatSettings::grey, "grey", kSwitchWords},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
constexpr int kOptionCount = 4;

void setDefaults(FormatSettings &settings) {
    for (int i = 0; i < kOptionCount; ++i) {
        const Option &option = sgiOptions[i];
        option.parse(option.defaultValue, &(settings.*option.setting));
    }
}

}  // namespace

int ParseFormatOpts(Tcl_Interp *interp, Tcl_Obj *format, FormatSettings &settings) {
    setDefaults(settings);
    Tcl_Size count = 0;
    Tcl_Obj **elements = nullptr;
    if (SplitList(interp, format, &count, &elements) != TCL_OK) return TCL_ERROR;
    return ParseFormatElements(interp, count, elements, settings);
}

int ParseFormatElements(Tcl_Interp *interp, Tcl_Size count, Tcl_Obj *const *elements, FormatSettings &settings) {
    setDefaults(settings);
    const char *values[kOptionCount];
    for (int i = 0; i < kOptionCount; ++i) values[i] = sgiOptions[i].defaultValue;
    // Element 0 is the format's name.
    for (Tcl_Size i = 1; i < count; i += 2) {
        int index;
        if (Tcl_GetIndexFromObjStruct(interp, elements[i], sgiOptions, sizeof(Option), "format option", 0,
                                      &index) != TCL_OK)
            return TCL_ERROR;
        if (i + 1 >= count)
            return sgiError(interp, "OPTION", {"No value for option \"", Tcl_GetString(elements[i]), "\""});
        values[index] = Tcl_GetStringFromObj(elements[i + 1], nullptr);
    }
    // In the table's order: only the first bad value is reported.
    for (int i = 0; i < kOptionCount; ++i) {
        const Option &option = sgiOptions[i];
        if (!option.parse(values[i], &(settings.*option.setting)))
            return sgiError(interp, "OPTION",
                            {"invalid ", option.what, " mode \"", values[i], "\": should be ", option.should});
    }
    return TCL_OK;
}

int ParseFormatOpts(Tcl_Interp *interp, Tcl_Obj *format, int *compression, int *verbose, int *matte) {
    FormatSettings settings{};
    const int result = ParseFormatOpts(interp, format, settings);
    *compression = settings.compression;
    *verbose = settings.verbose;
    *matte = settings.matte;
    return result;
}

void printToStdout(Tcl_Interp *interp, const std::string &text) {
    Tcl_Channel out = Tcl_GetStdChannel(TCL_STDOUT);
    if (out == nullptr || (hidesHost(interp) && !Tcl_IsChannelRegistered(interp, out))) return;
    Tcl_WriteChars(out, text.c_str(), static_cast<Tcl_Size>(text.size()));
    Tcl_Flush(out);
}

void printImageInfo(Tcl_Interp *interp, const SgiImage &image, const char *name, const char *heading) {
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
    printToStdout(interp, first + details);
}

}  // namespace pixolt
