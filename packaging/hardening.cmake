# SPDX-License-Identifier: MIT
# The hardening flags Debian builds its packages with (fortified C library
# calls, stack protector, PIE, read-only relocations bound at start-up), as
# dpkg-buildflags gives them, for every host program of an optimised build.
# Off for the web page, under the sanitizers, in unoptimised builds (the
# fortified calls need the optimiser) and where dpkg-buildflags is missing.
find_program(KORVEN_DPKG_BUILDFLAGS dpkg-buildflags)
if(EMSCRIPTEN OR KORVEN_SANITIZE OR NOT KORVEN_DPKG_BUILDFLAGS OR NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  return()
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  # Run from the source tree, so that -ffile-prefix-map takes its path out
  # of the programs.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
    ${KORVEN_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # The build type chooses optimisation and debugging information.
  list(FILTER flags EXCLUDE REGEX "^-(O[0-9s]?|g)$")
  set(KORVEN_HARDENING_${kind} ${flags})
endforeach()
add_compile_options(${KORVEN_HARDENING_CPPFLAGS} ${KORVEN_HARDENING_CXXFLAGS})
add_link_options(${KORVEN_HARDENING_LDFLAGS})
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
