# SPDX-License-Identifier: MIT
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
target_sources(korven PRIVATE ${CMAKE_CURRENT_LIST_DIR}/options.cpp ${KORVEN_DISKETTE_LOOKUP})
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/options.cpp PROPERTIES
  COMPILE_DEFINITIONS "KORVEN_VERSION=\"${PROJECT_VERSION}\"")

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

# Where the terminfo library looks for entries by default, as its infocmp
# says: an entry it refuses to load is still known to be there.
execute_process(COMMAND infocmp -D OUTPUT_VARIABLE KORVEN_TERMINFO_DIRS
  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE KORVEN_INFOCMP_RESULT)
if(KORVEN_INFOCMP_RESULT EQUAL 0 AND KORVEN_TERMINFO_DIRS)
  string(REPLACE "\n" ":" KORVEN_TERMINFO_DIRS "${KORVEN_TERMINFO_DIRS}")
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/terminfo.cpp PROPERTIES
    COMPILE_DEFINITIONS "KORVEN_TERMINFO_DIRS=\"${KORVEN_TERMINFO_DIRS}\"")
endif()
