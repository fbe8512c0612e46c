# IBM Z, big-endian: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake (see cross-linux.cmake).
set(PIXOLT_TRIPLE s390x-linux-gnu)
set(PIXOLT_QEMU_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
