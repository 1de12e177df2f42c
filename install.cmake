# SPDX-License-Identifier: MIT
# Installation and the Debian packages.
#
# Every destination is one of GNUInstallDirs' directories, relative to the
# prefix, and korven finds its diskette from its own executable
# (KORVEN_INSTALLED_DISKETTE, ../share/korven/diskette), so an installed tree
# works wherever it is put: `cmake --install build --prefix P`, with or
# without DESTDIR, and the packages under /usr.
#
# Three components, one package each: korven (the program in a terminal,
# its diskette and manual page), dos (the MS-DOS build, the same on every
# architecture) and tools (korven-sim and its manual page).  A fourth,
# licence (LICENSE and NOTICE), goes only into a plain installation: each
# package says its licences in its copyright file instead.  The files only a
# Debian package has (its copyright, changelog and lintian overrides, the
# installed README) are EXCLUDE_FROM_ALL: cpack installs them, component by
# component; a plain `cmake --install` does not.

set(KORVEN_DATA_DIR ${CMAKE_INSTALL_DATADIR}/korven)
set(KORVEN_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(korven_diskette_texts)
foreach(name IN LISTS KORVEN_DISKETTE_TEXTS)
  list(APPEND korven_diskette_texts ${CMAKE_CURRENT_SOURCE_DIR}/diskette/${name})
endforeach()

# The modes of everything installed, whatever the umask of whoever installs
# or packages: directories and programs 0755, other files 0644.
set(KORVEN_DIRECTORY_MODE OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(KORVEN_PROGRAM_MODE ${KORVEN_DIRECTORY_MODE})
set(KORVEN_FILE_MODE OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${KORVEN_DIRECTORY_MODE})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${KORVEN_DIRECTORY_MODE})
# The umask still takes bits off the directories made: each component's
# installation ends by setting the mode of every directory it made, and of
# the project's own (packaging/directory_modes.cmake).
set(KORVEN_COMPONENTS korven dos tools licence)
set(korven_doc_root ${CMAKE_INSTALL_DATAROOTDIR}/doc)
set(korven_own_dirs ${KORVEN_DATA_DIR} ${KORVEN_DATA_DIR}/diskette ${KORVEN_DATA_DIR}/dos
  ${CMAKE_INSTALL_DOCDIR} ${korven_doc_root}/korven-dos ${korven_doc_root}/korven-tools)
set(korven_install_dirs ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1
  ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides ${korven_own_dirs})
foreach(component IN LISTS KORVEN_COMPONENTS)
  install(CODE "set(KORVEN_DIRECTORY_STEP before)
    set(KORVEN_INSTALL_DIRS \"${korven_install_dirs}\")
    include(\"${KORVEN_PACKAGING_DIR}/directory_modes.cmake\")" COMPONENT ${component})
endforeach()

# The packages are made from the tree as it was built: neither cpack nor the
# install target builds anything first, so a package or a test of one never
# relinks the programs it holds.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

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

# korven-tools' copyright: the project's, and the licence of the console
# font whose glyphs korven-sim draws with (platform/pc/font.cmake).
set(KORVEN_TOOLS_COPYRIGHT ${CMAKE_CURRENT_BINARY_DIR}/packaging/korven-tools/copyright)
add_custom_command(OUTPUT ${KORVEN_TOOLS_COPYRIGHT}
  COMMAND ${CMAKE_COMMAND} -E cat ${KORVEN_PACKAGING_DIR}/copyright
          ${KORVEN_PACKAGING_DIR}/copyright-font > ${KORVEN_TOOLS_COPYRIGHT}
  DEPENDS ${KORVEN_PACKAGING_DIR}/copyright ${KORVEN_PACKAGING_DIR}/copyright-font
  VERBATIM)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packaging/korven-tools)
add_custom_target(korven_tools_copyright ALL DEPENDS ${KORVEN_TOOLS_COPYRIGHT})

# The programs; .comment (the compilers' names) is of no use to anyone who
# runs them.
install(TARGETS korven RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  PERMISSIONS ${KORVEN_PROGRAM_MODE} COMPONENT korven)
install(TARGETS korven-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  PERMISSIONS ${KORVEN_PROGRAM_MODE} COMPONENT tools)
if(CMAKE_OBJCOPY)
  foreach(program korven korven-sim)
    if(program STREQUAL korven)
      set(component korven)
    else()
      set(component tools)
    endif()
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
      COMMAND_ERROR_IS_FATAL ANY)"
      COMPONENT ${component})
  endforeach()
