# Cross-compiles for 64-bit ARM Linux (Debian's arm64). qemu signs and
# checks return addresses (branch protection) with its own cheap
# algorithm: with the architecture's one it takes ten times as long.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triplet aarch64-linux-gnu)
set(qemu qemu-aarch64 -cpu max,pauth-impdef=on)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
