# Cross-building for another Linux from this one: Debian's cross compiler
# for PIXOLT_TRIPLE, the target's libraries from the sysroot in the
# environment's PIXOLT_SYSROOT (ci/cross-sysroot makes one), the target's
# programs run through qemu-user.  Included by the toolchain files beside it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${PIXOLT_QEMU_ARCH})
set(CMAKE_CXX_COMPILER ${PIXOLT_TRIPLE}-g++)
set(CMAKE_SYSROOT $ENV{PIXOLT_SYSROOT})
set(CMAKE_FIND_ROOT_PATH $ENV{PIXOLT_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${PIXOLT_QEMU_ARCH}-static -L $ENV{PIXOLT_SYSROOT})
