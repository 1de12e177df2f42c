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
add_library(korven_tinfo INTERFACE)
if(TINFO_FOUND)
  target_link_libraries(korven_tinfo INTERFACE PkgConfig::TINFO)
  set(CMAKE_REQUIRED_LIBRARIES ${TINFO_LINK_LIBRARIES})
  set(CMAKE_REQUIRED_INCLUDES ${TINFO_INCLUDE_DIRS})
else()
  find_library(TINFO_LIBRARY NAMES tinfo ncurses REQUIRED)
  find_path(TINFO_INCLUDE_DIR term.h REQUIRED)
  target_link_libraries(korven_tinfo INTERFACE ${TINFO_LIBRARY})
  target_include_directories(korven_tinfo INTERFACE ${TINFO_INCLUDE_DIR})
  set(CMAKE_REQUIRED_LIBRARIES ${TINFO_LIBRARY})
  set(CMAKE_REQUIRED_INCLUDES ${TINFO_INCLUDE_DIR})
endif()
# tiparm came with ncurses 5.9; an older library has only tparm, which
# platform/posix/tiparm.h puts in its place (so does KORVEN_POSIX_2008).
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([[
#include <curses.h>
#include <term.h>
int main() { return tiparm("%p1%d", 1) != 0; }
]] KORVEN_TERMINFO_HAS_TIPARM)
unset(CMAKE_REQUIRED_LIBRARIES)
unset(CMAKE_REQUIRED_INCLUDES)
if(KORVEN_TERMINFO_HAS_TIPARM AND NOT KORVEN_POSIX_2008)
  target_compile_definitions(korven_tinfo INTERFACE KORVEN_HAVE_TIPARM=1)
else()
  target_compile_definitions(korven_tinfo INTERFACE KORVEN_HAVE_TIPARM=0)
endif()
target_link_libraries(korven PRIVATE korven_tinfo)
# The library file, for the check of what korven imports.
if(TINFO_FOUND)
  list(GET TINFO_LINK_LIBRARIES 0 KORVEN_TERMINFO_LIBRARY)
else()
  set(KORVEN_TERMINFO_LIBRARY ${TINFO_LIBRARY})
endif()
# The calls only Linux has that korven makes (in platform/posix/
# linux_calls.cpp alone); none where their fallbacks are built.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT KORVEN_POSIX_2008)
  set(KORVEN_LINUX_ONLY_CALLS pipe2 prctl ptrace)
else()
  set(KORVEN_LINUX_ONLY_CALLS)
endif()

# Where the terminfo library looks for entries by default, as its infocmp
# says: an entry it refuses to load is still known to be there.
execute_process(COMMAND infocmp -D OUTPUT_VARIABLE KORVEN_TERMINFO_DIRS
  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE KORVEN_INFOCMP_RESULT)
if(KORVEN_INFOCMP_RESULT EQUAL 0 AND KORVEN_TERMINFO_DIRS)
  string(REPLACE "\n" ":" KORVEN_TERMINFO_DIRS "${KORVEN_TERMINFO_DIRS}")
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/terminfo.cpp PROPERTIES
    COMPILE_DEFINITIONS "KORVEN_TERMINFO_DIRS=\"${KORVEN_TERMINFO_DIRS}\"")
endif()
