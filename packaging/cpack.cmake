# SPDX-License-Identifier: MIT
# Read by cpack before it makes the packages: every time stamp in them is
# the date of the commit the tree was built from (SOURCE_DATE_EPOCH), so two
# runs for the same commit give the same bytes.  A SOURCE_DATE_EPOCH already
# set is kept.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_KORVEN_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE korven_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE korven_git_failed ERROR_QUIET)
  if(korven_git_failed OR NOT korven_commit_time MATCHES "^[0-9]+$")
    # Not a git checkout: the date of the changelog's latest entry's file.
    file(TIMESTAMP "${CPACK_KORVEN_SOURCE_DIR}/packaging/changelog" korven_commit_time "%s" UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${korven_commit_time}")
endif()
