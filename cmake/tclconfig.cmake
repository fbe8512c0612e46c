# Tcl and Tk named as TEA's --with-tcl and --with-tk name them: the folders
# holding tclConfig.sh and tkConfig.sh (PIXOLT_WITH_TCL, PIXOLT_WITH_TK).
# The headers, the stub libraries and the version come from those files,
# which are shell scripts and are read by a shell; that Tcl's prefix is
# searched first for everything else (its libraries and tclsh for the
# tests), and its package path gives the default install folder.
# Included after project(), which sets the install prefix.

# Sets OUT to the values of the shell variables NAMES that FILE defines.
function(pixolt_read_config file out)
  set(script ". '${file}'")
  foreach(name ${ARGN})
    string(APPEND script " && printf '%s\\n' \"\$${name}\"")
  endforeach()
  execute_process(COMMAND sh -c "${script}" OUTPUT_VARIABLE values RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${file} could not be read")
  endif()
  string(REGEX REPLACE "\n$" "" values "${values}")
  string(REPLACE "\n" ";" values "${values}")
  set(${out} "${values}" PARENT_SCOPE)
endfunction()

# The first folder that an -I flag of SPEC names and that holds HEADER.
function(pixolt_include_dir spec header out)
  separate_arguments(flags UNIX_COMMAND "${spec}")
  foreach(flag ${flags})
    string(REGEX REPLACE "^-I" "" dir "${flag}")
    if(NOT dir STREQUAL flag AND EXISTS "${dir}/${header}")
      set(${out} ${dir} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no ${header} in the folders of \"${spec}\"")
endfunction()

if(NOT PIXOLT_WITH_TK)
  set(PIXOLT_WITH_TK ${PIXOLT_WITH_TCL})
endif()
foreach(file ${PIXOLT_WITH_TCL}/tclConfig.sh ${PIXOLT_WITH_TK}/tkConfig.sh)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "no ${file}: PIXOLT_WITH_TCL and PIXOLT_WITH_TK name the folders of tclConfig.sh and tkConfig.sh")
  endif()
endforeach()
pixolt_read_config(${PIXOLT_WITH_TCL}/tclConfig.sh tcl_values
  TCL_VERSION TCL_PREFIX TCL_INCLUDE_SPEC TCL_STUB_LIB_PATH TCL_PACKAGE_PATH)
list(GET tcl_values 0 tcl_config_version)
list(GET tcl_values 1 tcl_config_prefix)
list(GET tcl_values 2 tcl_include_spec)
list(GET tcl_values 3 tcl_stub)
list(GET tcl_values 4 tcl_package_path)
pixolt_read_config(${PIXOLT_WITH_TK}/tkConfig.sh tk_values TK_VERSION TK_PREFIX TK_INCLUDE_SPEC TK_STUB_LIB_PATH)
list(GET tk_values 0 tk_config_version)
list(GET tk_values 1 tk_config_prefix)
list(GET tk_values 2 tk_include_spec)
list(GET tk_values 3 tk_stub)
if(NOT tcl_config_version STREQUAL tk_config_version)
  message(FATAL_ERROR "Tcl ${tcl_config_version} and Tk ${tk_config_version} do not go together")
endif()
pixolt_include_dir("${tcl_include_spec}" tcl.h tcl_include)
pixolt_include_dir("${tk_include_spec} ${tcl_include_spec}" tk.h tk_include)
set(TCL_INCLUDE_DIR ${tcl_include} CACHE PATH "Folder of tcl.h" FORCE)
set(TK_INCLUDE_DIR ${tk_include} CACHE PATH "Folder of tk.h" FORCE)
set(TCL_STUB_LIBRARY ${tcl_stub} CACHE FILEPATH "Tcl's stub library" FORCE)
set(TK_STUB_LIBRARY ${tk_stub} CACHE FILEPATH "Tk's stub library" FORCE)
list(PREPEND CMAKE_PREFIX_PATH ${tcl_config_prefix} ${tk_config_prefix})
# Installed where that Tcl looks: into the first folder of its package
# path below the install prefix, the prefix being Tcl's own unless one was
# given or the default already holds such a folder; else into the
# prefix's lib.  Kept below the prefix, so that --prefix and DESTDIR move
# it too.
include(${CMAKE_CURRENT_LIST_DIR}/tcllist.cmake)
pixolt_tcl_list("${tcl_package_path}" package_path)
function(pixolt_first_below prefix out)
  foreach(dir ${package_path})
    file(RELATIVE_PATH below ${prefix} ${dir})
    # /usr/local is a hierarchy of its own, even below /usr.
    if(NOT below MATCHES "^(\\.\\.|local/)")
      set(${out} ${below} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()
pixolt_first_below(${CMAKE_INSTALL_PREFIX} pixolt_default_libdir)
if(NOT pixolt_default_libdir AND CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX ${tcl_config_prefix} CACHE PATH "Install prefix: that of the Tcl of PIXOLT_WITH_TCL" FORCE)
  pixolt_first_below(${CMAKE_INSTALL_PREFIX} pixolt_default_libdir)
endif()
if(NOT pixolt_default_libdir)
  set(pixolt_default_libdir lib)
endif()
message(STATUS "Tcl and Tk ${tcl_config_version} from ${PIXOLT_WITH_TCL}/tclConfig.sh and ${PIXOLT_WITH_TK}/tkConfig.sh")
