# SPDX-License-Identifier: MIT
# Writes the diskette's files as C++ arrays for the page's file system
# (cmake -P):  DIR the diskette's folder, FILES its names separated by
# commas, OUT the source file to write.  The files of FETCHED (names
# separated by commas, in this order) are not built in: the page fetches
# them after its first screen from one file, BUNDLE, which this writes (the
# files one after another); the module keeps room for their bytes, which
# the page fills in.
string(REPLACE "," ";" names "${FILES}")
string(REPLACE "," ";" fetched "${FETCHED}")
# The generated file's own licence line (REUSE-IgnoreStart: not this file's).
set(text "// SPDX-License-Identifier: MIT\n// Made by the build from the diskette's folder.\n#include \"platform/web/web_files.h\"\n\nnamespace {\n")
# REUSE-IgnoreEnd
set(table "")
set(index 0)
set(fetched_size 0)
set(fetched_paths "")
foreach(name IN LISTS fetched)
  file(SIZE "${DIR}/${name}" size)
  string(APPEND table "    {\"${name}\", web_fetched_bytes + ${fetched_size}, ${size}, 1},\n")
  math(EXPR fetched_size "${fetched_size} + ${size}")
  list(APPEND fetched_paths "${DIR}/${name}")
endforeach()
foreach(name IN LISTS names)
  list(FIND fetched "${name}" at)
  if(at GREATER -1)
    continue()
  endif()
  file(READ "${DIR}/${name}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND text "const uint8_t file_${index}[${size} + 1] = {\n${bytes}0};\n")
  string(APPEND table "    {\"${name}\", file_${index}, ${size}, 0},\n")
  math(EXPR index "${index} + 1")
endforeach()
list(LENGTH names count)
string(APPEND text "}  // namespace\n\nuint8_t web_fetched_bytes[${fetched_size} + 1];\nconst uint32_t web_fetched_size = ${fetched_size};\n\nconst WebDisketteFile web_diskette[] = {\n${table}};\nconst int web_diskette_count = ${count};\n")
file(WRITE "${OUT}" "${text}")
if(BUNDLE AND NOT fetched_paths)
  file(WRITE "${BUNDLE}" "")
elseif(BUNDLE)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E cat ${fetched_paths} OUTPUT_FILE "${BUNDLE}"
                  RESULT_VARIABLE status)
  file(SIZE "${BUNDLE}" written)
  if(NOT status EQUAL 0 OR NOT written EQUAL fetched_size)
    message(FATAL_ERROR "the fetched files could not be written to ${BUNDLE}")
  endif()
endif()
