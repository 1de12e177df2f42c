# SPDX-License-Identifier: MIT
# Tests of the installed tree and of the Debian package: they install the
# build (cmake --install, cpack) into temporary directories of their own.
add_executable(korven_install_tests ${CMAKE_SOURCE_DIR}/tests/install/install_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/tmux_pane.cpp ${CMAKE_SOURCE_DIR}/tests/support/screen_test.cpp
  ${KORVEN_DISKETTE_LOOKUP})
target_link_libraries(korven_install_tests PRIVATE korven_simulator korven_test_main)
if(TARGET korven_com)
  set(korven_dos_build_on 1)
else()
  set(korven_dos_build_on 0)
endif()
# KORVEN_AS_RELEASED: built as the packages are.  With the sanitizers or
# gcov's counters the programs need more libraries and lose the hardening
# (-O0 has no fortified functions), so what only a release build can show
# (the Depends field's libraries, lintian's silence) is not checked there.
if(NOT KORVEN_DISKETTE_IMAGE_ON)
  set(KORVEN_DISKETTE_IMAGE_ON 0)
endif()
target_compile_definitions(korven_install_tests PRIVATE
  KORVEN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  KORVEN_BUILD_DIR="${CMAKE_BINARY_DIR}"
  KORVEN_CMAKE="${CMAKE_COMMAND}"
  KORVEN_CPACK="${CMAKE_CPACK_COMMAND}"
  KORVEN_VERSION="${PROJECT_VERSION}"
  KORVEN_DISKETTE_DOCUMENTS=${KORVEN_DISKETTE_DOCUMENTS_CXX}
  KORVEN_DOS_BUILD_ON=${korven_dos_build_on}
  KORVEN_DISKETTE_IMAGE_ON=${KORVEN_DISKETTE_IMAGE_ON}
  KORVEN_SOURCE_DATE_FILE="${KORVEN_SOURCE_DATE_FILE}"
  KORVEN_AS_RELEASED=$<NOT:$<OR:$<BOOL:${KORVEN_SANITIZE}>,$<BOOL:${KORVEN_COVERAGE}>>>)
add_dependencies(korven_install_tests korven korven-sim)
gtest_discover_tests(korven_install_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)

# The install tests again, on a machine with colours files of its own: an
# /etc/korven/KORVEN.MGR laid over /etc in a mount namespace of the test's
# own (root only), and the user's.
add_test(NAME Install.OnAMachineWithColoursFilesOfItsOwn
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/machine_files.sh
          $<TARGET_FILE:korven_install_tests> ${CMAKE_BINARY_DIR}/machine-files)
set_tests_properties(Install.OnAMachineWithColoursFilesOfItsOwn PROPERTIES TIMEOUT 300
  SKIP_RETURN_CODE 77)

# Two fresh trees of the sources, each built alone (the programs, not the
# tests) in every way Debian's reproducible builds vary: their packages are
# the same bytes; cpack builds nothing; the uninstall recipe leaves nothing.
# Once, in a tree built as released.
if(NOT KORVEN_SANITIZE)
  add_test(NAME Package.TwoFreshTrees
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/fresh_trees.sh ${CMAKE_COMMAND}
            ${CMAKE_CPACK_COMMAND} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/fresh-trees)
  set_tests_properties(Package.TwoFreshTrees PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77)
endif()
