# 32-bit x86: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake (see cross-linux.cmake).
set(PIXOLT_TRIPLE i686-linux-gnu)
set(PIXOLT_QEMU_ARCH i386)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
# An x86-64 kernel runs 32-bit x86 programs itself: they are started
# through the sysroot's own dynamic loader, its libraries first, with no
# emulator, where that loader runs here.
set(pixolt_loader $ENV{PIXOLT_SYSROOT}/usr/lib/i386-linux-gnu/ld-linux.so.2)
execute_process(COMMAND ${pixolt_loader} --version RESULT_VARIABLE pixolt_no_native OUTPUT_QUIET ERROR_QUIET)
if(pixolt_no_native EQUAL 0)
  set(PIXOLT_TARGET_NATIVE ON)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${pixolt_loader} --library-path $ENV{PIXOLT_SYSROOT}/usr/lib/i386-linux-gnu)
endif()
