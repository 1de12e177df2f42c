# SPDX-License-Identifier: MIT
# Makes the page's static folder from the linked module (cmake -P):
#   STAGE    the folder of the link's korven.js and korven.wasm, and of
#            korven.txt, the documents the page fetches after its first screen
#   SOURCE   platform/web (index.html, query.js, loader.js, sw.js, korven.webmanifest)
#   OUT      the page's folder (its icons already made there)
#   FILES    the diskette's file names, separated by commas
#   GZIP, BROTLI  the compressors (BROTLI may be empty)
#   TERSER   the JavaScript minifier for korven.js (may be empty)
# The module's script (korven.js, the page's own scripts in it) is written
# into index.html, after the start-up script: it comes with the page, while
# the page's head has already asked for the module's code, so that the first
# screen waits for one download after the page instead of two.  The
# module's code and the documents get a name with the hash of the script,
# the code and the documents, written into index.html, so that a browser can
# never pair a page with another build's korven.wasm or documents; the
# service worker is told the same names.
# Every file that compresses gets a .gz (and a .br) copy beside it, for
# servers that send precompressed files.
# A script minified: its names inside functions shortened and dead code
# dropped.  Sets OUT_VAR to SCRIPT minified into MINIFIED, or to SCRIPT
# itself where terser is missing; the arguments after OUT_VAR are terser's
# options (by default, the script's top-level names are kept).
function(korven_minify SCRIPT MINIFIED OUT_VAR)
  if(NOT TERSER)
    set(${OUT_VAR} "${SCRIPT}" PARENT_SCOPE)
    return()
  endif()
  set(options ${ARGN})
  if(NOT options)
    set(options --compress passes=2 --mangle)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "NODE_PATH=/usr/share/nodejs"
                  "${TERSER}" "${SCRIPT}" ${options}
                  -o "${MINIFIED}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "terser failed on ${SCRIPT}")
  endif()
  set(${OUT_VAR} "${MINIFIED}" PARENT_SCOPE)
endfunction()

