# SPDX-License-Identifier: MIT
# Prints the size of a built file in bytes:
#   cmake -DFILE=path -P platform/dos/size.cmake
file(SIZE ${FILE} size)
get_filename_component(name ${FILE} NAME)
message("${name}: ${size} bytes")
