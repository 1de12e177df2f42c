# SPDX-License-Identifier: MIT
# Read by cpack before it makes the packages: every time stamp in them is
# the date of the sources (SOURCE_DATE_EPOCH) that the build took, the one
# of the diskette image too (packaging/source_date.cmake), so that two
# builds of the same sources give the same bytes.  A SOURCE_DATE_EPOCH
# already set is kept; a tree never built works the date out here.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  if(EXISTS "${CPACK_KORVEN_SOURCE_DATE_FILE}")
    file(STRINGS "${CPACK_KORVEN_SOURCE_DATE_FILE}" korven_source_date LIMIT_COUNT 1)
  else()
    set(SOURCE_DIR "${CPACK_KORVEN_SOURCE_DIR}")
    include("${CPACK_KORVEN_SOURCE_DIR}/packaging/source_date.cmake")
    set(korven_source_date "${KORVEN_SOURCE_DATE_EPOCH}")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${korven_source_date}")
endif()

# The directories cpack makes itself for the staging tree (usr, above all)
# take the umask; before the packages are made, every directory of the
# staging tree gets the mode it has on the target system.
set(CPACK_PRE_BUILD_SCRIPTS "${CPACK_KORVEN_SOURCE_DIR}/packaging/staging_modes.cmake")
# cpack writes the members of a package's ar archive (debian-binary,
# control.tar.gz, data.tar.gz) with the modes its umask gave their files;
# once the packages are made, each member's mode is 0644, as dpkg-deb
# writes it.
set(CPACK_POST_BUILD_SCRIPTS "${CPACK_KORVEN_SOURCE_DIR}/packaging/archive_modes.cmake")
