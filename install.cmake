# Installation and the Debian package.
#
# Every destination is relative to the prefix, and korven finds its diskette
# from its own executable (../share/korven/diskette), so an installed tree
# works wherever it is put: `cmake --install build --prefix P`, with or
# without DESTDIR, and the package under /usr.

set(KORVEN_DATA_DIR share/korven)
set(korven_diskette_texts)
foreach(name IN LISTS KORVEN_DISKETTE_TEXTS)
  list(APPEND korven_diskette_texts ${CMAKE_CURRENT_SOURCE_DIR}/diskette/${name})
endforeach()

# The two programs.
install(TARGETS korven korven-sim RUNTIME DESTINATION bin)

# The diskette for this system: the documents, the configuration file and the
# stand-ins for the demonstration programs, which are programs here.
install(FILES ${korven_diskette_texts} DESTINATION ${KORVEN_DATA_DIR}/diskette)
install(PROGRAMS ${CMAKE_CURRENT_SOURCE_DIR}/diskette/PLAYBACK.EXE
  ${CMAKE_CURRENT_SOURCE_DIR}/diskette/INTERACT.EXE DESTINATION ${KORVEN_DATA_DIR}/diskette)

# The MS-DOS build: the program, its stand-ins and the diskette image.
if(TARGET korven_com AND TARGET korven_standins)
  install(FILES ${KORVEN_COM} ${PLAYBACK_EXE} ${INTERACT_EXE} DESTINATION ${KORVEN_DATA_DIR}/dos)
  if(DOS_MFORMAT AND DOS_MCOPY)
    install(FILES ${KORVEN_DISKETTE} DESTINATION ${KORVEN_DATA_DIR}/dos)
  endif()
endif()

# The manual pages and the documentation.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/docs/man/korven.1
  ${CMAKE_CURRENT_SOURCE_DIR}/docs/man/korven-sim.1 DESTINATION share/man/man1)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md DESTINATION share/doc/korven)

# The Debian package: `cpack -G DEB` in the build directory makes
# korven_<version>_<architecture>.deb, its dependencies worked out by
# dpkg-shlibdeps from the installed programs.
set(KORVEN_PACKAGE_MAINTAINER "KORVEN front program maintainers <maintainers@korven.invalid>"
  CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korven)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KORVEN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "front program of the KORVEN III demonstration diskette")
set(CPACK_PACKAGE_DESCRIPTION "A full-screen 80x25 text-mode shell from which the user reads the
diskette's documents, browses four sample post-processor outputs, picks a
graphics adapter and a demonstration speed, and hands over to the
self-running demonstration or the interactive editor.  It runs in a
terminal (korven) and on an emulated PC (korven-sim); the MS-DOS program
and its 1.44 MB diskette image come with it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
