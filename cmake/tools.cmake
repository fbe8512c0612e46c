# The tools on Unix: their scripts in a folder of their own, each started
# by a small wrapper in bin/, with their pages.  Each wrapper runs the
# tclsh of the Tcl the packages were built for ($TCLSH overrides it), and
# puts the package folder on TCLLIBPATH only where that Tcl does not look
# already: in a distribution's layout the wrappers name no folder of the
# machine's own, so that they are the same on every architecture.
# The tools' pages go with the tools, so that a package of the tools alone
# has them.
install(FILES ${PROJECT_BINARY_DIR}/doc/sgiconvert.1 ${PROJECT_BINARY_DIR}/doc/sgiview.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Tools)
set(PIXOLT_TOOL_DIR ${CMAKE_INSTALL_DATADIR}/pixoltsgi)
set(pixolt_tools_where ${CMAKE_INSTALL_BINDIR})
install(FILES ${PIXOLT_TOOL_SCRIPTS} tools/needs-display.sh DESTINATION ${PIXOLT_TOOL_DIR} COMPONENT Tools)
install(PROGRAMS tools/with-display DESTINATION ${PIXOLT_TOOL_DIR} COMPONENT Tools)
# The wrappers' way back from their folder to the prefix, from the folder
# as given (bin, or an absolute one).
set(pixolt_bindir ${CMAKE_INSTALL_BINDIR})
if(NOT IS_ABSOLUTE ${pixolt_bindir})
  set(pixolt_bindir ${CMAKE_INSTALL_PREFIX}/${pixolt_bindir})
endif()
file(RELATIVE_PATH BIN_TO_PREFIX ${pixolt_bindir} ${CMAKE_INSTALL_PREFIX})

set(PIXOLT_TOOLS_ON_TCL_PATH OFF)
if(pixolt_libdir_full IN_LIST pixolt_tcl_package_path)
  set(PIXOLT_TOOLS_ON_TCL_PATH ON)
endif()
if(PIXOLT_TOOLS_ON_TCL_PATH)
  set(PIXOLT_TOOL_LIBPATH "# The packages lie where that Tcl looks: nothing to add to TCLLIBPATH.")
else()
  set(PIXOLT_TOOL_LIBPATH "libdir=\"${PIXOLT_PACKAGE_DIR}\"
case $libdir in /*) ;; *) libdir=\"$prefix/$libdir\" ;; esac
# A Tcl list: the folder braced, for a prefix whose name has spaces.
TCLLIBPATH=\"{$libdir}\${TCLLIBPATH:+ $TCLLIBPATH}\"
export TCLLIBPATH")
endif()
foreach(TOOL sgiconvert sgiview)
  set(WITH_DISPLAY 0)
  if(TOOL STREQUAL sgiconvert)
    set(WITH_DISPLAY 1)
  endif()
  configure_file(tools/installed.sh.in ${PROJECT_BINARY_DIR}/installed/${TOOL} @ONLY)
  install(PROGRAMS ${PROJECT_BINARY_DIR}/installed/${TOOL} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
endforeach()
