# SPDX-License-Identifier: MIT
# The MS-DOS build's tests: its C library on the host, and KORVEN.COM in
# DOSBox with the test tool FEED.COM.

# FEED.COM, which types the keys into KORVEN.COM in DOSBox.
set(DOS_FEED_OBJECTS)
dos_compile(DOS_FEED_OBJECTS ${CMAKE_SOURCE_DIR}/tests/dos/feedhook.S
  ${CMAKE_SOURCE_DIR}/tests/dos/feed.cpp)
set(FEED_COM ${DOS_OUT}/FEED.COM)
dos_link(${FEED_COM} 0x800 ${DOS_RUNTIME_OBJECTS} ${DOS_FEED_OBJECTS})
add_custom_target(korven_dos_tools ALL DEPENDS ${FEED_COM})
add_dependencies(korven_dos_tools korven_dos_runtime)

# The C library of the MS-DOS build, tested on the host against the host's.
add_executable(korven_dos_runtime_tests ${CMAKE_SOURCE_DIR}/tests/dos/runtime_test.cpp
  ${DOS_DIR}/rtlib.cpp)
target_include_directories(korven_dos_runtime_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(korven_dos_runtime_tests PRIVATE korven_test_main)
# The answers to DOS's critical errors, by the same rules.
target_sources(korven_dos_runtime_tests PRIVATE
  ${CMAKE_SOURCE_DIR}/tests/dos/critical_error_test.cpp
  ${DOS_DIR}/critical_error.cpp)
gtest_discover_tests(korven_dos_runtime_tests DISCOVERY_TIMEOUT 60)

# The table of where KORVEN.COM's bytes go (docs/figures.md) accounts for
# every byte of the file.
add_test(NAME LinkMap.EveryByteOfKorvenComIsTold
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/dos/link_map.py --check ${KORVEN_COM}.map)

# No object writes a buffer into KORVEN.COM: the variables that start
# zeroed, such as the text streams' buffers, are left uninitialised, where
# they take memory but no room in the file.
add_test(NAME LinkMap.ZeroedVariablesTakeNoRoomInTheFile
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/dos/link_map.py --data-limit 64 ${KORVEN_COM}.map)

# The program in DOSBox (Debian's dosbox package), headless, driven by
# FEED.COM.  Each scenario runs its own DOSBox on a drive C of its own.
add_executable(korven_dosbox_tests ${CMAKE_SOURCE_DIR}/tests/dos/dosbox_test.cpp)
target_include_directories(korven_dosbox_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(korven_dosbox_tests PRIVATE korven_test_main)
target_compile_definitions(korven_dosbox_tests PRIVATE
  KORVEN_DOS_BUILD="${DOS_OUT}"
  KORVEN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  KORVEN_DOS_WORK="${CMAKE_BINARY_DIR}/dosbox-runs"
  KORVEN_DISKETTE_DOCUMENTS=${KORVEN_DISKETTE_DOCUMENTS_CXX})
add_dependencies(korven_dosbox_tests korven_com korven_standins korven_dos_tools)
gtest_discover_tests(korven_dosbox_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 240)
# The test of the diskette image runs only where the image is made (mtools);
# elsewhere it is skipped, saying so.
target_compile_definitions(korven_dosbox_tests PRIVATE
  KORVEN_DISKETTE_IMAGE_ON=${KORVEN_DISKETTE_IMAGE_ON}
  KORVEN_MTOOLS_MISSING="${KORVEN_MTOOLS_MISSING}")
if(KORVEN_DISKETTE_IMAGE_ON)
  add_dependencies(korven_dosbox_tests korven_diskette)
endif()
