# SPDX-License-Identifier: MIT
# Run by cpack once it has made the packages (CPACK_PACKAGE_FILES): the mode
# of every member of each package's ar archive becomes 100644, as dpkg-deb
# writes it, so that the packages are the same bytes whatever the umask of
# whoever made them.  A member's header is 60 bytes of text: its name (16),
# date (12), owner (6), group (6), mode (8), size (10) and "`\n"; its data
# follows, padded to an even length.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" size)
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is not an ar archive")
  endif()
  set(offset 8)
  while(offset LESS size)
    file(READ "${package}" header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 58 2 end)
    if(NOT end STREQUAL "`\n")
      message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
    endif()
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    math(EXPR mode_at "${offset} + 40")
    execute_process(COMMAND printf "%-8s" 100644
      COMMAND dd "of=${package}" bs=1 seek=${mode_at} conv=notrunc status=none
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${package}: the mode of the member at byte ${offset} cannot be set")
    endif()
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
