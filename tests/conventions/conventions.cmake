# SPDX-License-Identifier: MIT
# The rules of the program's own code, checked on its objects: only the C
# library subset, no heap, no exceptions, no virtual calls, no static
# constructors.  Both the host's objects and, when it is built, the MS-DOS
# build's objects of the same sources are checked.  The text-mode renderer,
# which every host (also the browser) takes as it is, keeps the same rules.
set(korven_convention_objects $<TARGET_OBJECTS:korven_program> $<TARGET_OBJECTS:korven_render>)
if(DEFINED DOS_OUT)
  foreach(source IN LISTS KORVEN_PROGRAM_SOURCES)
    string(REPLACE "/" "_" name ${source})
    list(APPEND korven_convention_objects ${DOS_OUT}/obj/${name}.o)
  endforeach()
endif()
add_test(NAME conventions.library_subset
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/library_subset.sh "${KORVEN_C_LIBRARY_SUBSET}"
          ${korven_convention_objects})

# The MS-DOS runtime provides every name of the list.
if(DEFINED DOS_RUNTIME_OBJECTS)
  add_test(NAME conventions.library_subset_provided_on_ms_dos
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/subset_provided.sh "${KORVEN_C_LIBRARY_SUBSET}"
            ${DOS_RUNTIME_OBJECTS})
endif()

# The checker itself must catch what it is there to catch: a fixture using
# strcat, operator new and a static constructor has to be refused.
add_library(korven_convention_fixture OBJECT ${CMAKE_CURRENT_LIST_DIR}/forbidden_fixture.cpp)
add_test(NAME conventions.library_subset_refuses_a_fixture
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/library_subset_refuses.sh
          ${CMAKE_CURRENT_LIST_DIR}/library_subset.sh "${KORVEN_C_LIBRARY_SUBSET}"
          $<TARGET_OBJECTS:korven_convention_fixture>)

# The house layout of every C++ source (.clang-format); tools/format.sh
# without --check lays the tree out (the target format).
add_test(NAME conventions.format
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/format.sh --check ${CMAKE_SOURCE_DIR})

# The page's JavaScript: Prettier's layout (.prettierrc.yaml) and ESLint's
# checks (tools/javascript/eslint.config.mjs); the two tools are installed
# with npm ci into the build tree first.  tools/javascript/check.sh layout
# lays the scripts out (the target format_js).
set(korven_js_tools ${CMAKE_BINARY_DIR}/javascript-tools)
add_test(NAME conventions.js_tools
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/javascript/check.sh install ${CMAKE_SOURCE_DIR}
          ${korven_js_tools})
set_tests_properties(conventions.js_tools PROPERTIES FIXTURES_SETUP korven_js_tools TIMEOUT 300)
foreach(check format lint)
  add_test(NAME conventions.js_${check}
    COMMAND sh ${CMAKE_SOURCE_DIR}/tools/javascript/check.sh ${check} ${CMAKE_SOURCE_DIR}
            ${korven_js_tools})
  set_tests_properties(conventions.js_${check} PROPERTIES FIXTURES_REQUIRED korven_js_tools
                       TIMEOUT 120)
endforeach()

# CTest's option BUILD_TESTING switches every test suite off.
add_test(NAME conventions.tests_switch_off
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/tests_switch_off.sh ${CMAKE_COMMAND} ${CMAKE_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/tests-switched-off)
set_tests_properties(conventions.tests_switch_off PROPERTIES TIMEOUT 120)

# clang-tidy's checks (.clang-tidy) over the program's and the hosts' sources,
# with this tree's compile commands.
add_test(NAME conventions.tidy
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/tidy.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(conventions.tidy PROPERTIES TIMEOUT 600)

# Every source, script and build file names its licence in its first lines.
add_test(NAME conventions.licence_headers
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/licence_headers.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(conventions.licence_headers PROPERTIES SKIP_RETURN_CODE 77)

# tools/coverage.sh on a small tree laid out as the project's, so that the
# measuring tool keeps working as the tree changes.
add_test(NAME conventions.coverage_tool
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/coverage_tool.sh ${CMAKE_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/coverage-tool)
set_tests_properties(conventions.coverage_tool PROPERTIES TIMEOUT 120)

# The list of mutants (tools/mutants.txt) keeps up with the code: each
# pattern still matches its file once.
add_test(NAME conventions.mutants_list
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/mutants_list.sh ${CMAKE_SOURCE_DIR})

# The tree is REUSE-compliant (reuse lint): every file's copyright and
# licence known, every licence's text in LICENSES/.
add_test(NAME conventions.reuse COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/reuse.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(conventions.reuse PROPERTIES SKIP_RETURN_CODE 77)

# Without mtools the programs, the MS-DOS program and the tests still build;
# the diskette image and its test are left out, saying so.
add_test(NAME conventions.without_mtools
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/without_mtools.sh ${CMAKE_COMMAND} ${CMAKE_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/without-mtools)
set_tests_properties(conventions.without_mtools PROPERTIES TIMEOUT 120)

# .ci/install-packages waits for another apt-get's lock, with stand-ins for
# apt-get and dpkg.
add_test(NAME conventions.install_packages_waits_for_the_lock
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/install_packages.sh ${CMAKE_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/install-packages)
set_tests_properties(conventions.install_packages_waits_for_the_lock PROPERTIES TIMEOUT 60)

# The console font's licence is named wherever its glyphs go.
add_test(NAME conventions.licences_named
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/licences_named.sh ${CMAKE_SOURCE_DIR})

# korven imports only POSIX.1-2008's functions and the terminfo library's,
# and the calls only Linux has (none with KORVEN_POSIX_2008) from one file.
# An instrumented build imports its instruments' run time as well.
if(TARGET korven AND NOT KORVEN_SANITIZE AND NOT KORVEN_COVERAGE)
  list(JOIN KORVEN_LINUX_ONLY_CALLS " " korven_linux_calls)
  add_test(NAME conventions.korven_imports
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/korven_imports.sh $<TARGET_FILE:korven>
            ${CMAKE_CURRENT_LIST_DIR}/posix_2008_functions.txt ${KORVEN_TERMINFO_LIBRARY}
            "${korven_linux_calls}" linux_calls.cpp $<TARGET_OBJECTS:korven>
            $<TARGET_OBJECTS:korven_pc>)
  # The check catches those calls when they are not named.
  if(korven_linux_calls)
    add_test(NAME conventions.korven_imports_refuses_unnamed_linux_calls
      COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/korven_imports.sh $<TARGET_FILE:korven>
              ${CMAKE_CURRENT_LIST_DIR}/posix_2008_functions.txt ${KORVEN_TERMINFO_LIBRARY}
              "" linux_calls.cpp $<TARGET_OBJECTS:korven>)
    set_tests_properties(conventions.korven_imports_refuses_unnamed_linux_calls PROPERTIES
      PASS_REGULAR_EXPRESSION "imports pipe2, which is neither")
  endif()
endif()
