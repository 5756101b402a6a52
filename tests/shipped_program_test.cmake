# The Linux program as shipped is built from the tool's libraries as their
# one definition says: each source of each library in LIBRARIES compiled
# twice, for the library and for its shipped flavour, by the same command
# save each flavour's own flags (LIBRARY_FLAGS, SHIPPED_FLAGS), and by no
# other target; and where the compiler records its switches (PRODUCERS),
# every object of the program from those sources one of the shipped
# flavour's. Lists are given with commas.
#
#   cmake -DCOMMANDS=compile_commands.json -DSOURCE_DIR=... -DPROGRAM=...
#         -DLIBRARIES=a,b -DLIBRARY_FLAGS=... -DSHIPPED_FLAGS=...
#         -DPRODUCERS=ON|OFF -P shipped_program_test.cmake
cmake_minimum_required(VERSION 3.25)

foreach(list LIBRARIES LIBRARY_FLAGS SHIPPED_FLAGS)
  string(REPLACE "," ";" ${list} "${${list}}")
endforeach()
set(flavour_flags ${LIBRARY_FLAGS} ${SHIPPED_FLAGS})

function(fail)
  string(JOIN "" message ${ARGN})
  message(FATAL_ERROR "${message}")
endfunction()

# Every compilation: its source, its target and its command without the
# object's path, the dependency file's and the flavour's flags.
file(READ "${COMMANDS}" commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(compiled)
foreach(i RANGE ${last})
  string(JSON file GET "${commands}" ${i} file)
  string(JSON command GET "${commands}" ${i} command)
  separate_arguments(words UNIX_COMMAND "${command}")
  set(kept)
  set(flavour)
  set(output)
  set(skip OFF)
  foreach(word IN LISTS words)
    if(skip STREQUAL "-o")
      set(output "${word}")
      set(skip OFF)
    elseif(skip)
      set(skip OFF)
    elseif(word MATCHES "^-(o|MF|MT)$")
      set(skip "${word}")
    elseif(word IN_LIST flavour_flags)
      list(APPEND flavour ${word})
    else()
      list(APPEND kept "${word}")
    endif()
  endforeach()
  if(NOT output MATCHES "CMakeFiles/([^/]+)\\.dir/")
    fail("no target in the object ${output} of ${file}")
  endif()
  set(target ${CMAKE_MATCH_1})
  string(MAKE_C_IDENTIFIER "${file}" key)
  list(APPEND targets_of_${key} ${target})
  string(JOIN " " command_${key}_${target} ${kept})
  set(flavour_${key}_${target} "${flavour}")
  if(NOT "${file}" IN_LIST compiled)
    list(APPEND compiled "${file}")
  endif()
endforeach()

set(library_sources)
foreach(library IN LISTS LIBRARIES)
  set(shipped ${library}_shipped)
  set(sources)
  foreach(file IN LISTS compiled)
    string(MAKE_C_IDENTIFIER "${file}" key)
    if(library IN_LIST targets_of_${key} OR shipped IN_LIST targets_of_${key})
      list(APPEND sources "${file}")
    endif()
  endforeach()
  if(NOT sources)
    fail("${library}: no source compiled")
  endif()
  foreach(file IN LISTS sources)
    string(MAKE_C_IDENTIFIER "${file}" key)
    set(expected ${library} ${shipped})
    set(actual ${targets_of_${key}})
    list(SORT expected)
    list(SORT actual)
    if(NOT actual STREQUAL expected)
      fail("${file} is compiled for ${actual}, not for ${expected} alone")
    endif()
    if(NOT command_${key}_${library} STREQUAL command_${key}_${shipped})
      fail("${file} is compiled for ${shipped} with\n"
           "  ${command_${key}_${shipped}}\nand for ${library} with\n"
           "  ${command_${key}_${library}}")
    endif()
    if(NOT flavour_${key}_${shipped} STREQUAL "${SHIPPED_FLAGS}"
       OR NOT flavour_${key}_${library} STREQUAL "${LIBRARY_FLAGS}")
      fail("${file}: the flags of the flavours are "
           "'${flavour_${key}_${shipped}}' and '${flavour_${key}_${library}}'")
    endif()
  endforeach()
  list(LENGTH sources number)
  message("${library}: ${number} sources, one command for both flavours")
  list(APPEND library_sources ${sources})
endforeach()

if(NOT PRODUCERS)
  return()
endif()

# The program's compile units: the source each came from, and the switches
# it was compiled with.
execute_process(
  COMMAND readelf --debug-dump=info "${PROGRAM}"
  COMMAND grep -A8 DW_TAG_compile_unit
  OUTPUT_VARIABLE units RESULT_VARIABLE failed)
if(failed)
  fail("no debug information in ${PROGRAM}")
endif()
string(REPLACE "\n" ";" lines "${units}")
set(producer)
set(held 0)
foreach(line IN LISTS lines)
  if(line MATCHES "DW_AT_producer[^:]*:.*\\): (.*)$")
    set(producer "${CMAKE_MATCH_1}")
  elseif(line MATCHES "DW_AT_name[^:]*:.*\\): \\./(.*)$")
    set(file "${SOURCE_DIR}/${CMAKE_MATCH_1}")
    if("${file}" IN_LIST library_sources)
      foreach(flag IN LISTS SHIPPED_FLAGS)
        if(NOT producer MATCHES " ${flag}( |$)")
          fail("${PROGRAM} holds ${file} compiled without ${flag}: "
               "${producer}")
        endif()
      endforeach()
      math(EXPR held "${held} + 1")
    endif()
  endif()
endforeach()
if(held EQUAL 0)
  fail("${PROGRAM} holds none of the libraries' code")
endif()
message("${PROGRAM}: ${held} objects, all of the shipped flavour")
