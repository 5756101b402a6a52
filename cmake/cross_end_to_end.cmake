# The end-to-end tests of this build once more on the program of each cross
# build, run by what runs that program here: QVD4REN_TOOL names the words
# before the program and the program. Each set has the label
# cross-PRESET, which a test preset selects and the native ones leave out.
# The cross builds are the trees of their presets in QVD4REN_CROSS_BUILDS;
# build one before running its set.
set(QVD4REN_CROSS_BUILDS "" CACHE PATH
  "The directory of the cross builds' trees, named after their presets")

# The tests' own clock, for the processes faketime's library cannot fake
# (a 32-bit one with a 64-bit clock), built for both of the host's kinds
# of process: the tests preload it as DIR/$LIB/, for the loader to choose.
set(clock_shim_dir ${CMAKE_CURRENT_BINARY_DIR}/clock_shim)
set(clock_shim_flags -std=c++20 -O2 -fno-exceptions -fno-rtti -fPIC -shared
  -Wl,--as-needed -static-libgcc)
add_library(qvd4ren_clock_shim MODULE tests/clock_shim.cc)
target_compile_options(qvd4ren_clock_shim PRIVATE -fno-exceptions -fno-rtti
  -fno-sanitize=all)
target_link_options(qvd4ren_clock_shim PRIVATE -fno-sanitize=all
  -Wl,--as-needed)
target_link_libraries(qvd4ren_clock_shim PRIVATE qvd4ren_warnings)
set_target_properties(qvd4ren_clock_shim PROPERTIES
  OUTPUT_NAME qvd4ren_clock
  LIBRARY_OUTPUT_DIRECTORY ${clock_shim_dir}/lib/${CMAKE_LIBRARY_ARCHITECTURE})
find_program(I686_CXX i686-linux-gnu-g++)
if(I686_CXX AND CMAKE_LIBRARY_ARCHITECTURE STREQUAL "x86_64-linux-gnu")
  set(shim32 ${clock_shim_dir}/lib/i386-linux-gnu/libqvd4ren_clock.so)
  add_custom_command(OUTPUT ${shim32}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${clock_shim_dir}/lib/i386-linux-gnu
    COMMAND ${I686_CXX} ${clock_shim_flags} -Wall -Wextra -Wconversion
            -Werror -D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64
            -o ${shim32} ${CMAKE_CURRENT_SOURCE_DIR}/tests/clock_shim.cc
    DEPENDS tests/clock_shim.cc
    VERBATIM)
  add_custom_target(qvd4ren_clock_shim32 DEPENDS ${shim32})
  add_dependencies(qvd4ren_end_to_end_tests qvd4ren_clock_shim32)
endif()
target_compile_definitions(qvd4ren_end_to_end_tests PRIVATE
  QVD4REN_CLOCK_SHIM_DIR="${clock_shim_dir}")
add_dependencies(qvd4ren_end_to_end_tests qvd4ren_clock_shim)

# Unprivileged wine runs need a prefix their user can reach, one per build
# tree and loader, so that two test runs never share one.
string(MD5 tree_hash "${CMAKE_CURRENT_BINARY_DIR}")
string(SUBSTRING "${tree_hash}" 0 12 tree_hash)
set(wine_nobody_prefix /tmp/qvd4ren-wine-nobody-${tree_hash})
target_compile_definitions(qvd4ren_end_to_end_tests PRIVATE
  QVD4REN_WINE_NOBODY_PREFIX="${wine_nobody_prefix}")

if(NOT QVD4REN_CROSS_BUILDS)
  return()
endif()

# preset|test name prefix|program|the words before it
foreach(target
    "windows|Wine|qvd4ren.exe|/usr/lib/wine/wine64"
    "windows32|Wine32|qvd4ren.exe|/usr/lib/wine/wine"
    "arm64|Arm64|qvd4ren|qemu-aarch64"
    "armhf|Armhf|qvd4ren|qemu-arm"
    "i386|I386|qvd4ren|qemu-i386")
  string(REPLACE "|" ";" target "${target}")
  list(POP_FRONT target preset prefix program runner)
  set(label cross-${preset})
  set(program ${QVD4REN_CROSS_BUILDS}/${preset}/${program})
  gtest_discover_tests(qvd4ren_end_to_end_tests
    TEST_PREFIX ${prefix}.
    TEST_LIST ${prefix}_end_to_end_tests
    PROPERTIES
      ENVIRONMENT "QVD4REN_TOOL=${runner} ${program}"
      FIXTURES_REQUIRED ${prefix}_end_to_end
      LABELS ${label})
  if(NOT program MATCHES "\\.exe$")
    continue()
  endif()
  # The wine servers up before the first test and down after the last.
  get_filename_component(windows_build ${program} DIRECTORY)
  get_filename_component(loader_name ${runner} NAME)
  foreach(server "root|${windows_build}/wine"
                 "nobody|${wine_nobody_prefix}-${loader_name}|65534")
    string(REPLACE "|" ";" server "${server}")
    list(POP_FRONT server user)
    foreach(action start stop)
      set(name ${prefix}.server.${user}.${action})
      add_test(NAME ${name}
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/wine_server.sh ${action}
                ${runner} ${server})
      set_tests_properties(${name} PROPERTIES LABELS ${label})
    endforeach()
    set_tests_properties(${prefix}.server.${user}.start PROPERTIES
      FIXTURES_SETUP ${prefix}_end_to_end)
    set_tests_properties(${prefix}.server.${user}.stop PROPERTIES
      FIXTURES_CLEANUP ${prefix}_end_to_end)
  endforeach()
endforeach()
