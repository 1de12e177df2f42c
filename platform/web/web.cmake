# The program in a web browser: the emulated PC compiled to WebAssembly with
# Emscripten, the diskette's files in the module's file system, and a page.
# The build makes the static folder web/: index.html, korven.js and
# korven.wasm.
set(KORVEN_WEB_DIR ${CMAKE_BINARY_DIR}/web)
include(${CMAKE_SOURCE_DIR}/diskette/diskette.cmake)
set(KORVEN_DISKETTE_FILES ${KORVEN_DISKETTE_TEXTS} PLAYBACK.EXE INTERACT.EXE)

add_executable(korven_web ${CMAKE_CURRENT_LIST_DIR}/web.cpp
  $<TARGET_OBJECTS:korven_program> $<TARGET_OBJECTS:korven_pc> $<TARGET_OBJECTS:korven_render>)
target_include_directories(korven_web PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(korven_web PRIVATE -fno-exceptions -fno-rtti)
set_target_properties(korven_web PROPERTIES OUTPUT_NAME korven SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${KORVEN_WEB_DIR})

# The program's wait for a key suspends the module: the imports that
# suspend are named, so that only the calls that reach them are rewritten.
set(korven_web_link_options
  -O2
  -sENVIRONMENT=web
  -sASYNCIFY
  "-sASYNCIFY_IMPORTS=[page_sleep,page_stop]"
  -sASYNCIFY_STACK_SIZE=16384
  -sINITIAL_MEMORY=4MB
  -sTOTAL_STACK=256KB
  -sEXIT_RUNTIME=0
  "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/page.js")
set(korven_web_link_depends ${CMAKE_CURRENT_LIST_DIR}/page.js)
foreach(name IN LISTS KORVEN_DISKETTE_FILES)
  list(APPEND korven_web_link_options
    "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/diskette/${name}@/${name}")
  list(APPEND korven_web_link_depends ${CMAKE_SOURCE_DIR}/diskette/${name})
endforeach()
target_link_options(korven_web PRIVATE ${korven_web_link_options})
set_property(TARGET korven_web PROPERTY LINK_DEPENDS ${korven_web_link_depends})

add_custom_command(OUTPUT ${KORVEN_WEB_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/index.html ${KORVEN_WEB_DIR}/index.html
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/index.html)
add_custom_target(korven_web_page ALL DEPENDS ${KORVEN_WEB_DIR}/index.html)
