# Cross build for another Linux target of cmake/targets.txt, named by the
# cache variable GUARDED_DEMO_TARGET (its preset's name, which its preset
# sets): Debian's cross compiler for the target's GNU triplet, its libraries
# and headers under /usr/TRIPLET, and the tests run through qemu user-mode
# emulation with that root as the library prefix. The triplet and the CPU
# come from dpkg-architecture, for the row's Debian architecture.
include("${CMAKE_CURRENT_LIST_DIR}/../Targets.cmake")

# CMake's test projects read this file again: they get the target, and the
# answers already found, from the build.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GUARDED_DEMO_TARGET GUARDED_DEMO_TARGET_TRIPLET
     GUARDED_DEMO_TARGET_CPU)
if(NOT GUARDED_DEMO_TARGET)
    message(FATAL_ERROR "cmake/toolchains/linux-cross.cmake: set GUARDED_DEMO_TARGET to a preset of "
                        "cmake/targets.txt, such as -DGUARDED_DEMO_TARGET=aarch64")
endif()
guarded_demo_target(PRESET "${GUARDED_DEMO_TARGET}" target)
if(NOT target_FOUND OR target_ARCH STREQUAL "-" OR target_TOOLCHAIN)
    message(FATAL_ERROR "cmake/toolchains/linux-cross.cmake: GUARDED_DEMO_TARGET=${GUARDED_DEMO_TARGET} is no Linux "
                        "target of cmake/targets.txt")
endif()
if(NOT GUARDED_DEMO_TARGET_TRIPLET)
    guarded_demo_debian_architecture("${target_ARCH}" GNU_TYPE GUARDED_DEMO_TARGET_TRIPLET)
    guarded_demo_debian_architecture("${target_ARCH}" GNU_CPU GUARDED_DEMO_TARGET_CPU)
endif()
set(triple "${GUARDED_DEMO_TARGET_TRIPLET}")

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR "${GUARDED_DEMO_TARGET_CPU}")

set(CMAKE_C_COMPILER "${triple}-gcc")
set(CMAKE_CXX_COMPILER "${triple}-g++")

set(CMAKE_FIND_ROOT_PATH "/usr/${triple}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian 12's and 13's qemu-user-static names the emulator with -static;
# qemu 11 (qemu-user) installs it under the plain name.
set(qemu "${target_QEMU}")
if(NOT qemu)
    set(qemu "qemu-${GUARDED_DEMO_TARGET_CPU}")
endif()
find_program(qemu_program NAMES "${qemu}-static" "${qemu}" NO_CACHE)
if(NOT qemu_program)
    # Neither is installed: the name asked for, in the error of the first run.
    set(qemu_program "${qemu}")
endif()
# The target's dynamic loader reads the library cache of the build machine,
# /etc/ld.so.cache, as the root has none, and takes from it any library it
# lists for the target's kind: libc6-i386's /lib32/libc.so.6, a C library
# not the loader's, for i386 on amd64, whose programs then hang in fork.
# LD_LIBRARY_PATH, searched before the cache, finds the root's /lib first.
set(CMAKE_CROSSCOMPILING_EMULATOR "${qemu_program}" -L "/usr/${triple}" -E LD_LIBRARY_PATH=/lib)
