# Unpacks the FreeDOS boot diskette for the FreeDOS tests, and stops unless
# it is the very diskette they were written for.
#
#   cmake -DPACKED=IMG.gz -DDISKETTE=IMG -P tests/freedos/unpack.cmake
cmake_minimum_required(VERSION 3.25)
set(expected 2546c15c6cba5814f7a318b1ef4e24158504d73dd24ba6eb6133ffe87686a056)
execute_process(COMMAND gzip -dc "${PACKED}" OUTPUT_FILE "${DISKETTE}.new"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not unpack ${PACKED}: ${status}")
endif()
file(SHA256 "${DISKETTE}.new" found)
if(NOT found STREQUAL expected)
  file(REMOVE "${DISKETTE}.new")
  message(FATAL_ERROR
    "${PACKED} holds a diskette of SHA-256 ${found}, not ${expected}")
endif()
file(RENAME "${DISKETTE}.new" "${DISKETTE}")
