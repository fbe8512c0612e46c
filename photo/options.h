// Format options (-compression, -verbose, -matte, -grey) and the verbose
// report.
#pragma once

#include <string>
#include <tcl.h>

#include "../module/tclsize.h"
#include "../sgifile/image.h"

namespace pixolt {

// What the options ask for.  compression: run-length (not 0) or verbatim
// (0); verbose: print the header report; matte: use the alpha channel;
// grey (writing): one grey channel, and alpha as a second, instead of red,
// green and blue.
struct FormatSettings {
    int compression;
    int verbose;
    int matte;
    int grey;
};

// Parses the format object (the format name followed by option/value pairs;
// may be null).  The settings start at their defaults, run-length, verbose
// 0, matte 1, grey 0, and hold them on every failure before the values are
// looked at.  On a bad option the message is in the interpreter result.
int ParseFormatOpts(Tcl_Interp *interp, Tcl_Obj *format, FormatSettings &settings);
// The same for a format object's elements, split already (the tools'
// entry, which has no base package, splits with Tcl itself).
int ParseFormatElements(Tcl_Interp *interp, Tcl_Size count, Tcl_Obj *const *elements, FormatSettings &settings);
// The same, for a caller that takes only the first three settings.
int ParseFormatOpts(Tcl_Interp *interp, Tcl_Obj *format, int *compression, int *verbose,
                    int *matte);

// Writes text to Tcl's standard output channel, if there is one, and flushes
// it: the format's messages come in order with the script's own output.  A
// safe interpreter, which may not write to the process's standard output,
// gets the text on its own stdout when it was given that, else nowhere.
void printToStdout(Tcl_Interp *interp, const std::string &text);

// Writes a five-line report of the image's header as printToStdout does.
// heading: "Reading image:" or "Saving image:".
void printImageInfo(Tcl_Interp *interp, const SgiImage &image, const char *name, const char *heading);

}  // namespace pixolt
