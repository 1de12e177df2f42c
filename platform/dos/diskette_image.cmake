# SPDX-License-Identifier: MIT
# Makes the 1.44 MB diskette image with Debian's mtools (cmake -P):
#   MFORMAT, MCOPY  the programs
#   IMAGE           the image to make
#   DATE_FILE       the file holding the date of the sources
#                   (packaging/source_date.cmake)
# and after the script's name the files to copy onto it.
# Every file on the image, and its volume label, is dated with the date of
# the sources, in UTC: the image is the same bytes on every machine, in
# every time zone, however old the files of the checkout are.
set(files)
set(after_script OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(after_script)
    list(APPEND files "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL CMAKE_SCRIPT_MODE_FILE)
    set(after_script ON)
  endif()
endforeach()
file(STRINGS "${DATE_FILE}" date LIMIT_COUNT 1)
if(NOT date MATCHES "^[0-9]+$")
  message(FATAL_ERROR "${DATE_FILE} holds no date of the sources: '${date}'")
endif()
set(ENV{SOURCE_DATE_EPOCH} "${date}")
set(ENV{TZ} "UTC0")
file(REMOVE "${IMAGE}")
execute_process(COMMAND "${MFORMAT}" -i "${IMAGE}" -C -f 1440 -v KORVEN -N 4B330110 ::
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${MCOPY}" -i "${IMAGE}" ${files} ::
  COMMAND_ERROR_IS_FATAL ANY)
