# SPDX-License-Identifier: MIT
# The terminal's tests: the decoder, the glyph table and the renderer as
# tables, the calls only Linux has and their fallbacks, and the built korven in a real terminal emulator (tmux).
add_executable(korven_posix_tests ${CMAKE_SOURCE_DIR}/tests/posix/terminal_codec_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/posix/linux_calls_test.cpp ${KORVEN_LINUX_CALLS}
  ${KORVEN_POSIX_CODEC} $<TARGET_OBJECTS:korven_pc>)
target_include_directories(korven_posix_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(korven_posix_tests PRIVATE korven_tinfo korven_test_main)
gtest_discover_tests(korven_posix_tests DISCOVERY_TIMEOUT 60)

# End to end: tmux runs the built korven; the emulated PC, driven by the same
# actions, says what the screen must show.
add_executable(korven_terminal_tests ${CMAKE_SOURCE_DIR}/tests/posix/terminal_e2e_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/tmux_pane.cpp)
target_link_libraries(korven_terminal_tests PRIVATE korven_simulator util korven_test_main)
# Where the calls only Linux has are made (no fallbacks), korven tries an
# exec in a child before it leaves the terminal and puts the terminal back
# on SIGPWR; the tests expect what each build does.
if(KORVEN_LINUX_ONLY_CALLS)
  set(korven_linux_calls_built 1)
else()
  set(korven_linux_calls_built 0)
endif()
target_compile_definitions(korven_terminal_tests PRIVATE
  KORVEN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  KORVEN_BINARY="$<TARGET_FILE:korven>"
  KORVEN_LINUX_CALLS=${korven_linux_calls_built})
add_dependencies(korven_terminal_tests korven)
gtest_discover_tests(korven_terminal_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)

# The model of a terminal by terminfo(5) both tests below read korven's
# output with: a lexer of the loaded entry's strings and a screen that
# follows its flags.
add_library(korven_terminfo_model STATIC ${CMAKE_SOURCE_DIR}/tests/posix/terminfo_model.cpp)
target_link_libraries(korven_terminfo_model PUBLIC korven_simulator korven_tinfo)

# Each terminal description: the built korven on a pseudo-terminal, its
# output read by the model of the description's own strings and flags.
add_executable(korven_description_tests
  ${CMAKE_SOURCE_DIR}/tests/posix/terminal_descriptions_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/tmux_pane.cpp)
target_link_libraries(korven_description_tests PRIVATE korven_terminfo_model util
  korven_test_main)
target_compile_definitions(korven_description_tests PRIVATE
  KORVEN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  KORVEN_BINARY="$<TARGET_FILE:korven>")
add_dependencies(korven_description_tests korven)
gtest_discover_tests(korven_description_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)

# Every entry of the terminfo database against the writer, without a
# terminal: a model of each entry's strings and flags reads the typical run.
add_executable(korven_terminfo_tests ${CMAKE_SOURCE_DIR}/tests/posix/terminfo_database_test.cpp
  ${KORVEN_POSIX_CODEC})
target_link_libraries(korven_terminfo_tests PRIVATE korven_terminfo_model korven_test_main)
target_compile_definitions(korven_terminfo_tests PRIVATE KORVEN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
gtest_discover_tests(korven_terminfo_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
