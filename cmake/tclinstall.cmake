# Where the packages go and which tclsh the installed tools run, from the
# tclConfig.sh of the Tcl found: PIXOLT_WITH_TCL's, or the one beside its
# stub library (Debian's lib/TRIPLET/tcl8.6, a prefix's lib).  Included once
# the stub library is found.  Sets:
#   pixolt_default_libdir   the first folder of that Tcl's package path below
#                           the install prefix, so that its own tclsh finds
#                           the packages (Debian: lib/tcltk/TRIPLET below
#                           /usr); else lib/tcltk (lib on Windows)
#   PIXOLT_TOOL_TCLSH       that Tcl's own tclsh ($TCL_EXEC_PREFIX/bin/tclshVERSION),
#                           else plain tclsh
#   pixolt_tcl_package_path that Tcl's package path, a CMake list
include(${CMAKE_CURRENT_LIST_DIR}/tcllist.cmake)

if(NOT pixolt_tcl_config)
  get_filename_component(stub_dir ${TCL_STUB_LIBRARY} DIRECTORY)
  foreach(candidate ${stub_dir}/tcl${tcl_dot}/tclConfig.sh ${stub_dir}/tclConfig.sh)
    if(EXISTS ${candidate})
      set(pixolt_tcl_config ${candidate})
      break()
    endif()
  endforeach()
endif()

set(pixolt_tcl_package_path "")
set(PIXOLT_TOOL_TCLSH tclsh)
if(pixolt_tcl_config)
  pixolt_read_config(${pixolt_tcl_config} tcl_install_values TCL_PACKAGE_PATH TCL_EXEC_PREFIX TCL_VERSION)
  list(GET tcl_install_values 0 tcl_package_path_text)
  list(GET tcl_install_values 1 tcl_exec_prefix)
  list(GET tcl_install_values 2 tcl_install_version)
  pixolt_tcl_list("${tcl_package_path_text}" pixolt_tcl_package_path)
  # The path the target machine knows it by; a sysroot holds it here.
  set(tool_tclsh ${tcl_exec_prefix}/bin/tclsh${tcl_install_version})
  if(EXISTS "${CMAKE_SYSROOT}${tool_tclsh}")
    set(PIXOLT_TOOL_TCLSH ${tool_tclsh})
  endif()
endif()

function(pixolt_first_below prefix out)
  foreach(dir ${pixolt_tcl_package_path})
    file(RELATIVE_PATH below ${prefix} ${dir})
    # /usr/local is a hierarchy of its own, even below /usr.
    if(NOT below MATCHES "^(\\.\\.|local/)" AND NOT below STREQUAL "")
      set(${out} ${below} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

pixolt_first_below(${CMAKE_INSTALL_PREFIX} pixolt_default_libdir)
# The Tcl named with PIXOLT_WITH_TCL gives the prefix too, unless one was
# given or the default already holds a folder of its package path.
if(PIXOLT_WITH_TCL AND NOT pixolt_default_libdir AND CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX ${tcl_config_prefix} CACHE PATH "Install prefix: that of the Tcl of PIXOLT_WITH_TCL" FORCE)
  pixolt_first_below(${CMAKE_INSTALL_PREFIX} pixolt_default_libdir)
endif()
if(NOT pixolt_default_libdir)
  if(PIXOLT_WITH_TCL OR WIN32)
    # A Tcl of its own, and a Windows Tcl, look in the prefix's lib.
    set(pixolt_default_libdir lib)
  else()
    # Below the prefix, where Debian's tclsh looks for the default /usr/local.
    set(pixolt_default_libdir lib/tcltk)
  endif()
endif()
