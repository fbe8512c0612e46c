# 32-bit x86: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake (see cross-linux.cmake).
set(PIXOLT_TRIPLE i686-linux-gnu)
set(PIXOLT_QEMU_ARCH i386)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
