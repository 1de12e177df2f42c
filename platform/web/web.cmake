# SPDX-License-Identifier: MIT
# The program in a web browser: the emulated PC compiled to WebAssembly with
# Emscripten, the diskette's files in the module's file system, and a page.
# The build makes the static folder web/: index.html with the module's
# script in it, the module's code korven.HASH.wasm, the documents
# korven.HASH.txt, the service worker sw.js, the manifest and its icons,
# and compressed copies of each beside it.
set(KORVEN_WEB_DIR ${CMAKE_BINARY_DIR}/web)
set(KORVEN_WEB_STAGE ${CMAKE_BINARY_DIR}/stage)
# The diskette's files, from its one list.
include(${CMAKE_SOURCE_DIR}/diskette/diskette.cmake)

# The diskette's files for the module's file system: built in, but for the
# documents, which the page fetches after its first screen from one file
# beside the module (stage/korven.txt, published under the build's name).
list(JOIN KORVEN_DISKETTE_FILES "," korven_diskette_list)
list(JOIN KORVEN_DISKETTE_DOCUMENTS "," korven_documents_list)
set(korven_diskette_paths ${KORVEN_DISKETTE_FILES})
list(TRANSFORM korven_diskette_paths PREPEND ${CMAKE_SOURCE_DIR}/diskette/)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/generated/web_diskette.cpp ${KORVEN_WEB_STAGE}/korven.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVEN_WEB_STAGE}
  COMMAND ${CMAKE_COMMAND} -DDIR=${CMAKE_SOURCE_DIR}/diskette -DFILES=${korven_diskette_list}
          -DFETCHED=${korven_documents_list} -DOUT=${CMAKE_BINARY_DIR}/generated/web_diskette.cpp
          -DBUNDLE=${KORVEN_WEB_STAGE}/korven.txt -P ${CMAKE_CURRENT_LIST_DIR}/diskette_data.cmake
  DEPENDS ${korven_diskette_paths} ${CMAKE_CURRENT_LIST_DIR}/diskette_data.cmake)

# The C library's formatters are the MS-DOS runtime's (platform/dos/
# format.cpp and rtlib.cpp), its allocator a few blocks of the module's own
# (web_memory.cpp).
add_executable(korven_web ${CMAKE_CURRENT_LIST_DIR}/web.cpp ${CMAKE_CURRENT_LIST_DIR}/web_files.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/format.cpp ${CMAKE_SOURCE_DIR}/platform/dos/rtlib.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_memory.cpp
  ${CMAKE_BINARY_DIR}/generated/web_diskette.cpp
  $<TARGET_OBJECTS:korven_program> $<TARGET_OBJECTS:korven_pc> $<TARGET_OBJECTS:korven_render>)
target_include_directories(korven_web PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(korven_web PRIVATE -fno-exceptions -fno-rtti)
set_target_properties(korven_web PROPERTIES OUTPUT_NAME korven SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${KORVEN_WEB_STAGE})

# Built for size: the optimiser's size passes, no assertions, no allocator
# of the C library's, only the page's own calls exported and only the module
# settings the page gives read.  The program's wait for a key suspends the
# module: the imports that suspend are named, so that only the calls that
# reach them are rewritten; the search for a file's MS-DOS name, which
# opens only directories and so never waits for the page's documents, is
# left as it is.  The stack lies below the data, so that a
# stack that overflows faults at once instead of writing over the data.
target_compile_options(korven_web PRIVATE -Oz)
set(korven_web_link_options
  -Oz
  -sENVIRONMENT=web
  -sASSERTIONS=0
  -sSUPPORT_ERRNO=0
  -sFILESYSTEM=0
  -sEXPORTED_RUNTIME_METHODS=[]
  -sMALLOC=none
  -sDYNAMIC_EXECUTION=0
  -sTEXTDECODER=2
  "-sINCOMING_MODULE_JS_API=[arguments,preRun,postRun,onRuntimeInitialized,instantiateWasm,locateFile,onAbort,print,printErr]"
  -sASYNCIFY
  "-sASYNCIFY_IMPORTS=[page_sleep,page_stop,page_documents_wait]"
  "-sASYNCIFY_REMOVE=[resolve_dos_name*]"
  -sASYNCIFY_STACK_SIZE=16384
  -sINITIAL_MEMORY=4MB
  -sTOTAL_STACK=256KB
  -Wl,--stack-first
  -sEXIT_RUNTIME=0
  "SHELL:--pre-js ${CMAKE_BINARY_DIR}/generated/key_words.js"
  "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/page.js"
  "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/own_diskette.js"
  "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/documents.js")
set(korven_web_link_depends ${CMAKE_BINARY_DIR}/generated/key_words.js ${CMAKE_CURRENT_LIST_DIR}/page.js
  ${CMAKE_CURRENT_LIST_DIR}/own_diskette.js ${CMAKE_CURRENT_LIST_DIR}/documents.js)
target_link_options(korven_web PRIVATE ${korven_web_link_options})
set_property(TARGET korven_web PROPERTY LINK_DEPENDS ${korven_web_link_depends})

find_program(KORVEN_HOST_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)

# The page's key words: a host tool writes them from the one key table.
set(korven_key_words_tool ${CMAKE_BINARY_DIR}/korven-key-words)
add_custom_command(OUTPUT ${korven_key_words_tool}
  COMMAND ${KORVEN_HOST_CXX} -std=c++17 -O1 -I${CMAKE_SOURCE_DIR}
          ${CMAKE_SOURCE_DIR}/tools/web/key_words.cpp -o ${korven_key_words_tool}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/key_words.cpp ${CMAKE_SOURCE_DIR}/platform/keys.h)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/generated/key_words.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${korven_key_words_tool} ${CMAKE_BINARY_DIR}/generated/key_words.js
  DEPENDS ${korven_key_words_tool})
