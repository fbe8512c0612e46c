// The differences between Tcl/Tk 8.6 and 9.0 that this code meets, in one
// place: sizes of strings, lists and transfers are Tcl_Size (int in 8.6,
// 64-bit in 9.0), and the characters of a string are read into int in 9.0.
#pragma once

#include <climits>
#include <tcl.h>

#if TCL_MAJOR_VERSION < 9
#ifndef TCL_SIZE_MAX
typedef int Tcl_Size;
#define TCL_SIZE_MAX INT_MAX
#endif
using PixoltUniChar = Tcl_UniChar;
#else
using PixoltUniChar = int;
#endif
