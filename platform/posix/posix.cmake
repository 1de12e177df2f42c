# korven: the program in a real terminal, and its tests.
set(KORVEN_POSIX_CODEC
  ${CMAKE_CURRENT_LIST_DIR}/terminal_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminfo.cpp)

add_executable(korven ${CMAKE_CURRENT_LIST_DIR}/terminal.cpp ${KORVEN_POSIX_CODEC}
  $<TARGET_OBJECTS:korven_system> $<TARGET_OBJECTS:korven_pc>)
target_include_directories(korven PRIVATE ${CMAKE_SOURCE_DIR})

# Tests: the decoder, the glyph table and the renderer as tables, and the
# built korven in a real terminal emulator (tmux).
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

add_executable(korven_posix_tests ${CMAKE_SOURCE_DIR}/tests/posix/terminal_codec_test.cpp
  ${KORVEN_POSIX_CODEC} $<TARGET_OBJECTS:korven_pc>)
target_include_directories(korven_posix_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(korven_posix_tests PRIVATE GTest::gtest GTest::gtest_main)
gtest_discover_tests(korven_posix_tests DISCOVERY_TIMEOUT 60)
