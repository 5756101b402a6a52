# The end-to-end tests of a native build, beyond its own program.

# The libraries the tests preload into a process of this machine, built for
# both of its kinds, as DIR/lib/MULTIARCH/, so that a test names them as
# DIR/$LIB/ and ld.so picks the one of the process's kind: 32-bit wine is
# of the other. The tests' own clock (tests/clock_shim.cc) stands in for
# faketime's library in a 32-bit process with a 64-bit clock, which that
# library cannot fake.
set(host_preloads ${CMAKE_BINARY_DIR}/preloads)
target_compile_definitions(qvd4ren_binary_run PUBLIC
  QVD4REN_HOST_PRELOADS="${host_preloads}")

add_library(qvd4ren_clock MODULE clock_shim.cc)
target_compile_options(qvd4ren_clock PRIVATE -fno-exceptions -fno-rtti
  -fno-sanitize=all)
target_link_options(qvd4ren_clock PRIVATE -fno-sanitize=all -Wl,--as-needed)
target_link_libraries(qvd4ren_clock PRIVATE qvd4ren_tree)
foreach(library qvd4ren_clock qvd4ren_closed_output_preload)
  set_target_properties(${library} PROPERTIES LIBRARY_OUTPUT_DIRECTORY
    ${host_preloads}/lib/${CMAKE_LIBRARY_ARCHITECTURE})
  add_dependencies(qvd4ren_end_to_end_tests ${library})
endforeach()

# The other kind is built by hand, with this tree's warnings.
find_program(I686_CXX i686-linux-gnu-g++)
if(I686_CXX AND CMAKE_LIBRARY_ARCHITECTURE STREQUAL "x86_64-linux-gnu")
  set(other_kind ${host_preloads}/lib/i386-linux-gnu)
  set(other_libraries)
  foreach(library "qvd4ren_clock|clock_shim.cc"
                  "qvd4ren_closed_output_preload|closed_output_preload.cc")
    string(REPLACE "|" ";" library "${library}")
    list(POP_FRONT library name source)
    set(output ${other_kind}/lib${name}.so)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${other_kind}
      COMMAND ${I686_CXX} -std=c++20 -O2
              $<TARGET_PROPERTY:qvd4ren_tree,INTERFACE_COMPILE_OPTIONS>
              -fno-exceptions -fno-rtti -fPIC -shared -Wl,--as-needed
              -static-libgcc -D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64
              -o ${output} ${CMAKE_CURRENT_SOURCE_DIR}/${source}
      DEPENDS ${source}
      COMMAND_EXPAND_LISTS
      VERBATIM)
    list(APPEND other_libraries ${output})
  endforeach()
  add_custom_target(qvd4ren_i386_preloads DEPENDS ${other_libraries})
  add_dependencies(qvd4ren_end_to_end_tests qvd4ren_i386_preloads)
endif()

# Unprivileged wine runs need a prefix their user can reach, one per loader
# and test run, at a name no other user can take first: the server's start
# makes it with mktemp, and a link of this name in the build tree, with the
# loader's name after it, leads there.
set(wine_nobody_record ${CMAKE_BINARY_DIR}/wine-nobody)
target_compile_definitions(qvd4ren_binary_run PUBLIC
  QVD4REN_WINE_NOBODY_RECORD="${wine_nobody_record}")

# The same tests once more on the program of each cross build, run by what
# runs it here: QVD4REN_TOOL names the words before the program and the
# program. The cross builds are the trees of their presets in
# QVD4REN_CROSS_BUILDS. Each set has the label cross-PRESET, which a test
# preset selects and the native ones leave out, and is there only when
# CTest finds the program, with the wine servers it needs.
set(QVD4REN_CROSS_BUILDS "" CACHE PATH
  "The directory of the cross builds' trees, named after their presets")
if(NOT QVD4REN_CROSS_BUILDS)
  return()
endif()

set(wine_server ${CMAKE_CURRENT_SOURCE_DIR}/wine_server.sh)
# preset|test name prefix|program|the words before it
foreach(target
    "windows|Wine|qvd4ren.exe|/usr/lib/wine/wine64"
    "windows32|Wine32|qvd4ren.exe|/usr/lib/wine/wine"
    "arm64|Arm64|qvd4ren|qemu-aarch64 -cpu max,pauth-impdef=on"
    "armhf|Armhf|qvd4ren|qemu-arm"
    "i386|I386|qvd4ren|qemu-i386")
  string(REPLACE "|" ";" target "${target}")
  list(POP_FRONT target preset prefix program runner)
  set(label cross-${preset})
  set(program ${QVD4REN_CROSS_BUILDS}/${preset}/${program})
  if(program MATCHES "\\.exe$")
    set(not_here "${harness_tests}")
  else()
    set(not_here "${harness_tests}:${wine_only_tests}")
  endif()
  gtest_discover_tests(qvd4ren_end_to_end_tests
    TEST_PREFIX ${prefix}.
    TEST_LIST ${prefix}_end_to_end_tests
    NO_PRETTY_VALUES
    TEST_FILTER "-${not_here}"
    PROPERTIES
      ENVIRONMENT "QVD4REN_TOOL=${runner} ${program}"
      FIXTURES_REQUIRED ${prefix}_end_to_end
      LABELS ${label}
      TIMEOUT 120)
  # CTest reads the tests just discovered from the directory's last test
  # include file: now from within one that looks for the program first.
  get_property(test_includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  list(POP_BACK test_includes discovered)
  set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES ${test_includes})
  set(servers)
  if(program MATCHES "\\.exe$")
    get_filename_component(windows_build ${program} DIRECTORY)
    get_filename_component(loader_name ${runner} NAME)
    set(servers "root|${windows_build}/wine"
                "nobody|${wine_nobody_record}-${loader_name}|65534")
  endif()
  file(CONFIGURE OUTPUT ${prefix}_end_to_end.cmake @ONLY CONTENT [[
if(EXISTS "@program@")
  include("@discovered@")
  foreach(server @servers@)
    string(REPLACE "|" ";" server "${server}")
    list(POP_FRONT server user)
    foreach(action start stop)
      add_test(@prefix@.server.${user}.${action} "@wine_server@" ${action}
               "@runner@" ${server})
    endforeach()
    # A fresh prefix takes wine a minute or so to set up.
    set_tests_properties(@prefix@.server.${user}.start PROPERTIES
      FIXTURES_SETUP @prefix@_end_to_end LABELS @label@ TIMEOUT 300
      ENVIRONMENT QVD4REN_TREE_TAG=@QVD4REN_TREE_TAG@)
    set_tests_properties(@prefix@.server.${user}.stop PROPERTIES
      FIXTURES_CLEANUP @prefix@_end_to_end LABELS @label@ TIMEOUT 60)
  endforeach()
endif()
]])
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
    ${CMAKE_CURRENT_BINARY_DIR}/${prefix}_end_to_end.cmake)
endforeach()
