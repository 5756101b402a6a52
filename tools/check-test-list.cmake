# Fails unless every test in a CTest listing has a time limit (TIMEOUT 0
# is none), a name that holds no control character (a tab, CR or LF breaks
# the listing) and a name of its own: two tests of one name are one to
# CTest's fixtures and filters, so one may run while the other's fixture
# has gone.
#
#   ctest --show-only=json-v1 >LISTING
#   cmake -DLISTING=LISTING -P tools/check-test-list.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${LISTING}" listing)
string(JSON tests GET "${listing}" tests)
string(JSON count LENGTH "${tests}")
foreach(code RANGE 1 31)
  string(ASCII ${code} character)
  string(APPEND controls "${character}")
endforeach()
set(faults "")
set(names "")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON test GET "${tests}" ${i})
    string(JSON name GET "${test}" name)
    set(limit 0)
    string(JSON properties ERROR_VARIABLE no_properties GET "${test}"
           properties)
    if(NOT no_properties)
      string(JSON property_count LENGTH "${properties}")
      if(property_count GREATER 0)
        math(EXPR last_property "${property_count} - 1")
        foreach(p RANGE ${last_property})
          string(JSON property GET "${properties}" ${p} name)
          if(property STREQUAL "TIMEOUT")
            string(JSON limit GET "${properties}" ${p} value)
          endif()
        endforeach()
      endif()
    endif()
    if(NOT limit GREATER 0)
      string(APPEND faults "no time limit: ${name}\n")
    endif()
    if(name MATCHES "[${controls}]")
      string(APPEND faults "a control character in the name: ${name}\n")
    endif()
    # A name as a list item: its semicolons and brackets must not split it.
    string(MD5 key "${name}")
    if(key IN_LIST names)
      string(APPEND faults "a second test of the name: ${name}\n")
    endif()
    list(APPEND names ${key})
  endforeach()
endif()
if(faults)
  message(FATAL_ERROR "${faults}")
endif()
message(STATUS
  "${count} tests, each with a time limit and a plain name of its own")
