/*
 * The entry points of pixolt::sgi and pixolt::base, for an application
 * that links the static libraries in (a tclkit, a wish of its own) and
 * registers them with Tcl_StaticPackage (Tcl_StaticLibrary in Tcl 9):
 *
 *     Tcl_StaticPackage(NULL, "Pixoltbase", Pixoltbase_Init, Pixoltbase_SafeInit);
 *     Tcl_StaticPackage(NULL, "Pixoltsgi", Pixoltsgi_Init, Pixoltsgi_SafeInit);
 *     Tcl_StaticPackage(NULL, "Pixoltsgiinfo", Pixoltsgiinfo_Init, NULL);
 *
 * then "load {} Pixoltsgi" (which loads Pixoltbase itself); "load {}
 * Pixoltsgiinfo" gives the tools' commands, ::pixolt::sgi::examine and its
 * kin, which need no Tk (and no safe interpreter gets).  C and C++.
 */
#ifndef PIXOLTSGI_H
#define PIXOLTSGI_H

#include <tcl.h>

#ifdef __cplusplus
extern "C" {
#endif

int Pixoltsgi_Init(Tcl_Interp *interp);
int Pixoltsgi_SafeInit(Tcl_Interp *interp);
int Pixoltsgiinfo_Init(Tcl_Interp *interp);
int Pixoltbase_Init(Tcl_Interp *interp);
int Pixoltbase_SafeInit(Tcl_Interp *interp);

#ifdef __cplusplus
}
#endif

#endif
