# SPDX-License-Identifier: MIT
# The terminal's tests: the decoder, the glyph table and the renderer as
# tables, and the built korven in a real terminal emulator (tmux).
add_executable(korven_posix_tests ${CMAKE_SOURCE_DIR}/tests/posix/terminal_codec_test.cpp
  ${KORVEN_POSIX_CODEC} $<TARGET_OBJECTS:korven_pc>)
target_include_directories(korven_posix_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(korven_posix_tests PRIVATE korven_tinfo korven_test_main)
gtest_discover_tests(korven_posix_tests DISCOVERY_TIMEOUT 60)

# End to end: tmux runs the built korven; the emulated PC, driven by the same
# actions, says what the screen must show.
add_executable(korven_terminal_tests ${CMAKE_SOURCE_DIR}/tests/posix/terminal_e2e_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/tmux_pane.cpp)
target_link_libraries(korven_terminal_tests PRIVATE korven_simulator korven_test_main)
target_compile_definitions(korven_terminal_tests PRIVATE
  KORVEN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  KORVEN_BINARY="$<TARGET_FILE:korven>")
add_dependencies(korven_terminal_tests korven)
gtest_discover_tests(korven_terminal_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