add_custom_target(korven_key_words DEPENDS ${CMAKE_BINARY_DIR}/generated/key_words.js)
add_dependencies(korven_web korven_key_words)

# The icons: a host tool draws them with the renderer and the font.
set(korven_icons_tool ${CMAKE_BINARY_DIR}/korven-web-icons)
set(korven_icon_sizes 32 180 192 512 maskable-512)
set(korven_icons "")
foreach(size IN LISTS korven_icon_sizes)
  list(APPEND korven_icons ${KORVEN_WEB_DIR}/icon-${size}.png)
endforeach()
add_custom_command(OUTPUT ${korven_icons_tool}
  COMMAND ${KORVEN_HOST_CXX} -std=c++17 -O1 -I${CMAKE_SOURCE_DIR}
          ${CMAKE_SOURCE_DIR}/tools/web/web_icons.cpp ${CMAKE_SOURCE_DIR}/platform/pc/render.cpp
          ${CMAKE_BINARY_DIR}/generated/render_font.cpp -lpng -o ${korven_icons_tool}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/web_icons.cpp ${CMAKE_SOURCE_DIR}/platform/pc/render.cpp
          ${CMAKE_SOURCE_DIR}/platform/pc/render.h ${CMAKE_BINARY_DIR}/generated/render_font.cpp)
add_custom_command(OUTPUT ${korven_icons}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVEN_WEB_DIR}
  COMMAND ${korven_icons_tool} ${KORVEN_WEB_DIR} ${korven_icon_sizes}
  DEPENDS ${korven_icons_tool})

# The page's folder, made afresh from the module whenever it or a page file
# changes.
find_program(KORVEN_GZIP gzip REQUIRED)
find_program(KORVEN_BROTLI brotli)
find_program(KORVEN_TERSER terser)
if(NOT KORVEN_TERSER)
  set(KORVEN_TERSER "")
endif()
if(NOT KORVEN_BROTLI)
  set(KORVEN_BROTLI "")
endif()
set(korven_page_sources index.html query.js loader.js sw.js korven.webmanifest publish.cmake)
list(TRANSFORM korven_page_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_custom_command(OUTPUT ${KORVEN_WEB_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -DSTAGE=${KORVEN_WEB_STAGE} -DSOURCE=${CMAKE_CURRENT_LIST_DIR}
          -DOUT=${KORVEN_WEB_DIR} -DFILES=${korven_diskette_list} -DGZIP=${KORVEN_GZIP}
          -DBROTLI=${KORVEN_BROTLI} -DTERSER=${KORVEN_TERSER} -P ${CMAKE_CURRENT_LIST_DIR}/publish.cmake
  DEPENDS korven_web ${KORVEN_WEB_STAGE}/korven.js ${KORVEN_WEB_STAGE}/korven.txt
          ${korven_page_sources} ${korven_icons})
add_custom_target(korven_web_page ALL DEPENDS ${KORVEN_WEB_DIR}/index.html)
