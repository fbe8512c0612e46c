# 64-bit Arm: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake (see cross-linux.cmake).
set(PIXOLT_TRIPLE aarch64-linux-gnu)
set(PIXOLT_QEMU_ARCH aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
