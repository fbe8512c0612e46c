// Format options (-compression, -verbose, -matte) and the verbose report.
#pragma once

#include <string>
#include <tcl.h>

#include "../sgifile/image.h"

// Parses the format object (the format name followed by option/value pairs;
// may be null).  The settings start at compression on (run-length), verbose
// 0, matte 1.  On a bad option the message is in the interpreter result.
int ParseFormatOpts(Tcl_Interp *interp, Tcl_Obj *format, int *compression, int *verbose,
                    int *matte);

// Writes text to Tcl's standard output channel, if there is one, and flushes
// it: the format's messages come in order with the script's own output.
void printToStdout(const std::string &text);

// Writes a five-line report of the image's header to Tcl's standard output,
// if there is one.  heading: "Reading image:" or "Saving image:".
void printImageInfo(const SgiImage &image, const char *name, const char *heading);
