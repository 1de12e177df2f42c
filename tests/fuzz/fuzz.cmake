# SPDX-License-Identifier: MIT
# Fuzz targets: libFuzzer with clang, built apart from the main build (which
# keeps its own compiler) by calling clang++ on the sources directly.  Each
# target runs for a few seconds from its seed corpus on every test run;
# bench/fuzz.sh runs them for minutes.
find_program(KORVEN_CLANGXX NAMES clang++-14 clang++)

set(KORVEN_FUZZ_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz)
set(KORVEN_FUZZ_OUT ${CMAKE_CURRENT_BINARY_DIR}/fuzz)
set(KORVEN_FUZZ_SECONDS 5 CACHE STRING "Seconds each fuzz target runs in the tests")

file(GLOB_RECURSE KORVEN_FUZZ_HEADERS CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/*.h ${CMAKE_CURRENT_SOURCE_DIR}/console/*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/interaction/*.h ${CMAKE_CURRENT_SOURCE_DIR}/config/*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/textstream/*.h ${CMAKE_CURRENT_SOURCE_DIR}/platform/*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/harness/*.h
  ${KORVEN_FUZZ_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/viewer_status.h)

set(KORVEN_FUZZ_PROGRAM_SOURCES)
foreach(source IN LISTS KORVEN_PROGRAM_SOURCES)
  list(APPEND KORVEN_FUZZ_PROGRAM_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${source})
endforeach()
list(APPEND KORVEN_FUZZ_PROGRAM_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/pc/machine.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/pc/cp437.cpp
  ${KORVEN_FUZZ_DIR}/fuzz_host.cpp)

set(KORVEN_FUZZ_FLAGS -std=c++17 -g -O1 -fno-omit-frame-pointer
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
  -fsanitize-coverage-ignorelist=${KORVEN_FUZZ_DIR}/ignore_coverage.txt
  -I${CMAKE_CURRENT_SOURCE_DIR} ${KORVEN_WARNING_FLAGS})

set(KORVEN_FUZZ_TARGETS)
# Longest input of each target (a document of more than 200 pages needs 3,200
# line ends).
set(KORVEN_FUZZ_OPTIONS_config "-max_len=4096")
set(KORVEN_FUZZ_OPTIONS_viewer "-max_len=16384")
set(KORVEN_FUZZ_OPTIONS_decoder "-max_len=4096")
set(KORVEN_FUZZ_OPTIONS_runtime "-max_len=2048")
set(KORVEN_FUZZ_OPTIONS_disk "-max_len=8192")

# korven_fuzz_target(NAME SOURCES... ) builds ${KORVEN_FUZZ_OUT}/NAME and
# registers the bounded test run over tests/fuzz/corpus/NAME.
function(korven_fuzz_target name)
  set(binary ${KORVEN_FUZZ_OUT}/${name})
  if(KORVEN_CLANGXX)
    add_custom_command(OUTPUT ${binary}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVEN_FUZZ_OUT}
      COMMAND ${KORVEN_CLANGXX} ${KORVEN_FUZZ_FLAGS} ${ARGN} -o ${binary}
      DEPENDS ${ARGN} ${KORVEN_FUZZ_HEADERS} ${KORVEN_FUZZ_DIR}/ignore_coverage.txt
      COMMENT "Building fuzz target ${name}"
      VERBATIM)
    add_custom_target(fuzz_${name} ALL DEPENDS ${binary})
    # The corpus is copied so that what a run adds stays in the build tree.
    add_test(NAME fuzz.${name}
      COMMAND ${CMAKE_COMMAND} -DBINARY=${binary} -DSEEDS=${KORVEN_FUZZ_DIR}/corpus/${name}
              -DWORK=${KORVEN_FUZZ_OUT}/run-${name} -DSECONDS=${KORVEN_FUZZ_SECONDS}
              "-DOPTIONS=${KORVEN_FUZZ_OPTIONS_${name}}"
              -P ${KORVEN_FUZZ_DIR}/run_fuzz.cmake)
    set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 120)
  else()
    add_test(NAME fuzz.${name}
      COMMAND ${CMAKE_COMMAND} -E echo "clang++ (Debian package clang) is missing: fuzz target ${name} cannot be built")
    set_tests_properties(fuzz.${name} PROPERTIES WILL_FAIL TRUE)
  endif()
  set(KORVEN_FUZZ_TARGETS ${KORVEN_FUZZ_TARGETS} ${name} PARENT_SCOPE)
endfunction()

korven_fuzz_target(config ${KORVEN_FUZZ_DIR}/config_fuzz.cpp ${KORVEN_FUZZ_PROGRAM_SOURCES})
korven_fuzz_target(viewer ${KORVEN_FUZZ_DIR}/viewer_fuzz.cpp ${KORVEN_FUZZ_PROGRAM_SOURCES}
  ${CMAKE_CURRENT_SOURCE_DIR}/harness/scripted_user.cpp)
korven_fuzz_target(decoder ${KORVEN_FUZZ_DIR}/decoder_fuzz.cpp ${KORVEN_FUZZ_DIR}/fuzz_host.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/posix/terminal_input.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/pc/cp437.cpp)
korven_fuzz_target(runtime ${KORVEN_FUZZ_DIR}/runtime_fuzz.cpp ${KORVEN_FUZZ_DIR}/fuzz_host.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/dos/rtlib.cpp)
# The emulated PC's disk on a real directory, behind the configuration
# reader and its text streams.
set(korven_fuzz_disk_sources ${KORVEN_FUZZ_PROGRAM_SOURCES})
list(FILTER korven_fuzz_disk_sources INCLUDE REGEX "/config/config\\.cpp$|/textstream\\.cpp$")
korven_fuzz_target(disk ${KORVEN_FUZZ_DIR}/disk_fuzz.cpp ${korven_fuzz_disk_sources}
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/pc/disk.cpp)

include(${CMAKE_CURRENT_SOURCE_DIR}/tests/faults/faults.cmake OPTIONAL)
