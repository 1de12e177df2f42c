# korven: the program in a real terminal, and its tests.
set(KORVEN_POSIX_CODEC
  ${CMAKE_CURRENT_LIST_DIR}/terminal_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminfo.cpp)

add_executable(korven ${CMAKE_CURRENT_LIST_DIR}/terminal.cpp ${KORVEN_POSIX_CODEC}
  $<TARGET_OBJECTS:korven_system> $<TARGET_OBJECTS:korven_pc>)
target_include_directories(korven PRIVATE ${CMAKE_SOURCE_DIR})
