# SPDX-License-Identifier: MIT
# Prints the size of a built file in bytes:
#   cmake -DFILE=path -P platform/dos/size.cmake
# With -DLIMIT=bytes it also fails when the file is larger than that.
file(SIZE ${FILE} size)
get_filename_component(name ${FILE} NAME)
message("${name}: ${size} bytes")
if(DEFINED LIMIT AND size GREATER LIMIT)
  message(FATAL_ERROR "${name} is ${size} bytes, more than the ${LIMIT} it may take")
endif()
