# SPDX-License-Identifier: MIT
# Writes the diskette's files as C++ arrays for the page's file system
# (cmake -P):  DIR the diskette's folder, FILES its names separated by
# commas, OUT the source file to write.
string(REPLACE "," ";" names "${FILES}")
# The generated file's own licence line (REUSE-IgnoreStart: not this file's).
set(text "// SPDX-License-Identifier: MIT\n// Made by the build from the diskette's folder.\n#include \"platform/web/web_files.h\"\n\nnamespace {\n")
# REUSE-IgnoreEnd
set(table "")
set(index 0)
foreach(name IN LISTS names)
  file(READ "${DIR}/${name}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND text "const uint8_t file_${index}[${size} + 1] = {\n${bytes}0};\n")
  string(APPEND table "    {\"${name}\", file_${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND text "}  // namespace\n\nconst WebDisketteFile web_diskette[] = {\n${table}};\nconst int web_diskette_count = ${index};\n")
file(WRITE "${OUT}" "${text}")
