# Shared part of the Linux cross toolchain files: Debian's cross compiler for
# TRIPLE, its libraries and headers under /usr/TRIPLE, and the tests run
# through qemu user-mode emulation with that root as the library prefix.
# The including file sets `triple`, `processor` and `qemu`, the emulator's
# name without the -static that Debian 12 and 13 give it (qemu-user-static);
# qemu 11 (qemu-user) installs it under the plain name.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR "${processor}")

set(CMAKE_C_COMPILER "${triple}-gcc")
set(CMAKE_CXX_COMPILER "${triple}-g++")

set(CMAKE_FIND_ROOT_PATH "/usr/${triple}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(qemu_program NAMES "${qemu}-static" "${qemu}" NO_CACHE)
if(NOT qemu_program)
    # Neither is installed: the name asked for, in the error of the first run.
    set(qemu_program "${qemu}")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${qemu_program}" -L "/usr/${triple}")
