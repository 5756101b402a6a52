# Cross-compiles for DOS: 16-bit real-mode code for a 386 or later, from
# clang's -m16 (32-bit code with operand and address prefixes), linked by
# ld.lld into a flat .COM with the program's own start-up code and runtime
# (runtime/dos/). No C library exists for this target, so the C++ library's
# header-only parts are compiled against the host's libstdc++ and glibc
# headers, which need _GNU_SOURCE as g++ gives it on Linux, and a 32-bit
# stubs header of our own.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(QVD4REN_DOS ON)

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_CXX_COMPILER_TARGET i386-unknown-none-elf)
set(CMAKE_ASM_COMPILER_TARGET i386-unknown-none-elf)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The source tree's place left out of the file names the program keeps for
# its reports, so that a build is the same wherever its tree lies.
get_filename_component(source_tree "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(dos_flags "-m16 -march=i386 -fno-pic -fno-stack-protector")
string(APPEND dos_flags " -ffunction-sections -fdata-sections"
  " -ffile-prefix-map=${source_tree}=.")
set(CMAKE_ASM_FLAGS_INIT "${dos_flags}")
set(CMAKE_CXX_FLAGS_INIT "${dos_flags} -fno-exceptions -fno-rtti")
string(APPEND CMAKE_CXX_FLAGS_INIT
  " -fno-asynchronous-unwind-tables -fno-threadsafe-statics"
  " -D_GNU_SOURCE -nostdinc++")

set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
  /usr/include/c++/12
  /usr/include/x86_64-linux-gnu/c++/12
  ${CMAKE_CURRENT_LIST_DIR}/dos-include
  /usr/include/x86_64-linux-gnu)

# The linker itself, not the compiler driver, which knows no such target.
set(CMAKE_LINKER ld.lld)
set(CMAKE_CXX_LINK_EXECUTABLE
  "<CMAKE_LINKER> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