endif()

# The diskette for this system: the documents, the configuration file and the
# stand-ins for the demonstration programs, which are programs here.
install(FILES ${korven_diskette_texts} DESTINATION ${KORVEN_DATA_DIR}/diskette
  PERMISSIONS ${KORVEN_FILE_MODE} COMPONENT korven)
install(PROGRAMS ${CMAKE_CURRENT_SOURCE_DIR}/diskette/PLAYBACK.EXE
  ${CMAKE_CURRENT_SOURCE_DIR}/diskette/INTERACT.EXE DESTINATION ${KORVEN_DATA_DIR}/diskette
  PERMISSIONS ${KORVEN_PROGRAM_MODE} COMPONENT korven)

# The MS-DOS build: the program, its stand-ins and the diskette image.
if(TARGET korven_com AND TARGET korven_standins)
  install(FILES ${KORVEN_COM} ${PLAYBACK_EXE} ${INTERACT_EXE} DESTINATION ${KORVEN_DATA_DIR}/dos
    PERMISSIONS ${KORVEN_FILE_MODE} COMPONENT dos)
  if(KORVEN_DISKETTE_IMAGE_ON)
    install(FILES ${KORVEN_DISKETTE} DESTINATION ${KORVEN_DATA_DIR}/dos
      PERMISSIONS ${KORVEN_FILE_MODE} COMPONENT dos)
  endif()
endif()

# The manual pages.
install(FILES ${KORVEN_GZIP_DIR}/korven.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  PERMISSIONS ${KORVEN_FILE_MODE} COMPONENT korven)
install(FILES ${KORVEN_GZIP_DIR}/korven-sim.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  PERMISSIONS ${KORVEN_FILE_MODE} COMPONENT tools)

# A plain installation's licence: the MIT licence, and which parts are under
# another one as well.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/NOTICE
  DESTINATION ${CMAKE_INSTALL_DOCDIR} PERMISSIONS ${KORVEN_FILE_MODE} COMPONENT licence)

# In each package's documentation directory its copyright, its changelog
# and what lintian is told about it; the README of korven.
install(FILES ${KORVEN_PACKAGING_DIR}/README DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/korven
  PERMISSIONS ${KORVEN_FILE_MODE} COMPONENT korven EXCLUDE_FROM_ALL)
foreach(component korven dos tools)
  if(component STREQUAL korven)
    set(package korven)
  else()
    set(package korven-${component})
  endif()
  if(component STREQUAL tools)
    set(copyright ${KORVEN_TOOLS_COPYRIGHT})
  else()
    set(copyright ${KORVEN_PACKAGING_DIR}/copyright)
  endif()
  install(FILES ${copyright} ${KORVEN_GZIP_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
    PERMISSIONS ${KORVEN_FILE_MODE} COMPONENT ${component} EXCLUDE_FROM_ALL)
  if(EXISTS ${KORVEN_PACKAGING_DIR}/lintian/${package})
    install(FILES ${KORVEN_PACKAGING_DIR}/lintian/${package}
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
      PERMISSIONS ${KORVEN_FILE_MODE} COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
endforeach()

foreach(component IN LISTS KORVEN_COMPONENTS)
  install(CODE "set(KORVEN_DIRECTORY_STEP after)
    set(KORVEN_OWN_DIRS \"${korven_own_dirs}\")
    include(\"${KORVEN_PACKAGING_DIR}/directory_modes.cmake\")" COMPONENT ${component})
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
# The time stamps in the packages: the date the build took
# (packaging/cpack.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${KORVEN_PACKAGING_DIR}/cpack.cmake)
set(CPACK_KORVEN_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
set(CPACK_KORVEN_SOURCE_DATE_FILE ${KORVEN_SOURCE_DATE_FILE})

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
