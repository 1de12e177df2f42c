# SPDX-License-Identifier: MIT
# The date of the sources, in seconds since 1970 (SOURCE_DATE_EPOCH): every
# time stamp of the diskette image and of the packages is this date, so that
# two builds of the same sources give the same bytes, whoever builds them,
# wherever and whenever.  The first of:
#
#   1. SOURCE_DATE_EPOCH, when it is set (as Debian's build tools set it);
#   2. the date of the commit the tree is at, when the tree is a git checkout;
#      git is told that this tree is safe to read whoever owns it, so that a
#      build as another user than the tree's owner takes the same date;
#   3. the date of the latest entry of packaging/changelog (a tree without
#      git), as dpkg-parsechangelog reads it.
#
# A git checkout whose date cannot be read is said in a warning, with git's
# own message, before the changelog's date is taken.
#
#   cmake -DSOURCE_DIR=DIR -DOUT=FILE -P source_date.cmake
#     writes the date into FILE, only when it differs from what is there
#   include(source_date.cmake) with SOURCE_DIR set
#     sets KORVEN_SOURCE_DATE_EPOCH

# Seconds since 1970 of a changelog trailer's date, "Fri, 25 Dec 2026
# 12:00:00 +0000" (RFC 2822), into the variable named by out.
function(korven_rfc2822_seconds text out)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT text MATCHES
     "([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(day ${CMAKE_MATCH_1})
  list(FIND months ${CMAKE_MATCH_2} month)
  set(year ${CMAKE_MATCH_3})
  math(EXPR clock "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
  math(EXPR offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
  if(month LESS 0)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  # Days from 1970-01-01 to the date (the proleptic Gregorian calendar),
  # counting years from March so that the leap day ends a year.
  math(EXPR month "${month} + 1")
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  if(month GREATER 2)
    math(EXPR shifted "${month} - 3")
  else()
    math(EXPR shifted "${month} + 9")
  endif()
  math(EXPR day_of_year "(153 * ${shifted} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
    "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  math(EXPR seconds "${days} * 86400 + ${clock} - (${offset})")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(KORVEN_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT KORVEN_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is '$ENV{SOURCE_DATE_EPOCH}': it must be a number "
      "of seconds since 1970")
  endif()
else()
  set(KORVEN_SOURCE_DATE_EPOCH "")
  if(EXISTS "${SOURCE_DIR}/.git")
    find_program(KORVEN_GIT git)
    file(REAL_PATH "${SOURCE_DIR}" korven_real_source)
    if(NOT KORVEN_GIT)
      set(korven_git_error "git is not installed")
    else()
      execute_process(COMMAND "${KORVEN_GIT}" -c "safe.directory=${korven_real_source}"
          -C "${korven_real_source}" log -1 --format=%ct
        OUTPUT_VARIABLE korven_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_VARIABLE korven_git_error ERROR_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE korven_git_status)
      if(korven_git_status EQUAL 0 AND korven_commit_time MATCHES "^[0-9]+$")
        set(KORVEN_SOURCE_DATE_EPOCH ${korven_commit_time})
      elseif(NOT korven_git_error)
        set(korven_git_error "git log printed '${korven_commit_time}' (status ${korven_git_status})")
      endif()
    endif()
    if(NOT KORVEN_SOURCE_DATE_EPOCH)
      message(WARNING "The date of the commit of ${SOURCE_DIR} cannot be read: "
        "${korven_git_error}.  The date of packaging/changelog's latest entry is taken.")
    endif()
  endif()
  if(NOT KORVEN_SOURCE_DATE_EPOCH)
    file(STRINGS "${SOURCE_DIR}/packaging/changelog" korven_trailers REGEX "^ -- ")
    list(GET korven_trailers 0 korven_trailer)
    korven_rfc2822_seconds("${korven_trailer}" KORVEN_SOURCE_DATE_EPOCH)
    if(NOT KORVEN_SOURCE_DATE_EPOCH)
      message(FATAL_ERROR "packaging/changelog's latest entry has no date that can be read: "
        "'${korven_trailer}'")
    endif()
  endif()
endif()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED OUT)
  file(WRITE "${OUT}.new" "${KORVEN_SOURCE_DATE_EPOCH}\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUT}.new" "${OUT}"
    COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE "${OUT}.new")
endif()
