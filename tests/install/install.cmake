# SPDX-License-Identifier: MIT
# Tests of the installed tree and of the Debian package: they install the
# build (cmake --install, cpack) into temporary directories of their own.
add_executable(korven_install_tests ${CMAKE_SOURCE_DIR}/tests/install/install_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/tmux_pane.cpp ${CMAKE_SOURCE_DIR}/tests/support/screen_test.cpp
  ${KORVEN_DISKETTE_LOOKUP})
target_link_libraries(korven_install_tests PRIVATE korven_simulator korven_test_main)
if(TARGET korven_com AND TARGET korven_diskette AND DOS_MFORMAT AND DOS_MCOPY)
  set(korven_dos_build_on 1)
else()
  set(korven_dos_build_on 0)
endif()
# KORVEN_AS_RELEASED: built as the packages are.  With the sanitizers or
# gcov's counters the programs need more libraries and lose the hardening
# (-O0 has no fortified functions), so what only a release build can show
# (the Depends field's libraries, lintian's silence) is not checked there.
target_compile_definitions(korven_install_tests PRIVATE
  KORVEN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  KORVEN_BUILD_DIR="${CMAKE_BINARY_DIR}"
  KORVEN_CMAKE="${CMAKE_COMMAND}"
  KORVEN_CPACK="${CMAKE_CPACK_COMMAND}"
  KORVEN_VERSION="${PROJECT_VERSION}"
  KORVEN_DISKETTE_DOCUMENTS=${KORVEN_DISKETTE_DOCUMENTS_CXX}
  KORVEN_DOS_BUILD_ON=${korven_dos_build_on}
  KORVEN_AS_RELEASED=$<NOT:$<OR:$<BOOL:${KORVEN_SANITIZE}>,$<BOOL:${KORVEN_COVERAGE}>>>)
add_dependencies(korven_install_tests korven korven-sim)
gtest_discover_tests(korven_install_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
