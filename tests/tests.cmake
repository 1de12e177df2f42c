# Tests of the program on the emulated PC: every test source in the folders
# that mirror the program's own.
file(GLOB KORVEN_TEST_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/console/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/interaction/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/config/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/platform/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/harness/*.cpp)
add_executable(korven_tests tests/support/screen_test.cpp tests/support/key_script.cpp ${KORVEN_TEST_SOURCES})
target_link_libraries(korven_tests PRIVATE korven_simulator GTest::gtest GTest::gtest_main)
target_compile_definitions(korven_tests PRIVATE
  KORVEN_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
  KORVEN_SIM="$<TARGET_FILE:korven-sim>")
gtest_discover_tests(korven_tests DISCOVERY_TIMEOUT 60)
include(${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/fuzz.cmake OPTIONAL)