# The module's glue is minified whole, its top-level names too, and what of
# Emscripten's runtime it never uses dropped; the names other scripts and
# tools reach it by are kept: Module, and the page's own (the korven...
# names its files declare at their top level).
set(kept Module)
file(GLOB page_scripts "${SOURCE}/*.js")
foreach(script IN LISTS page_scripts)
  file(STRINGS "${script}" declared REGEX "^(var|function) korven[A-Za-z0-9_]*")
  foreach(line IN LISTS declared)
    string(REGEX REPLACE "^(var|function) (korven[A-Za-z0-9_]*).*" "\\2" name "${line}")
    list(APPEND kept "${name}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES kept)
list(JOIN kept "," kept)
korven_minify("${STAGE}/korven.js" "${STAGE}/korven.min.js" js
              --compress "passes=2,toplevel,top_retain=[${kept}]"
              --mangle "toplevel,reserved=[${kept}]")
file(SHA256 "${js}" js_hash)
file(SHA256 "${STAGE}/korven.wasm" wasm_hash)
file(SHA256 "${STAGE}/korven.txt" documents_hash)
string(SHA256 build "${js_hash}${wasm_hash}${documents_hash}")
string(SUBSTRING "${build}" 0 12 build)
set(wasm_name "korven.${build}.wasm")
set(documents_name "korven.${build}.txt")

string(REPLACE "," "\",\"" diskette_json "${FILES}")
# The start-up script (the command line from the address, then the loader)
# minified too, and the page without its indentation and its style sheet's
# comments: bytes that every visit downloads first.
file(READ "${SOURCE}/query.js" query)
file(READ "${SOURCE}/loader.js" loader)
file(WRITE "${STAGE}/start.js" "${query}${loader}")
korven_minify("${STAGE}/start.js" "${STAGE}/start.min.js" loader_js)
file(READ "${loader_js}" loader)
file(READ "${js}" module_script)
# A script written into the page ends at the first "</script" in it, and
# "<!--" or "<script" in it change how the rest is read: neither script may
# hold them.
foreach(inline loader module_script)
  string(TOLOWER "${${inline}}" lower)
  foreach(mark "</script" "<script" "<!--")
    string(FIND "${lower}" "${mark}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the page's ${inline} holds \"${mark}\", which would end it or change "
                          "how the page reads it")
    endif()
  endforeach()
endforeach()

# An earlier build's files, its module's script among them when it had one
# of its own, go.
file(GLOB old "${OUT}/korven.js" "${OUT}/korven.wasm" "${OUT}/korven.*.js" "${OUT}/korven.*.wasm" "${OUT}/korven.*.txt" "${OUT}/*.gz" "${OUT}/*.br")
if(old)
  file(REMOVE ${old})
endif()
file(COPY_FILE "${STAGE}/korven.wasm" "${OUT}/${wasm_name}")
file(COPY_FILE "${STAGE}/korven.txt" "${OUT}/${documents_name}")
file(SIZE "${STAGE}/korven.wasm" wasm_size)

file(READ "${SOURCE}/index.html" page)
string(REGEX REPLACE "\n[ \t]+" "\n" page "${page}")
string(REGEX REPLACE "/\\*[^*]*\\*/\n?" "" page "${page}")
# The style sheets without the spaces and line ends around their
# punctuation, nor the last semicolon of a rule.
set(rest "${page}")
set(page "")
string(FIND "${rest}" "<style>" start)
while(NOT start EQUAL -1)
  math(EXPR start "${start} + 7")
  string(SUBSTRING "${rest}" 0 ${start} before)
  string(SUBSTRING "${rest}" ${start} -1 rest)
  string(FIND "${rest}" "</style>" end)
  string(SUBSTRING "${rest}" 0 ${end} sheet)
  string(SUBSTRING "${rest}" ${end} -1 rest)
  string(REGEX REPLACE "[ \n]*([{};:,])[ \n]*" "\\1" sheet "${sheet}")
  string(REGEX REPLACE "[ \n]+" " " sheet "${sheet}")
  string(REPLACE ";}" "}" sheet "${sheet}")
  string(APPEND page "${before}${sheet}")
  string(FIND "${rest}" "<style>" start)
endwhile()
string(APPEND page "${rest}")
# The module's code is asked for as soon as the page's head arrives, while
# the rest of the page, the module's script with it, is still on its way.
string(REPLACE "<!-- korven:preload -->"
  "<link rel=\"preload\" href=\"${wasm_name}\" as=\"fetch\" crossorigin>"
  page "${page}")
set(settings "var korvenBuild = {id: \"${build}\", wasm: \"${wasm_name}\", wasmBytes: ${wasm_size}, documents: \"${documents_name}\", diskette: [\"${diskette_json}\"]};")
string(REPLACE "<!-- korven:loader -->"
  "<script>\n${settings}\n${loader}</script>\n<script id=\"korven-module\">\n${module_script}</script>"
  page "${page}")
file(WRITE "${OUT}/index.html" "${page}")

file(GLOB icons RELATIVE "${OUT}" "${OUT}/icon-*.png")
set(cached "./" index.html ${wasm_name} ${documents_name} korven.webmanifest ${icons})
list(JOIN cached "\", \"" cached_json)
file(READ "${SOURCE}/sw.js" worker)
string(REPLACE "@KORVEN_BUILD@" "${build}" worker "${worker}")
string(REPLACE "/* @KORVEN_FILES@ */" "\"${cached_json}\"" worker "${worker}")
file(SIZE "${OUT}/${documents_name}" documents_size)
string(REPLACE "/* @KORVEN_SIZES@ */"
  "\"${wasm_name}\": ${wasm_size}, \"${documents_name}\": ${documents_size}"
  worker "${worker}")
file(WRITE "${OUT}/sw.js" "${worker}")
file(COPY_FILE "${SOURCE}/korven.webmanifest" "${OUT}/korven.webmanifest")

foreach(name index.html ${wasm_name} ${documents_name} sw.js korven.webmanifest)
  execute_process(COMMAND "${GZIP}" -9 -n -k -f "${OUT}/${name}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${name}")
  endif()
  if(BROTLI)
    execute_process(COMMAND "${BROTLI}" -q 11 -f -k "${OUT}/${name}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "brotli failed on ${name}")
    endif()
  endif()
endforeach()
