# SPDX-License-Identifier: MIT
# Every test suite of the project, each with the build rules of its test
# programs: included by the top-level CMakeLists.txt when BUILD_TESTING is on.
find_package(GTest REQUIRED)
include(GoogleTest)

# The entry point of every test program: gtest's own, but a run that selects
# no test fails.
add_library(korven_test_main STATIC ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/test_main.cpp)
target_link_libraries(korven_test_main PUBLIC GTest::gtest)

# Tests of the program on the emulated PC: every test source in the folders
# that mirror the program's own.
file(GLOB KORVEN_TEST_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/console/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/interaction/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/config/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/textstream/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/diskette/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/platform/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/harness/*.cpp)
add_executable(korven_tests tests/support/screen_test.cpp tests/support/key_script.cpp
  tests/support/program_reset.cpp ${KORVEN_TEST_SOURCES})
target_link_libraries(korven_tests PRIVATE korven_simulator korven_screenshot korven_test_main)
target_compile_definitions(korven_tests PRIVATE
  KORVEN_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
  KORVEN_SIM="$<TARGET_FILE:korven-sim>"
  KORVEN_DISKETTE_DOCUMENTS=${KORVEN_DISKETTE_DOCUMENTS_CXX}
  KORVEN_DISKETTE_FILES=${KORVEN_DISKETTE_FILES_CXX})
gtest_discover_tests(korven_tests DISCOVERY_TIMEOUT 60)
# A filter that selects nothing, such as one aimed at another test program,
# fails and says so.
add_test(NAME conventions.a_filter_that_selects_nothing_fails
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/conventions/filter_selects_nothing.sh
          $<TARGET_FILE:korven_tests> "TerminalEndToEnd.*")
include(${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/fuzz.cmake OPTIONAL)

# The calls between the program's files, read from the built objects: no
# circle, and no platform file naming the program beyond its entry point.
# Each build's objects are listed in a file of their own.
set(KORVEN_HOST_OBJECTS $<TARGET_OBJECTS:korven_program> $<TARGET_OBJECTS:korven_pc>
  $<TARGET_OBJECTS:korven_render> $<TARGET_OBJECTS:korven_simulator>
  $<TARGET_OBJECTS:korven_screenshot>)
if(TARGET korven)
  list(APPEND KORVEN_HOST_OBJECTS $<TARGET_OBJECTS:korven>)
endif()
set(KORVEN_CALL_LISTS ${CMAKE_CURRENT_BINARY_DIR}/call_graph/host.txt)
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/call_graph/host.txt
  CONTENT "$<JOIN:${KORVEN_HOST_OBJECTS},\n>\n")
if(DEFINED DOS_KORVEN_OBJECTS)
  set(korven_dos_objects ${DOS_RUNTIME_OBJECTS} ${DOS_KORVEN_OBJECTS})
  list(JOIN korven_dos_objects "\n" korven_dos_objects)
  list(APPEND KORVEN_CALL_LISTS ${CMAKE_CURRENT_BINARY_DIR}/call_graph/MS-DOS.txt)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/call_graph/MS-DOS.txt
    CONTENT "${korven_dos_objects}\n")
endif()
add_test(NAME Layout.NoCallCircleAndNoPlatformCallIntoTheProgram
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tools/call_graph.sh -s ${CMAKE_CURRENT_SOURCE_DIR}
          ${KORVEN_CALL_LISTS})
include(${CMAKE_CURRENT_SOURCE_DIR}/tests/conventions/conventions.cmake)

# The terminal's, the MS-DOS build's, the page's and the installed tree's.
if(TARGET korven)
  include(${CMAKE_CURRENT_SOURCE_DIR}/tests/posix/posix.cmake)
endif()
if(DEFINED DOS_OUT)
  include(${CMAKE_CURRENT_SOURCE_DIR}/tests/dos/dos.cmake)
endif()
if(NOT KORVEN_SANITIZE)
  include(${CMAKE_CURRENT_SOURCE_DIR}/tests/web/web.cmake)
endif()
include(${CMAKE_CURRENT_SOURCE_DIR}/tests/install/install.cmake)

# The tests that start terminals (tmux, GNU screen) run once more as a whole,
# with a TMUX_TMPDIR and a TMPDIR of their own: any process of them that
# outlives them, or any file left in either directory, fails the test.
if(TARGET korven_terminal_tests AND TARGET korven_terminal_fault_tests)
  add_executable(korven-no-leftovers ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/no_leftovers.cpp)
  target_include_directories(korven-no-leftovers PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  add_test(NAME leftovers.terminal_suite
    COMMAND korven-no-leftovers ${CMAKE_CURRENT_BINARY_DIR}/leftovers
            $<TARGET_FILE:korven_terminal_tests> -- $<TARGET_FILE:korven_terminal_fault_tests>
            -- $<TARGET_FILE:korven_install_tests> -- $<TARGET_FILE:korven_description_tests>)
  set_tests_properties(leftovers.terminal_suite PROPERTIES TIMEOUT 900)
endif()
