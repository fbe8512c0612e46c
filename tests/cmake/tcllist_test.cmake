# The package paths of the tclConfig.sh files met: Debian's, Windows' 8.6
# and 9.0, and a braced folder with a space, as CMake lists.
# Run by ctest: cmake -P tests/cmake/tcllist_test.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/tcllist.cmake)

function(expect text)
  pixolt_tcl_list("${text}" got)
  if(NOT "${got}" STREQUAL "${ARGN}")
    message(FATAL_ERROR "\"${text}\" gave \"${got}\", not \"${ARGN}\"")
  endif()
endfunction()

expect("/usr/local/lib/tcltk /usr/local/share/tcltk \t\t  /usr/lib/tcltk/x86_64-linux-gnu /usr/lib"
       /usr/local/lib/tcltk /usr/local/share/tcltk /usr/lib/tcltk/x86_64-linux-gnu /usr/lib)
expect("{C:/Tcl/lib}" C:/Tcl/lib)
expect("C:/Tcl\\lib" C:/Tcl/lib)
expect("{C:/Program Files/Tcl/lib} {D:/more}" "C:/Program Files/Tcl/lib" D:/more)
expect("")
message(STATUS "every package path read as Tcl writes it")
