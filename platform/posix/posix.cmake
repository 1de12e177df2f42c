# korven: the program in a real terminal, and its tests.
set(KORVEN_POSIX_CODEC
  ${CMAKE_CURRENT_LIST_DIR}/terminal_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminfo.cpp)

add_executable(korven ${CMAKE_CURRENT_LIST_DIR}/terminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_modes.cpp ${CMAKE_CURRENT_LIST_DIR}/terminal_signals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_process.cpp ${KORVEN_POSIX_CODEC}
  $<TARGET_OBJECTS:korven_program> $<TARGET_OBJECTS:korven_pc>)
target_include_directories(korven PRIVATE ${CMAKE_SOURCE_DIR})
# The options and the directory the program runs in; the version is the
# project's, the files that mark a diskette directory the diskette's list.
target_sources(korven PRIVATE ${CMAKE_CURRENT_LIST_DIR}/options.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/options.cpp PROPERTIES
  COMPILE_DEFINITIONS "KORVEN_VERSION=\"${PROJECT_VERSION}\";KORVEN_DISKETTE_TEXTS=${KORVEN_DISKETTE_TEXTS_CXX}")

# The terminal descriptions come from the terminfo library (Debian's
# libtinfo, from libncurses-dev).
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(TINFO QUIET IMPORTED_TARGET tinfo)
endif()
if(TINFO_FOUND)
  add_library(korven_tinfo ALIAS PkgConfig::TINFO)
else()
  find_library(TINFO_LIBRARY NAMES tinfo ncurses REQUIRED)
  find_path(TINFO_INCLUDE_DIR term.h REQUIRED)
  add_library(korven_tinfo INTERFACE)
  target_link_libraries(korven_tinfo INTERFACE ${TINFO_LIBRARY})
  target_include_directories(korven_tinfo INTERFACE ${TINFO_INCLUDE_DIR})
endif()
target_link_libraries(korven PRIVATE korven_tinfo)

# Tests: the decoder, the glyph table and the renderer as tables, and the
# built korven in a real terminal emulator (tmux).
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

add_executable(korven_posix_tests ${CMAKE_SOURCE_DIR}/tests/posix/terminal_codec_test.cpp
  ${KORVEN_POSIX_CODEC} $<TARGET_OBJECTS:korven_pc>)
target_include_directories(korven_posix_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(korven_posix_tests PRIVATE korven_tinfo GTest::gtest GTest::gtest_main)
gtest_discover_tests(korven_posix_tests DISCOVERY_TIMEOUT 60)

# End to end: tmux runs the built korven; the emulated PC, driven by the same
# actions, says what the screen must show.
add_executable(korven_terminal_tests ${CMAKE_SOURCE_DIR}/tests/posix/terminal_e2e_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/tmux_pane.cpp)
target_link_libraries(korven_terminal_tests PRIVATE korven_simulator GTest::gtest GTest::gtest_main)
target_compile_definitions(korven_terminal_tests PRIVATE
  KORVEN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  KORVEN_BINARY="$<TARGET_FILE:korven>")
add_dependencies(korven_terminal_tests korven)
gtest_discover_tests(korven_terminal_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)

# Each terminal description: the built korven on a pseudo-terminal, its
# output read by a lexer made of the description's own strings.
add_executable(korven_description_tests
  ${CMAKE_SOURCE_DIR}/tests/posix/terminal_descriptions_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/tmux_pane.cpp)
target_link_libraries(korven_description_tests PRIVATE korven_simulator korven_tinfo util
  GTest::gtest GTest::gtest_main)
target_compile_definitions(korven_description_tests PRIVATE
  KORVEN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  KORVEN_BINARY="$<TARGET_FILE:korven>")
add_dependencies(korven_description_tests korven)
gtest_discover_tests(korven_description_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
