# Cross-compiles for DOS: 16-bit real-mode code for a 386 or later, from
# clang's -m16 (32-bit code with operand and address prefixes), linked by
# ld.lld into a flat .COM with the program's own start-up code and runtime
# (runtime/dos/). No C library exists for this target, so the C++ library's
# header-only parts are compiled against the host's libstdc++ and glibc
# headers, which need _GNU_SOURCE as g++ gives it on Linux, and a 32-bit
# stubs header of our own (dos-include/).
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

# Those headers where clang finds them for this machine's own programs: the
# C++ library's of the newest g++, and the C library's of this machine's
# multiarch triplet; so that another version of either needs no change
# here.
execute_process(
  COMMAND ${CMAKE_CXX_COMPILER} -x c++ -E -v -o /dev/null /dev/null
  ERROR_VARIABLE search RESULT_VARIABLE failed)
execute_process(
  COMMAND ${CMAKE_CXX_COMPILER} -print-multiarch
  OUTPUT_VARIABLE multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX MATCH "search starts here:\n(.*)End of search list" search
  "${search}")
string(REGEX REPLACE "\n *" ";" search "${CMAKE_MATCH_1}")
set(cxx_headers)
set(c_headers)
foreach(directory IN LISTS search)
  if(NOT directory STREQUAL "")
    file(REAL_PATH "${directory}" directory)
    if(directory MATCHES "/c\\+\\+/[0-9]+$")
      list(APPEND cxx_headers ${directory})
    elseif(directory MATCHES "/include/${multiarch}$")
      list(APPEND c_headers ${directory})
    endif()
  endif()
endforeach()
# libstdc++'s own and its configuration for the triplet; glibc's for it.
list(LENGTH cxx_headers cxx_found)
list(LENGTH c_headers c_found)
if(failed OR NOT cxx_found EQUAL 2 OR NOT c_found EQUAL 1)
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} finds no libstdc++ and glibc "
    "headers for ${multiarch}: ${search}")
endif()
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
  ${cxx_headers}
  ${CMAKE_CURRENT_LIST_DIR}/dos-include
  ${c_headers})

# The linker itself, not the compiler driver, which knows no such target.
set(CMAKE_LINKER ld.lld)
set(CMAKE_CXX_LINK_EXECUTABLE
  "<CMAKE_LINKER> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
