# SPDX-License-Identifier: MIT
# Runs one fuzz target for SECONDS seconds over a copy of its seed corpus in
# WORK.  Fails on any finding (crash, sanitizer report, broken rule, hang).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
file(GLOB seeds ${SEEDS}/*)
if(NOT seeds)
  message(FATAL_ERROR "no seed corpus in ${SEEDS}")
endif()
file(COPY ${seeds} DESTINATION ${WORK}/corpus)
separate_arguments(extra UNIX_COMMAND "${OPTIONS}")
execute_process(
  COMMAND ${BINARY} -max_total_time=${SECONDS} -timeout=20 -rss_limit_mb=2048
          -print_final_stats=1 -artifact_prefix=${WORK}/ ${extra} ${WORK}/corpus
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fuzz target ${BINARY} found a fault (exit ${result}); the input is in ${WORK}")
endif()
