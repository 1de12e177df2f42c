# Tests of the program on the emulated PC: every test source in the folders
# that mirror the program's own.
file(GLOB KORVEN_TEST_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/console/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/interaction/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/config/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/platform/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/harness/*.cpp)
add_executable(korven_tests tests/support/screen_test.cpp tests/support/key_script.cpp
  tests/support/program_reset.cpp ${KORVEN_TEST_SOURCES})
target_link_libraries(korven_tests PRIVATE korven_simulator korven_screenshot GTest::gtest GTest::gtest_main)
target_compile_definitions(korven_tests PRIVATE
  KORVEN_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
  KORVEN_SIM="$<TARGET_FILE:korven-sim>"
  KORVEN_DISKETTE_DOCUMENTS=${KORVEN_DISKETTE_DOCUMENTS_CXX})
gtest_discover_tests(korven_tests DISCOVERY_TIMEOUT 60)
# A filter that selects no test of the program is a failure, not a pass.
add_test(NAME conventions.filter_selecting_nothing_fails
  COMMAND korven_tests --gtest_filter=TerminalEndToEnd.*)
set_tests_properties(conventions.filter_selecting_nothing_fails PROPERTIES WILL_FAIL TRUE)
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
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tools/call_graph.sh ${KORVEN_CALL_LISTS})
include(${CMAKE_CURRENT_SOURCE_DIR}/tests/conventions/conventions.cmake)
