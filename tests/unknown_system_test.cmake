# A configure of the tree for a system it has no host for stops before
# anything is built, and says why, rather than failing deep in a host's
# code. FreeBSD stands for every other system, POSIX or not.
#
#   cmake -DSOURCE_DIR=... -DSCRATCH=... -DCOMPILER=... -P unknown_system_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${SCRATCH}"
          -DCMAKE_SYSTEM_NAME=FreeBSD -DCMAKE_CXX_COMPILER=${COMPILER}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(REMOVE_RECURSE "${SCRATCH}")
if(status EQUAL 0)
  message(FATAL_ERROR "the tree configured for FreeBSD:\n${output}")
endif()
string(REGEX REPLACE "[ \n]+" " " said "${errors}")
if(NOT said MATCHES "qvd4ren has no host for FreeBSD: it is built for Linux, for Windows")
  message(FATAL_ERROR "the configure for FreeBSD stopped without saying "
    "why:\n${errors}")
endif()
message(STATUS "FreeBSD: no host, said so")
