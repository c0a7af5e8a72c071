# Cross build for aarch64 Linux with Debian's g++-aarch64-linux-gnu, tested under qemu-aarch64.
set(triple aarch64-linux-gnu)
set(processor aarch64)
set(qemu qemu-aarch64)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake")
