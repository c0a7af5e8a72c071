# Cross build for s390x Linux with Debian's g++-s390x-linux-gnu, tested under qemu-s390x.
set(triple s390x-linux-gnu)
set(processor s390x)
set(qemu qemu-s390x)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake")
