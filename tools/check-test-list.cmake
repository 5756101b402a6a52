# Fails unless every test in a CTest listing has a time limit and a name
# that holds no control character (a tab, CR or LF breaks the listing).
#
#   ctest --show-only=json-v1 >LISTING
#   cmake -DLISTING=LISTING -P tools/check-test-list.cmake
file(READ "${LISTING}" listing)
string(JSON tests GET "${listing}" tests)
string(JSON count LENGTH "${tests}")
foreach(code RANGE 1 31)
  string(ASCII ${code} character)
  string(APPEND controls "${character}")
endforeach()
set(faults "")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON test GET "${tests}" ${i})
    string(JSON name GET "${test}" name)
    string(JSON properties ERROR_VARIABLE no_properties GET "${test}"
           properties)
    if(NOT properties MATCHES "\"name\" *: *\"TIMEOUT\"")
      string(APPEND faults "no time limit: ${name}\n")
    endif()
    if(name MATCHES "[${controls}]")
      string(APPEND faults "a control character in the name: ${name}\n")
    endif()
  endforeach()
endif()
if(faults)
  message(FATAL_ERROR "${faults}")
endif()
message(STATUS "${count} tests, each with a time limit and a plain name")
