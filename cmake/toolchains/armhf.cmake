# Cross build for armhf Linux with Debian's g++-arm-linux-gnueabihf, tested under qemu-arm.
set(triple arm-linux-gnueabihf)
set(processor arm)
set(qemu qemu-arm)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake")
