// A stand-in for a Tk photo, for the fuzz targets: it takes the base
// package's table and replaces its two photo operations with ones that
// check every block against the photo's size and read every byte of it.
#pragma once

#include <cstdint>
#include <vector>
#include <tcl.h>

#include "../../module/pixolt.h"

// The most pixels a stand-in photo takes: expanding it further fails, as
// Tk's photos fail past what memory gives.
inline constexpr int64_t kFakePhotoMaxPixels = 1 << 16;

struct FakePhoto {
    int width = 0;
    int height = 0;
    int puts = 0;
    std::vector<uint8_t> rgba;
    Tk_PhotoHandle handle() { return reinterpret_cast<Tk_PhotoHandle>(this); }
};

// A new interpreter, made by calling Tcl directly (start_tcl.cpp).
Tcl_Interp *createPlainInterp();

// Starts Tcl (no Tk) and binds the module to the base package's table with
// the photo operations replaced; returns the interpreter.
Tcl_Interp *startFuzzEnvironment();
