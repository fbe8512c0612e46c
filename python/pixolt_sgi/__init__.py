"""SGI images for tkinter: the photo image format "sgi" of pixolt::sgi.

    import tkinter, pixolt_sgi
    root = tkinter.Tk()
    pixolt_sgi.load(root)
    img = tkinter.PhotoImage(file="render.rgb")

The wheel carries the packages pixolt::sgi and pixolt::base built for Tcl/Tk
8.6 and for Tcl/Tk 9; load() puts the build for the Tk that a tkinter
interpreter runs into it, by the files' own paths, so that no other copy
on that Tcl's auto_path or TCLLIBPATH is what loads.
"""

import os
import sys

from ._version import __version__

__all__ = ["load", "tcl_dir", "__version__"]

_HERE = os.path.dirname(os.path.abspath(__file__))

# Each package folder's library and the prefix of its entry points.
_PACKAGES = (("pixoltbase", "Pixoltbase"), ("pixoltsgi", "Pixoltsgi"))


def tcl_dir():
    """The folder that holds both package folders, each with its pkgIndex.tcl,
    for a Tcl interpreter's own auto_path (each Tcl loads its own build)."""
    return os.path.join(_HERE, "tcl")


def _library(package, major):
    """The path of a package's library for a Tcl of that major version here,
    named as Tcl's extensions are on this platform."""
    prefix = "tcl9" if major >= 9 else ""
    if sys.platform == "win32":
        name = "%s%s%s.dll" % (prefix, package, __version__.replace(".", ""))
    elif sys.platform == "darwin":
        name = "lib%s%s%s.dylib" % (prefix, package, __version__)
    else:
        name = "lib%s%s%s.so" % (prefix, package, __version__)
    return os.path.join(tcl_dir(), package + __version__, name)


def _default_master():
    import tkinter

    if hasattr(tkinter, "_get_default_root"):  # Python 3.10 and later
        return tkinter._get_default_root("load pixolt_sgi")
    master = getattr(tkinter, "_default_root", None)
    if master is None:
        raise RuntimeError("Too early to load pixolt_sgi: no default root window")
    return master


def _same_file(a, b):
    return os.path.normcase(os.path.abspath(a)) == os.path.normcase(os.path.abspath(b))


def _loaded(tk):
    """The files loaded into this interpreter, with their prefixes."""
    # Tk 9 gives Tcl objects, not strings: each is made a string here.
    return [tuple(str(part) for part in tk.splitlist(entry)) for entry in tk.splitlist(tk.call("info", "loaded", ""))]


def load(master=None):
    """Loads the wheel's pixolt::base and pixolt::sgi into the Tcl interpreter
    of master (a tkinter widget or Tk; by default tkinter's default root), so
    that PhotoImage reads and writes SGI files and data.  A second call is
    harmless.  Returns the version of pixolt::sgi.  Raises RuntimeError for a
    Tcl this wheel has no build for, or when another pixolt::sgi is already
    loaded into that interpreter."""
    if master is None:
        master = _default_master()
    tk = master.tk
    patchlevel = str(tk.call("info", "patchlevel"))
    major = int(patchlevel.split(".")[0])
    files = [(_library(package, major), prefix) for package, prefix in _PACKAGES]
    for path, _ in files:
        if not os.path.isfile(path):
            raise RuntimeError("pixolt_sgi %s has no build for Tcl %s: %s is missing" % (__version__, patchlevel, path))
    loaded = _loaded(tk)
    for path, prefix in files:
        if any(len(entry) == 2 and entry[1] == prefix and _same_file(entry[0], path) for entry in loaded):
            continue
        others = [entry[0] for entry in loaded if len(entry) == 2 and entry[1] == prefix]
        if others:
            raise RuntimeError("another %s is already loaded into this interpreter, from %s" % (prefix, others[0]))
        # Tcl takes / on every platform.
        tk.call("load", path.replace(os.sep, "/"), prefix)
    return str(tk.call("package", "present", "pixolt::sgi"))
