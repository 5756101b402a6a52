# Cross-compiles for 32-bit ARM Linux with hardware floating point (Debian's
# armhf: ARMv7 and later).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(triplet arm-linux-gnueabihf)
set(qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
