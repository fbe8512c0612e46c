# 32-bit Arm with hardware floating point, as on a Raspberry Pi:
# cmake -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake (see cross-linux.cmake).
set(PIXOLT_TRIPLE arm-linux-gnueabihf)
set(PIXOLT_QEMU_ARCH arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
# GCC's note that passing some types changed in GCC 7.1 concerns only code
# mixed with objects of GCC 6 or older, which nothing here is.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
