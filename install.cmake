# SPDX-License-Identifier: MIT
# Installation and the Debian packages.
#
# Every destination is relative to the prefix, and korven finds its diskette
# from its own executable (../share/korven/diskette), so an installed tree
# works wherever it is put: `cmake --install build --prefix P`, with or
# without DESTDIR, and the packages under /usr.
#
# Three components, one package each: korven (the program in a terminal,
# its diskette and manual page), dos (the MS-DOS build, the same on every
# architecture) and tools (korven-sim and its manual page).

set(KORVEN_DATA_DIR share/korven)
set(KORVEN_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(korven_diskette_texts)
foreach(name IN LISTS KORVEN_DISKETTE_TEXTS)
  list(APPEND korven_diskette_texts ${CMAKE_CURRENT_SOURCE_DIR}/diskette/${name})
endforeach()

# Manual pages and the changelog, compressed as Debian wants them: gzip -9n
# (no name, no time stamp), so that every build gives the same bytes.
set(korven_compressed)
function(korven_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
  set(korven_compressed ${korven_compressed} ${output} PARENT_SCOPE)
endfunction()
set(KORVEN_GZIP_DIR ${CMAKE_CURRENT_BINARY_DIR}/gzip)
file(MAKE_DIRECTORY ${KORVEN_GZIP_DIR})
korven_gzip(${CMAKE_CURRENT_SOURCE_DIR}/docs/man/korven.1 ${KORVEN_GZIP_DIR}/korven.1.gz)
korven_gzip(${CMAKE_CURRENT_SOURCE_DIR}/docs/man/korven-sim.1 ${KORVEN_GZIP_DIR}/korven-sim.1.gz)
korven_gzip(${KORVEN_PACKAGING_DIR}/changelog ${KORVEN_GZIP_DIR}/changelog.gz)
add_custom_target(korven_compressed ALL DEPENDS ${korven_compressed})

# The programs; .comment (the compilers' names) is of no use to anyone who
# runs them.
install(TARGETS korven RUNTIME DESTINATION bin COMPONENT korven)
install(TARGETS korven-sim RUNTIME DESTINATION bin COMPONENT tools)
if(CMAKE_OBJCOPY)
  foreach(program korven korven-sim)
    if(program STREQUAL korven)
      set(component korven)
    else()
      set(component tools)
    endif()
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program}\" COMMAND_ERROR_IS_FATAL ANY)"
      COMPONENT ${component})
  endforeach()
endif()

# The diskette for this system: the documents, the configuration file and the
# stand-ins for the demonstration programs, which are programs here.
install(FILES ${korven_diskette_texts} DESTINATION ${KORVEN_DATA_DIR}/diskette COMPONENT korven)
install(PROGRAMS ${CMAKE_CURRENT_SOURCE_DIR}/diskette/PLAYBACK.EXE
  ${CMAKE_CURRENT_SOURCE_DIR}/diskette/INTERACT.EXE DESTINATION ${KORVEN_DATA_DIR}/diskette
  COMPONENT korven)

# The MS-DOS build: the program, its stand-ins and the diskette image.
if(TARGET korven_com AND TARGET korven_standins)
  install(FILES ${KORVEN_COM} ${PLAYBACK_EXE} ${INTERACT_EXE} DESTINATION ${KORVEN_DATA_DIR}/dos
    COMPONENT dos)
  if(DOS_MFORMAT AND DOS_MCOPY)
    install(FILES ${KORVEN_DISKETTE} DESTINATION ${KORVEN_DATA_DIR}/dos COMPONENT dos)
  endif()
endif()

# The manual pages, and in each package's documentation directory its
# copyright, its changelog and what lintian is told about it.
install(FILES ${KORVEN_GZIP_DIR}/korven.1.gz DESTINATION share/man/man1 COMPONENT korven)
install(FILES ${KORVEN_GZIP_DIR}/korven-sim.1.gz DESTINATION share/man/man1 COMPONENT tools)
install(FILES ${KORVEN_PACKAGING_DIR}/README DESTINATION share/doc/korven COMPONENT korven)
foreach(component korven dos tools)
  if(component STREQUAL korven)
    set(package korven)
  else()
    set(package korven-${component})
  endif()
  install(FILES ${KORVEN_PACKAGING_DIR}/copyright ${KORVEN_GZIP_DIR}/changelog.gz
    DESTINATION share/doc/${package} COMPONENT ${component})
  if(EXISTS ${KORVEN_PACKAGING_DIR}/lintian/${package})
    install(FILES ${KORVEN_PACKAGING_DIR}/lintian/${package} DESTINATION share/lintian/overrides
      COMPONENT ${component})
  endif()
endforeach()

# The Debian packages: `cpack -G DEB` in the build directory makes
# korven_<version>_<architecture>.deb, korven-dos_<version>_all.deb and
# korven-tools_<version>_<architecture>.deb, the dependencies worked out by
# dpkg-shlibdeps from the installed programs.
set(KORVEN_PACKAGE_MAINTAINER "KORVEN front program maintainers <maintainers@korven.invalid>"
  CACHE STRING "The Maintainer field of the Debian packages")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korven)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KORVEN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_COMPONENTS_ALL korven dos tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The time stamps in the packages: the commit's date (packaging/cpack.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${KORVEN_PACKAGING_DIR}/cpack.cmake)
set(CPACK_KORVEN_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})

set(CPACK_DEBIAN_KORVEN_PACKAGE_NAME korven)
set(CPACK_DEBIAN_KORVEN_PACKAGE_SUGGESTS "korven-dos, korven-tools")
set(CPACK_DEBIAN_KORVEN_DESCRIPTION "front program of the KORVEN III demonstration diskette
A full-screen 80x25 text-mode shell from which the user reads the
diskette's documents, browses four sample post-processor outputs, picks a
graphics adapter and a demonstration speed, and hands over to the
self-running demonstration or the interactive editor.
.
This package holds the program for a terminal (korven), the diskette it
runs on, with stand-ins for the demonstration programs, and its manual
page.")

set(CPACK_DEBIAN_DOS_PACKAGE_NAME korven-dos)
set(CPACK_DEBIAN_DOS_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DOS_PACKAGE_SUGGESTS "dosbox")
set(CPACK_DEBIAN_DOS_DESCRIPTION "KORVEN III demonstration front program for MS-DOS
The front program of the KORVEN III demonstration diskette built for
MS-DOS on a 386 or later: KORVEN.COM, its two stand-in demonstration
programs and a 1.44 MB diskette image holding them with the documents,
ready for an emulator such as DOSBox or for a real diskette.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME korven-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS "korven")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "KORVEN III demonstration front program on an emulated PC
korven-sim runs the front program of the KORVEN III demonstration diskette
on an emulated PC, acts as the user with a script of keys and mouse
actions, and prints the screen the user would see, optionally with its
attributes or as PNG pictures.  It serves tests and documentation.")
include(CPack)
