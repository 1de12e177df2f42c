# Tests of the program on the emulated PC.
add_executable(korven_tests
  tests/support/screen_test.cpp
  tests/console/console_test.cpp
)
target_link_libraries(korven_tests PRIVATE korven_simulator GTest::gtest GTest::gtest_main)
target_compile_definitions(korven_tests PRIVATE
  KORVEN_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
  KORVEN_SIM="$<TARGET_FILE:korven-sim>")
gtest_discover_tests(korven_tests DISCOVERY_TIMEOUT 60)
