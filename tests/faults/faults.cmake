# SPDX-License-Identifier: MIT
# Faults found by the fuzz targets, and bad input and faults of the terminal,
# each tested end to end: on the emulated PC through the scripted harness,
# and in a real terminal (tmux) where the terminal program is built.
add_executable(korven_fault_tests tests/support/screen_test.cpp
  tests/faults/viewer_faults_test.cpp)
target_link_libraries(korven_fault_tests PRIVATE korven_simulator korven_test_main)
target_compile_definitions(korven_fault_tests PRIVATE
  KORVEN_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
gtest_discover_tests(korven_fault_tests TEST_PREFIX faults. DISCOVERY_TIMEOUT 60)

# In a real terminal: korven in tmux.
if(TARGET korven)
  add_executable(korven_terminal_fault_tests tests/support/screen_test.cpp
    tests/support/tmux_pane.cpp tests/faults/terminal_faults_test.cpp)
  target_link_libraries(korven_terminal_fault_tests PRIVATE korven_simulator korven_test_main)
  target_compile_definitions(korven_terminal_fault_tests PRIVATE
    KORVEN_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    KORVEN_TERMINAL="$<TARGET_FILE:korven>")
  add_dependencies(korven_terminal_fault_tests korven)
  gtest_discover_tests(korven_terminal_fault_tests TEST_PREFIX faults. DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120)
endif()
