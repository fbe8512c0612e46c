# Tcl's package path as tclConfig.sh writes it, into a CMake list: words
# apart by blanks (Unix), each in braces (Windows' 8.6, which keeps a
# folder with spaces whole), or a Windows path whose last step Tcl 9 joins
# with a backslash; backslashes become slashes, as CMake's paths have them.
function(pixolt_tcl_list text out)
  string(REPLACE "\\" "/" text "${text}")
  string(REGEX MATCHALL "{[^}]*}|[^ \t\r\n{}]+" words "${text}")
  set(result "")
  foreach(word IN LISTS words)
    string(REGEX REPLACE "^{(.*)}$" "\\1" word "${word}")
    if(NOT word STREQUAL "")
      list(APPEND result "${word}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()
